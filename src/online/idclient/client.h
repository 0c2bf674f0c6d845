// The client of the identity and projects service: an HTTP service whose JSON answers come
// wrapped in one envelope {ok, data, error, message}. A Client is a plain value (the service's
// address and, optionally, the HTTP client to use) that keeps nothing between calls, so any
// number of background tasks may use one at once; none of its calls belongs on the frame loop.
//
// Every call takes a stop token (the caller's cancellation and deadline). A refusal of the
// service fails with a tarvik::Error that carries an idclient::Error, found by type through any
// wrapping:
//   if (const idclient::Error* refused = err.Find<idclient::Error>(); refused && refused->Status == 401) ...
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/crypto/ed25519.h"
#include "foundation/error/error.h"
#include "foundation/json/json.h"
#include "foundation/tasks/stop.h"
#include "foundation/text/times.h"
#include "online/repos/lock.h"
#include "online/repos/manifest.h"
#include "platform/http/client.h"

namespace tarvik::idclient {

// A call made with no service address: nothing is sent anywhere.
inline constexpr ErrorKind kNoAddress{"tarvik-id: no service address is set"};

using Context = tasks::StopToken;

// What the service said when it refused a request.
struct Error {
  int Status = 0;       // the HTTP status of the answer
  std::string Why;      // to show: the service's message, else its code, else the status line
  std::string Code;     // the service's code, only when it sent a message too
  std::string Message;  // the service's message, when not empty

  // "tarvik-id: " and Why.
  std::string Text() const;
  // As an error value carrying this record.
  tarvik::Error AsError() const;
};

// The answer of a raw transfer, its body still open. It owns the HTTP client that a call made
// for itself, which must outlive the body.
struct Answer {
  std::unique_ptr<http::Client> Owner;
  http::Response Body;
};

// ---- accounts, sessions, characters and the server directory

struct Session {
  std::string Token;
  std::string Name;  // the account's display name
};

struct Server {
  std::string ID;
  std::string Key;  // the server's public key, 64 lower-case hexadecimal digits
  std::string Name;
  std::string Address;  // host:port
  std::string Base;
  std::string Hash;
  std::string Flags;   // the base's licence marks
  std::string Engine;  // the engine code the server asks for; may be empty
  int Players = 0;
  text::Time Beat;
  bool Online = false;
  bool Unlisted = false;
  static constexpr auto Fields(auto& f) {
    return f("id", &Server::ID), f("key", &Server::Key), f("name", &Server::Name),
           f("address", &Server::Address), f("base", &Server::Base), f("hash", &Server::Hash),
           f("flags", &Server::Flags), f("engine", &Server::Engine), f("players", &Server::Players),
           f("beat", &Server::Beat), f("online", &Server::Online),
           f("unlisted", &Server::Unlisted, fields::kOmitZero);
  }
  bool operator==(const Server&) const = default;
};

// One character as a game server reports it.
struct CharacterReport {
  std::string Name;
  std::string Class;
  int Level = 0;
  int64_t Seen = 0;  // when the character was last seen, as the server counts time
  static constexpr auto Fields(auto& f) {
    return f("name", &CharacterReport::Name), f("class", &CharacterReport::Class),
           f("level", &CharacterReport::Level), f("seen", &CharacterReport::Seen);
  }
  bool operator==(const CharacterReport&) const = default;
};

// One character of the signed-in account, with the server it lives on.
struct Character {
  std::string Server;
  std::string ServerName;
  std::string Base;
  std::string Address;
  bool Online = false;
  std::string Name;  // the report's fields, at the same level
  std::string Class;
  int Level = 0;
  int64_t Seen = 0;
  static constexpr auto Fields(auto& f) {
    return f("server", &Character::Server), f("serverName", &Character::ServerName),
           f("base", &Character::Base), f("address", &Character::Address), f("online", &Character::Online),
           f("name", &Character::Name), f("class", &Character::Class), f("level", &Character::Level),
           f("seen", &Character::Seen);
  }
  bool operator==(const Character&) const = default;
};

// What a game server publishes about itself when it registers.
struct Listing {
  std::string Name;
  std::string Address;
  std::string Base;
  std::string Hash;
  std::string Flags;
  std::string Engine;
  bool Unlisted = false;

