// SPDX-License-Identifier: GPL-3.0-or-later
// What KORU costs the machine as a whole: the CPU time of every thread of
// the process (from /proc/PID/task/*/schedstat), beside a same-cycle copy
// client (the least any JACK MIDI client can cost), both measured in the
// same run on a private dummy server (48 kHz, 128 frames).
//
// The bench runs itself three times over: as the outside keyboard and
// sound module (this process: one JACK client that sends N note messages
// in every cycle and takes in what comes back), as the copy client (a child
// that copies every event to its output in the same cycle) and as KORU (a
// child: the whole program with its window open offscreen, routing a
// two-zone split). KORU runs twice, once with every traffic window closed
// and once with the MIDI monitor open. Per run: the CPU while nothing
// arrives, and the CPU per message at 10 and 100 messages a cycle less the
// idle rate, in all and per thread ("ui" is the user-interface thread).
// KORU_BENCH_SECONDS=idle,load shortens the phases; KORU_BENCH_NO_ZONE_MAP=1
// hides the zone map (as a minimised window would), for comparison.
#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QSocketNotifier>

#include "command_ids.h"
#include "cursor_rest.h"
#include "edit_filter.h"
#include "jack_server.h"
#include "koru_app.h"
#include "live_patch.h"
#include "main_frame.h"
#include "midi_engine.h"
#include "midi_system.h"
#include "patch_record.h"
#include "private_profile.h"
#include "zone_map.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kServer[] = "koru-bench-cpu";
constexpr char kRig[] = "cpu-rig";
constexpr char kCopy[] = "cpu-copy";
constexpr int kIdleSeconds = 20;
constexpr int kLoadSeconds = 5;
constexpr int kLoads[] = {10, 100};

// ---- the outside keyboard and sound module ---------------------------------

struct CRig {
  jack_client_t* client = nullptr;
  jack_port_t* toKoru = nullptr;
  jack_port_t* toCopy = nullptr;
  jack_port_t* fromKoru = nullptr;
  jack_port_t* fromCopy = nullptr;
  std::atomic<uint32_t> perCycle{0};
  std::atomic<uint64_t> sent{0};  // messages to each of the two
  std::atomic<uint64_t> fromKoruCount{0};
  std::atomic<uint64_t> fromCopyCount{0};
  uint32_t key = 0;
};

// Note-ons and note-offs over the whole keyboard, spread over the cycle.
// JACK process thread; wait-free.
int RigProcess(jack_nframes_t frames, void* arg) {
  auto* rig = static_cast<CRig*>(arg);
  void* koru = jack_port_get_buffer(rig->toKoru, frames);
  void* copy = jack_port_get_buffer(rig->toCopy, frames);
  jack_midi_clear_buffer(koru);
  jack_midi_clear_buffer(copy);
  const uint32_t n = rig->perCycle.load(std::memory_order_relaxed);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t k = rig->key++;
    const jack_midi_data_t bytes[3] = {jack_midi_data_t(k % 2 ? 0x80 : 0x90),
                                       jack_midi_data_t(k / 2 * 37 % 128), jack_midi_data_t(k % 2 ? 0 : 100)};
    const jack_nframes_t frame = i * frames / (n ? n : 1);
    jack_midi_event_write(koru, frame, bytes, 3);
    jack_midi_event_write(copy, frame, bytes, 3);
  }
  rig->sent.fetch_add(n, std::memory_order_relaxed);
  rig->fromKoruCount.fetch_add(jack_midi_get_event_count(jack_port_get_buffer(rig->fromKoru, frames)),
                               std::memory_order_relaxed);
  rig->fromCopyCount.fetch_add(jack_midi_get_event_count(jack_port_get_buffer(rig->fromCopy, frames)),
                               std::memory_order_relaxed);
  return 0;
}

