// SPDX-License-Identifier: GPL-3.0-or-later
// The client side of the NSM session protocol: Open Sound Control messages
// over the session manager's transport (UDP as a rule), sent and received
// with liblo. A session manager starts its programs with NSM_URL set; the
// client announces itself, the manager answers and opens the client in a
// folder of the session, asks it to save whenever the session is saved,
// and ends it with SIGTERM (the signal is the owner's business).
//
// The client keeps no thread: its owner waits for the socket (Fd()) and
// calls Receive(), and the handler's callbacks run inside that call, on the
// owner's thread. A message the client does not understand, or that comes
// out of turn, is answered where the protocol wants an answer and counted.
// A message from anybody but the session manager is neither handled nor
// answered, only counted (nsm_peer.h says who the manager is).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <lo/lo.h>

#include "nsm_peer.h"

// Error codes of the protocol.
inline constexpr int kNsmErrGeneral = -1;
inline constexpr int kNsmErrNotNow = -8;
inline constexpr int kNsmErrBadProject = -9;
inline constexpr int kNsmErrCreateFailed = -10;
// The save reply names no code of its own beyond the general one and
// "not now"; a failed save is a general error with its message.
inline constexpr int kNsmErrSaveFailed = kNsmErrGeneral;

inline constexpr int kNsmApiMajor = 1;
inline constexpr int kNsmApiMinor = 0;

// Messages one Receive() handles at most; a session manager sends a few.
inline constexpr int kNsmReceiveBatch = 64;

// The session's open: the path the client keeps its files under (no file
// or folder is there yet for a new client), the name the manager shows,
// and the client's unique id, which is its JACK client name.
struct CNsmOpen {
  std::string path;
  std::string displayName;
  std::string clientId;
};

// What the session asks after the open. Each runs inside Receive().
class CNsmHandler {
 public:
  virtual ~CNsmHandler() = default;
  // Save now, without asking; answer with CNsmClient::ReplySave.
  virtual void OnSave() = 0;
  // Only for a client that announced :optional-gui:.
  virtual void OnShowGui() {}
  virtual void OnHideGui() {}
  // Every client of the session is there (information only).
  virtual void OnSessionLoaded() {}
};

class CNsmClient {
 public:
  enum class State { kIdle, kAnnounced, kActive, kRefused };

  CNsmClient();
  ~CNsmClient();
  CNsmClient(const CNsmClient&) = delete;
  CNsmClient& operator=(const CNsmClient&) = delete;

  // The manager's address and a socket of the same protocol. False with
  // 'error' set when the URL is not one liblo can reach or its host names
  // no address.
  bool Connect(const std::string& url, std::string& error);
  // /nsm/server/announce with this API's version and the process id.
  void Announce(const std::string& applicationName, const std::string& capabilities,
                const std::string& executable, int pid);
  // Handles messages until the manager answered the announce and opened
  // the client, refused it, or 'limit' passed. True once opened; 'error'
  // says why not.
  bool WaitForOpen(std::chrono::milliseconds limit, std::string& error);

  State GetState() const { return m_state; }
  const std::optional<CNsmOpen>& Opened() const { return m_open; }
  const std::string& ManagerName() const { return m_managerName; }
  const std::string& ManagerCapabilities() const { return m_managerCapabilities; }

  // 'handler' may be null (a save is then answered "not now"); it must
  // outlive the client or be reset first.
  void SetHandler(CNsmHandler* handler) { m_handler = handler; }

  // The socket to wait for; -1 before Connect.
  int Fd() const;
  // Handles the messages that are waiting, up to kNsmReceiveBatch, after
  // waiting up to 'waitMs' for the first one; the rest stay readable on
  // Fd() for the next call. Returns how many were handled.
  int Receive(int waitMs = 0);

  // The answers to the open (once the client's files are open) and to a
  // save.
  void ReplyOpen(bool ok, const std::string& message, int errorCode = kNsmErrGeneral);
  void ReplySave(bool ok, const std::string& message);
  // Reports of the client's own.
  void SendDirty(bool dirty);
  void SendGuiShown(bool shown);
  // /nsm/client/message: a text for the manager to show, 'priority' 0
  // (chatter) to 3 (most important).
  void SendMessage(int priority, const std::string& text);

  // Messages not understood or out of turn, since Connect.
  uint64_t Ignored() const { return m_ignored; }
  // Messages from senders other than the session manager, since Connect:
  // not handled, not answered.
  uint64_t Strangers() const { return m_strangers; }

 private:
  // First of the methods: a stranger's message stops here, counted; the
  // manager's goes on to the methods after it.
  static int OnAnySender(const char*, const char*, lo_arg**, int, lo_message message, void* self);
  // Every other method through this: liblo hands a message whose path is
  // a pattern to every method it matches, whatever the first answered.
  template <lo_method_handler kHandler>
  static int FromManagerOnly(const char* path, const char* types, lo_arg** argv, int argc, lo_message message,
                             void* self);
  bool FromManager(lo_message message) const;
  static int OnReply(const char*, const char* types, lo_arg** argv, int argc, lo_message, void* self);
  static int OnError(const char*, const char* types, lo_arg** argv, int argc, lo_message, void* self);
  static int OnOpen(const char*, const char* types, lo_arg** argv, int argc, lo_message, void* self);
  static int OnSave(const char*, const char*, lo_arg**, int, lo_message, void* self);
  static int OnShowGui(const char*, const char*, lo_arg**, int, lo_message, void* self);
  static int OnHideGui(const char*, const char*, lo_arg**, int, lo_message, void* self);
  static int OnSessionLoaded(const char*, const char*, lo_arg**, int, lo_message, void* self);
  static int OnAnyOther(const char*, const char*, lo_arg**, int, lo_message, void* self);
  void Reply(const char* request, bool ok, const std::string& message, int errorCode);
  void Send(const char* path);

  lo_address m_address = nullptr;
  lo_server m_server = nullptr;
  CNsmPeer m_peer;
  State m_state = State::kIdle;
  std::optional<CNsmOpen> m_open;
  std::string m_managerName;
  std::string m_managerCapabilities;
  std::string m_refusal;
  CNsmHandler* m_handler = nullptr;
  uint64_t m_ignored = 0;
  uint64_t m_strangers = 0;
};