  // The first rule the service would refuse the listing by, or "" when it would accept it.
  std::string Problem() const;
};

std::string ServerNameProblem(std::string_view name);

// The texts a server signs: tag line, then the lines of the request, no final line feed.
std::string RegisterMessage(const Listing& listing, int64_t at);
std::string RegisterEngineMessage(const Listing& listing, int64_t at);
std::string RegisterUnlistedMessage(const Listing& listing, int64_t at);
std::string BeatMessage(std::string_view server, int players, std::string_view hash, int64_t at);
std::string CharactersMessage(std::string_view server, std::string_view account,
                              std::span<const CharacterReport> reports, int64_t at);
// The signed texts of a registration as the listing asks for it (unlisted over engine over
// plain), the one all servers and the service agree on.
std::string RegistrationMessage(const Listing& listing, int64_t at);

// ---- projects

struct Project {
  std::string Owner;
  std::string Name;
  std::string Title;
  bool Public = false;
  std::map<std::string, std::string> Refs;  // branch -> version identifier
  int64_t Bytes = 0;
  int Versions = 0;
  static constexpr auto Fields(auto& f) {
    return f("owner", &Project::Owner), f("name", &Project::Name), f("title", &Project::Title),
           f("public", &Project::Public), f("refs", &Project::Refs), f("bytes", &Project::Bytes),
           f("versions", &Project::Versions);
  }
  bool operator==(const Project&) const = default;
};

struct Quota {
  std::string Name;
  std::string Owner;
  int Projects = 0;
  int MaxProjects = 0;
  int PushesToday = 0;
  int MaxPushesDay = 0;
  int PushesHour = 0;
  int MaxPushesHour = 0;
  int64_t UploadedToday = 0;
  int64_t MaxUploadDay = 0;
  int64_t MaxProjectBytes = 0;
  int64_t MaxFileBytes = 0;
  int MaxFiles = 0;
  static constexpr auto Fields(auto& f) {
    return f("name", &Quota::Name), f("owner", &Quota::Owner), f("projects", &Quota::Projects),
           f("maxProjects", &Quota::MaxProjects), f("pushesToday", &Quota::PushesToday),
           f("maxPushesDay", &Quota::MaxPushesDay), f("pushesHour", &Quota::PushesHour),
           f("maxPushesHour", &Quota::MaxPushesHour), f("uploadedToday", &Quota::UploadedToday),
           f("maxUploadDay", &Quota::MaxUploadDay), f("maxProjectBytes", &Quota::MaxProjectBytes),
           f("maxFileBytes", &Quota::MaxFileBytes), f("maxFiles", &Quota::MaxFiles);
  }
  bool operator==(const Quota&) const = default;
};

struct Refusal {
  std::string Path;
  std::string Error;    // a code
  std::string Message;  // for people
  static constexpr auto Fields(auto& f) {
    return f("path", &Refusal::Path), f("error", &Refusal::Error), f("message", &Refusal::Message);
  }
  bool operator==(const Refusal&) const = default;
};

// The answer about the files of a version.
struct Missing {
  std::vector<std::string> Upload;  // contents the store lacks
  std::vector<std::string> Packs;   // contents that known content packs provide
  std::vector<Refusal> Refused;
  static constexpr auto Fields(auto& f) {
    return f("upload", &Missing::Upload), f("packs", &Missing::Packs), f("refused", &Missing::Refused);
  }
  bool operator==(const Missing&) const = default;
};

// The projects path of an owner's project, both parts escaped as path segments.
std::string ProjectPath(std::string_view owner, std::string_view name);

struct Client {
  std::string URL;                     // trailing "/" are ignored; empty: every call fails at once
  http::Client* HTTP = nullptr;        // null: a client made for each call, with the limits below
  const clock::Wall* Clock = nullptr;  // for the times of signed requests; null: the system's

  // -- the two ways of calling the service

  // A JSON call: `body` is written as JSON (nullptr: no body) and, when the envelope says ok and
  // carries data, the data is decoded into `result` (nullptr: not read), which is left alone
  // otherwise. With no HTTP client of the caller's, the call has 20 seconds and follows redirects
  // only while neither a body nor a session leaves the scheme and host it was meant for.
  template <class In, class Out>
  Result<void> callAs(const Context& context, std::string_view session, std::string_view method,
                      std::string_view path, const In& body, Out&& result) const;
  // The same over a body already written (none: no body), handing over the data's JSON text.
  Result<void> callJSON(const Context& context, std::string_view session, std::string_view method,
                        std::string_view path, const std::optional<std::string>& body,
                        std::string* data) const;

  // A raw transfer: `body` of `size` bytes (negative: unknown, or no body when `body` is empty;
  // 0 sends an explicitly empty one). A 2xx answer comes back open; any other is the service's
  // refusal. Redirects pass keepSession; a client made for the call allows 10 minutes.
  Result<Answer> send(const Context& context, std::string_view session, std::string_view method,
                      std::string_view path, http::BodyReader body, int64_t size,
                      std::string_view contentType) const;

  // -- accounts and sessions

  Result<std::string> CreateAccount(const Context& context, std::string_view email, std::string_view name,
                                    std::string_view password) const;
  Result<void> Verify(const Context& context, std::string_view email, std::string_view code) const;
  Result<void> Forgot(const Context& context, std::string_view email) const;
  Result<void> Reset(const Context& context, std::string_view email, std::string_view code,
                     std::string_view password) const;
  Result<idclient::Session> LogIn(const Context& context, std::string_view email,
                                  std::string_view password) const;
  Result<void> LogOut(const Context& context, std::string_view session) const;
  // A one-time ticket to enter that server as the signed-in account.
  Result<std::string> Entry(const Context& context, std::string_view session, std::string_view server) const;
  Result<std::vector<Character>> Characters(const Context& context, std::string_view session) const;

