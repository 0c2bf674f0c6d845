// A stack: a base and the mods laid on it, lowest first, as a server runs it. Its identity
// ("base@1.0.0+mod@2") and content hash (over the listings of shared files) are what a client
// and a server compare; its layered view reads the folders as one, later layers winning.
// Composing its content, texts and interface is compose.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "model/base/base.h"
#include "model/stack/mod.h"

namespace tarvik::stack {

// The engine version this program implements; every engine range of a stack must admit it.
inline constexpr std::string_view kEngineVersion = "1.6.0";

struct Stack {
  base::Base Base;
  std::vector<Mod> Mods;  // stack order, lowest first

  // The base's "id@version", then "+id@version" for each mod.
  std::string ID() const;
  // The content hash: the base's listing hash of shared paths, combined with each mod's.
  std::string Hash() const;
};

// Loads the mods of the folders in order and checks every engine range, base constraint,
// repetition and need.
Result<Stack> Open(base::Base base, const std::vector<files::Path>& modFolders);

// The base's hash alone when there are no mods; otherwise SHA-256 of "baseHash\n" and one
// "ref modHash\n" line per mod, each mod's listing hashed with the filter.
std::string Compose(std::string_view baseHash, const base::PathFilter& filter, const Stack& stack);

// The stack's folders read as one: a name is opened in the topmost folder that has it.
class Overlay {
 public:
  explicit Overlay(std::vector<files::Path> dirs) : dirs_(std::move(dirs)) {}
  static Overlay Of(const Stack& stack);

  // `name` is "/"-separated and strict; it is opened beneath each folder, so neither ".." nor a
  // link leads out. Fails with files::kBadName before touching the disk, with kNotFound when
  // no folder has it, and with a folder's own failure at once otherwise.
  Result<files::File> Open(std::string_view name) const;

  const std::vector<files::Path>& Dirs() const { return dirs_; }

 private:
  std::vector<files::Path> dirs_;  // lowest first
};

}  // namespace tarvik::stack
