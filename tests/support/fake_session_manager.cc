// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_session_manager.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Plays the manager's side of a session on liblo's server thread, while the test steers it from
// its own thread. An incoming message is recorded first, an announce is then answered, and waiting
// tests are woken last. The announce also fixes m_client, the address later requests go to, so a
// request made before a client is known sends nothing. m_mutex guards the record, the prepared
// answer and that address, which both threads use.
void Ignore(int, const char*, const char*) {}

// liblo packs arguments at four-byte steps, so the lo_arg union (which
// holds eight-byte members) is read by its bytes, never through a member.
template <typename T>
T ValueOf(const lo_arg* argument) {
  T value{};
  std::memcpy(&value, argument, sizeof value);
  return value;
}

// Turns an unhandled type into "?" rather than skipping it, so argument n of a message still
// matches type n.
std::string ArgumentText(char type, const lo_arg* argument) {
  switch (type) {
    case 's':
    case 'S':
      return reinterpret_cast<const char*>(argument);
    case 'i':
      return std::to_string(ValueOf<int32_t>(argument));
    case 'f':
      return std::to_string(ValueOf<float>(argument));
    default:
      return "?";
  }
}

}  // namespace

CFakeSessionManager::CFakeSessionManager() {
  // A null port lets liblo pick a free one, which is read back for Url(). On failure m_thread
  // stays null and Running() is false.
  m_thread = lo_server_thread_new_with_proto(nullptr, LO_UDP, Ignore);
  if (!m_thread) return;
  m_port = lo_server_thread_get_port(m_thread);
  // Null path and null types match every message, so one handler sees them all. It is added before
  // the thread starts, so no early message goes past it.
  lo_server_thread_add_method(m_thread, nullptr, nullptr, &CFakeSessionManager::OnMessage, this);
  lo_server_thread_start(m_thread);
}

CFakeSessionManager::~CFakeSessionManager() {
  // The thread is stopped before m_client is freed, because its handler replaces and uses that
  // address.
  if (m_thread) {
    lo_server_thread_stop(m_thread);
    lo_server_thread_free(m_thread);
  }
  if (m_client) lo_address_free(m_client);
}

std::string CFakeSessionManager::Url() const { return "osc.udp://127.0.0.1:" + std::to_string(m_port) + "/"; }

void CFakeSessionManager::OpenOnAnnounce(const std::string& path, const std::string& displayName,
                                         const std::string& clientId, const std::string& capabilities) {
  const std::lock_guard lock(m_mutex);
  m_answer = Answer::kOpen;
  // The order matters: AnswerAnnounce sends these three as the arguments of the open, and kOpen is
  // set only here, together with them.
  m_open = {path, displayName, clientId};
  m_capabilities = capabilities;
}

void CFakeSessionManager::WelcomeWithoutOpen() {
  const std::lock_guard lock(m_mutex);
  m_answer = Answer::kWelcome;
}

void CFakeSessionManager::RefuseAnnounce(int code, const std::string& message) {
  const std::lock_guard lock(m_mutex);
  m_answer = Answer::kRefuse;
  m_refusalCode = code;
  m_refusal = message;
}

void CFakeSessionManager::AnswerNothing() {
  const std::lock_guard lock(m_mutex);
  m_answer = Answer::kNothing;
}

// Copies the address by way of its URL, so each manager owns and frees its own. The two mutexes
// are held one after the other, never together, so two managers impersonating each other cannot
// deadlock. If the other has no client yet, this one's target stays as it was.
void CFakeSessionManager::Impersonate(const CFakeSessionManager& manager) {
  std::string url;
  {
    const std::lock_guard lock(manager.m_mutex);
    if (!manager.m_client) return;
    char* text = lo_address_get_url(manager.m_client);
    url = text;
    std::free(text);
  }
  const std::lock_guard lock(m_mutex);
  if (m_client) lo_address_free(m_client);
  m_client = lo_address_new_from_url(url.c_str());
}

