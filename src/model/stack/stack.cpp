/*
 * Builds a stack from a base and mod folders, names and hashes it, and opens files through its
 * layers. Open goes through the folders once, lowest first, and stops at the first rule broken; a
 * mod is recorded only after it passes, so needs are met by lower mods alone. Compose hashes the
 * mods in that same order, while Overlay searches the folders in reverse.
 */
#include "model/stack/stack.h"

#include <map>

#include "foundation/crypto/sha256.h"
#include "foundation/files/confined.h"
#include "foundation/text/encoding.h"
#include "model/stack/version.h"

namespace tarvik::stack {

Result<Stack> Open(base::Base base, const std::vector<files::Path>& modFolders) {
  const base::Manifest& manifest = base.Manifest;
  // An empty range must be skipped here, because Admits reads it as a constraint without a version
  // and answers false.
  if (!manifest.Engine.empty() && !Admits(kEngineVersion, manifest.Engine)) {
    return Fail("{} needs the engine {}; this is {}", manifest.ID, manifest.Engine, kEngineVersion);
  }
  // std::less<> lets find take the string_view cut from a need without building a string.
  std::map<std::string, std::string, std::less<>> versions;  // of the mods so far, by id
  std::vector<Mod> mods;
  for (const files::Path& folder : modFolders) {
    TRY(Mod mod, LoadMod(folder));
    const ModManifest& m = mod.Manifest;
    if (m.Base.ID != manifest.ID) return Fail("{} is a mod of {}, not of {}", m.ID, m.Base.ID, manifest.ID);
    if (!Admits(manifest.Version, m.Base.Version)) {
      return Fail("{} needs {} {}; the base is {}", m.ID, m.Base.ID, m.Base.Version, manifest.Version);
    }
    if (versions.contains(m.ID)) return Fail("{} is twice in the stack", m.ID);
    if (!m.Engine.empty() && !Admits(kEngineVersion, m.Engine)) {
      return Fail("{} needs the engine {}; this is {}", m.ID, m.Engine, kEngineVersion);
    }
    for (const std::string& need : m.Needs) {
      const size_t at = need.find('@');
      // "a@^1" gives the id "a" and the range "^1". Both are views into the mod's manifest, so
      // they hold only until the mod is moved.
      const std::string_view id = std::string_view(need).substr(0, at);
      const std::string_view range = at == std::string::npos ? "" : std::string_view(need).substr(at + 1);
      auto present = versions.find(id);
      if (present == versions.end()) return Fail("{} needs {} before it", m.ID, need);
      if (!Admits(present->second, range)) {
        return Fail("{} needs {}; the stack has {}@{}", m.ID, need, id, present->second);
      }
    }
    // The id and version must be copied before the move below, since m refers into mod.
    versions.emplace(m.ID, m.Version);
    mods.push_back(std::move(mod));
  }
  return Stack{std::move(base), std::move(mods)};
}

std::string Stack::ID() const {
  std::string id = Base.Manifest.ID + "@" + Base.Manifest.Version;
  for (const Mod& mod : Mods) id += "+" + mod.Ref();
  return id;
}

std::string Stack::Hash() const { return Compose(base::Hash(Base.Files, base::Shared), base::Shared, *this); }

std::string Compose(std::string_view baseHash, const base::PathFilter& filter, const Stack& stack) {
  if (stack.Mods.empty()) return std::string(baseHash);
  crypto::Sha256 hash;
  // Each mod's line is added in stack order, so the same mods in another order give another hash.
  hash.Update(fmt::format("{}\n", baseHash));
  for (const Mod& mod : stack.Mods)
    hash.Update(fmt::format("{} {}\n", mod.Ref(), base::Hash(mod.Files, filter)));
  return text::Hex(hash.Finish());
}

Overlay Overlay::Of(const Stack& stack) {
  std::vector<files::Path> dirs{stack.Base.Dir};
  for (const Mod& mod : stack.Mods) dirs.push_back(mod.Dir);
  return Overlay(std::move(dirs));
}

Result<files::File> Overlay::Open(std::string_view name) const {
  TRY_VOID(files::CheckName("open", name));
  for (auto dir = dirs_.rbegin(); dir != dirs_.rend(); ++dir) {
    auto file = files::OpenBeneath(*dir, name);
    // Only an absent file lets the search go down a layer. Another failure, such as a link that
    // leads outside, is returned, so that a lower file does not quietly stand in for the upper
    // one.
    if (file || !file.error().Is(kNotFound)) return file;
  }
  return Fail(kNotFound, "open {}: file does not exist", name);
}

}  // namespace tarvik::stack
