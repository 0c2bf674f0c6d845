/*
 * Finds the bases on this machine that a game can be made from and adds the others with a reason
 * why they are not ready. Find walks the roots in order and takes the folders that load as whole
 * bases, then completes the list from the known ids and the downloaded ones. One set of ids serves
 * both passes, so an id appears once. Nothing is kept between calls; each one reads the folders
 * again.
 */
#include "creator/localgame/bases.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "foundation/files/file.h"
#include "model/base/base.h"
#include "model/basesrc/basesrc.h"
#include "online/repos/manifest.h"

namespace tarvik::localgame {
namespace {

constexpr std::string_view kNotHere = "No está en esta máquina.";
constexpr std::string_view kPlayersPart =
    "Tenés solo lo que baja un jugador: la parte del servidor (reglas, scripts y criaturas) no se reparte "
    "todavía.";

// A base with its server half: players get no scripts, so a player's copy lacks the entry script.
bool whole(const base::Base& loaded) { return loaded.Files.contains("scripts/main.lua"); }

// A folder that is missing or cannot be opened gives an empty list, since the error code is taken
// and dropped. Directory order is unspecified, hence the sort.
std::vector<std::string> sortedEntries(const files::Path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(files::ToUtf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The ids of the bases installed by playing: "bases/<id>@<version>" in the library.
std::vector<std::string> downloadedBases(const files::Path& library) {
  std::vector<std::string> ids;
  // Without this, an empty library would turn into the relative path "bases" in the working
  // folder.
  if (library.empty()) return ids;
  for (const std::string& name : sortedEntries(library / "bases")) {
    const size_t at = name.find('@');
    if (at == std::string::npos) continue;
    std::string id = name.substr(0, at);
    // Several versions of one base give a single id.
    if (repos::IsBaseID(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(std::move(id));
  }
  return ids;
}

// The place in kKnownBases: ferrow is 0, doltane 4, and an id not in it gets 5, after all the
// known ones.
size_t preference(std::string_view id) {
  const auto known = std::find(std::begin(kKnownBases), std::end(kKnownBases), id);
  return static_cast<size_t>(known - std::begin(kKnownBases));
}

}  // namespace

std::vector<files::Path> Roots(const files::Path& program) {
  // Both are relative, so they depend on the working folder. The order matters, since Find lets
  // earlier roots win.
  std::vector<files::Path> roots{basesrc::RootOf("."), files::Path("build") / "bases"};
  if (!program.empty()) {
    const files::Path folder = program.parent_path();
    roots.push_back(folder / "bases");
    roots.push_back(folder.parent_path() / "bases-src");
    roots.push_back(folder.parent_path() / "bases");
  }
  return roots;
}

std::vector<Source> Find(const std::vector<files::Path>& roots, const files::Path& library) {
  std::vector<Source> sources;
  std::set<std::string> found;
  for (const files::Path& root : roots) {
    for (const std::string& name : sortedEntries(root)) {
      if (found.contains(name) || !files::IsFolder(root / name)) continue;
      auto loaded = base::Load(root / files::FromUtf8(name));
      // A folder that does not load, bears another name than its id or lacks the server half is
      // passed over without entering the set, so a later root may still supply that id.
      if (!loaded || loaded->Manifest.ID != name || !whole(*loaded)) continue;
      found.insert(name);
      sources.push_back(Source{.ID = loaded->Manifest.ID,
                               .Name = loaded->Manifest.Name,
                               .Version = loaded->Manifest.Version,
                               .Dir = root / files::FromUtf8(name),
                               .Ready = true});
    }
  }
  const std::vector<std::string> downloaded = downloadedBases(library);
  std::vector<std::string> missing(std::begin(kKnownBases), std::end(kKnownBases));
  missing.insert(missing.end(), downloaded.begin(), downloaded.end());
  for (const std::string& id : missing) {
    // The insert drops ids already found above as well as repeats, such as a known base that was
    // also downloaded.
    if (!found.insert(id).second) continue;
    // Looked up among the downloads and not by which list the id came from, so a known base that
    // was played gets the player's reason.
    const bool played = std::find(downloaded.begin(), downloaded.end(), id) != downloaded.end();
    sources.push_back(Source{.ID = id, .Why = std::string(played ? kPlayersPart : kNotHere)});
  }
  // Ids are unique by now, so the last comparison settles each tie.
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
    if (a.Ready != b.Ready) return a.Ready;
    const size_t pa = preference(a.ID), pb = preference(b.ID);
    if (pa != pb) return pa < pb;
    return a.ID < b.ID;
  });
  return sources;
}

}  // namespace tarvik::localgame
