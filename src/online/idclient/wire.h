// The records of the service's requests and answers, as both sides read and write them. Request
// records list their fields in byte order of their keys, the order in which the service reads
// them; answers hold the keys of the envelope's data that calls read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/json/codec.h"
#include "online/idclient/client.h"

namespace tarvik::idclient::wire {

// {"id": ...}: a new account, a registered server, a branch's new version.
struct IDAnswer {
  std::string ID;
  // The codec passes in f, and each call of it ties a JSON key to a member.
  static constexpr auto Fields(auto& f) { return f("id", &IDAnswer::ID); }
};

struct EmailBody {
  std::string Email;
  static constexpr auto Fields(auto& f) { return f("email", &EmailBody::Email); }
};

struct CodeBody {
  std::string Code;
  std::string Email;
  // The commas run the calls from left to right, so the order written here is the order of the
  // keys. A new field of a request goes where its key sorts, wherever its member is declared.
  static constexpr auto Fields(auto& f) { return f("code", &CodeBody::Code), f("email", &CodeBody::Email); }
};

struct AccountBody {
  std::string Email;
  std::string Name;
  std::string Password;
  static constexpr auto Fields(auto& f) {
    return f("email", &AccountBody::Email), f("name", &AccountBody::Name),
           f("password", &AccountBody::Password);
  }
};

struct ResetBody {
  std::string Code;
  std::string Email;
  std::string Password;
  static constexpr auto Fields(auto& f) {
    return f("code", &ResetBody::Code), f("email", &ResetBody::Email), f("password", &ResetBody::Password);
  }
};

struct LogInBody {
  std::string Email;
  std::string Password;
  static constexpr auto Fields(auto& f) {
    return f("email", &LogInBody::Email), f("password", &LogInBody::Password);
  }
};

struct ServerBody {
  std::string Server;
  static constexpr auto Fields(auto& f) { return f("server", &ServerBody::Server); }
};

// As an answer, this need not list its keys in byte order.
struct SessionAnswer {
  std::string Session;
  std::string Name;
  static constexpr auto Fields(auto& f) {
    return f("session", &SessionAnswer::Session), f("name", &SessionAnswer::Name);
  }
};

struct TokenAnswer {
  std::string Token;
  static constexpr auto Fields(auto& f) { return f("token", &TokenAnswer::Token); }
};

struct CharactersAnswer {
  std::vector<Character> Characters;
  static constexpr auto Fields(auto& f) { return f("characters", &CharactersAnswer::Characters); }
};

struct ServersAnswer {
  std::vector<idclient::Server> Servers;
  static constexpr auto Fields(auto& f) { return f("servers", &ServersAnswer::Servers); }
};

struct KeysAnswer {
  std::vector<std::string> Keys;
  static constexpr auto Fields(auto& f) { return f("keys", &KeysAnswer::Keys); }
};

// The members are declared in the order of their keys, and registerOnce names them in that order
// too, as designated initializers must follow the declaration. Signature is filled in last, from
// the separate text that RegistrationMessage builds.
struct RegisterBody {
  std::string Address;
  int64_t At = 0;
  std::string Base;
  // Unset means that the key is left out of the request.
  std::optional<std::string> Engine;
  std::string Flags;
  std::string Hash;
  std::string Key;
  std::string Name;
  std::string Signature;
  // False is left out as well, so a listed server's body does not mention it.
  bool Unlisted = false;
  static constexpr auto Fields(auto& f) {
    return f("address", &RegisterBody::Address), f("at", &RegisterBody::At), f("base", &RegisterBody::Base),
           f("engine", &RegisterBody::Engine, fields::kOmitEmpty), f("flags", &RegisterBody::Flags),
           f("hash", &RegisterBody::Hash), f("key", &RegisterBody::Key), f("name", &RegisterBody::Name),
           f("signature", &RegisterBody::Signature),
           f("unlisted", &RegisterBody::Unlisted, fields::kOmitZero);
  }
};

// The signature covers the first three fields and also the server's identifier, which travels in
// the path and not in this record.
struct BeatBody {
  int64_t At = 0;
  std::string Hash;
  int Players = 0;
  std::string Signature;
  static constexpr auto Fields(auto& f) {
    return f("at", &BeatBody::At), f("hash", &BeatBody::Hash), f("players", &BeatBody::Players),
           f("signature", &BeatBody::Signature);
  }
};

// What is signed is the text of CharactersMessage and not this record's JSON, so a field added
// here is not covered until it is added there too.
struct CharactersBody {
  std::string Account;
  int64_t At = 0;
  std::vector<CharacterReport> Characters;
  std::string Signature;
  static constexpr auto Fields(auto& f) {
    return f("account", &CharactersBody::Account), f("at", &CharactersBody::At),
           f("characters", &CharactersBody::Characters), f("signature", &CharactersBody::Signature);
  }
};

// CreateProject fills this by position. Name and Title are both strings, so swapping their
// declarations would still compile and send each under the other's key.
struct CreateBody {
  std::string Name;
  bool Public = false;
  std::string Title;
  static constexpr auto Fields(auto& f) {
    return f("name", &CreateBody::Name), f("public", &CreateBody::Public), f("title", &CreateBody::Title);
  }
};

// The list has no option to omit it, so an empty one is still sent, as "files":[].
struct FilesBody {
  std::vector<repos::File> Files;
  static constexpr auto Fields(auto& f) { return f("files", &FilesBody::Files); }
};

// Manifests travel embedded as JSON values, in this order of keys.
struct RefBody {
  json::Raw Manifest;
  // Left out when empty, which is how a plain SetRef differs on the wire from a chain.
  std::vector<json::Raw> Ancestors;
  // Sent even when empty, as "expect":"".
  std::string Expect;
  static constexpr auto Fields(auto& f) {
    return f("manifest", &RefBody::Manifest), f("ancestors", &RefBody::Ancestors, fields::kOmitEmpty),
           f("expect", &RefBody::Expect);
  }
};

// A list sits under a key of its own within the data, while a single project is the data itself
// and needs no such record.
struct ProjectsAnswer {
  std::vector<idclient::Project> Projects;
  static constexpr auto Fields(auto& f) { return f("projects", &ProjectsAnswer::Projects); }
};

// The entries are decoded into manifests and their bytes as sent are not kept; Client::Version is
// the call that returns those.
struct VersionsAnswer {
  std::vector<repos::Manifest> Versions;
  static constexpr auto Fields(auto& f) { return f("versions", &VersionsAnswer::Versions); }
};

struct PacksAnswer {
  std::vector<repos::Pack> Packs;
  static constexpr auto Fields(auto& f) { return f("packs", &PacksAnswer::Packs); }
};

}  // namespace tarvik::idclient::wire