bool OpenRig(CRig& rig) {
  rig.client = jack_client_open(kRig, JackNoStartServer, nullptr);
  if (!rig.client) return false;
  const char* type = JACK_DEFAULT_MIDI_TYPE;
  rig.toKoru = jack_port_register(rig.client, "keys", type, JackPortIsOutput, 0);
  rig.toCopy = jack_port_register(rig.client, "copykeys", type, JackPortIsOutput, 0);
  rig.fromKoru = jack_port_register(rig.client, "synth", type, JackPortIsInput, 0);
  rig.fromCopy = jack_port_register(rig.client, "copysynth", type, JackPortIsInput, 0);
  if (!rig.toKoru || !rig.toCopy || !rig.fromKoru || !rig.fromCopy) return false;
  jack_set_process_callback(rig.client, &RigProcess, &rig);
  return jack_activate(rig.client) == 0;
}

// ---- the copy client -------------------------------------------------------

struct CCopy {
  jack_port_t* in = nullptr;
  jack_port_t* out = nullptr;
};

// JACK process thread; wait-free.
int CopyProcess(jack_nframes_t frames, void* arg) {
  auto* copy = static_cast<CCopy*>(arg);
  void* in = jack_port_get_buffer(copy->in, frames);
  void* out = jack_port_get_buffer(copy->out, frames);
  jack_midi_clear_buffer(out);
  const uint32_t count = jack_midi_get_event_count(in);
  jack_midi_event_t event;
  for (uint32_t i = 0; i < count; ++i)
    if (jack_midi_event_get(&event, in, i) == 0)
      jack_midi_event_write(out, event.time, event.buffer, event.size);
  return 0;
}

// Runs until standard input ends.
int RunCopy() {
  jack_client_t* client = jack_client_open(kCopy, JackNoStartServer, nullptr);
  if (!client) return 1;
  CCopy copy;
  copy.in = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  copy.out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(client, &CopyProcess, &copy);
  if (!copy.in || !copy.out || jack_activate(client) != 0) return 1;
  const std::string rig = std::string(kRig) + ":";
  if (jack_connect(client, (rig + "copykeys").c_str(), jack_port_name(copy.in)) != 0 ||
      jack_connect(client, jack_port_name(copy.out), (rig + "copysynth").c_str()) != 0)
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  char ch;
  while (::read(0, &ch, 1) > 0) {
  }
  jack_client_close(client);
  return 0;
}

// ---- KORU ------------------------------------------------------------------

class CNoWarnings final : public CWarningBox {
 public:
  void ShowWarning(const std::string&) override {}
};

// Two zones of 64 keys, both to output port 1.
PatchRecord SplitPatch() {
  PatchRecord patch;
  InitPatch(patch, 0);
  for (int f = 0; f < 2; ++f) {
    patch.filterOn[f] = 1;
    patch.outChannel[f] = uint8_t(f);
    patch.outPort[f] = 0;
    patch.lowNote[f] = uint8_t(64 * f);
    patch.highNote[f] = uint8_t(64 * f + 63);
  }
  return patch;
}

// The program as main builds it, the window shown offscreen; runs until
// standard input ends.
int RunKoru(int argc, char** argv, bool monitor) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  std::string note;
  StartMidiSystem(&note);
  if (std::string(MidiSystem().Name()) != "jack") {
    std::fprintf(stderr, "bench_koru_cpu: KORU found no JACK server: %s\n", note.c_str());
    return 1;
  }
  int status = 0;
  {
    CPrivateProfile profile(std::getenv("KORU_INI"));
    CMidiEngine engine(profile);
    CNoWarnings warnings;
    CKoruApp koru(engine, profile);
    CKoruApp::Options options;
    options.openStartFile = false;
    options.warning = &warnings;
    if (!koru.StartUp(options)) return 1;
    LoadPatchLive(engine, SplitPatch());
    if (monitor) koru.MainFrame()->Action(Cmd::kMidiMonitor)->trigger();
    if (std::getenv("KORU_BENCH_NO_ZONE_MAP")) koru.View()->ZoneMap()->hide();
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
      char ch;
      if (::read(0, &ch, 1) <= 0) application.quit();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    status = application.exec();
    koru.Shutdown();
  }
  StopMidiSystem();
  return status;
}

// ---- the measuring parent --------------------------------------------------

struct CChild {
  pid_t pid = -1;
  int toChild = -1;  // closed to end it
};

