// Accounts, sessions, entry tickets, characters and the directory: one JSON call each.
#include <fmt/format.h>

#include "online/idclient/client.h"
#include "online/idclient/wire.h"
#include "platform/http/escape.h"
#include "wire/identity/identity.h"

namespace tarvik::idclient {
namespace {

using namespace wire;

}  // namespace

// Signs nobody in: the empty session makes the request go out without an Authorization header. A
// refusal returns at TRY_VOID, so the id is read only from an accepted answer.
Result<std::string> Client::CreateAccount(const Context& context, std::string_view email,
                                          std::string_view name, std::string_view password) const {
  const AccountBody body{std::string(email), std::string(name), std::string(password)};
  IDAnswer answer;
  TRY_VOID(callAs(context, "", "POST", "/v1/accounts", body, answer));
  return answer.ID;
}

Result<void> Client::Verify(const Context& context, std::string_view email, std::string_view code) const {
  const CodeBody body{std::string(code), std::string(email)};
  return callAs(context, "", "POST", "/v1/accounts/verify", body, nullptr);
}

Result<void> Client::Forgot(const Context& context, std::string_view email) const {
  const EmailBody body{std::string(email)};
  return callAs(context, "", "POST", "/v1/password/forgot", body, nullptr);
}

Result<void> Client::Reset(const Context& context, std::string_view email, std::string_view code,
                           std::string_view password) const {
  const ResetBody body{std::string(code), std::string(email), std::string(password)};
  return callAs(context, "", "POST", "/v1/password/reset", body, nullptr);
}

Result<Session> Client::LogIn(const Context& context, std::string_view email,
                              std::string_view password) const {
  const LogInBody body{std::string(email), std::string(password)};
  SessionAnswer answer;
  TRY_VOID(callAs(context, "", "POST", "/v1/sessions", body, answer));
  return Session{std::move(answer.Session), std::move(answer.Name)};
}

// The session to end travels only in the Authorization header; there is no body, and the answer's
// data is not read.
Result<void> Client::LogOut(const Context& context, std::string_view session) const {
  return callAs(context, session, "DELETE", "/v1/sessions", nullptr, nullptr);
}

// Trades a session for a token bound to the one server named in the body. The server id is sent
// there as it is, so "srv/1" needs no escaping here.
Result<std::string> Client::Entry(const Context& context, std::string_view session,
                                  std::string_view server) const {
  const ServerBody body{std::string(server)};
  TokenAnswer answer;
  TRY_VOID(callAs(context, session, "POST", "/v1/entries", body, answer));
  return answer.Token;
}

// An account without characters is a success with an empty vector, whether the service sends an
// empty object or a null list.
Result<std::vector<Character>> Client::Characters(const Context& context, std::string_view session) const {
  CharactersAnswer answer;
  TRY_VOID(callAs(context, session, "GET", "/v1/characters", nullptr, answer));
  return std::move(answer.Characters);
}

Result<std::vector<crypto::PublicKey>> Client::Keys(const Context& context) const {
  KeysAnswer answer;
  TRY_VOID(callAs(context, "", "GET", "/v1/keys", nullptr, answer));
  // Without this check an absent list would pass for success; with it, a successful result holds
  // at least one key.
  if (answer.Keys.empty()) return Fail("tarvik-id: no keys");
  std::vector<crypto::PublicKey> keys;
  for (const std::string& text : answer.Keys) {
    // One unreadable key fails the whole call, and the good keys before it are dropped rather than
    // returned as a partial list.
    TRY(const crypto::PublicKey key, identity::ParseKey(text));
    keys.push_back(key);
  }
  return keys;
}

Result<std::vector<idclient::Server>> Client::Servers(const Context& context) const {
  ServersAnswer answer;
  TRY_VOID(callAs(context, "", "GET", "/v1/servers", nullptr, answer));
  return std::move(answer.Servers);
}

Result<idclient::Server> Client::Server(const Context& context, std::string_view id) const {
  idclient::Server server;
  // Escaping keeps the id within one path segment: "a/b?c" becomes "a%2Fb%3Fc", where a bare '?'
  // would start a query and a bare '/' another segment.
  TRY_VOID(callAs(context, "", "GET", "/v1/servers/" + http::EscapePathSegment(id), nullptr, server));
  return server;
}

}  // namespace tarvik::idclient
