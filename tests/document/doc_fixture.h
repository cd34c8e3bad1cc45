// SPDX-License-Identifier: GPL-3.0-or-later
// A document as the program builds it: on a MIDI engine with loopback
// outputs, a profile in a temporary folder and koru.cfg beside it, with a
// shell that records what the document asks of the windowed side.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config.h"
#include "editor_state.h"
#include "file_bytes.h"
#include "koru_doc.h"
#include "loopback_fixture.h"
#include "midi_engine.h"
#include "patchbank.h"
#include "private_profile.h"
#include "temp_folder.h"
#include "temp_profile.h"
#include "window_posts.h"

// Records the document's calls in order and answers its dialogs with functions that a test can
// replace, so no window is needed.
class CTestShell final : public CDocShell {
 public:
  std::vector<std::string> log;  // "wait", "normal", "message: ..."
  std::vector<std::string> messages;
  // The default leaves the argument alone, like a dialog closed with nothing done. An empty
  // std::function would throw when called.
  std::function<void(int&)> copyPatchDialog = [](int&) {};
  std::function<void(int&)> voiceNamesDialog = [](int&) {};
  // Left empty, this is the answer of a cancelled save dialog.
  std::string patchListPath;
  std::vector<bool> modifiedChanges;  // every change of the modified flag

  void BeginWaitCursor() override { log.push_back("wait"); }
  void EndWaitCursor() override { log.push_back("normal"); }
  void ShowMessage(const std::string& text) override {
    log.push_back("message");
    messages.push_back(text);
  }
  void RunCopyPatchDialog(int& copied) override {
    log.push_back("copy dialog");
    copyPatchDialog(copied);
  }
  void RunVoiceNamesDialog(CKoruDoc&, int& changed) override {
    log.push_back("voice names dialog");
    voiceNamesDialog(changed);
  }
  std::string AskPatchListPath() override {
    log.push_back("save dialog");
    return patchListPath;
  }
  void ModifiedChanged(bool modified) override { modifiedChanges.push_back(modified); }
};

// Sets up the engine but no document: a test calls MakeDoc itself, after writing the files and
// globals that construction is to find.
class DocTest : public testing::Test {
 protected:
  static constexpr uint32_t kViewWindow = 0x77;

  void SetUp() override {
    // The message queue and the view window are global, so leftovers of an earlier test are
    // dropped here.
    DiscardWindowMessages();
    g_filterViewWnd = 0;
    m_engine = std::make_unique<CMidiEngine>(*m_profile);
  }

  void TearDown() override {
    // The document goes before the engine it was built on. Its destructor also writes koru.cfg, so
    // the folder and shell must still exist.
    m_doc.reset();
    m_engine.reset();
    g_filterViewWnd = 0;
  }

  void WriteProfile(const std::string& text) { m_tempProfile.Write(text); }
  std::string ConfigPath() const { return m_dir.File("koru.cfg"); }
  void MakeDoc(const std::string& configPath = {}) {
    m_doc = std::make_unique<CKoruDoc>(*m_engine, *m_profile, &m_shell,
                                       configPath.empty() ? ConfigPath() : configPath);
  }
  // The 128 records as one block of bytes.
  static std::vector<uint8_t> Records() {
    std::vector<uint8_t> bytes;
    // Works only while a document exists, since its destruction leaves null record pointers.
    for (const PatchRecord* r : g_patchbank) {
      const auto* p = reinterpret_cast<const uint8_t*>(r);
      bytes.insert(bytes.end(), p, p + sizeof *r);
    }
    return bytes;
  }
  // The caller supplies kPatches * kPatchRecordSize bytes; the length is not checked.
  static void SetRecords(const std::vector<uint8_t>& bytes) {
    for (int i = 0; i < kPatches; ++i)
      std::memcpy(g_patchbank[i], bytes.data() + size_t(i) * kPatchRecordSize, kPatchRecordSize);
  }
  // Takes the messages out of the queue, so a second call returns only newer ones.
  static std::vector<WindowMessage> Posted() { return TakeWindowMessages(); }

 private:
  // Declared ahead of the members below because m_dir, m_profile and m_loop are initialised from
  // these two, and members are built in order of declaration.
  CTempProfile m_tempProfile;
  CLoopbackFixture m_loopback{{}, {"Synth A", "Synth B"}};

 protected:
  // The profile's folder holds koru.cfg too.
  const CTempFolder& m_dir = m_tempProfile.Folder();
  CTestShell m_shell;
  CLoopbackMidiSystem* m_loop = &m_loopback.Midi();
  CPrivateProfile* m_profile = &m_tempProfile.Profile();
  std::unique_ptr<CMidiEngine> m_engine;
  // Declared last, so it would be destroyed first even without TearDown.
  std::unique_ptr<CKoruDoc> m_doc;
};
