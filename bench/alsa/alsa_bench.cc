// SPDX-License-Identifier: GPL-3.0-or-later
// KORU's ALSA backend against a plain ALSA copy client, both on the same
// sequencer in the same run (`make bench` runs this in the ALSA test guest,
// on its emulated CPU, so only the ratios carry over to a real machine).
// An outside client sends a note to each route and a second one receives
// it; KORU's route passes its backend and an input callback that forwards
// every message. Reported: the time from an input event to its output event
// (median of many single notes), and the largest burst sent at once that
// arrives without loss, each next to the copy client's and as a ratio.
#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alsa_midi.h"
#include "alsa_peer.h"
#include "midi_system.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLatencyNotes = 300;
constexpr size_t kLargestBurst = 16000;

// The plain copy client: every event of its input port goes out of its
// output port at once, as a direct event; its own thread.
class CCopyClient {
 public:
  bool Open() {
    if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return false;
    snd_seq_set_client_name(m_seq, "bench-copy");
    m_in = snd_seq_create_simple_port(m_seq, "copy in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                      SND_SEQ_PORT_TYPE_APPLICATION);
    m_out = snd_seq_create_simple_port(m_seq, "copy out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                       SND_SEQ_PORT_TYPE_APPLICATION);
    m_wake = eventfd(0, 0);
    m_thread = std::thread([this] { Run(); });
    return m_in >= 0 && m_out >= 0;
  }
  ~CCopyClient() {
    const uint64_t one = 1;
    if (m_thread.joinable()) {
      (void)!write(m_wake, &one, sizeof one);
      m_thread.join();
    }
    if (m_seq) snd_seq_close(m_seq);
  }
  int Client() const { return snd_seq_client_id(m_seq); }
  int In() const { return m_in; }
  int Out() const { return m_out; }

 private:
  void Run() {
    pollfd fds[2];
    snd_seq_poll_descriptors(m_seq, &fds[0], 1, POLLIN);
    fds[1] = pollfd{m_wake, POLLIN, 0};
    for (;;) {
      poll(fds, 2, -1);
      if (fds[1].revents & POLLIN) return;
      snd_seq_event_t* event = nullptr;
      for (int result; (result = snd_seq_event_input(m_seq, &event)) >= 0 || result == -ENOSPC;) {
        if (result < 0 || !event) continue;
        snd_seq_ev_set_source(event, m_out);
        snd_seq_ev_set_subs(event);
        snd_seq_ev_set_direct(event);
        snd_seq_event_output_direct(m_seq, event);
      }
    }
  }
  snd_seq_t* m_seq = nullptr;
  int m_in = -1, m_out = -1, m_wake = -1;
  std::thread m_thread;
};

std::atomic<uint32_t> g_out{0};
CMidiSystem* g_koru = nullptr;

// KORU's input callback here: forwards every message. Input thread.
void Forward(uint32_t, uint32_t code, uintptr_t, uintptr_t message, uintptr_t) {
  if (code == MIM_DATA) g_koru->SendShort(g_out.load(), uint32_t(message));
}

// A sender and a receiver of one route (the receiver reads on a thread of
// its own, as fast as it can).
struct CRoute {
  CAlsaPeer sender;
  int source = -1;
  CAlsaPeer receiver;
  int destination = -1;
  explicit CRoute(const std::string& tag) : sender("bench-send-" + tag), receiver("bench-recv-" + tag) {}
};

int DeviceNamed(CMidiSystem& system, const std::string& wanted, bool input) {
  const int count = input ? system.InDeviceCount() : system.OutDeviceCount();
  for (int d = 0; d < count; ++d) {
    std::string name;
    if ((input ? system.InDeviceName(d, name) : system.OutDeviceName(d, name)) && name == wanted) return d;
  }
  return -1;
}

double MedianLatencyMicroseconds(CRoute& route) {
  std::vector<double> times;
  for (int i = 0; i < kLatencyNotes; ++i) {
    const auto start = Clock::now();
    route.sender.SendShort(route.source, 0x403C90);
    if (!route.receiver.WaitForReceived(route.destination, size_t(i + 1), std::chrono::seconds(5))) return -1;
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Whether a burst of 'size' notes sent at once all arrives.
bool BurstArrives(CRoute& route, size_t size) {
  const size_t before = route.receiver.Received(route.destination).size();
  std::atomic<bool> done{false};
  bool all = false;
  std::thread reader([&] {
    all = route.receiver.WaitForReceived(route.destination, before + size, std::chrono::seconds(2));
    done = true;
  });
  for (size_t i = 0; i < size; ++i) route.sender.SendShort(route.source, 0x403C90 | uint32_t((i % 128) << 8));
  reader.join();
  return all;
}

size_t LargestBurst(CRoute& route) {
  size_t good = 0;
  for (size_t size = 100; size <= kLargestBurst; size *= 2) {
    if (!BurstArrives(route, size)) break;
    good = size;
  }
  // Halves the step between the last burst that arrived and the first that did not.
  for (size_t step = good / 2; good && step >= 25 && good + step <= kLargestBurst; step /= 2)
    if (BurstArrives(route, good + step)) good += step;
  return good;
}

void Line(const char* what, double koru, double copy, const char* unit) {
  std::printf("  %-40s KORU %8.1f %-8s copy client %8.1f %-8s ratio %.2f\n", what, koru, unit, copy, unit,
              copy > 0 ? koru / copy : 0.0);
}

}  // namespace

int main() {
  std::string reason;
  if (!CAlsaPeer::SequencerPresent(reason)) {
    std::printf("ALSA backend: not measured: %s\n", reason.c_str());
    return 0;
  }
  const std::string tag = std::to_string(getpid());
  CCopyClient copy;
  CRoute viaCopy("c" + tag), viaKoru("k" + tag);
  for (CRoute* route : {&viaCopy, &viaKoru}) {
    // The receiver takes the largest pool, so the route is measured.
    if (!route->sender.Open() || !route->receiver.Open() || !route->receiver.SetInputPool(2000)) return 1;
    route->source = route->sender.AddSource("src");
    route->destination = route->receiver.AddDestination("dst-" + tag + (route == &viaKoru ? "k" : "c"));
  }
  if (!copy.Open() || !viaCopy.sender.Connect(viaCopy.source, copy.Client(), copy.In())) return 1;
  {
    snd_seq_t* seq = nullptr;
    snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0);
    snd_seq_port_subscribe_t* sub = nullptr;
    snd_seq_port_subscribe_alloca(&sub);
    const snd_seq_addr_t from{uint8_t(copy.Client()), uint8_t(copy.Out())};
    const snd_seq_addr_t to{uint8_t(viaCopy.receiver.ClientId()), uint8_t(viaCopy.destination)};
    snd_seq_port_subscribe_set_sender(sub, &from);
    snd_seq_port_subscribe_set_dest(sub, &to);
    if (snd_seq_subscribe_port(seq, sub) < 0) return 1;
    snd_seq_close(seq);
  }
  std::string error;
  auto koru = CAlsaMidiSystem::Create(error);
  if (!koru) {
    std::printf("ALSA backend: not measured: %s\n", error.c_str());
    return 1;
  }
  g_koru = koru.get();
  // The sender's port is named "src" in both routes; KORU's is the second.
  int in = -1;
  for (int d = 0, seen = 0; d < koru->InDeviceCount(); ++d) {
    std::string name;
    if (koru->InDeviceName(d, name) && name.rfind("src", 0) == 0 && ++seen == 2) in = d;
  }
  const int out = DeviceNamed(*koru, "dst-" + tag + "k", false);
  g_out = koru->OpenOut(out);
  const uint32_t input = koru->OpenIn(in, Forward, 0);
  if (!g_out || !input || !koru->StartIn(input)) return 1;

  std::printf("ALSA backend, in the ALSA test guest (QEMU's emulated CPU; the ratios carry over):\n");
  Line("input event to output event (median)", MedianLatencyMicroseconds(viaKoru),
       MedianLatencyMicroseconds(viaCopy), "us");
  Line("largest burst without loss", double(LargestBurst(viaKoru)), double(LargestBurst(viaCopy)), "notes");
  koru->CloseIn(input);
  koru->CloseOut(g_out);
  return 0;
}