int CFakeSessionManager::OnMessage(const char* path, const char* types, lo_arg** argv, int argc,
                                   lo_message message, void* self) {
  auto& manager = *static_cast<CFakeSessionManager*>(self);
  Message received{path, types ? types : "", {}, Clock::now()};
  for (int i = 0; i < argc; ++i)
    received.arguments.push_back(ArgumentText(received.types[size_t(i)], argv[i]));
  // Recorded before it is answered: a client that has the answer finds
  // its message among the received ones.
  {
    const std::lock_guard lock(manager.m_mutex);
    manager.m_received.push_back(std::move(received));
  }
  if (std::strcmp(path, "/nsm/server/announce") == 0) manager.AnswerAnnounce(message);
  // The record was changed under the mutex, so a waiter cannot miss this wake-up between its check
  // and its sleep.
  manager.m_arrived.notify_all();
  return 0;
}

// On the server's thread: replies go from the server's own socket to the
// address the announce came from, as a session manager does.
void CFakeSessionManager::AnswerAnnounce(lo_message message) {
  // OnMessage has released the mutex by now; it is not recursive, so calling this with it held
  // would deadlock.
  const std::lock_guard lock(m_mutex);
  if (m_client) lo_address_free(m_client);
  char* url = lo_address_get_url(lo_message_get_source(message));
  m_client = lo_address_new_from_url(url);
  std::free(url);
  // The client's address is already kept, so the test can still answer later with SendWelcome or
  // SendRefusal.
  if (m_answer == Answer::kNothing) return;
  if (m_answer == Answer::kRefuse) {
    SendRefusalLocked();
    return;
  }
  SendWelcomeLocked();
  if (m_answer == Answer::kOpen) {
    // Taken before the send, so the arrival time of the client's response is never earlier than
    // this.
    m_openSentAt = Clock::now();
    lo_send_from(m_client, lo_server_thread_get_server(m_thread), LO_TT_IMMEDIATE, "/nsm/client/open", "sss",
                 m_open[0].c_str(), m_open[1].c_str(), m_open[2].c_str());
  }
}

void CFakeSessionManager::SendWelcomeLocked() {
  lo_send_from(m_client, lo_server_thread_get_server(m_thread), LO_TT_IMMEDIATE, "/reply", "ssss",
               "/nsm/server/announce", "Welcome", "Fake Session Manager", m_capabilities.c_str());
}

// The first argument names the request being refused, which is what RepliesTo and WaitForReplies
// match on. The caller sets the code and text beforehand.
void CFakeSessionManager::SendRefusalLocked() {
  lo_send_from(m_client, lo_server_thread_get_server(m_thread), LO_TT_IMMEDIATE, "/error", "sis",
               "/nsm/server/announce", m_refusalCode, m_refusal.c_str());
}

void CFakeSessionManager::SendWelcome() {
  const std::lock_guard lock(m_mutex);
  if (m_client) SendWelcomeLocked();
}

// Replaces the stored code and text but not m_answer, so the next announce is still answered as
// set before.
void CFakeSessionManager::SendRefusal(int code, const std::string& message) {
  const std::lock_guard lock(m_mutex);
  m_refusalCode = code;
  m_refusal = message;
  if (m_client) SendRefusalLocked();
}

void CFakeSessionManager::SendPlain(const std::string& path) {
  const std::lock_guard lock(m_mutex);
  if (m_client)
    lo_send_from(m_client, lo_server_thread_get_server(m_thread), LO_TT_IMMEDIATE, path.c_str(), "");
}

