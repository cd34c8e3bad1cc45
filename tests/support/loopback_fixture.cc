// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopback_fixture.h"

// Puts a loopback MIDI system in place for a test: Make fills it with the named devices, the
// private constructor keeps a raw pointer to it and moves the ownership on, and the destructor
// swaps in an empty one.
CInstalledMidiSystem::CInstalledMidiSystem(std::unique_ptr<CMidiSystem> system) {
  SetMidiSystem(std::move(system));
}

CInstalledMidiSystem::~CInstalledMidiSystem() { SetMidiSystem(CreateLoopbackMidiSystem()); }

CLoopbackFixture::CLoopbackFixture(const std::vector<std::string>& inputs,
                                   const std::vector<std::string>& outputs)
    : CLoopbackFixture(Make(inputs, outputs)) {}

// m_midi is declared before m_installed, so the pointer is read before the move empties 'system'.
CLoopbackFixture::CLoopbackFixture(std::unique_ptr<CLoopbackMidiSystem> system)
    : m_midi(system.get()), m_installed(std::move(system)) {}

std::unique_ptr<CLoopbackMidiSystem> CLoopbackFixture::Make(const std::vector<std::string>& inputs,
                                                            const std::vector<std::string>& outputs) {
  auto system = std::make_unique<CLoopbackMidiSystem>();
  for (const std::string& name : inputs) system->AddInput(name);
  for (const std::string& name : outputs) system->AddOutput(name);
  return system;
}

std::vector<uint32_t> CLoopbackFixture::Sent(int device) {
  std::vector<uint32_t> messages;
  // Messages of other devices are taken here as well and then dropped; a later call does not
  // return them.
  for (const auto& sent : m_midi->TakeSent())
    if (device < 0 || sent.device == device) messages.push_back(sent.message);
  return messages;
}
