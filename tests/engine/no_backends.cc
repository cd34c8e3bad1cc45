// The sanitizer build of the callback tests runs on loopback alone.
#include "midi_system.h"

std::unique_ptr<CMidiSystem> CreateAlsaMidiSystem(std::string& error) {
  error = "not in this test";
  return nullptr;
}
std::unique_ptr<CMidiSystem> CreateJackMidiSystem(std::string& error) {
  error = "not in this test";
  return nullptr;
}
