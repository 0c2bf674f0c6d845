// Accounts, sessions, entry tickets, characters, keys and the directory with its signed
// requests.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"
#include "foundation/text/unicode.h"
#include "online/idclient/wire.h"
#include "sample/idservice/state.h"
#include "wire/identity/identity.h"

namespace tarvik::idservice {
namespace {

using namespace idclient::wire;

// Hashes the salt, a newline and the password as one string and returns the hex text. Salts here
// come from RandomHex, so they hold no newline and the first one marks where the password begins.
// Every place that sets or checks a password must build the string this way, or stored hashes stop
// matching.
std::string passwordHash(std::string_view salt, std::string_view password) {
  return text::Hex(crypto::Sha256Of(std::string(salt) + '\n' + std::string(password)));
}

// The owner name of an account's projects: its name in lower case, blanks as "-".
std::string ownerOf(std::string_view name) {
  // "Ann Lee" becomes "ann-lee". The result is the first half of every project key, so two
  // accounts must not share it; createAccount checks for that.
  std::string owner = text::ToLower(name);
  std::ranges::replace(owner, ' ', '-');
  return owner;
}

http::ServerResponse badRequest() {
  return Refuse(400, "bad_request", "The request is not what this call takes.");
}

http::ServerResponse createAccount(Service::State& s, Call& call) {
  const auto body = BodyOf<AccountBody>(call);
  if (!body || body->Email.find('@') == std::string::npos || body->Name.empty()) return badRequest();
  if (body->Password.size() < 8)
    return Refuse(400, "weak_password", "The password needs at least 8 characters.");
  // The accounts are keyed by e-mail, so this is a direct lookup. The name needs the loop below.
  if (s.accounts.contains(body->Email))
    return Refuse(409, "email_taken", "That e-mail already has an account.");
  for (const auto& [email, account] : s.accounts) {
    // Compares owner names rather than display names: "Ann Lee" and "ann-lee" differ as names but
    // would own the same projects.
    if (account.Owner == ownerOf(body->Name)) return Refuse(409, "name_taken", "That name is taken.");
  }
  Account account{.ID = fmt::format("acc-{}", s.nextAccount++),
                  .Email = body->Email,
                  .Name = body->Name,
                  .Owner = ownerOf(body->Name),
                  .Salt = RandomHex(16),
                  .Code = RandomCode()};
  account.PasswordHash = passwordHash(account.Salt, body->Password);
  s.Send(account.Email, account.Code);
  // The ID is copied out because the account is moved into the map before the answer is built.
  const std::string id = account.ID;
  s.accounts.emplace(account.Email, std::move(account));
  return Ok(fmt::format(R"({{"id":{}}})", json::Encode(id).value()));
}

http::ServerResponse verify(Service::State& s, Call& call) {
  const auto body = BodyOf<CodeBody>(call);
  if (!body) return badRequest();
  const auto found = s.accounts.find(body->Email);
  // An empty code is refused on its own. A confirmed account has its code cleared, and without
  // this test an empty code would match it.
  if (found == s.accounts.end() || body->Code.empty() || found->second.Code != body->Code) {
    return Refuse(400, "bad_code", "That code is not the one we sent.");
  }
  found->second.Verified = true;
  found->second.Code.clear();
  return Ok();
}

http::ServerResponse forgot(Service::State& s, Call& call) {
  const auto body = BodyOf<EmailBody>(call);
  if (!body) return badRequest();
  // The same answer whether or not the address has an account.
  if (const auto found = s.accounts.find(body->Email); found != s.accounts.end()) {
    // A new request overwrites the earlier reset code, so only the latest one sent works.
    found->second.ResetCode = RandomCode();
    s.Send(body->Email, found->second.ResetCode);
  }
  return Ok();
}

http::ServerResponse reset(Service::State& s, Call& call) {
  const auto body = BodyOf<ResetBody>(call);
  if (!body) return badRequest();
  const auto found = s.accounts.find(body->Email);
  // ResetCode is empty until forgot sets it and again after a reset, hence the separate refusal of
  // an empty code.
  if (found == s.accounts.end() || body->Code.empty() || found->second.ResetCode != body->Code) {
    return Refuse(400, "bad_code", "That code is not the one we sent.");
  }
  // The length is checked after the code but before anything changes, so a password that is too
  // short does not use up the code.
  if (body->Password.size() < 8)
    return Refuse(400, "weak_password", "The password needs at least 8 characters.");
  found->second.PasswordHash = passwordHash(found->second.Salt, body->Password);
  // Clearing the code makes it good for one reset. The salt stays as it was, and sessions already
  // open are left alone.
  found->second.ResetCode.clear();
  return Ok();
}

http::ServerResponse logIn(Service::State& s, Call& call) {
  const auto body = BodyOf<LogInBody>(call);
  if (!body) return badRequest();
  const auto found = s.accounts.find(body->Email);
  // An unknown e-mail and a wrong password share one answer. The test for a confirmed address
  // comes later, so "unconfirmed" is told only to a caller who gave the right password.
  if (found == s.accounts.end() ||
      found->second.PasswordHash != passwordHash(found->second.Salt, body->Password)) {
    return Refuse(401, "bad_login", "Wrong e-mail or password.");
  }
  if (!found->second.Verified) return Refuse(403, "unconfirmed", "Confirm your e-mail address first.");
  const std::string token = RandomHex(24);
  // The time stored here is what signIn adds SessionSeconds to when it decides whether the session
  // has expired.
  s.sessions[token] = {body->Email, s.Now()};
  return OkRecord(SessionAnswer{token, found->second.Name});
}

http::ServerResponse logOut(Service::State& s, Call& call) {
  const std::string header = call.Request.HeaderValue("Authorization").value_or("");
  // The route requires a session, so signIn has already seen the 7 characters of "Bearer " at the
  // front. Without that check, substr would throw on a shorter header.
  s.sessions.erase(header.substr(7));
  return Ok();
}

http::ServerResponse entry(Service::State& s, Call& call) {
  const auto body = BodyOf<ServerBody>(call);
  if (!body) return badRequest();
  const auto server = s.servers.find(body->Server);
  if (server == s.servers.end()) return Refuse(404, "no_server", "There is no such server.");
  crypto::PrivateKey issuer = s.options.Issuer.Private;
  // This fault signs with a key pair made on the spot, so the ticket does not verify against the
  // public key that the keys call serves.
  if (s.switches.ForeignTickets) {
    s.Count("foreign ticket");
    issuer = crypto::GenerateKeyPair().value().Private;
  }
  auto issued = std::chrono::system_clock::time_point(std::chrono::seconds(s.Now()));
  if (s.switches.ExpiredTickets) {
    s.Count("expired ticket");
    // Moves the issue time back by two ticket lifetimes rather than one, which leaves the ticket
    // well past its end instead of right at the edge.
    issued -= std::chrono::seconds(2 * identity::kTicketSeconds);
  }
  // The ticket names both the caller and one server, with the fingerprint of that server's
  // registered key, so it is made for that server alone.
  const auto ticket = identity::Issue(issuer, call.Caller->ID, call.Caller->Name, server->first,
                                      identity::Fingerprint(server->second.Key.Bytes), issued);
  if (!ticket) return Refuse(500, "ticket", ticket.error().Text());
  return Ok(fmt::format(R"({{"token":{}}})", json::Encode(*ticket).value()));
}

http::ServerResponse characters(Service::State& s, Call& call) {
  CharactersAnswer answer;
  for (const auto& [id, server] : s.servers) {
    // Reports are stored per server under the account ID, so the caller's characters are gathered
    // by asking each server's entry. A server without a report for this account adds nothing.
    const auto reports = server.Characters.find(call.Caller->ID);
    if (reports == server.Characters.end()) continue;
    for (const idclient::CharacterReport& report : reports->second) {
      answer.Characters.push_back({id, server.Record.Name, server.Record.Base, server.Record.Address,
                                   server.Record.Online, report.Name, report.Class, report.Level,
                                   report.Seen});
    }
  }
  return OkRecord(answer);
}

http::ServerResponse keys(Service::State& s, Call&) {
  // Hex digits need no JSON escaping, so the key goes straight into the text.
  return Ok(fmt::format(R"({{"keys":["{}"]}})", text::Hex(s.options.Issuer.Public.Bytes)));
}

// The record as the directory shows it now.
idclient::Server shown(const Service::State& s, const ServerEntry& server) {
  // Works on a copy, so the stored record keeps its own Online value. The comparison is strict:
  // with a last beat at 1000 and OnlineSeconds of 90, the server is online at 1089 and offline at
  // 1090.
  idclient::Server record = server.Record;
  record.Online = server.LastBeat + s.options.OnlineSeconds > s.Now();
  return record;
}

http::ServerResponse servers(Service::State& s, Call&) {
  ServersAnswer answer;
  for (const auto& [id, server] : s.servers) {
    // Unlisted servers are left out of the list only; a caller who knows the ID still gets the
    // record from the single-server call.
    if (!server.Record.Unlisted) answer.Servers.push_back(shown(s, server));
  }
  return OkRecord(answer);
}

http::ServerResponse server(Service::State& s, Call& call) {
  const auto found = s.servers.find(call.Segments[1]);
  if (found == s.servers.end()) return Refuse(404, "no_server", "There is no such server.");
  return OkRecord(shown(s, found->second));
}

// A signed request's time must be near now.
bool fresh(const Service::State& s, int64_t at) {
  // Both ends count as near. With a slack of 300 and the clock at 1000, times from 700 to 1300
  // pass.
  return at >= s.Now() - s.options.SignedSlack && at <= s.Now() + s.options.SignedSlack;
}

http::ServerResponse registerServer(Service::State& s, Call& call) {
  const auto body = BodyOf<RegisterBody>(call);
  if (!body) return badRequest();
  // An absent engine becomes an empty string here, so the listing alone can't tell "not named"
  // from "named but empty". That is why the presence is read again from the body below.
  const idclient::Listing listing{body->Name,    body->Address, body->Base,
                                  body->Hash,    body->Flags,   body->Engine.value_or(""),
                                  body->Unlisted};
  if (const std::string problem = listing.Problem(); !problem.empty()) return Refuse(400, "listing", problem);
  const auto key = identity::ParseKey(body->Key);
  if (!key || !fresh(s, body->At))
    return Refuse(401, "signature", "The registration is not signed as it must be.");
  // An engine line is signed only when the request names one.
  const bool named = body->Engine.has_value();
  // Two shapes are refused before the signature is looked at: an engine named but empty on a
  // listed server, and an unlisted server that names no engine. An unlisted server may name an
  // empty one. These refusals, like a stale time, do not raise the count of bad signatures.
  if ((named && !listing.Unlisted && listing.Engine.empty()) || (!named && listing.Unlisted) ||
      !SignedBy(s, *key, idclient::RegistrationMessage(listing, body->At), body->Signature)) {
    return Refuse(401, "signature", "The registration is not signed as it must be.");
  }
  const std::string id = "srv-" + body->Key.substr(0, 12);
  // The ID comes from the key, so registering again with the same key text finds the same entry.
  // The record is then replaced whole, while the characters reported earlier stay.
  ServerEntry& entry = s.servers[id];
  entry.Key = *key;
  entry.LastBeat = s.Now();
  // Wakes list requests waiting in handle. They can't look before this handler returns, because
  // the request holds the mutex, so they see the record filled in below.
  s.listed.notify_all();
  entry.Record = {.ID = id,
                  .Key = text::ToLower(body->Key),
                  .Name = listing.Name,
                  .Address = listing.Address,
                  .Base = listing.Base,
                  .Hash = listing.Hash,
                  .Flags = listing.Flags,
                  .Engine = listing.Engine,
                  .Beat = text::Time::FromUnix(s.Now()),
                  .Unlisted = listing.Unlisted};
  return Ok(fmt::format(R"({{"id":{}}})", json::Encode(id).value()));
}

http::ServerResponse beat(Service::State& s, Call& call) {
  const auto found = s.servers.find(call.Segments[1]);
  if (found == s.servers.end()) return Refuse(404, "no_server", "There is no such server.");
  const auto body = BodyOf<BeatBody>(call);
  if (!body) return badRequest();
  // The signature is checked against the key stored at registration, and the message includes the
  // server's ID, so a beat signed for one server does not pass for another. Nothing is changed
  // until this passes.
  if (!fresh(s, body->At) ||
      !SignedBy(s, found->second.Key,
                idclient::BeatMessage(found->first, body->Players, body->Hash, body->At), body->Signature)) {
    return Refuse(401, "signature", "The heartbeat is not signed as it must be.");
  }
  found->second.LastBeat = s.Now();
  found->second.Record.Players = body->Players;
  found->second.Record.Hash = body->Hash;
  found->second.Record.Beat = text::Time::FromUnix(s.Now());
  return Ok();
}

http::ServerResponse report(Service::State& s, Call& call) {
  const auto found = s.servers.find(call.Segments[1]);
  if (found == s.servers.end()) return Refuse(404, "no_server", "There is no such server.");
  const auto body = BodyOf<CharactersBody>(call);
  if (!body) return badRequest();
  if (!fresh(s, body->At) ||
      !SignedBy(s, found->second.Key,
                idclient::CharactersMessage(found->first, body->Account, body->Characters, body->At),
                body->Signature)) {
    return Refuse(401, "signature", "The report is not signed as it must be.");
  }
  // Asked after the signature, so only a registered server that signed its report learns whether
  // an account exists.
  if (!s.AccountByID(body->Account)) return Refuse(404, "no_account", "There is no such account.");
  // The new report replaces the old one for this account; an empty list therefore clears it.
  found->second.Characters[body->Account] = body->Characters;
  return Ok();
}

// Each row holds the method, the path after "v1", whether a session is needed, and the handler.
// Handlers read Segments by position, so a pattern and its handler must change together. The calls
// that servers sign need no session because the signature stands in for it.
constexpr RouteRow kRoutes[] = {
    {"POST", "accounts", false, createAccount},
    {"POST", "accounts/verify", false, verify},
    {"POST", "password/forgot", false, forgot},
    {"POST", "password/reset", false, reset},
    {"POST", "sessions", false, logIn},
    {"DELETE", "sessions", true, logOut},
    {"POST", "entries", true, entry},
    {"GET", "characters", true, characters},
    {"GET", "keys", false, keys},
    {"GET", "servers", false, servers},
    {"GET", "servers/*", false, server},
    {"POST", "servers", false, registerServer},
    {"POST", "servers/*/beat", false, beat},
    {"POST", "servers/*/characters", false, report},
};

}  // namespace

std::span<const RouteRow> PeopleRoutes() { return kRoutes; }

// Makes a confirmed account with an open session, without the checks of createAccount. An account
// with the same e-mail is replaced. It takes no lock; Start calls it before any request can
// arrive.
std::string OpenReadyAccount(Service::State& s, const ReadyAccount& ready) {
  Account account{.ID = fmt::format("acc-{}", s.nextAccount++),
                  .Email = ready.Email,
                  .Name = ready.Name,
                  .Owner = ownerOf(ready.Name),
                  .Salt = RandomHex(16),
                  .Verified = true};
  account.PasswordHash = passwordHash(account.Salt, ready.Password);
  s.accounts.insert_or_assign(ready.Email, std::move(account));
  // A session given by the caller is used as the token, which lets it be known beforehand;
  // otherwise a random one is made. SessionOf later reads it from readySessions.
  const std::string token = ready.Session.empty() ? RandomHex(24) : ready.Session;
  s.sessions[token] = {ready.Email, s.Now()};
  s.readySessions[ready.Email] = token;
  return token;
}

// Also the wait condition in handle, where it runs with the mutex held. It counts registered
// servers that are not unlisted, whether or not they are online now.
size_t ListedServers(const Service::State& s) {
  return size_t(
      std::ranges::count_if(s.servers, [](const auto& entry) { return !entry.second.Record.Unlisted; }));
}

}  // namespace tarvik::idservice