// Starts this program with 'mode'; waits for its "ready" line.
bool StartChild(CChild& child, const std::vector<std::string>& arguments) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
  child.pid = ::fork();
  if (child.pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    std::vector<char*> argv;
    static std::string self = fs::read_symlink("/proc/self/exe").string();
    argv.push_back(self.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(self.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  child.toChild = in[1];
  std::string line;
  char ch;
  while (::read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  ::close(out[0]);
  return line == "ready";
}

void EndChild(CChild& child) {
  if (child.toChild >= 0) ::close(child.toChild);
  int status = 0;
  if (child.pid > 0) ::waitpid(child.pid, &status, 0);
  child = {};
}

// Nanoseconds on the CPU so far of the threads of 'pid', by thread.
using ThreadCpu = std::map<std::string, uint64_t>;
ThreadCpu CpuByThread(pid_t pid) {
  ThreadCpu threads;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    std::ifstream comm(task.path() / "comm");
    uint64_t ns = 0;
    std::string name;
    std::getline(comm, name);
    // The user-interface thread is the process's first; the others carry
    // the program's name, so they go by their ids.
    const std::string tid = task.path().filename().string();
    name = tid == std::to_string(pid) ? "ui" : name + "/" + tid;
    if (in >> ns) threads[name] += ns;
  }
  return threads;
}

// Of every thread of 'pid'.
uint64_t ProcessCpu(pid_t pid) {
  uint64_t total = 0;
  for (const auto& [name, ns] : CpuByThread(pid)) total += ns;
  return total;
}

struct CPhase {
  ThreadCpu koruThreads;  // KORU's CPU over the phase, by thread
  double koruNs = 0;      // CPU of each over the phase
  double copyNs = 0;
  double seconds = 0;
  uint64_t messages = 0;
};

CPhase Measure(CRig& rig, const CChild& koru, const CChild& copy, uint32_t perCycle, int seconds) {
  rig.perCycle.store(perCycle);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // settled
  CPhase phase;
  const uint64_t sent = rig.sent.load();
  const ThreadCpu threads0 = CpuByThread(koru.pid);
  const uint64_t koru0 = ProcessCpu(koru.pid), copy0 = ProcessCpu(copy.pid);
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  phase.koruNs = double(ProcessCpu(koru.pid) - koru0);
  phase.koruThreads = CpuByThread(koru.pid);
  for (auto& [name, ns] : phase.koruThreads) {
    const auto before = threads0.find(name);
    ns -= before == threads0.end() ? 0 : std::min(ns, before->second);
  }
  phase.copyNs = double(ProcessCpu(copy.pid) - copy0);
  phase.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  phase.messages = rig.sent.load() - sent;
  rig.perCycle.store(0);
  return phase;
}

// One run of KORU beside the copy client; false when it did not start.
bool MeasureKoru(CRig& rig, const CChild& copy, bool monitor, int idleSeconds, int loadSeconds) {
  CChild koru;
  std::vector<std::string> arguments{"--koru"};
  if (monitor) arguments.push_back("--monitor");
  if (!StartChild(koru, arguments)) {
    std::printf("  KORU did not start\n");
    EndChild(koru);
    return false;
  }
  // Idle is KORU left alone: past the time after which the focused field's
  // cursor stops blinking.
  std::this_thread::sleep_for(std::chrono::milliseconds(CCursorRest::kRestMs) + std::chrono::seconds(1));
  const CPhase idle = Measure(rig, koru, copy, 0, idleSeconds);
  const double koruIdleRate = idle.koruNs / idle.seconds, copyIdleRate = idle.copyNs / idle.seconds;
  std::printf("  %s\n",
              monitor ? "with the MIDI monitor open" : "window open offscreen, every traffic window closed");
  std::printf("    idle: KORU %.1f ms CPU per 20 s, copy client %.1f ms (ratio %.2f)\n", koruIdleRate * 20e-6,
              copyIdleRate * 20e-6, copyIdleRate > 0 ? koruIdleRate / copyIdleRate : 0.0);
  // Per thread, so a thread that wakes while nothing arrives shows.
  std::string idleLine;
  for (const auto& [name, ns] : idle.koruThreads)
    if (const double ms = double(ns) / idle.seconds * 20e-6; ms >= 0.5)
      idleLine += " " + name + " " + std::to_string(int(ms + 0.5)) + ",";
  if (!idleLine.empty()) idleLine.pop_back();
  std::printf("        per thread (ms per 20 s):%s\n", idleLine.c_str());
  for (const int load : kLoads) {
    const uint64_t before = rig.fromKoruCount.load();
    const CPhase busy = Measure(rig, koru, copy, uint32_t(load), loadSeconds);
    const uint64_t passed = rig.fromKoruCount.load() - before;
    const double n = double(busy.messages ? busy.messages : 1);
    const double koruPer = (busy.koruNs - koruIdleRate * busy.seconds) / n;
    const double copyPer = (busy.copyNs - copyIdleRate * busy.seconds) / n;
    std::printf(
        "    %3d messages a cycle: KORU %.0f ns CPU per message, copy client %.0f ns (ratio %.1f)%s\n", load,
        koruPer, copyPer, copyPer > 0 ? koruPer / copyPer : 0.0,
        passed + 4 * uint64_t(load) < busy.messages ? "; KORU passed on fewer messages!" : "");
    // Per thread, what it spent beyond its idle rate.
    std::string line;
    for (const auto& [name, ns] : busy.koruThreads) {
      const auto idleOf = idle.koruThreads.find(name);
      const double idleNs = idleOf == idle.koruThreads.end() ? 0.0 : double(idleOf->second);
      const double per = (double(ns) - idleNs / idle.seconds * busy.seconds) / n;
      if (per >= 1.0) line += " " + name + " " + std::to_string(int(per + 0.5)) + ",";
    }
    if (!line.empty()) line.pop_back();
    std::printf("        per thread (ns per message):%s\n", line.c_str());
  }
  EndChild(koru);
  return true;
}

int RunParent(int idleSeconds, int loadSeconds) {
  std::string error;
  const pid_t server = StartJackServerUnlessRunning(kServer, error);
  if (server < 0) {
    std::fprintf(stderr, "bench_koru_cpu: the private JACK server did not start: %s\n", error.c_str());
    return 1;
  }
  const std::string folder =
      (fs::temp_directory_path() / ("koru-bench-cpu-" + std::to_string(getpid()))).string();
  fs::create_directories(folder);
  {
    std::ofstream ini(folder + "/KORU.INI");
    ini << "[Opend Ports]\nIn_0=" << kRig << ":keys\nOut_0=" << kRig << ":synth\n";
  }
  ::setenv("KORU_INI", (folder + "/KORU.INI").c_str(), 1);
  bool ok = false;
  CRig rig;
  std::printf(
      "bench_koru_cpu: CPU of the whole KORU process (all threads) routing a two-zone split, beside a "
      "same-cycle copy client, on a private dummy server (48 kHz, periods of 128 frames)\n"
      "  (per message: the CPU at that load less the idle rate, over the messages; %d s idle, %d s per "
      "load)\n",
      idleSeconds, loadSeconds);
  if (OpenRig(rig)) {
    CChild copy;
    if (StartChild(copy, {"--copy"})) {
      ok = MeasureKoru(rig, copy, false, idleSeconds, loadSeconds);
      ok = MeasureKoru(rig, copy, true, idleSeconds, loadSeconds) && ok;
    } else {
      std::printf("  the copy client did not start\n");
    }
    EndChild(copy);
  }
  if (rig.client) jack_client_close(rig.client);
  std::printf("\n");
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (server != 0 && !EndJackServer(server, error)) {
    std::fprintf(stderr, "bench_koru_cpu: %s\n", error.c_str());
    return 1;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("JACK_DEFAULT_SERVER", kServer, 1);
  ::setenv("JACK_NO_START_SERVER", "1", 1);
  ::setenv("KORU_MIDI", "jack", 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--copy") return RunCopy();
  if (mode == "--koru") {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    int qtArgc = 1;
    return RunKoru(qtArgc, argv, argc > 2 && std::string(argv[2]) == "--monitor");
  }
  // KORU_BENCH_SECONDS=idle,load shortens the run while trying things.
  int idle = kIdleSeconds, load = kLoadSeconds;
  if (const char* seconds = std::getenv("KORU_BENCH_SECONDS")) std::sscanf(seconds, "%d,%d", &idle, &load);
  return RunParent(idle, load);
}
