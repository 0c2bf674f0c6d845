// How the Library tab shows the asset library: the display names of mods, layers, kinds and
// folders, the chips and crumbs, a graphic's tile and its open view with facts, mods and what
// its licence lets one do. Plain functions of the library's records; the tab's state is in
// library_tab.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/biblioteca/library.h"
#include "scripting/exchange/studio_state.h"

namespace tarvik::studiomode {

// A mod's display name; a mod without one is shown by its id.
std::string_view ModName(std::string_view mod);
// The display name of a folder's last segment.
std::string FolderName(std::string_view path);

// The five layer chips, the one of `layer` on.
std::vector<exchange::StudioChip> LayerChips(int64_t layer);
// "Todos los mods" and then the library's mods in its order, the filter's on.
std::vector<exchange::StudioChip> ModChips(const biblioteca::Root& root, std::string_view filter);
// "Biblioteca", one chip per leading part of the folder, and the typed search last when there is one.
std::vector<exchange::StudioChip> Crumbs(std::string_view folder, std::string_view search);

// One of the library's leaf folders, whose assets are listed rather than its sub-folders.
bool IsLeaf(std::string_view folder);
// The assets of the library's folders at or under a folder (every folder for the top).
int64_t FolderCount(const biblioteca::Root& root, std::string_view folder);
// The folders shown under a folder: at the top cut to their first segment, each once, with assets.
std::vector<exchange::StudioFolder> Folders(const biblioteca::Library& library, std::string_view folder);

// The graphic number of an asset in a mod (its graphic number, else its number); 0 without one.
int64_t GraphicIn(const biblioteca::Ficha& asset, std::string_view mod);
exchange::StudioThumb Thumb(const biblioteca::Ficha& asset, std::string_view mod);

// What a licence lets one do, in sentences: derived works, commercial use, the authors.
std::string Licensed(std::string_view licence, std::span<const std::string> authors);
// The licence as shown: a known one, else the strictest.
std::string ShownLicence(std::string_view licence);

// The facts of an open asset, in their order, those with a value only.
std::vector<exchange::StudioFact> Facts(const biblioteca::Ficha& asset);

// The open asset's view. `reason` is why it cannot be painted here (empty when it can).
exchange::StudioAsset AssetState(const biblioteca::Ficha& asset, const biblioteca::Root& root,
                                 std::string_view mod, std::span<const biblioteca::Ficha> members,
                                 std::span<const biblioteca::Ficha> alike, std::string_view reason,
                                 int64_t scroll);

// What the game master looks at, for the assistant; empty without an open asset.
std::string LookingAt(const biblioteca::Ficha& asset, std::string_view mod);

}  // namespace tarvik::studiomode
