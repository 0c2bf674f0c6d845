/*
 * Decides which catalogue entries a list shows and in what order, and turns an entry into its size
 * line, its picture address or, for a stamp body, a drawn picture. ShownPrefabs takes an entry
 * through its kind, then the search words, then CannotPut, and returns pointers into the caller's
 * list, which must stay alive and unmoved while they are used. Nothing here keeps state between
 * calls. Drawing gets its graphics through a callable, so the library overload and the tests share
 * one routine.
 */
#include "ui/studio/prefab_list.h"

#include <algorithm>

#include <fmt/format.h>

#include "model/biblioteca/words.h"
#include "platform/image/compose.h"
#include "ui/studio/mod_names.h"

namespace tarvik::studiomode {

std::string CannotPut(const StudioPrefab& prefab, const PrefabGame& game) {
  // A set pack list decides alone: when it is empty it refuses the prefab even if the mod matches.
  // A null pointer or an unset optional falls through to the mod check.
  if (game.Packed != nullptr && game.Packed->has_value()) {
    if (std::ranges::find(**game.Packed, prefab.ID) != (*game.Packed)->end()) return {};
    return "Este juego no tiene todos sus gráficos: necesita un pack que los traiga.";
  }
  if (game.Mod.empty() || prefab.Mods.empty()) return {};
  if (std::ranges::find(prefab.Mods, game.Mod) != prefab.Mods.end()) return {};
  return fmt::format(
      "Sus gráficos no están todos en el mod de este juego ({}): necesita un pack que los traiga.",
      ModDisplayName(game.Mod));
}

bool MatchesWord(std::string_view folded, std::string_view word) {
  if (word.empty() || folded.find(word) != std::string_view::npos) return true;
  // The size check keeps a lone "s" from shrinking to an empty string, which find would match in
  // any text.
  if (word.size() > 1 && word.ends_with('s') &&
      folded.find(word.substr(0, word.size() - 1)) != std::string_view::npos)
    return true;
  // "flores" against "flor roja" fails as "flore" above and matches here as "flor".
  return word.size() > 2 && word.ends_with("es") &&
         folded.find(word.substr(0, word.size() - 2)) != std::string_view::npos;
}

std::vector<const StudioPrefab*> ShownPrefabs(std::span<const StudioPrefab> list, std::string_view kind,
                                              std::string_view search, const PrefabGame& game) {
  const std::vector<std::string> words = biblioteca::Words({search});
  std::vector<const StudioPrefab*> available, unavailable;
  for (const StudioPrefab& p : list) {
    if (p.Kind != kind) continue;
    if (!words.empty()) {
      std::string text = p.Name + " " + p.Description + " " + p.Folder + " " + p.ID;
      // The joining spaces keep the end of one field and the start of the next from reading as one
      // word.
      for (const std::string& w : p.Words) text += " " + w;
      const std::string folded = biblioteca::Fold(text);
      if (!std::ranges::all_of(words, [&](const std::string& w) { return MatchesWord(folded, w); })) continue;
    }
    (CannotPut(p, game).empty() ? available : unavailable).push_back(&p);
  }
  // Two lists filled in one pass keep the catalogue order inside each group.
  available.insert(available.end(), unavailable.begin(), unavailable.end());
  return available;
}

std::string PrefabSize(const StudioPrefab& p) {
  if (p.Kind == "trazo") return fmt::format("de punto a punto · ancho {}", p.Width > 0 ? p.Width : 1);
  if (p.Kind == "estampa") {
    std::string line = fmt::format("{}×{} tiles", p.Size[0], p.Size[1]);
    if (p.Variants.size() >= 2) line += fmt::format(" · {} variantes", p.Variants.size());
    return line;
  }
  if (p.Kind == "relleno") return fmt::format("en un área · densidad {} %", p.Density);
  return fmt::format("un área ({}×{} o la que marques)", p.Size[0], p.Size[1]);
}

std::string PrefabImage(const StudioPrefab& p) {
  // A stamp without bodies gets no address even when Picture is set.
  if (p.Kind == "estampa" && !p.Variants.empty()) return "skarn://prefab/" + p.ID + "/0";
  if (p.Kind != "estampa" && !p.Picture.empty()) return "skarn://lib/" + p.Picture;
  return {};
}

Result<image::Picture> DrawPrefab(const DrawGraphic& draw, const PrefabBody& body) {
  constexpr int kCell = 32;
  struct Placed {
    image::Picture picture;
    image::Point at;
  };
  // Graphics are gathered first because the canvas size and origin are known only once the last
  // one is placed.
  std::vector<Placed> placed;
  image::Rect covered;
  for (size_t layer = 0; layer < body.Layers.size(); ++layer) {
    const auto& rows = body.Layers[layer];
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const std::string& id = rows[r][c];
        if (id.empty()) continue;
        TRY(image::Picture picture, draw(id));
        const int w = picture.Width(), h = picture.Height();
        const int cx = kCell * int(c), cy = kCell * int(r);
        image::Point at{cx, cy};
        if (layer > 0) {
          // A 64x64 graphic at cell (0, 0) lands at x = 0 - 32 + 16 = -16 and y = 0 + 32 - 64 =
          // -32.
          at.X = w == kCell ? cx : cx - w / 2 + kCell / 2;
          at.Y = cy + kCell - h;
        }
        const image::Rect rect = image::Rect::Sized(at.X, at.Y, w, h);
        if (rect.Empty()) continue;
        // The first rectangle is taken as it is, so the coordinates of the empty starting one
        // never enter the union.
        covered = covered.Empty() ? rect
                                  : image::Rect{std::min(covered.X0, rect.X0), std::min(covered.Y0, rect.Y0),
                                                std::max(covered.X1, rect.X1), std::max(covered.Y1, rect.Y1)};
        placed.push_back({std::move(picture), at});
      }
    }
  }
  if (placed.empty()) return Fail("no tiene dibujo");
  image::Picture out(covered.Width(), covered.Height());
  // Subtracting the covered corner moves negative positions onto the canvas: -16 - (-16) = 0.
  // Painting in the gathered order lets later layers cover earlier ones.
  for (const Placed& p : placed) image::Draw(out, {p.at.X - covered.X0, p.at.Y - covered.Y0}, p.picture);
  return out;
}

Result<image::Picture> DrawPrefab(biblioteca::Library& library, const PrefabBody& body) {
  return DrawPrefab([&](std::string_view id) { return library.Draw(id); }, body);
}

}  // namespace tarvik::studiomode
