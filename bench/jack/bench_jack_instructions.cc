// SPDX-License-Identifier: GPL-3.0-or-later
// Instructions KORU spends per input message inside its JACK process
// callback, counted by callgrind: a count of instructions does not depend on
// the machine's load, so the figure is the same on a busy machine.
//
// The program starts a private dummy server (48 kHz, 128 frames) and runs
// itself once per case under valgrind, counting only inside
// CJackMidiSystem::Process (with everything it calls: the filter, the sends,
// JACK's own functions). Each run has an idle phase (no input: the cost of a
// cycle) and a busy phase (an outside client sends 128 notes in every cycle
// through KORU's engine, its real live table and input callback). The figure
// per input message is the busy phase's count less its cycles at the idle
// cost, divided by the messages.
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "jack_midi.h"
#include "jack_peer.h"
#include "jack_server.h"
#include "live_patch.h"
#include "midi_engine.h"
#include "patch_record.h"
#include "private_profile.h"

namespace {

constexpr char kServer[] = "koru-bench";
constexpr uint32_t kBusyCycles = 20;
constexpr uint32_t kQueueRoom = 12000;    // of the outside client's send queue
constexpr uint32_t kPlainPerCycle = 128;  // inputs a cycle that fill no output
constexpr uint64_t kIdleCycles = 100;

struct Case {
  const char* name;
  const char* what;
  int filters;  // all on, on input channel 1, to port 1, out channel = filter
  bool split;   // the keyboard cut into equal zones, else full range
  int outputsPerInput;
  uint32_t perCycle;  // input messages per busy cycle
  double goal;        // instructions per input message; 0: none
};
constexpr Case kCases[] = {
    {"split", "split: 2 zones, 1 output per input", 2, true, 1, kPlainPerCycle, 300},
    {"layer", "layer: 16 full-range filters to one port", 16, false, 16, kPlainPerCycle, 90 * 16},
    {"zones", "16 zones of 8 keys, 1 output per input", 16, true, 1, kPlainPerCycle, 0},
    {"flood", "the layer at 1000 inputs a cycle, port full", 16, false, 16, 1000, 0},
};

class CNoWarnings final : public CWarningBox {
 public:
  void ShowWarning(const std::string&) override {}
};

PatchRecord PatchOf(const Case& c) {
  PatchRecord patch;
  InitPatch(patch, 0);
  const int width = 128 / c.filters;
  for (int f = 0; f < c.filters; ++f) {
    patch.filterOn[f] = 1;
    patch.outChannel[f] = uint8_t(f);
    patch.outPort[f] = 0;
    patch.velocityAdd[f] = 10;
    if (c.split) {
      patch.lowNote[f] = uint8_t(width * f);
      patch.highNote[f] = uint8_t(width * f + width - 1);
    }
  }
  return patch;
}

// Note-ons and note-offs over all keys.
uint32_t Message(uint32_t i) {
  const uint32_t key = i * 37 % 128;
  return i % 2 == 0 ? 0x90 | key << 8 | 100 << 16 : 0x80 | key << 8;
}

// Waits until 'done' holds; false after a safety limit.
template <typename Done>
bool WaitUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool WaitForKoruCycles(const CJackMidiSystem& jack, uint64_t cycles) {
  const uint64_t until = jack.Cycles() + cycles;
  return WaitUntil([&] { return jack.Cycles() >= until; });
}

// Under valgrind: one case. Prints "cycles_idle cycles_busy inputs outputs",
// outputs counting both those that arrived and those KORU counted as lost.
int RunChild(const std::string& caseName) {
  const Case* c = nullptr;
  for (const Case& known : kCases)
    if (caseName == known.name) c = &known;
  if (!c) return 2;
  const std::string tag = std::to_string(getpid());
  CJackPeer source("bench-isrc-" + tag), destination("bench-idst-" + tag);
  if (!source.Open() || source.AddOutput("out") != 0 || !source.Activate() || !destination.Open() ||
      destination.AddInput("in") != 0 || !destination.Activate()) {
    std::fprintf(stderr, "bench_jack_instructions: no outside clients\n");
    return 1;
  }
  std::string folder = (std::filesystem::temp_directory_path() / "koru-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  int status = 1;
  {
    CPrivateProfile profile(folder + "/KORU.INI");
    profile.WriteString(kPortsSection, "Out_0", destination.InputName(0));
    profile.WriteString(kPortsSection, "In_0", source.OutputName(0));
    std::string note;
    StartMidiSystem(&note);
    auto* jack = dynamic_cast<CJackMidiSystem*>(&MidiSystem());
    if (!jack) {
      std::fprintf(stderr, "bench_jack_instructions: no JACK backend: %s\n", note.c_str());
      return 1;
    }
    CMidiEngine engine(profile);
    CNoWarnings warnings;
    engine.OpenPortsAtStartup(0, warnings);
    LoadPatchLive(engine, PatchOf(*c));
    WaitForKoruCycles(*jack, 10);
    const size_t receivedBefore = destination.ReceivedCount(0);

    CALLGRIND_ZERO_STATS;
    const uint64_t idleStart = jack->Cycles();
    WaitForKoruCycles(*jack, kIdleCycles);
    const uint64_t idleEnd = jack->Cycles();
    CALLGRIND_DUMP_STATS_AT("idle");

    const uint64_t busyStart = jack->Cycles();
    uint32_t sent = 0;
    const uint32_t cycles = std::min(kBusyCycles, kQueueRoom / c->perCycle);
    for (uint32_t cycle = 0; cycle < cycles; ++cycle)
      for (uint32_t i = 0; i < c->perCycle; ++i, ++sent)
        if (!source.QueueShort(0, i * 128 / c->perCycle, Message(sent), cycle + 2)) return 1;
    if (!WaitUntil([&] { return source.Sent(0).size() >= sent; }) || !WaitForKoruCycles(*jack, 2)) {
      std::fprintf(stderr, "bench_jack_instructions: the server stopped running KORU\n");
      return 1;
    }
    const uint64_t busyEnd = jack->Cycles();
    CALLGRIND_DUMP_STATS_AT("busy");

    destination.WaitForCycle(destination.Cycle() + 2);
    const size_t expected = size_t(sent) * size_t(c->outputsPerInput);
    const size_t received = destination.ReceivedCount(0) - receivedBefore;
    const size_t lost = size_t(jack->LostCallbackSends());
    const bool floods = c->perCycle > kPlainPerCycle;
    if (received + lost != expected || (lost != 0) != floods || source.LateSends() != 0) {
      std::fprintf(stderr, "bench_jack_instructions: %zu of %zu outputs arrived, %zu lost\n", received,
                   expected, lost);
    } else {
      std::printf("%llu %llu %u %zu\n", (unsigned long long)(idleEnd - idleStart),
                  (unsigned long long)(busyEnd - busyStart), sent, received + lost);
      status = 0;
    }
  }
  StopMidiSystem();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}

// The instruction total of one callgrind dump.
double DumpTotal(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      return std::strtod(line.c_str() + line.find(':') + 1, nullptr);
  return -1;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// Runs one case under callgrind and prints its figures; false on failure.
bool MeasureCase(const Case& c, const std::string& self, const std::string& folder, bool kept) {
  const std::string out = folder + "/" + c.name + ".callgrind";
  const std::string command =
      std::string("valgrind -q --tool=callgrind --collect-atstart=no --compress-strings=no ") +
      (kept ? "--dump-instr=yes " : "") +
      "--toggle-collect='CJackMidiSystem::Process*' --callgrind-out-file=" + Quoted(out) + " " +
      Quoted(self) + " --child " + c.name;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  unsigned long long idleCycles = 0, busyCycles = 0, inputs = 0, outputs = 0;
  const int read = std::fscanf(pipe, "%llu %llu %llu %llu", &idleCycles, &busyCycles, &inputs, &outputs);
  if (::pclose(pipe) != 0 || read != 4 || idleCycles == 0 || inputs == 0) {
    std::printf("  %-52snot measured (is valgrind installed?)\n", c.what);
    return false;
  }
  const double idle = DumpTotal(out + ".1");
  const double busy = DumpTotal(out + ".2");
  if (idle < 0 || busy < 0) return false;
  const double perCycle = idle / double(idleCycles);
  const double perInput = (busy - perCycle * double(busyCycles)) / double(inputs);
  const double perOutput = perInput / double(c.outputsPerInput);
  char what[64];
  std::snprintf(what, sizeof what, "  %-52s", c.what);
  std::printf("%s%.0f instructions per input message", what, perInput);
  if (c.goal > 0) std::printf(" (goal at most %.0f)", c.goal);
  std::printf("; %.0f per output; %.0f per cycle besides\n", perOutput, perCycle);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("JACK_DEFAULT_SERVER", kServer, 1);
  ::setenv("JACK_NO_START_SERVER", "1", 1);
  ::setenv("KORU_MIDI", "jack", 1);
  if (argc == 3 && std::string(argv[1]) == "--child") return RunChild(argv[2]);

  std::string error;
  const pid_t server = StartJackServerUnlessRunning(kServer, error);
  if (server < 0) {
    std::fprintf(stderr, "bench_jack_instructions: the private JACK server did not start: %s\n",
                 error.c_str());
    return 1;
  }
  // KORU_CALLGRIND_DIR keeps the counts there, for callgrind_annotate (every
  // dump names its functions in full, so each reads on its own; counted by
  // instruction too, for objdump's addresses).
  const char* keep = std::getenv("KORU_CALLGRIND_DIR");
  std::string folder =
      keep ? std::string(keep) : (std::filesystem::temp_directory_path() / "koru-callgrind-XXXXXX").string();
  bool ok = keep ? std::filesystem::create_directories(folder) || std::filesystem::is_directory(folder)
                 : mkdtemp(folder.data()) != nullptr;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::printf(
      "bench_jack_instructions: instructions inside KORU's JACK process callback, through "
      "the engine and the input callback (48 kHz, periods of 128 frames)\n"
      "  (counted by callgrind, not timed, so the same on a busy machine; what a cycle costs "
      "without input is taken off)\n");
  for (const Case& c : kCases) ok = MeasureCase(c, self, folder, keep != nullptr) && ok;
  std::printf("\n");
  std::error_code ignored;
  if (!keep) std::filesystem::remove_all(folder, ignored);
  if (server != 0 && !EndJackServer(server, error)) {
    std::fprintf(stderr, "bench_jack_instructions: %s\n", error.c_str());
    return 1;
  }
  return ok ? 0 : 1;
}
