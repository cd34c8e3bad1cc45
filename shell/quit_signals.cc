// SPDX-License-Identifier: GPL-3.0-or-later
#include "quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>

#include <QSocketNotifier>

namespace {

// At file scope because a signal handler is given nothing but the signal's number; -1 marks an end
// that is not open.
std::array<int, 2> g_quitPipe{-1, -1};
constexpr std::array<int, 3> kQuitSignals{SIGTERM, SIGINT, SIGHUP};

// Only write(2) here: it is safe in a signal handler.
void OnQuitSignal(int) {
  const char byte = 1;
  (void)!write(g_quitPipe[1], &byte, 1);
}

}  // namespace

CQuitSignals::CQuitSignals(QObject* parent) : QObject(parent) {
  // Non-blocking, so that a full pipe cannot hang the handler and the draining loop below ends
  // once the pipe is empty.
  if (pipe2(g_quitPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // Emptied completely, so signals that arrived together ask to quit once.
    while (read(g_quitPipe[0], bytes, sizeof bytes) > 0) {
    }
    emit QuitRequested();
  });
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kQuitSignals) sigaction(signal, &action, nullptr);
}

CQuitSignals::~CQuitSignals() {
  // The default actions return before the pipe closes, so the handler cannot write to a closed
  // descriptor.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int signal : kQuitSignals) sigaction(signal, &action, nullptr);
  for (int& fd : g_quitPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}
