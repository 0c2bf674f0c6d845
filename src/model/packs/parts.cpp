/*
 * Fills a game's pack table and turns it, with the loaded packs, into one animation record.
 * kitParts puts the kit's parts at their own numbers and has to come first, number then gives new
 * graphics and parts numbers above those in use, and placeSheets gives each pack its range of
 * sheets. animOf comes last: it reads the finished table and resolves graphics through graphicOf.
 * Table carries the state between the steps, and graphicOf matches table.Packs to packs by
 * position, so placeSheets must have run on the same list in the same order.
 */
#include "model/packs/parts.h"

#include <algorithm>
#include <set>

#include "foundation/text/numbers.h"
#include "model/biblioteca/ids.h"

namespace tarvik::packs {
namespace {

// The order is used by index in animOf: 0 is the body, 1 to 4 the kinds in its directional array,
// 5 the effect. A reordering has to be made in both places.
constexpr std::array<std::string_view, 6> kKinds = {kBody, kHead, kHelmet, kWeapon, kShield, kEffect};

// Graphic 0 means none; it and a number missing from the kit's numbering both give empty text.
std::string kitID(const KitParts& kit, int64_t graphic) {
  if (graphic == 0) return {};
  const auto found = kit.Numbers.find(std::to_string(graphic));
  return found == kit.Numbers.end() ? std::string() : found->second;
}

// The part id of one kit entry of four directions, or none when no direction has an id.
std::optional<std::string> directionalID(std::string_view kind, const KitParts& kit,
                                         const content::Directional& dirs, std::span<const int64_t> numbers) {
  std::array<std::string, 4> ids;
  for (size_t d = 0; d < dirs.size(); ++d) ids[d] = kitID(kit, dirs[d]);
  if (std::ranges::all_of(ids, [](const std::string& id) { return id.empty(); })) return std::nullopt;
  return biblioteca::PartID(kind, ids, numbers);
}

// Keys are decimal text and sort as text, where 10 comes before 9, so the last key need not be the
// largest and all are parsed. No entries, or none that parse, give -1.
int64_t largestNumber(const std::map<std::string, std::string>& numbering) {
  int64_t largest = -1;
  for (const auto& entry : numbering) largest = std::max(largest, text::ParseInt(entry.first).value_or(-1));
  return largest;
}

bool holdsID(const std::map<std::string, std::string>& numbering, std::string_view id) {
  return std::ranges::any_of(numbering, [&](const auto& entry) { return entry.second == id; });
}

const Parte* partIn(std::span<const Pack> packs, const std::string& id) {
  for (const Pack& pack : packs) {
    if (const auto found = pack.Assets.Partes.find(id); found != pack.Assets.Partes.end())
      return &found->second;
  }
  return nullptr;
}

int64_t gameNumber(const Table& table, std::string_view id) {
  if (id.empty()) return 0;
  return table.AnyGraphic(id).value_or(0);
}

int64_t nth(const std::vector<int64_t>& values, size_t i) { return i < values.size() ? values[i] : 0; }

}  // namespace

// The kit's entries have no part ids, so each is worked out from its graphics' library ids and
// kept only when a pack carries that very id. The position in the kit's list becomes the number,
// which is why skipped entries still count.
void kitParts(Table& table, const KitParts& kit, std::span<const Pack> packs) {
  std::set<std::string, std::less<>> carried;
  for (const Pack& pack : packs) {
    for (const auto& entry : pack.Assets.Partes) carried.insert(entry.first);
  }
  const auto name = [&](std::string_view kind, size_t i, const std::optional<std::string>& id) {
    // A kit position past the largest part number has no place in the record.
    if (!id || !carried.contains(*id) || static_cast<int64_t>(i) > kMaxPartNumber) return;
    table.Partes[std::string(kind)][std::to_string(i)] = *id;
  };
  for (size_t i = 0; i < kit.Anim.Bodies.size(); ++i) {
    const content::Body& body = kit.Anim.Bodies[i];
    const std::array<int64_t, 2> offsets{body.HeadX, body.HeadY};
    name(kBody, i, directionalID(kBody, kit, body.Walk, offsets));
  }
  const std::array<std::pair<std::string_view, const std::vector<content::Directional>*>, 4> lists = {{
      {kHead, &kit.Anim.Heads},
      {kHelmet, &kit.Anim.Helmets},
      {kWeapon, &kit.Anim.Weapons},
      {kShield, &kit.Anim.Shields},
  }};
  for (const auto& [kind, list] : lists) {
    for (size_t i = 0; i < list->size(); ++i) name(kind, i, directionalID(kind, kit, (*list)[i], {}));
  }
  for (size_t i = 0; i < kit.Anim.FXs.size(); ++i) {
    const content::FX& fx = kit.Anim.FXs[i];
    const std::string id = kitID(kit, fx.Graphic);
    if (id.empty()) continue;
    const std::array<std::string, 1> ids{id};
    const std::array<int64_t, 2> offsets{fx.OffX, fx.OffY};
    name(kEffect, i, biblioteca::PartID(kEffect, ids, offsets));
  }
}

Result<void> number(Table& table, std::span<const Pack> packs) {
  // Starting from 0 makes 1 the first number of an empty table and leaves 0 free to mean none.
  // With 4 as the largest, two new ids get 5 and 6; an id already in the table keeps its number.
  int64_t largest = 0;
  for (const auto& entry : table.Graficos) largest = std::max(largest, entry.second);
  for (const Pack& pack : packs) {
    for (const std::string& id : pack.Assets.Orden) {
      if (!table.Graficos.contains(id)) table.Graficos[id] = ++largest;
    }
  }
  for (const Pack& pack : packs) {
    for (const std::string& id : pack.Assets.PartesOrden) {
      const auto part = pack.Assets.Partes.find(id);
      if (part == pack.Assets.Partes.end()) continue;
      std::map<std::string, std::string>& numbering = table.Partes[part->second.Tipo];
      if (holdsID(numbering, id)) continue;
      // An empty kind gives max(-1 + 1, 1) = 1, and numbers 0 and 7 give 8. Part 0 is thus never
      // handed out here, though kitParts can set it.
      const int64_t next = std::max<int64_t>(largestNumber(numbering) + 1, 1);
      if (next > kMaxPartNumber) {
        return Fail("{}: {}: no hay más números de parte que {}", pack.Manifest.ID, part->second.Tipo,
                    kMaxPartNumber);
      }
      numbering[std::to_string(next)] = id;
    }
  }
  return {};
}

void placeSheets(Table& table, std::span<const Pack> packs) {
  // These pointers are into table.Packs, so the new list is built apart and replaces the old one
  // only at the end.
  std::map<std::string, const TablePack*, std::less<>> old;
  for (const TablePack& entry : table.Packs) old.emplace(entry.ID, &entry);
  const auto kept = [&](const Pack& pack) -> const TablePack* {
    const auto found = old.find(pack.Manifest.ID);
    if (found == old.end()) return nullptr;
    const TablePack& entry = *found->second;
    return entry.Contenido == pack.Manifest.Contenido && entry.Hojas == pack.Manifest.Hojas ? &entry
                                                                                            : nullptr;
  };
  int64_t top = 0;
  // Kept ranges are all measured before anything is placed, or a new pack early in the list could
  // take the sheets of a kept one after it. A kept pack at sheet 5 with 3 sheets sets top to 5 + 3
  // - 1 = 7; a new pack with 2 then gets 8 and 9.
  for (const Pack& pack : packs) {
    if (const TablePack* entry = kept(pack)) top = std::max(top, entry->Hoja + entry->Hojas - 1);
  }
  std::vector<TablePack> placed;
  for (const Pack& pack : packs) {
    const Manifest& m = pack.Manifest;
    TablePack entry{m.ID, m.Version, m.Contenido, m.Licencia, 0, m.Hojas};
    if (const TablePack* before = kept(pack)) {
      entry.Hoja = before->Hoja;
    } else {
      entry.Hoja = top + 1;
      top += m.Hojas;
    }
    placed.push_back(std::move(entry));
  }
  table.Packs = std::move(placed);
}

std::optional<content::Graphic> graphicOf(const Table& table, std::span<const Pack> packs,
                                          std::string_view id) {
  const std::string key(id);
  for (size_t p = 0; p < packs.size(); ++p) {
    const Assets& assets = packs[p].Assets;
    if (const auto still = assets.Cuadros.find(key); still != assets.Cuadros.end()) {
      const auto& [s, x, y, w, h] = still->second;
      // A sheet outside the pack's own would show another pack's picture.
      if (s < 1 || s > packs[p].Manifest.Hojas || p >= table.Packs.size()) continue;
      content::Graphic graphic;
      // Sheets count from 1 both in the pack and in the game: sheet 2 of a pack placed at 8 is 8 +
      // 2 - 1 = 9.
      graphic.Sheet = table.Packs[p].Hoja + s - 1;
      graphic.X = x;
      graphic.Y = y;
      graphic.W = w;
      graphic.H = h;
      return graphic;
    }
    if (const auto anim = assets.Animaciones.find(key); anim != assets.Animaciones.end()) {
      content::Graphic graphic;
      // A frame without a number becomes 0 instead of being dropped, so the animation keeps its
      // length.
      for (const std::string& frame : anim->second.Cuadros)
        graphic.Frames.push_back(gameNumber(table, frame));
      graphic.Speed = anim->second.Velocidad;
      return graphic;
    }
  }
  return std::nullopt;
}

AnimRecord animOf(const Table& table, std::span<const Pack> packs) {
  AnimRecord record;
  content::Anim& anim = record.Anim;
  for (const auto& [id, graphicNumber] : table.Graficos) {
    if (std::optional<content::Graphic> graphic = graphicOf(table, packs, id)) {
      anim.Graphics[graphicNumber] = std::move(*graphic);
    } else {
      ++record.Missing;
    }
  }
  std::array<std::vector<content::Directional>*, 4> directional = {&anim.Heads, &anim.Helmets, &anim.Weapons,
                                                                   &anim.Shields};
  for (size_t k = 0; k < kKinds.size(); ++k) {
    const std::string kind(kKinds[k]);
    const auto numbering = table.Partes.find(kind);
    // Numbers are used as indexes, so a largest number of 12 needs 13 slots. A kind with no parts
    // still gets slot 0.
    const int64_t size =
        numbering == table.Partes.end() ? 1 : std::max<int64_t>(largestNumber(numbering->second) + 1, 1);
    if (k == 0) anim.Bodies.assign(size, {});
    if (k >= 1 && k <= 4) directional[k - 1]->assign(size, {});
    if (k == 5) anim.FXs.assign(size, {});
    if (numbering == table.Partes.end()) continue;
    for (const auto& [numberText, id] : numbering->second) {
      const int64_t n = text::ParseInt(numberText).value_or(-1);
      const Parte* part = partIn(packs, id);
      // A skipped number leaves its slot blank, so the other parts keep their places.
      if (part == nullptr || n < 0 || n >= size) continue;
      content::Directional dirs{};
      for (size_t d = 0; d < dirs.size() && d < part->Direcciones.size(); ++d) {
        dirs[d] = gameNumber(table, part->Direcciones[d]);
      }
      if (k == 0) {
        anim.Bodies[n] = {dirs, nth(part->Desplazamiento, 0), nth(part->Desplazamiento, 1)};
      } else if (k <= 4) {
        (*directional[k - 1])[n] = dirs;
      } else if (!part->Direcciones.empty()) {
        content::FX& fx = anim.FXs[n];
        fx.Graphic = dirs[0];
        fx.OffX = nth(part->Desplazamiento, 0);
        fx.OffY = nth(part->Desplazamiento, 1);
      }
    }
  }
  return record;
}

}  // namespace tarvik::packs
