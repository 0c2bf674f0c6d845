/*
 * Walks one folder and gathers its Lua and Luau sources into a map keyed by path relative to that
 * folder, with each file's bytes as the value.
 */
#include "model/texts/scripts.h"

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/files/walk.h"

namespace tarvik::texts {

Result<std::optional<ScriptFiles>> LoadLua(const files::Path& folder, std::string_view name) {
  const files::Path root = folder / files::FromUtf8(name);
  // Only a missing root gives a result without a map; other errors are passed on. An existing
  // folder with no scripts gives an empty map, so callers can tell the two apart.
  if (const auto info = files::LinkInfo(root); !info) {
    if (info.error().Is(kNotFound)) return std::optional<ScriptFiles>();
    return Fail(info.error());
  }
  ScriptFiles scripts;
  TRY_VOID(files::Walk(root, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
    const std::string_view relative = entry.Relative;
    // The type is tested as well as the name, so a folder or link called x.lua is passed over. The
    // suffix match is case-sensitive: d.LUA is left out.
    if (entry.Type == files::FileType::kFile && (relative.ends_with(".lua") || relative.ends_with(".luau"))) {
      TRY(std::string bytes, files::ReadBeneath(root, entry.Relative, files::kScriptCap));
      scripts.insert_or_assign(entry.Relative, std::move(bytes));
    }
    return files::WalkStep::kContinue;
  }));
  return std::optional<ScriptFiles>(std::move(scripts));
}

}  // namespace tarvik::texts
