// A game's client script packages: one for the base and one for each mod that carries a
// "client" folder of Luau sources, plus a base's own copy of the interface kit when it differs
// from the built-in one. Collect gathers them from a stack; Hash is the content hash the
// player's consent to a server's scripts is kept as, so that any change asks again.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "model/stack/stack.h"

namespace tarvik::scriptpkg {

// Files of a package: "/"-separated path inside it to the source's bytes.
using Files = std::map<std::string, fields::Bytes>;

// One script package.
struct Package {
  std::string Owner;  // "base", a mod's id, or "core" for the interface kit
  std::string Name;   // the display name
  scriptpkg::Files Files;
  std::vector<std::string> Permissions;
  bool Required = false;  // the game cannot be played with this package's scripts refused
  bool Kit = false;       // a base's own copy of the interface kit
  friend bool operator==(const Package&, const Package&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Owner", &Package::Owner), f("Name", &Package::Name), f("Files", &Package::Files),
           f("Permissions", &Package::Permissions), f("Required", &Package::Required),
           f("Kit", &Package::Kit);
  }
  // Whether Permissions holds exactly that name. Kept here, so that a program that only
  // receives packages (the script host) does not link the collecting and hashing code.
  bool Has(std::string_view permission) const {
    return std::ranges::find(Permissions, permission) != Permissions.end();
  }
};

// The packages of a stack, in order: the base's, the base's kit copy when it is not the same as
// `builtInKit` (the built-in kit's files, by name), then each mod's. A compiled chunk, a package
// without its main script, or a read failure stops it with no packages.
Result<std::vector<Package>> Collect(const stack::Stack& stack, const Files& builtInKit);

// The files outside "kit/", and those under it with the prefix taken off.
std::pair<Files, Files> SplitKitFiles(Files files);

// SHA-256 over every package's header line, kit mark and files, as 64 lower-case hex digits.
std::string Hash(const std::vector<Package>& packages);

}  // namespace tarvik::scriptpkg
