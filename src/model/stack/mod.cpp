/*
 * Loads a mod folder in a fixed order: mod.toml is read under a size cap, decoded and checked, and
 * only then is the folder scanned, so a problem in the manifest is reported before one in the
 * files. Each step passes its failure on, with the folder's name added once the bytes are read.
 */
#include "model/stack/mod.h"

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/text/quote.h"
#include "foundation/toml/toml.h"
#include "model/base/patterns.h"
#include "model/stack/version.h"

namespace tarvik::stack {

Result<void> Check(const ModManifest& m) {
  if (!base::IsId(m.ID)) return Fail("id {}: want lower case words, author/name", text::Quote(m.ID));
  if (m.Base.ID.empty() || m.Base.Version.empty())
    return Fail("base: want the id and a version constraint of the base");
  if (m.License.empty()) return Fail("license: say under which licence the mod's files are");
  TRY_VOID(ParseVersion(m.Version));
  TRY_VOID(base::Check(m.Client));
  for (const std::string* range : {&m.Engine, &m.Base.Version}) {
    // Only the engine range can be empty here; an empty base constraint was refused above.
    if (range->empty()) continue;
    // Only whether the range reads matters here; the version it is tried on is arbitrary.
    if (auto read = Satisfies("1.0.0", *range); !read) {
      return Fail(Wrapf(read.error(), "constraint {}", text::Quote(*range)));
    }
  }
  for (const std::string& need : m.Needs) {
    const size_t at = need.find('@');
    // The missing "@" must be tested first, since the id is cut at its position. For "a@", at is 1
    // and the size 2, so nothing follows the "@".
    if (at == std::string::npos || !base::IsId(std::string_view(need).substr(0, at)) ||
        at + 1 == need.size()) {
      return Fail("needs {}: want id@constraint", text::Quote(need));
    }
  }
  return {};
}

std::string Mod::Ref() const { return Manifest.ID + "@" + Manifest.Version; }

Result<Mod> LoadMod(const files::Path& folder) {
  const std::string name = files::ToUtf8(folder);
  TRY(const std::string bytes,
      files::ReadBeneath(folder, kModFile, files::kDataCap).transform_error(Wrap("mod")));
  TRY(ModManifest manifest,
      toml::Decode<ModManifest>(bytes).transform_error(Wrap(fmt::format("mod: {}", name))));
  TRY_VOID(Check(manifest).transform_error(Wrap(fmt::format("mod {}", name))));
  TRY(base::Files listing, base::Scan(folder));
  // The manifest stays out of the mod's listing hash; its id and version enter the stack's hash
  // through Ref.
  listing.erase(std::string(kModFile));
  return Mod{folder, std::move(manifest), std::move(listing)};
}

}  // namespace tarvik::stack
