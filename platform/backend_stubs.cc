// Placeholders until the ALSA and JACK backends exist.
#include "midi_system.h"

std::unique_ptr<CMidiSystem> CreateAlsaMidiSystem(std::string& error) {
  error = "The ALSA sequencer backend is not built.";
  return nullptr;
}