  // -- the directory, and what game servers send about themselves

  Result<std::vector<crypto::PublicKey>> Keys(const Context& context) const;
  Result<std::vector<idclient::Server>> Servers(const Context& context) const;
  Result<idclient::Server> Server(const Context& context, std::string_view id) const;
  // Signed with the server's key; the server's identifier in the directory.
  Result<std::string> Register(const Context& context, const crypto::PrivateKey& key,
                               const Listing& listing) const;
  Result<void> Beat(const Context& context, const crypto::PrivateKey& key, std::string_view server,
                    int players, std::string_view hash) const;
  Result<void> ReportCharacters(const Context& context, const crypto::PrivateKey& key,
                                std::string_view server, std::string_view account,
                                std::span<const CharacterReport> reports) const;

  // -- projects

  Result<idclient::Project> CreateProject(const Context& context, std::string_view session,
                                          std::string_view name, std::string_view title, bool isPublic) const;
  Result<std::vector<idclient::Project>> Projects(const Context& context, std::string_view session,
                                                  std::string_view owner) const;
  Result<idclient::Project> Project(const Context& context, std::string_view session, std::string_view owner,
                                    std::string_view name) const;
  Result<void> DeleteProject(const Context& context, std::string_view session, std::string_view owner,
                             std::string_view name) const;
  // Newest first as the service gives them, not checked; limit 0 and an empty `before` ask for
  // no bound.
  Result<std::vector<repos::Manifest>> Versions(const Context& context, std::string_view session,
                                                std::string_view owner, std::string_view name, int limit,
                                                std::string_view before) const;
  // The version's canonical bytes, exactly: their SHA-256 is `id`.
  Result<std::string> Version(const Context& context, std::string_view session, std::string_view owner,
                              std::string_view name, std::string_view id) const;
  Result<idclient::Missing> MissingFiles(const Context& context, std::string_view session,
                                         std::string_view owner, std::string_view name,
                                         const std::vector<repos::File>& files) const;
  Result<void> PutBlob(const Context& context, std::string_view session, std::string_view owner,
                       std::string_view name, std::string_view sha256, http::BodyReader content,
                       int64_t size) const;
  // The content's open stream, unchecked: the caller verifies what it reads.
  Result<Answer> Blob(const Context& context, std::string_view session, std::string_view owner,
                      std::string_view name, std::string_view sha256) const;
  // Moves a branch to `manifest`, bringing the earlier versions `ancestors` along; `expect` is the
  // version the caller believes the branch points at ("" for none). The branch's new version.
  Result<std::string> SetRefChain(const Context& context, std::string_view session, std::string_view owner,
                                  std::string_view name, std::string_view branch,
                                  const std::vector<std::string>& ancestors, std::string_view manifest,
                                  std::string_view expect) const;
  Result<std::string> SetRef(const Context& context, std::string_view session, std::string_view owner,
                             std::string_view name, std::string_view branch, std::string_view manifest,
                             std::string_view expect) const;
  Result<idclient::Quota> Quota(const Context& context, std::string_view session) const;
  Result<std::vector<repos::Pack>> Packs(const Context& context) const;
  Result<repos::Pack> Pack(const Context& context, std::string_view base, std::string_view served) const;

 private:
  int64_t now() const;
};

// The redirect check of raw transfers (and of JSON calls without a client of the caller's): at
// most 9 redirects; a hop to another scheme or host loses Authorization and may carry no body.
Result<void> keepSession(http::Request& next, std::span<const http::Request> previous);

// A failed raw answer as the service's refusal: the body's error code and message when it holds
// them, else the status line.
Error envelopeError(http::Response& answer);

// The request body as the service reads it: compact, "<", ">" and "&" escaped.
template <class T>
Result<std::string> EncodeBody(const T& body) {
  return json::Encode(body, json::kCompact);
}

template <class In, class Out>
Result<void> Client::callAs(const Context& context, std::string_view session, std::string_view method,
                            std::string_view path, const In& body, Out&& result) const {
  std::optional<std::string> encoded;
  if constexpr (!std::is_same_v<In, std::nullptr_t>) {
    TRY(encoded, EncodeBody(body));
  }
  if constexpr (std::is_same_v<std::remove_cvref_t<Out>, std::nullptr_t>) {
    return callJSON(context, session, method, path, encoded, nullptr);
  } else {
    std::string data;
    TRY_VOID(callJSON(context, session, method, path, encoded, &data));
    if (data.empty()) return {};
    // Keys match in any letter case; keys the record lacks are skipped.
    return json::DecodeInto(data, result);
  }
}

}  // namespace tarvik::idclient
