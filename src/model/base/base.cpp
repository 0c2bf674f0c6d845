#include "model/base/base.h"

#include "foundation/files/file.h"
#include "foundation/text/quote.h"
#include "model/base/patterns.h"
#include "model/basesrc/basesrc.h"
#include "model/content/folder.h"

namespace tarvik::base {

namespace {

constexpr std::string_view kBuiltBases = "build/bases";

files::Path slashed(std::string_view name) { return files::FromUtf8(name).make_preferred(); }

}  // namespace

bool IsBaseFolder(const files::Path& folder) {
  auto info = files::Info(folder / files::FromUtf8(kManifestFile));
  return info && info->Type == files::FileType::kFile;
}

Result<Base> Load(const files::Path& folder) {
  TRY(Manifest manifest, ReadManifest(folder / files::FromUtf8(kManifestFile)));
  TRY(Files listing, ReadFiles(folder / files::FromUtf8(kListingFile)));
  return Base{folder, std::move(manifest), std::move(listing)};
}

Result<files::Path> Locate(std::string_view target, const files::Path& program) {
  files::Path asFolder = files::FromUtf8(target);
  if (IsBaseFolder(asFolder)) return asFolder;
  if (!IsId(target))
    return Fail("base {}: no {} there, and it is not an id", text::Quote(target), kManifestFile);
  // The id pattern admits no "..", no leading "/" and no drive, so plain joins stay below.
  const files::Path candidates[] = {
      basesrc::Dir(".", target),
      slashed(kBuiltBases) / slashed(target),
      program.parent_path() / "bases" / slashed(target),
  };
  for (const files::Path& candidate : candidates) {
    if (IsBaseFolder(candidate)) return candidate;
  }
  // Both folders are named the way the system writes paths (backslashes on Windows).
  return Fail("base {} not found under {} nor {} nor beside the program (make bases clones the bases)",
              text::Quote(target), files::ToUtf8(basesrc::RootOf(".")), files::ToUtf8(slashed(kBuiltBases)));
}

Result<Base> Open(std::string_view target, const files::Path& program) {
  TRY(const files::Path folder, Locate(target, program));
  TRY(Base base, Load(folder));
  // Pictures, sounds, documents and tests may differ without harm; data and server files not.
  const auto checked = [](std::string_view path) { return Shared(path) || ServerOnly(path); };
  // The listed sizes are judged before any file is hashed: hashing a huge file takes seconds.
  for (const auto& [path, entry] : base.Files) {
    if (checked(path)) TRY_VOID(content::CheckSize(path, uint64_t(entry.Size)).transform_error(Wrap("base")));
  }
  TRY_VOID(Check(base.Files, folder, checked));
  return base;
}

bool PlayersCopy(const files::Path& folder) {
  auto info = files::LinkInfo(folder / "rules");
  return !info && info.error().Is(kNotFound);
}

bool Base::Distributable(std::string_view path) const {
  auto entry = Files.find(std::string(path));
  if (entry == Files.end() || ServerOnly(path) || Test(path)) return false;
  if (Manifest.Assets.Mode == "import") return entry->second.Hand;
  return true;
}

}  // namespace tarvik::base
