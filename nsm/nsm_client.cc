// SPDX-License-Identifier: GPL-3.0-or-later
#include "nsm_client.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* kAnnounce = "/nsm/server/announce";
constexpr const char* kOpen = "/nsm/client/open";
constexpr const char* kSave = "/nsm/client/save";

CNsmClient& Self(void* self) { return *static_cast<CNsmClient*>(self); }

// liblo reports socket and parse errors here; the client counts what it
// receives itself, so there is nothing more to do with them.
void OnLibloError(int, const char*, const char*) {}

// liblo packs arguments at four-byte steps, so the lo_arg union (which
// holds eight-byte members) is read by its bytes, never through a member.
const char* Text(const lo_arg* argument) { return reinterpret_cast<const char*>(argument); }

bool IsString(const char* types, int index) {
  return types && int(std::strlen(types)) > index && types[index] == 's';
}

struct CTransportOf {
  int protocol;
  NsmTransport transport;
};
constexpr std::array<CTransportOf, 3> kTransports{{
    {LO_UDP, NsmTransport::kUdp},
    {LO_TCP, NsmTransport::kTcp},
    {LO_UNIX, NsmTransport::kUnix},
}};

std::optional<NsmTransport> TransportOf(int protocol) {
  for (const CTransportOf& known : kTransports)
    if (known.protocol == protocol) return known.transport;
  return std::nullopt;
}

}  // namespace

CNsmClient::CNsmClient() = default;

CNsmClient::~CNsmClient() {
  if (m_server) lo_server_free(m_server);
  if (m_address) lo_address_free(m_address);
}

bool CNsmClient::Connect(const std::string& url, std::string& error) {
  const int protocol = lo_url_get_protocol_id(url.c_str());
  const std::optional<NsmTransport> transport = TransportOf(protocol);
  m_address = transport ? lo_address_new_from_url(url.c_str()) : nullptr;
  if (!m_address) {
    error = "the session manager's address NSM_URL=" + url + " is not one KORU understands";
    return false;
  }
  // Once: the manager's messages are told from a stranger's by this.
  if (!ResolveNsmPeer(*transport, lo_address_get_hostname(m_address), lo_address_get_port(m_address),
                      m_peer)) {
    error = "the session manager's host in NSM_URL=" + url + " names no address KORU can find";
    return false;
  }
  m_server = lo_server_new_with_proto(nullptr, protocol, OnLibloError);
  if (!m_server) {
    error = "KORU could not open a socket to talk to the session manager at " + url;
    return false;
  }
  // A bundle stamped for later would wait inside liblo, unhandled and
  // uncounted, and any sender could pile them up without bound: the
  // session's requests are handled when they arrive, whatever their stamp.
  lo_server_enable_queue(m_server, 0, 0);
  struct Method {
    const char* path;
    const char* types;
    lo_method_handler handler;
  };
  const std::array<Method, 9> methods{{
      {nullptr, nullptr, &CNsmClient::OnAnySender},  // first: who sent it
      {"/reply", nullptr, &FromManagerOnly<&CNsmClient::OnReply>},
      {"/error", nullptr, &FromManagerOnly<&CNsmClient::OnError>},
      {kOpen, "sss", &FromManagerOnly<&CNsmClient::OnOpen>},
      {kSave, "", &FromManagerOnly<&CNsmClient::OnSave>},
      {"/nsm/client/show_optional_gui", "", &FromManagerOnly<&CNsmClient::OnShowGui>},
      {"/nsm/client/hide_optional_gui", "", &FromManagerOnly<&CNsmClient::OnHideGui>},
      {"/nsm/client/session_is_loaded", "", &FromManagerOnly<&CNsmClient::OnSessionLoaded>},
      {nullptr, nullptr, &FromManagerOnly<&CNsmClient::OnAnyOther>},  // last: whatever nothing else took
  }};
  for (const Method& method : methods)
    lo_server_add_method(m_server, method.path, method.types, method.handler, this);
  return true;
}

void CNsmClient::Announce(const std::string& applicationName, const std::string& capabilities,
                          const std::string& executable, int pid) {
  if (!m_server) return;
  lo_send_from(m_address, m_server, LO_TT_IMMEDIATE, kAnnounce, "sssiii", applicationName.c_str(),
               capabilities.c_str(), executable.c_str(), kNsmApiMajor, kNsmApiMinor, pid);
  m_state = State::kAnnounced;
}

bool CNsmClient::WaitForOpen(std::chrono::milliseconds limit, std::string& error) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!m_open && m_state != State::kRefused) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !m_server) break;
    Receive(int(left.count()));
  }
  if (m_open) return true;
  if (m_state == State::kRefused) {
    error = "the session manager refused KORU: " + m_refusal;
  } else if (m_state == State::kActive) {
    error = "the session manager " + m_managerName + " did not open KORU";
  } else {
    error = "no session manager answered";
  }
  return false;
}

int CNsmClient::Fd() const { return m_server ? lo_server_get_socket_fd(m_server) : -1; }

// At most one batch, so a sender that floods the socket cannot keep the
// owner's thread here: the owner's wait for the socket brings it back.
int CNsmClient::Receive(int waitMs) {
  if (!m_server) return 0;
  int handled = 0;
  while (handled < kNsmReceiveBatch && lo_server_recv_noblock(m_server, handled == 0 ? waitMs : 0) > 0)
    ++handled;
  return handled;
}

