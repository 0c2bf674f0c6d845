// A base's manifest, base.toml: what the base is, which engine versions it runs on, under which
// licences it is offered, where its assets come from, what its client scripts may do and which
// content packs it uses. Read strictly and checked field by field; only the first problem is
// reported.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"

namespace tarvik::base {

inline constexpr std::string_view kManifestFile = "base.toml";

// The permissions a client script may ask for, in the order messages list them.
inline constexpr std::array<std::string_view, 7> kPermissions = {"ui",      "scene",   "keys", "channel",
                                                                 "actions", "storage", "sound"};
// The content counts a manifest may expect, in the order they are reported.
inline constexpr std::array<std::string_view, 6> kCountNames = {"maps", "grh",    "items",
                                                                "npcs", "spells", "quests"};

struct License {
  std::string Rules, Data, Assets;
  static constexpr auto Fields(auto& f) {
    return f("rules", &License::Rules), f("data", &License::Data), f("assets", &License::Assets);
  }
};

// Where the assets were taken from, and the archive of the older game that an importer reads.
struct Source {
  std::string Git, Commit, Path;
  std::string Zip;             // an https address
  std::string SHA256;          // of the archive at Zip
  std::string Client, Server;  // folders inside the source
  static constexpr auto Fields(auto& f) {
    constexpr auto o = fields::kOmitZero;
    return f("git", &Source::Git, o), f("commit", &Source::Commit, o), f("path", &Source::Path, o),
           f("zip", &Source::Zip, o), f("sha256", &Source::SHA256, o), f("client", &Source::Client, o),
           f("server", &Source::Server, o);
  }
};

struct Assets {
  std::string Mode;  // "bundled", "import" or "bundled-nc"
  Source From;
  std::string Importer;
  std::map<std::string, int64_t> Expect;  // by count name
  static constexpr auto Fields(auto& f) {
    return f("mode", &Assets::Mode), f("source", &Assets::From, fields::kOmitAllZero),
           f("importer", &Assets::Importer, fields::kOmitZero),
           f("expect", &Assets::Expect, fields::kOmitEmpty);
  }
};

// What client scripts may do; shared with mod manifests.
struct Client {
  std::vector<std::string> Permissions;
  bool Required = false;
  static constexpr auto Fields(auto& f) {
    return f("permissions", &Client::Permissions), f("required", &Client::Required, fields::kOmitZero);
  }
};

struct Packs {
  std::vector<std::string> Usa;  // "author/name@version"
  static constexpr auto Fields(auto& f) { return f("usa", &Packs::Usa, fields::kOmitEmpty); }
};

struct Manifest {
  std::string ID;
  std::string Version;
  std::string Engine;  // a range such as ">=1.0, <2.0"
  std::string Name;
  base::License License;
  std::vector<std::string> Flags;  // "noncommercial", "noderivatives"
  std::string DerivedFrom;
  base::Assets Assets;
  base::Client Client;
  base::Packs Packs;
  static constexpr auto Fields(auto& f) {
    return f("id", &Manifest::ID), f("version", &Manifest::Version), f("engine", &Manifest::Engine),
           f("name", &Manifest::Name), f("license", &Manifest::License),
           f("flags", &Manifest::Flags, fields::kOmitEmpty),
           f("derived_from", &Manifest::DerivedFrom, fields::kOmitZero), f("assets", &Manifest::Assets),
           f("client", &Manifest::Client, fields::kOmitAllZero),
           f("packs", &Manifest::Packs, fields::kOmitAllZero);
  }
};

// The file's bytes, decoded strictly and checked; messages begin "base: base.toml: ".
Result<Manifest> ParseManifest(std::string_view bytes);
// The file read whole, then ParseManifest; a read failure is "base: <system error>".
Result<Manifest> ReadManifest(const files::Path& file);

// The manifest checked, then written as base.toml: tables in field order, empty fields left out.
Result<std::string> EncodeManifest(const Manifest& manifest);

// The first problem of the manifest, or nothing.
Result<void> Check(const Manifest& manifest);
// Known permissions, each at most once.
Result<void> Check(const Client& client);

// "id@version" with the id and version forms of a manifest.
bool ValidRef(std::string_view text);

}  // namespace tarvik::base
