// What the identity stand-in keeps, and the pieces its routes share: one lock over everything,
// requests taken apart, and answers in the service's envelope.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/json/json.h"
#include "online/idclient/client.h"
#include "platform/http/server.h"
#include "sample/idservice/idservice.h"
#include "sample/idservice/tls_front.h"

namespace tarvik::idservice {

struct Account {
  std::string ID;
  std::string Email;
  std::string Name;
  std::string Owner;  // the name that owns projects
  std::string Salt;
  std::string PasswordHash;
  bool Verified = false;
  std::string Code;       // confirms the account
  std::string ResetCode;  // sets a new password
};

struct SessionEntry {
  std::string Email;
  int64_t Issued = 0;
};

struct ServerEntry {
  idclient::Server Record;
  crypto::PublicKey Key;
  int64_t LastBeat = 0;
  std::map<std::string, std::vector<idclient::CharacterReport>> Characters;  // by account id
};

struct ProjectEntry {
  idclient::Project Record;
  std::map<std::string, std::string> Versions;  // identifier -> canonical bytes
  std::vector<std::string> Order;               // identifiers, oldest first
};

// One request, its path taken apart after "/v1/" (each segment unescaped).
struct Call {
  const http::ServerRequest& Request;
  std::vector<std::string> Segments;
  const Account* Caller = nullptr;  // when the route needs a session
};

struct Service::State {
  State(Options o, const clock::Wall& w) : options(std::move(o)), wall(w) {}

  Options options;
  const clock::Wall& wall;
  Switches switches;

  mutable std::mutex mutex;        // guards everything below
  std::condition_variable listed;  // a server registered
  std::string redirectTo;
  int redirectStatus = 307;
  std::map<std::string, int, std::less<>> delivered;
  int badSignatures = 0;
  int requests = 0;
  std::vector<Mail> mails;
  std::map<std::string, Account> accounts;  // by e-mail
  std::map<std::string, SessionEntry> sessions;
  std::map<std::string, std::string, std::less<>> readySessions;  // by e-mail
  std::map<std::string, ServerEntry> servers;
  std::map<std::string, ProjectEntry> projects;  // by "owner/name"
  std::map<std::string, std::string> blobs;      // SHA-256 -> content
  int nextAccount = 1;
  std::vector<std::string> refusedPaths;
  int pushes = 0;        // branch moves taken
  int64_t uploaded = 0;  // bytes of blobs taken

  std::unique_ptr<http::Server> server;
  std::unique_ptr<http::Server> behindTls;  // the same routes, for what the TLS front relays
  std::unique_ptr<TlsFront> tls;
  std::string rootPem;

  int64_t Now() const { return wall.Now().UnixSeconds(); }
  void Count(std::string_view fault) { ++delivered[std::string(fault)]; }
  void Send(std::string to, std::string code);
  Account* AccountByID(std::string_view id);
};

// Answers.
http::ServerResponse Ok(const std::string& data = "");
template <class T>
http::ServerResponse OkRecord(const T& record) {
  return Ok(json::Encode(record).value());
}
http::ServerResponse Refuse(int status, std::string_view code, std::string_view message);
http::ServerResponse Raw(int status, std::string body, std::string type = "application/octet-stream");

// The request body as a record; nothing on failure.
template <class T>
std::optional<T> BodyOf(const Call& call) {
  T record{};
  if (!json::DecodeInto(call.Request.body, record)) return std::nullopt;
  return record;
}

// Random texts: tokens in hexadecimal, codes of six digits.
std::string RandomHex(size_t bytes);
std::string RandomCode();

// Adds a confirmed account and opens a session for it; its token.
std::string OpenReadyAccount(Service::State& state, const ReadyAccount& ready);
// How many servers the directory's list shows.
size_t ListedServers(const Service::State& state);

// Whether a hexadecimal signature is the key's over the message; counted when not.
bool SignedBy(Service::State& state, const crypto::PublicKey& key, std::string_view message,
              std::string_view signature);

// The routes.
using Route = http::ServerResponse (*)(Service::State&, Call&);
struct RouteRow {
  std::string_view Method;
  std::string_view Pattern;  // segments after /v1/, "*" for any one
  bool Session;              // needs a signed-in caller
  Route Handle;
};
std::span<const RouteRow> PeopleRoutes();
// The answer of a control route, or nothing for a request that is not one.
std::optional<http::ServerResponse> Control(Service::State& state, const http::ServerRequest& request);
std::span<const RouteRow> ProjectRoutes();

}  // namespace tarvik::idservice