void CNsmClient::Reply(const char* request, bool ok, const std::string& message, int errorCode) {
  if (!m_server) return;
  if (ok) {
    lo_send_from(m_address, m_server, LO_TT_IMMEDIATE, "/reply", "ss", request, message.c_str());
  } else {
    lo_send_from(m_address, m_server, LO_TT_IMMEDIATE, "/error", "sis", request, errorCode, message.c_str());
  }
}

void CNsmClient::ReplyOpen(bool ok, const std::string& message, int errorCode) {
  Reply(kOpen, ok, message, errorCode);
}

void CNsmClient::ReplySave(bool ok, const std::string& message) {
  Reply(kSave, ok, message, kNsmErrSaveFailed);
}

void CNsmClient::Send(const char* path) {
  if (m_server && m_state == State::kActive) lo_send_from(m_address, m_server, LO_TT_IMMEDIATE, path, "");
}

void CNsmClient::SendDirty(bool dirty) { Send(dirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean"); }

void CNsmClient::SendGuiShown(bool shown) {
  Send(shown ? "/nsm/client/gui_is_shown" : "/nsm/client/gui_is_hidden");
}

void CNsmClient::SendMessage(int priority, const std::string& text) {
  if (m_server && m_state == State::kActive)
    lo_send_from(m_address, m_server, LO_TT_IMMEDIATE, "/nsm/client/message", "is", priority, text.c_str());
}

bool CNsmClient::FromManager(lo_message message) const {
  const lo_address source = lo_message_get_source(message);
  return source && IsFromNsmPeer(m_peer, lo_address_get_hostname(source), lo_address_get_port(source));
}

// Returning 1 passes the message on to the methods after this one; 0 ends
// it here, unanswered.
int CNsmClient::OnAnySender(const char*, const char*, lo_arg**, int, lo_message message, void* self) {
  CNsmClient& client = Self(self);
  if (client.FromManager(message)) return 1;
  ++client.m_strangers;
  return 0;
}

// A stranger's message was counted once, by OnAnySender; it reaches a
// method only as a pattern, which liblo offers to every method it matches.
template <lo_method_handler kHandler>
int CNsmClient::FromManagerOnly(const char* path, const char* types, lo_arg** argv, int argc,
                                lo_message message, void* self) {
  return Self(self).FromManager(message) ? kHandler(path, types, argv, argc, message, self) : 0;
}

// /reply "/nsm/server/announce" s:message s:manager name s:capabilities.
int CNsmClient::OnReply(const char*, const char* types, lo_arg** argv, int argc, lo_message, void* self) {
  CNsmClient& client = Self(self);
  const bool announce = argc >= 4 && IsString(types, 0) && std::strcmp(Text(argv[0]), kAnnounce) == 0 &&
                        IsString(types, 2) && IsString(types, 3);
  if (!announce || client.m_state != State::kAnnounced) {
    ++client.m_ignored;
    return 0;
  }
  client.m_managerName = Text(argv[2]);
  client.m_managerCapabilities = Text(argv[3]);
  client.m_state = State::kActive;
  return 0;
}

// /error "/nsm/server/announce" i:code s:message.
int CNsmClient::OnError(const char*, const char* types, lo_arg** argv, int argc, lo_message, void* self) {
  CNsmClient& client = Self(self);
  const bool announce =
      argc >= 3 && IsString(types, 0) && std::strcmp(Text(argv[0]), kAnnounce) == 0 && IsString(types, 2);
  if (!announce || client.m_state != State::kAnnounced) {
    ++client.m_ignored;
    return 0;
  }
  client.m_refusal = Text(argv[2]);
  client.m_state = State::kRefused;
  return 0;
}

// The one open of a client without :switch:; another is refused for now.
int CNsmClient::OnOpen(const char*, const char*, lo_arg** argv, int, lo_message, void* self) {
  CNsmClient& client = Self(self);
  if (client.m_open || client.m_state != State::kActive) {
    ++client.m_ignored;
    client.ReplyOpen(false, "KORU cannot switch to another session while it runs", kNsmErrNotNow);
    return 0;
  }
  client.m_open = CNsmOpen{Text(argv[0]), Text(argv[1]), Text(argv[2])};
  return 0;
}

int CNsmClient::OnSave(const char*, const char*, lo_arg**, int, lo_message, void* self) {
  CNsmClient& client = Self(self);
  if (!client.m_open || !client.m_handler) {
    ++client.m_ignored;
    client.Reply(kSave, false, "KORU is not ready to save yet", kNsmErrNotNow);
    return 0;
  }
  client.m_handler->OnSave();
  return 0;
}

int CNsmClient::OnShowGui(const char*, const char*, lo_arg**, int, lo_message, void* self) {
  CNsmClient& client = Self(self);
  if (client.m_handler) {
    client.m_handler->OnShowGui();
  } else {
    ++client.m_ignored;
  }
  return 0;
}

int CNsmClient::OnHideGui(const char*, const char*, lo_arg**, int, lo_message, void* self) {
  CNsmClient& client = Self(self);
  if (client.m_handler) {
    client.m_handler->OnHideGui();
  } else {
    ++client.m_ignored;
  }
  return 0;
}

int CNsmClient::OnSessionLoaded(const char*, const char*, lo_arg**, int, lo_message, void* self) {
  CNsmClient& client = Self(self);
  if (client.m_handler) client.m_handler->OnSessionLoaded();
  return 0;
}

int CNsmClient::OnAnyOther(const char*, const char*, lo_arg**, int, lo_message, void* self) {
  ++Self(self).m_ignored;
  return 0;
}