void CFakeSessionManager::SendPlainLater(const std::string& path, uint32_t seconds) {
  const std::lock_guard lock(m_mutex);
  if (!m_client) return;
  lo_timetag when;
  lo_timetag_now(&when);
  when.sec += seconds;
  // A bundle of its own: lo_send_from with a time tag leaks the path it
  // copies into the bundle it makes.
  lo_bundle bundle = lo_bundle_new(when);
  lo_bundle_add_message(bundle, path.c_str(), lo_message_new());
  lo_send_bundle_from(m_client, lo_server_thread_get_server(m_thread), bundle);
  // Frees the message along with the bundle that holds it.
  lo_bundle_free_recursive(bundle);
}

void CFakeSessionManager::SendSave() { SendPlain("/nsm/client/save"); }

void CFakeSessionManager::SendShowGui() { SendPlain("/nsm/client/show_optional_gui"); }

void CFakeSessionManager::SendHideGui() { SendPlain("/nsm/client/hide_optional_gui"); }

void CFakeSessionManager::SendOpen(const std::string& path, const std::string& displayName,
                                   const std::string& clientId) {
  const std::lock_guard lock(m_mutex);
  if (!m_client) return;
  m_openSentAt = Clock::now();
  lo_send_from(m_client, lo_server_thread_get_server(m_thread), LO_TT_IMMEDIATE, "/nsm/client/open", "sss",
               path.c_str(), displayName.c_str(), clientId.c_str());
}

std::optional<CFakeSessionManager::Clock::time_point> CFakeSessionManager::OpenSentAt() const {
  const std::lock_guard lock(m_mutex);
  return m_openSentAt;
}

// Returns a copy made under the lock, so the test can read it while more messages arrive.
std::vector<CFakeSessionManager::Message> CFakeSessionManager::Received() const {
  const std::lock_guard lock(m_mutex);
  return m_received;
}

std::vector<CFakeSessionManager::Message> CFakeSessionManager::Received(const std::string& path) const {
  std::vector<Message> messages;
  // The loop runs over a temporary copy, so moving messages out of it leaves the record whole.
  for (Message& message : Received())
    if (message.path == path) messages.push_back(std::move(message));
  return messages;
}

std::vector<CFakeSessionManager::Message> CFakeSessionManager::RepliesTo(const std::string& request) const {
  std::vector<Message> replies;
  for (Message& message : Received()) {
    const bool reply = message.path == "/reply" || message.path == "/error";
    if (reply && !message.arguments.empty() && message.arguments[0] == request)
      replies.push_back(std::move(message));
  }
  return replies;
}

// The condition is tested before the first sleep, so messages already recorded count. It runs with
// m_mutex held and must use the list it is given: calling Received() from it would deadlock.
bool CFakeSessionManager::WaitUntil(const std::function<bool(const std::vector<Message>&)>& done,
                                    std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_arrived.wait_for(lock, timeout, [&] { return done(m_received); });
}

namespace {

size_t CountPath(const std::vector<CFakeSessionManager::Message>& messages, const std::string& path) {
  size_t count = 0;
  for (const auto& message : messages) count += message.path == path ? 1 : 0;
  return count;
}

size_t CountReplies(const std::vector<CFakeSessionManager::Message>& messages, const std::string& request) {
  size_t count = 0;
  for (const auto& message : messages) {
    const bool reply = message.path == "/reply" || message.path == "/error";
    count += reply && !message.arguments.empty() && message.arguments[0] == request ? 1 : 0;
  }
  return count;
}

}  // namespace

// Counts from the manager's construction, since the record is never cleared: after one message of
// a path, waiting for the next takes a count of 2.
bool CFakeSessionManager::WaitFor(const std::string& path, size_t count,
                                  std::chrono::milliseconds timeout) const {
  return WaitUntil([&](const std::vector<Message>& messages) { return CountPath(messages, path) >= count; },
                   timeout);
}

// Errors count as well: one /reply and one /error to the same request make 2.
bool CFakeSessionManager::WaitForReplies(const std::string& request, size_t count,
                                         std::chrono::milliseconds timeout) const {
  return WaitUntil(
      [&](const std::vector<Message>& messages) { return CountReplies(messages, request) >= count; },
      timeout);
}
