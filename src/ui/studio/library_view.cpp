/*
 * Turns the library's records into what the tab shows: chips, crumbs, folder rows, thumbnails,
 * facts and the sentences about licences and painting. These functions keep no state; each builds
 * its result from its arguments and the constant name tables. An opened asset comes together in
 * AssetState, which draws on Facts, Thumb, GraphicIn and the licence functions, while Folders and
 * FolderCount serve the walk through folders. Names missing from a table are shown as they stand.
 */
#include "ui/studio/library_view.h"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "foundation/text/grouped.h"
#include "model/biblioteca/folders.h"
#include "model/biblioteca/licences.h"

namespace tarvik::studiomode {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

constexpr std::array<Pair, 5> kModNames{{{"ferrow", "Ferrow"},
                                         {"hollin-legacy", "Hollin"},
                                         {"mirrak", "Mirrak"},
                                         {"doltane", "Doltane"},
                                         {"quessel-public", "Quessel"}}};
// The keys are layer numbers as text, compared with the current layer to mark the chip; 0 stands
// for no limit.
constexpr std::array<Pair, 5> kLayerChips{
    {{"0", "Toda capa"}, {"1", "Suelo"}, {"2", "Capa 2"}, {"3", "Objetos"}, {"4", "Techos"}}};
// Position i names layer i + 1, so the reader must subtract one.
constexpr std::array<std::string_view, 4> kLayerNames{"1 · suelo", "2 · sobre el suelo", "3 · objetos",
                                                      "4 · techos"};
constexpr std::array<Pair, 2> kKindNames{{{"grafico", "gráfico"}, {"animacion", "animación"}}};
constexpr std::array<Pair, 6> kFolderNames{{{"montanas", "montañas"},
                                            {"vacio", "vacío"},
                                            {"arboles", "árboles"},
                                            {"construcciones", "construcciones"},
                                            {"mazmorra", "mazmorra"},
                                            {"por-revisar", "por revisar"}}};

// An unknown key is returned itself, so the result may view the caller's text and must not outlive
// it.
template <size_t N>
std::string_view lookup(const std::array<Pair, N>& table, std::string_view key) {
  for (const auto& [k, v] : table)
    if (k == key) return v;
  return key;
}

std::string_view lastSegment(std::string_view path) {
  path = biblioteca::TrimSlashes(path);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Without a slash, find gives npos and substr returns the whole path.
std::string_view firstSegment(std::string_view path) { return path.substr(0, path.find('/')); }

}  // namespace

// A leaf is a folder the model's own table knows, whatever the opened library holds.
bool IsLeaf(std::string_view folder) { return biblioteca::FindKnownFolder(folder) != nullptr; }

std::string_view ModName(std::string_view mod) { return lookup(kModNames, mod); }

// Only the last segment is translated, so "naturaleza/arboles" gives "árboles". The result is a
// copy, free of the path's lifetime.
std::string FolderName(std::string_view path) { return std::string(lookup(kFolderNames, lastSegment(path))); }

std::vector<exchange::StudioChip> LayerChips(int64_t layer) {
  std::vector<exchange::StudioChip> out;
  for (const auto& [key, label] : kLayerChips)
    out.push_back({.Key = std::string(key), .Label = std::string(label), .On = key == std::to_string(layer)});
  return out;
}

std::vector<exchange::StudioChip> ModChips(const biblioteca::Root& root, std::string_view filter) {
  std::vector<exchange::StudioChip> out{{.Key = "todos", .Label = "Todos los mods", .On = filter.empty()}};
  for (const std::string& mod : root.Mods)
    out.push_back({.Key = mod, .Label = std::string(ModName(mod)), .On = mod == filter});
  return out;
}

// Each crumb's key is the path from the top down to it, so pressing it can go straight there. For
// "terreno/pasto" the first slash is at 7, giving "terreno"; the next search starts at 8, finds
// none, and the whole path becomes the last crumb.
std::vector<exchange::StudioChip> Crumbs(std::string_view folder, std::string_view search) {
  std::vector<exchange::StudioChip> out{{.Key = "", .Label = "Biblioteca"}};
  folder = biblioteca::TrimSlashes(folder);
  // An empty folder skips the loop, leaving the first crumb alone; otherwise the loop ends at the
  // last segment.
  for (size_t from = 0; !folder.empty();) {
    const size_t slash = folder.find('/', from);
    const std::string_view part = folder.substr(0, slash);
    out.push_back({.Key = std::string(part), .Label = FolderName(part)});
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  // The search crumb keeps the folder as its key, so it differs from the folder's own crumb in its
  // label alone.
  if (!search.empty()) out.push_back({.Key = std::string(folder), .Label = fmt::format("«{}»", search)});
  return out;
}

int64_t FolderCount(const biblioteca::Root& root, std::string_view folder) {
  int64_t n = 0;
  // Folders at any depth count, and a negative count is taken as zero so it cannot lower the sum.
  for (const biblioteca::FolderInfo& f : root.Carpetas)
    if (biblioteca::InFolder(f.Ruta, folder)) n += std::max<int64_t>(f.Fichas, 0);
  return n;
}

std::vector<exchange::StudioFolder> Folders(const biblioteca::Library& library, std::string_view folder) {
  const biblioteca::Root& root = library.Root();
  const bool top = biblioteca::TrimSlashes(folder).empty();
  std::vector<std::string> paths;
  for (const std::string& path : library.Under(folder)) {
    // At the top, paths are cut to their first segment and repeats dropped, keeping the order of
    // first sight: "terreno/pasto" and "terreno/agua" become one "terreno".
    std::string shown(top ? firstSegment(path) : std::string_view(path));
    if (std::ranges::find(paths, shown) == paths.end()) paths.push_back(std::move(shown));
  }
  std::vector<exchange::StudioFolder> out;
  for (const std::string& path : paths) {
    const int64_t count = FolderCount(root, path);
    // A folder with nothing anywhere below it gets no row.
    if (count <= 0) continue;
    exchange::StudioFolder row{.Path = path, .Name = FolderName(path), .Count = count};
    if (IsLeaf(path)) {
      row.What = std::string(biblioteca::FindKnownFolder(path)->Descripcion);
    } else {
      std::vector<std::string> names;
      for (const biblioteca::FolderInfo& f : root.Carpetas) {
        // The folder itself must be skipped before the cut below, since starting one past the end
        // of its path would throw.
        if (f.Ruta == path || !biblioteca::InFolder(f.Ruta, path) || FolderCount(root, f.Ruta) <= 0) continue;
        const std::string_view rest = std::string_view(f.Ruta).substr(path.size() + 1);
        // A deeper folder adds the name of the direct child it lies under, and the check for
        // repeats lists that child once.
        std::string name = FolderName(std::string(path) + "/" + std::string(firstSegment(rest)));
        if (std::ranges::find(names, name) == names.end()) names.push_back(std::move(name));
      }
      row.What = fmt::format("{}", fmt::join(names, ", "));
    }
    out.push_back(std::move(row));
  }
  return out;
}

// The graphic number wins and the other number fills in when it is zero: the pair 0 and 7 gives 7.
// A result of 0 can mean the mod is absent or that both numbers are zero.
int64_t GraphicIn(const biblioteca::Ficha& asset, std::string_view mod) {
  const auto it = asset.Mods.find(std::string(mod));
  if (it == asset.Mods.end()) return 0;
  return it->second.Grafico != 0 ? it->second.Grafico : it->second.Numero;
}

exchange::StudioThumb Thumb(const biblioteca::Ficha& asset, std::string_view mod) {
  exchange::StudioThumb t{.ID = asset.Id, .Name = asset.Nombre, .Image = "skarn://lib/" + asset.Id};
  // Presence is asked of the map rather than read from the number, because an asset in the mod may
  // still have number 0.
  if (asset.Mods.contains(std::string(mod)))
    t.Tag = fmt::format("#{}", GraphicIn(asset, mod));
  else
    t.Off = true;
  return t;
}

std::string ShownLicence(std::string_view licence) {
  return std::string(biblioteca::FindLicence(licence) != nullptr ? licence : biblioteca::kStrictestLicence);
}

std::string Licensed(std::string_view licence, std::span<const std::string> authors) {
  // ShownLicence swaps an unknown licence for the strictest one, so the row can be used without a
  // null check as long as that strictest licence stays in the licence table.
  const biblioteca::Licence* row = biblioteca::FindLicence(ShownLicence(licence));
  std::vector<std::string> sentences;
  if (!row->Derivable) sentences.emplace_back("Se usa entero: no se recorta, recolorea ni se dibuja encima.");
  if (!row->Commercial) sentences.emplace_back("Sin fines comerciales.");
  if (!authors.empty()) sentences.push_back(fmt::format("De {}.", fmt::join(authors, ", ")));
  return fmt::format("{}", fmt::join(sentences, " "));
}

std::vector<exchange::StudioFact> Facts(const biblioteca::Ficha& a) {
  std::vector<exchange::StudioFact> out;
  // Empty values are dropped here, so the steps below can pass an empty string to mean that there
  // is no such fact.
  const auto add = [&](std::string_view label, std::string value) {
    if (!value.empty()) out.push_back({.Label = std::string(label), .Value = std::move(value)});
  };
  add("Carpeta", a.Carpeta);
  add("Qué es", std::string(lookup(kKindNames, a.Tipo)));
  std::string layer;
  // Layers 1 to 4 get names, a higher one such as 5 shows its bare number, and 0 or less adds no
  // fact.
  if (a.Capa >= 1 && a.Capa <= int64_t(kLayerNames.size()))
    layer = kLayerNames[size_t(a.Capa - 1)];
  else if (a.Capa > 0)
    layer = std::to_string(a.Capa);
  add("Capa", std::move(layer));
  // A missing tile size counts as 1, so the text never claims zero tiles.
  add("Tamaño", fmt::format("{}×{} tiles · {}×{} px", std::max<int64_t>(a.Tamano.Tiles[0], 1),
                            std::max<int64_t>(a.Tamano.Tiles[1], 1), a.Tamano.W, a.Tamano.H));
  add("Bloquea", a.Bloquea);
  std::string terrain;
  // Both the role and the terrain are needed. The role "relleno" reads "agua (relleno)", while
  // another such as "borde" reads "borde de agua".
  if (!a.Terreno.Papel.empty() && !a.Terreno.De.empty()) {
    terrain =
        a.Terreno.Papel == "relleno" ? a.Terreno.De + " (relleno)" : a.Terreno.Papel + " de " + a.Terreno.De;
    if (!a.Terreno.Otro.empty()) terrain += ", contra " + a.Terreno.Otro;
  }
  add("Terreno", std::move(terrain));
  add("Usos en los mapas", a.Usos > 0 ? text::Grouped(a.Usos) : std::string());
  return out;
}

exchange::StudioAsset AssetState(const biblioteca::Ficha& a, const biblioteca::Root& root,
                                 std::string_view mod, std::span<const biblioteca::Ficha> members,
                                 std::span<const biblioteca::Ficha> alike, std::string_view reason,
                                 int64_t scroll) {
  exchange::StudioAsset out{.ID = a.Id,
                            .Name = a.Nombre,
                            .Description = a.Descripcion,
                            .Image = "skarn://lib/" + a.Id,
                            .Facts = Facts(a),
                            .License = ShownLicence(a.Licencia),
                            .Licensed = Licensed(a.Licencia, a.Autores),
                            .Scroll = scroll};
  // Walking the root's list instead of the asset's gives the chips the same order as the filter's
  // and leaves out mods the root does not name.
  for (const std::string& m : root.Mods) {
    if (!a.Mods.contains(m)) continue;
    out.Mods.push_back(
        {.Key = std::to_string(GraphicIn(a, m)), .Label = std::string(ModName(m)), .On = m == mod});
  }
  for (const biblioteca::Ficha& member : members)
    if (member.Id != a.Id) out.Variants.push_back(Thumb(member, mod));
  for (const biblioteca::Ficha& like : alike) out.Alike.push_back(Thumb(like, mod));
  // A reason not to paint comes first, so the state carries either NoPaint or Paint, never both.
  // Otherwise the button names the terrain when the asset has a role in one.
  if (!reason.empty())
    out.NoPaint = std::string(reason);
  else if (!a.Terreno.Papel.empty() && !a.Terreno.De.empty())
    out.Paint = "Pintar " + a.Terreno.De;
  else
    out.Paint = "Pintar con esto";
  return out;
}

// The parenthesis opened here is closed at the return, after the part about the game's mod.
std::string LookingAt(const biblioteca::Ficha& a, std::string_view mod) {
  std::string out = fmt::format("el gráfico «{}» de la biblioteca ({}, {}", a.Nombre, a.Id, a.Carpeta);
  if (a.Mods.contains(std::string(mod)))
    out += fmt::format("; en este juego, el {}", GraphicIn(a, mod));
  else
    out += "; no está en el mod de este juego";
  return out + ")";
}

}  // namespace tarvik::studiomode
