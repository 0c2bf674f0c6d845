// Module loading: read-only file trees mounted under short aliases, the names that require
// takes turned into canonical names ("@alias/path"), each module run once into its own
// environment and cached, cycles reported with their chain, the `script` reference that names
// a script's neighbours, and the start of a package's main script.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/tree.h"
#include "scripting/luau/state.h"
#include "scripting/luau/value.h"

namespace tarvik::script {

class Runtime;

class Modules {
 public:
  explicit Modules(Runtime& runtime) : r_(runtime) {}

  void Mount(std::string alias, std::shared_ptr<const files::Tree> tree);
  // The canonical name that a requested name gives, required from the module named from
  // ("" for none).
  Result<std::string> Resolve(std::string_view name, std::string_view from) const;
  // Loads a canonical name on the thread s: cached, or run once and cached.
  Result<luau::Value> Load(luau::State& s, const std::string& canonical);
  Result<void> Start(std::string_view canonical);

  // The `script` reference of a name, and the global require.
  luau::Table ScriptRef(std::string_view name);
  luau::Function RequireFunction(luau::State& s);
  void Clear();

 private:
  const files::Tree* tree(std::string_view alias) const;
  std::optional<std::string> packageMain(const files::Tree& tree, std::string_view folder) const;
  void makeRefMeta(luau::State& s);

  Runtime& r_;
  std::map<std::string, std::shared_ptr<const files::Tree>, std::less<>> mounts_;
  std::map<std::string, luau::Value, std::less<>> cache_;
  std::set<std::string, std::less<>> loading_;
  std::vector<std::string> order_;
  std::optional<luau::Table> refMeta_;
};

// Folds "." and ".." elements and repeated "/"; a leading ".." that cannot fold stays.
std::string CleanPath(std::string_view path);

}  // namespace tarvik::script
