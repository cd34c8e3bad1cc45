// SPDX-License-Identifier: GPL-3.0-or-later
// CFakeSessionManager: a small session manager of the tests' own, on liblo:
// an OSC server on a free UDP port of this machine, with a thread of its
// own, that answers a client's announce (welcome, then the open of the
// session the test set, or a refusal), records every message the client
// sends, and sends the manager's requests (save, show and hide the GUI,
// another open) when the test asks. It sends from its server's own socket,
// the port its Url() names, as a session manager does; a second one can
// send to the first one's client as a stranger on the network would.
#pragma once

#include <lo/lo.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CFakeSessionManager {
 public:
  using Clock = std::chrono::steady_clock;

  // One message from the client: its path and its arguments as text
  // (integers in decimal), with their OSC types, and when it arrived.
  struct Message {
    std::string path;
    std::string types;
    std::vector<std::string> arguments;
    Clock::time_point arrived{};
  };

  CFakeSessionManager();
  ~CFakeSessionManager();
  CFakeSessionManager(const CFakeSessionManager&) = delete;
  CFakeSessionManager& operator=(const CFakeSessionManager&) = delete;

  bool Running() const { return m_thread != nullptr; }
  // The value of NSM_URL that reaches it.
  std::string Url() const;

  // The answer to the next announce: a welcome with these capabilities and
  // then the open of this client path, display name and client id ...
  void OpenOnAnnounce(const std::string& path, const std::string& displayName, const std::string& clientId,
                      const std::string& capabilities = ":server-control:optional-gui:");
  // ... or a welcome and no open, or a refusal, or no answer (the test
  // sends one with SendWelcome or SendRefusal).
  void WelcomeWithoutOpen();
  void RefuseAnnounce(int code, const std::string& message);
  void AnswerNothing();

  // From now on sends to the client that announced to 'manager', from
  // this one's own port, as another program that found the client would.
  void Impersonate(const CFakeSessionManager& manager);

  // Requests to the client that announced (or the impersonated one's).
  void SendWelcome();
  void SendRefusal(int code, const std::string& message);
  void SendSave();
  void SendShowGui();
  void SendHideGui();
  void SendOpen(const std::string& path, const std::string& displayName, const std::string& clientId);
  void SendPlain(const std::string& path);  // a message without arguments
  // The same in a bundle stamped 'seconds' ahead, as OSC allows.
  void SendPlainLater(const std::string& path, uint32_t seconds);

  // When the last open was sent to the client; empty before.
  std::optional<Clock::time_point> OpenSentAt() const;

  // Everything the client sent, in order.
  std::vector<Message> Received() const;
  // The client's messages of one path.
  std::vector<Message> Received(const std::string& path) const;
  // Replies (/reply and /error) to one request path, in order.
  std::vector<Message> RepliesTo(const std::string& request) const;
  // Waits until 'count' messages of 'path' (or replies to the request
  // 'path', with WaitForReplies) arrived; the timeout is only a safety net.
  bool WaitFor(const std::string& path, size_t count = 1,
               std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool WaitForReplies(const std::string& request, size_t count = 1,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

 private:
  enum class Answer { kOpen, kWelcome, kRefuse, kNothing };
  static int OnMessage(const char* path, const char* types, lo_arg** argv, int argc, lo_message message,
                       void* self);
  void AnswerAnnounce(lo_message message);
  // With m_mutex held.
  void SendWelcomeLocked();
  void SendRefusalLocked();
  bool WaitUntil(const std::function<bool(const std::vector<Message>&)>& done,
                 std::chrono::milliseconds timeout) const;

  lo_server_thread m_thread = nullptr;
  int m_port = 0;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_arrived;
  std::vector<Message> m_received;
  lo_address m_client = nullptr;
  Answer m_answer = Answer::kWelcome;
  std::string m_capabilities = ":server-control:optional-gui:";
  std::vector<std::string> m_open;  // path, display name, client id
  std::optional<Clock::time_point> m_openSentAt;
  int m_refusalCode = 0;
  std::string m_refusal;
};
