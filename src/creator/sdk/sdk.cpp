/*
 * Writes the embedded skill files, the four API references and a manifest into a game's
 * ".claude/skills" folder. WriteSkills drives it: it refuses linked folders, deletes the folders
 * named by SkillNames and by the previous manifest, then writes everything anew. The manifest is
 * the only state kept between runs, and it is how a skill that the program no longer carries gets
 * removed later. Its names come from disk, so each passes PlainName before it can reach the
 * delete.
 */
#include "creator/sdk/sdk.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <set>

#include "foundation/files/embedded.h"
#include "foundation/files/file.h"

TARVIK_EMBEDDED(Skills)

namespace tarvik::sdk {

namespace {

constexpr std::string_view kManifest = ".engine";
constexpr std::string_view kSkillPrefix = "skill ";
constexpr size_t kManifestCap = size_t{1} << 20;

// Where each reference lands, by its source name.
struct Placed {
  std::string_view Source;
  std::string_view Path;
};
constexpr std::array<Placed, 4> kPlaced = {{
    {"client-api.md", "api-cliente/references/client-api.md"},
    {"client-api.d.luau", "api-cliente/references/client-api.d.luau"},
    {"server-api.md", "api-servidor/references/server-api.md"},
    {"server-api.d.luau", "api-servidor/references/server-api.d.luau"},
}};

// The names an earlier manifest lists; one that is not plain would reach outside its own folder
// (or be the skills folder itself) in a recursive delete, and is passed over.
std::vector<std::string> listedNames(const files::Path& manifest) {
  std::vector<std::string> names;
  // A manifest that can't be read gives no names rather than an error, so a first run still goes
  // ahead.
  const auto text = files::Read(manifest, kManifestCap);
  if (!text) return names;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // A last line without a line feed still counts: the search gives npos, the line is all that is
    // left, and the empty rest ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.starts_with(kSkillPrefix)) continue;
    const std::string_view name = line.substr(kSkillPrefix.size());
    if (PlainName(name)) names.emplace_back(name);
  }
  return names;
}

// The folders the skills go into must be real folders: through a link, the removals below would
// reach whatever it points at.
Result<void> notLink(const files::Path& path) {
  const auto info = files::LinkInfo(path);
  // A path with no link information passes, since put creates missing folders later.
  if (info && info->Type == files::FileType::kLink) {
    return Fail("sdk: {} is a link, not a folder", files::SlashText(path));
  }
  return {};
}

Result<void> put(const files::Path& skills, std::string_view relative, std::string_view bytes) {
  TRY(files::Path path, files::SafeJoin(skills, relative));
  path.make_preferred();
  TRY_VOID(files::MakeFolders(path.parent_path(), files::kFolderMode));
  return files::WriteReplace(path, bytes, files::kFileMode);
}

}  // namespace

std::map<std::string, std::string> Skills() {
  std::map<std::string, std::string> out;
  const files::EmbeddedTree tree = embedded::Skills();
  for (const files::EmbeddedFile& file : tree.Files()) {
    out.emplace(std::string(file.path),
                std::string(reinterpret_cast<const char*>(file.data.data()), file.data.size()));
  }
  return out;
}

std::vector<std::string> SkillNames() {
  std::set<std::string> names;
  for (const files::EmbeddedFile& file : embedded::Skills().Files()) {
    const std::string_view path = file.path;
    const size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // For "crear-mapas/SKILL.md" the slash is at 11 and the name is "crear-mapas"; a "SKILL.md" at
    // the top of the tree has no folder to name it and is skipped.
    if (last != "SKILL.md" || slash == std::string_view::npos) continue;
    names.emplace(path.substr(0, slash));
  }
  return {names.begin(), names.end()};
}

bool PlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 4 is spelled out because a view built from the literal alone would end at the NUL
  // and let that byte through.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::string Manifest(std::string_view version) {
  std::string out = fmt::format(
      "# The skills of Tarvik Engine {}: vexal skills writes them, and replaces them all.\n", version);
  for (const std::string& name : SkillNames()) out += fmt::format("{}{}\n", kSkillPrefix, name);
  return out;
}

Result<int> WriteSkills(const files::Path& game, const std::map<std::string, std::string>& references,
                        std::string_view version) {
  const files::Path hidden = game / ".claude";
  const files::Path skills = hidden / "skills";
  TRY_VOID(notLink(hidden));
  TRY_VOID(notLink(skills));

  std::vector<std::string> remove = SkillNames();
  const std::vector<std::string> listed = listedNames(skills / kManifest);
  // A name may be in both lists; its second removal then finds nothing left to delete.
  remove.insert(remove.end(), listed.begin(), listed.end());
  for (const std::string& name : remove) {
    TRY_VOID(files::RemoveAll(skills / files::FromUtf8(name)));
  }

  for (const auto& [path, bytes] : Skills()) {
    TRY_VOID(put(skills, path, bytes));
  }
  // These files lie inside skill folders, so they must be written after the removals above.
  for (const Placed& placed : kPlaced) {
    const auto found = references.find(std::string(placed.Source));
    TRY_VOID(put(skills, placed.Path, found == references.end() ? std::string_view() : found->second));
  }

  const std::vector<std::string> names = SkillNames();
  // Written last: if an earlier step fails, the old manifest still lists its names and the next
  // run can remove them.
  TRY_VOID(put(skills, kManifest, Manifest(version)));
  return static_cast<int>(names.size());
}

}  // namespace tarvik::sdk
