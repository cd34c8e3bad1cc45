// SPDX-License-Identifier: GPL-3.0-or-later
// Patch loads while notes are filtered on another thread: thousands of
// LoadPatchLive of patches that route every key differently, against a
// driver thread that plays notes through the loopback backend's input. Each
// note must come out exactly once, routed wholly by one patch: never by a
// half-loaded table, never lost, never doubled. Built with and without
// ThreadSanitizer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "live_load_gate.h"
#include "live_patch.h"
#include "loopback_midi.h"
#include "midi_engine.h"
#include "private_profile.h"
#include "routing_patches.h"
#include "temp_folder.h"

namespace {

constexpr int kLoads = 4000;
constexpr size_t kRecord = size_t(1) << 21;  // sends the loopback keeps

class CNoWarnings final : public CWarningBox {
 public:
  void ShowWarning(const std::string&) override {}
};

class LiveLoadStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_folder.Path().empty());
    m_profile = std::make_unique<CPrivateProfile>(m_folder.File("KORU.INI"));
    m_profile->WriteString(kPortsSection, "Out_0", "A");
    m_profile->WriteString(kPortsSection, "Out_1", "B");
    m_profile->WriteString(kPortsSection, "In_0", "Keys");
    auto loop = std::make_unique<CLoopbackMidiSystem>(kRecord);
    m_loop = loop.get();
    m_loop->AddInput("Keys");
    m_outA = m_loop->AddOutput("A");
    m_outB = m_loop->AddOutput("B");
    SetMidiSystem(std::move(loop));
    m_engine = std::make_unique<CMidiEngine>(*m_profile);
    CNoWarnings warnings;
    m_engine->OpenPortsAtStartup(0, warnings);
    ASSERT_NE(m_engine->InHandle(0), 0u);
  }

  void TearDown() override {
    m_engine.reset();
    SetMidiSystem(CreateLoopbackMidiSystem());
  }

  // Port index of an output device.
  int PortOf(int device) const { return device == m_outA ? 0 : device == m_outB ? 1 : -1; }

  CTempFolder m_folder{"koru-load"};
  std::unique_ptr<CPrivateProfile> m_profile;
  std::unique_ptr<CMidiEngine> m_engine;
  CLoopbackMidiSystem* m_loop = nullptr;
  int m_outA = -1, m_outB = -1;
};

TEST_F(LiveLoadStressTest, EveryNoteIsRoutedWhollyByOnePatchWhileLoadsRun) {
  std::vector<PatchRecord> patches;
  for (int k = 0; k < routing::kPatches; ++k) patches.push_back(routing::Patch(k, false));
  LoadPatchLive(*m_engine, patches[0]);
  const uint32_t loadsBefore = LiveLoadGate().Loads();

  std::atomic<uint32_t> played{0};
  std::atomic<bool> loadsDone{false};
  std::thread driver([&] {
    // Plays on until the loads are done, and never more than the record holds.
    for (uint32_t i = 0; !loadsDone.load(std::memory_order_acquire) && i < kRecord; ++i) {
      m_loop->Inject(0, routing::Note(i));
      played.store(i + 1, std::memory_order_release);
    }
  });
  for (int load = 1; load <= kLoads; ++load) {
    // At least one note between two loads, so the two threads overlap.
    const uint32_t seen = played.load(std::memory_order_acquire);
    while (played.load(std::memory_order_acquire) == seen && seen < kRecord) std::this_thread::yield();
    LoadPatchLive(*m_engine, patches[size_t(load % routing::kPatches)]);
  }
  loadsDone.store(true, std::memory_order_release);
  driver.join();

  EXPECT_EQ(LiveLoadGate().Loads() - loadsBefore, uint32_t(kLoads));
  ASSERT_EQ(m_loop->DroppedSends(), 0u);
  const auto sent = m_loop->TakeSent();
  const uint32_t notes = played.load();
  ASSERT_GE(notes, uint32_t(kLoads));
  ASSERT_EQ(sent.size(), notes) << "every note exactly once";
  std::array<uint32_t, routing::kPatches> byPatch{};
  for (uint32_t i = 0; i < notes; ++i) {
    const int k = routing::WholePatchOf(routing::Note(i), PortOf(sent[i].device), sent[i].message);
    ASSERT_GE(k, 0) << "note " << i << " (" << std::hex << routing::Note(i) << ") came out as "
                    << sent[i].message << " on port " << PortOf(sent[i].device);
    ++byPatch[size_t(k)];
  }
  for (int k = 0; k < routing::kPatches; ++k)
    EXPECT_GT(byPatch[size_t(k)], 0u) << "patch " << k << " filtered no note";
}

}  // namespace
