// A mod: a folder that adds to or changes one base, described by its mod.toml. Loading checks
// the manifest and lists the folder's files as they are on disk (a mod carries no listing file,
// so its part of a stack's hash covers exactly what was loaded).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "model/base/listing.h"
#include "model/base/manifest.h"

namespace tarvik::stack {

inline constexpr std::string_view kModFile = "mod.toml";

struct BaseRef {
  std::string ID;
  std::string Version;  // a range the base's version must meet
  static constexpr auto Fields(auto& f) { return f("id", &BaseRef::ID), f("version", &BaseRef::Version); }
};

struct ModManifest {
  std::string ID;
  std::string Version;  // one to three numbers
  std::string Engine;   // a range; empty: any engine
  std::string Name;
  BaseRef Base;
  std::vector<std::string> Needs;  // "id@range", each of a mod earlier in the stack
  std::string License;
  base::Client Client;
  static constexpr auto Fields(auto& f) {
    return f("id", &ModManifest::ID), f("version", &ModManifest::Version), f("engine", &ModManifest::Engine),
           f("name", &ModManifest::Name), f("base", &ModManifest::Base), f("needs", &ModManifest::Needs),
           f("license", &ModManifest::License), f("client", &ModManifest::Client);
  }
};

// The first problem of the manifest, or nothing.
Result<void> Check(const ModManifest& manifest);

struct Mod {
  files::Path Dir;  // as passed to LoadMod
  ModManifest Manifest;
  base::Files Files;  // scanned at load time, without mod.toml

  // "id@version", as written in the manifest.
  std::string Ref() const;
};

Result<Mod> LoadMod(const files::Path& folder);

}  // namespace tarvik::stack
