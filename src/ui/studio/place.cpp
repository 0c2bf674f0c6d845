/*
 * Turns the live game and the studio's panel state into a Place, and a Place into Spanish text.
 * Here first copies what the studio shows and adds map, tile and neighbours only for a ready game;
 * otherwise Map stays 0 and Situation leaves the position out. FromServer builds the same kind of
 * list from a server's answer, and NearText words a Thing from either source. Nothing is kept
 * between calls.
 */
#include "ui/studio/place.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "foundation/text/words.h"
#include "ui/studio/shaping.h"

namespace tarvik::studiomode {
namespace {

constexpr uint8_t kCreatureFlag = 8;

struct Titled {
  std::string_view Key, Title;
};
constexpr Titled kTitles[] = {{"agente", "Diradi 1"}, {"juego", "Juego"},   {"biblioteca", "Biblioteca"},
                              {"prefabs", "Prefabs"}, {"reglas", "Reglas"}, {"cambios", "Cambios"}};

constexpr std::string_view kFacing[] = {"", "norte", "este", "sur", "oeste"};

struct Kinded {
  std::string_view Server, Shown;
};
constexpr Kinded kKinds[] = {{"npc", "criatura"}, {"item", "objeto"}, {"player", "jugador"}};

// Distance as the larger of the two axis distances, so "near" is a square: offsets -3 and 8 give
// 8, which Here still accepts with kNearTiles at 8, while 9 on either axis is out.
int64_t farther(int64_t dx, int64_t dy) { return std::max(std::llabs(dx), std::llabs(dy)); }

}  // namespace

std::string TabTitle(std::string_view key) {
  for (const Titled& t : kTitles)
    if (t.Key == key) return std::string(t.Title);
  return std::string(key);
}

Place Here(const clientcore::Game* playing, const Showing& showing) {
  Place place{.Studio = showing.On,
              .Draft = showing.On && showing.Draft,
              .Tab = TabTitle(showing.Tab),
              .Looking = showing.Looking};
  if (playing == nullptr || !playing->Ready()) return place;
  const clientcore::Game& game = *playing;
  const clientcore::Actor* self = game.Self();
  place.Map = game.MapID;
  place.Name = game.MapName;
  place.X = self->Mover.X;
  place.Y = self->Mover.Y;
  // The cast would turn a negative heading into a huge index, so one check rejects it along with 0
  // and values past 4; Facing then stays empty.
  if (const auto h = size_t(self->Mover.Heading); h >= 1 && h < std::size(kFacing))
    place.Facing = std::string(kFacing[h]);
  for (const auto& [id, actor] : game.Actors.All()) {
    if (id == game.SelfID() || actor.Name == kCompanion) continue;
    if (farther(actor.Mover.X - place.X, actor.Mover.Y - place.Y) > kNearTiles) continue;
    place.Near.push_back({.Kind = (actor.Look.Flags & kCreatureFlag) != 0 ? "criatura" : "jugador",
                          .Name = actor.Name,
                          .X = actor.Mover.X,
                          .Y = actor.Mover.Y});
  }
  // Equally distant neighbours are ordered by Y, X and name, not by the walk over the actors. The
  // cut to kNearMost must come after the sort, or near ones could be lost to far ones.
  std::ranges::sort(place.Near, [&](const Thing& a, const Thing& b) {
    const int64_t da = farther(a.X - place.X, a.Y - place.Y), db = farther(b.X - place.X, b.Y - place.Y);
    if (da != db) return da < db;
    if (a.Y != b.Y) return a.Y < b.Y;
    if (a.X != b.X) return a.X < b.X;
    return a.Name < b.Name;
  });
  if (place.Near.size() > kNearMost) place.Near.resize(kNearMost);
  return place;
}

std::vector<Thing> FromServer(const std::vector<studio::Thing>& things) {
  std::vector<Thing> out;
  for (const studio::Thing& t : things) {
    if (out.size() == kNearMost) break;
    std::string kind = t.Kind;
    for (const Kinded& k : kKinds)
      if (k.Server == t.Kind) kind = std::string(k.Shown);
    out.push_back(
        {.Kind = std::move(kind), .Num = t.Num, .Name = t.Name, .X = t.X, .Y = t.Y, .Amount = t.Amount});
  }
  return out;
}

std::string Named(std::string_view name) { return name.empty() ? std::string() : fmt::format(" ({})", name); }

std::string NearText(const Thing& t) {
  // A name of blanks counts as no name, but a real name is printed untrimmed.
  if (!text::TrimSpace(t.Name).empty()) return fmt::format("{} ({}, {} {})", t.Name, t.Kind, t.X, t.Y);
  // The article follows the kind's last letter: "una criatura" but "un objeto".
  return fmt::format("{} {} ({} {})", t.Kind.ends_with('a') ? "una" : "un", t.Kind, t.X, t.Y);
}

std::string Situation(const Place& p) {
  std::string out;
  if (p.Map > 0) {
    out = fmt::format("El GM está en el mapa {}{}, x {}, y {}", p.Map, Named(p.Name), p.X, p.Y);
    if (!p.Facing.empty()) out += ", mirando al " + p.Facing;
    out += ".";
  }
  if (p.Draft)
    out += " Está en el borrador (Modo Estudio).";
  else if (p.Studio)
    out += " Está en Modo Estudio, sin borrador: los cambios les llegan a los jugadores.";
  else
    out += " No está en Modo Estudio.";
  if (!p.Tab.empty() && p.Studio) {
    out += "\nPanel: pestaña " + p.Tab;
    if (!p.Looking.empty()) out += "; mirando " + p.Looking;
    out += ".";
  }
  if (!p.Near.empty()) {
    out += "\nCerca: ";
    for (size_t i = 0; i < p.Near.size() && i < kNearInBlock; ++i)
      out += (i > 0 ? "; " : "") + NearText(p.Near[i]);
    out += ".";
  }
  return out;
}

}  // namespace tarvik::studiomode
