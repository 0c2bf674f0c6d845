/*
 * Builds the ranking of training grounds by level band, the card of the selected ground and the
 * list of bots hunting there, with helpers that place a ground on the map. RankingState and
 * TargetState both take their figures from RankRows, so a ranked ground shows the same crowd and
 * tone in the table and on its card. Everything is worked out anew from the snapshot, the grounds
 * and the selection passed in.
 */
#include "ui/spectator/bots/ranking.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "foundation/text/grouped.h"
#include "foundation/text/numbers.h"
#include "ui/spectator/bots/texts.h"

namespace tarvik::bots {
namespace {

using botmind::BandOf;
using Minds = std::map<uint32_t, botmind::Mind>;

// The spectator map's zoom steps: the scale of a 32-pixel tile.
constexpr std::array<double, 5> kZooms = {1, 0.75, 0.6, 0.5, 0.4};

// The ground of a place, or an empty one that keeps the place.
botmind::Ground groundOf(const Grounds& grounds, int64_t place) {
  const auto it = grounds.find(place);
  if (it != grounds.end()) return it->second;
  return botmind::Ground{.Place = place};
}

std::map<int64_t, botmind::Occupancy> boardByPlace(const std::vector<botmind::Occupancy>& board) {
  std::map<int64_t, botmind::Occupancy> by;
  for (const botmind::Occupancy& o : board) by[o.Place] = o;  // a later entry counts
  return by;
}

std::string crowdText(int64_t n, double berths) { return fmt::format("{}/{}", n, Decimal(berths)); }

// Gives a reference either to the snapshot's own board, good while the snapshot lives, or to a
// static empty one. The static is needed because a reference to a local would dangle.
const std::vector<botmind::Occupancy>& boardOf(const botmind::Snapshot& snap) {
  static const std::vector<botmind::Occupancy> kNone;
  return snap.Board ? *snap.Board : kNone;
}

}  // namespace

// A band spans five levels and counting starts at zero: band 0 is 1-5 and band 3 is 16-20.
// Saturating arithmetic keeps a huge band number from overflowing.
std::string BandWords(int64_t band) {
  const int64_t low = text::SatAdd(text::SatMul(band, 5), 1);
  return fmt::format("{}-{}", low, text::SatAdd(low, 4));
}

// The followed bot's level decides first, then the lowest level of the first ranked band, then
// band 0. A level of zero or less means there is no bot to go by.
int64_t StartBand(const botmind::Snapshot& snap, int64_t followedLevel) {
  if (followedLevel > 0) return BandOf(followedLevel);
  if (snap.Ranking && !snap.Ranking->Bands.empty()) return BandOf(snap.Ranking->Bands.front().Low);
  return 0;
}

// The followed bot's band stays within reach even when the ranking ends below it. Without a
// ranking the -1 is raised to 0, so the result is never negative.
int64_t TopBand(const botmind::Snapshot& snap, int64_t followedLevel) {
  int64_t top = snap.Ranking ? snap.Ranking->Last() : -1;
  top = std::max<int64_t>(top, 0);
  if (followedLevel > 0) top = std::max(top, BandOf(followedLevel));
  return top;
}

std::string GroundWhere(const botmind::Ground& g) {
  return g.Map != 0 ? fmt::format("mapa {} · {},{}", g.Map, g.X, g.Y) : "";
}

std::string PreyWords(const std::vector<botmind::Stack>& prey) {
  std::string out;
  for (const botmind::Stack& s : prey) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{} ×{}", s.Name, s.Amount);
  }
  return out;
}

bool GroundHolds(const botmind::Ground& g, int64_t map, int64_t x, int64_t y) {
  if (map != g.Map) return false;
  const auto& [left, top, width, height] = g.Area;
  // A zero width means the ground has no area of its own, so being on its map is enough.
  if (width == 0) return true;
  // The right and bottom edges are outside: left 10 with width 5 holds x from 10 to 14.
  return left <= x && x < text::SatAdd(left, width) && top <= y && y < text::SatAdd(top, height);
}

Tile GroundCenter(const botmind::Ground& g) {
  const auto& [left, top, width, height] = g.Area;
  // Halves are rounded down, so left 10 with width 5 centres on 12.
  if (width >= 1) return {text::SatAdd(left, width / 2), text::SatAdd(top, height / 2)};
  return {g.X, g.Y};
}

// Tries the scales from largest to smallest and takes the first that shows the area plus four
// tiles on each axis. For an area of 20 by 10 in a view of 640 by 480, step 0 shows only 20 tiles
// across where 24 are needed; step 1 has tiles of 24 pixels, shows 26 by 20 and is chosen.
int FitZoom(const exchange::Box& view, int zoom, const botmind::Ground& g) {
  const int64_t width = g.Area[2], height = g.Area[3];
  // With no area to fit, the current zoom is kept.
  if (width == 0) return zoom;
  for (size_t step = 0; step < kZooms.size(); ++step) {
    const double tile = 32 * kZooms[step];
    if (static_cast<double>(view[2]) / tile >= static_cast<double>(width) + 4 &&
        static_cast<double>(view[3]) / tile >= static_cast<double>(height) + 4)
      return static_cast<int>(step);
  }
  // Nothing fits, so the smallest scale has to do.
  return static_cast<int>(kZooms.size()) - 1;
}

std::vector<std::string> HuntersOf(const Minds& minds, int64_t band, const botmind::Ground& ground) {
  struct Hunter {
    std::string Name;
    bool Of = false;
    bool On = false;
  };
  std::vector<Hunter> hunters;
  for (const auto& [id, m] : minds) {
    // The goal decides, not the position: a living bot still on its way is listed too.
    if (m.Dead || m.Goal.Place != ground.Place || (m.Goal.Kind != "hunt" && m.Goal.Kind != "party")) continue;
    // A negative band switches the band test off, which suits callers that only need the count.
    hunters.push_back({m.Name, band >= 0 && band == BandOf(m.Level), GroundHolds(ground, m.Map, m.X, m.Y)});
  }
  // Bots of the asked band come first, then those already on the ground, then by name. Equal names
  // keep the id order of the map because the sort is stable.
  std::ranges::stable_sort(hunters, [](const Hunter& a, const Hunter& b) {
    if (a.Of != b.Of) return a.Of;
    if (a.On != b.On) return a.On;
    return a.Name < b.Name;
  });
  std::vector<std::string> names;
  for (Hunter& h : hunters) names.push_back(std::move(h.Name));
  return names;
}

// Steps round the list: in A, B, C, after B comes C and after C comes A. A watched name that is
// not listed starts at the front.
std::string NextHunter(const std::vector<std::string>& hunters, std::string_view watched) {
  if (hunters.empty()) return "";
  const auto it = std::ranges::find(hunters, watched);
  if (it == hunters.end() || it + 1 == hunters.end()) return hunters.front();
  return *(it + 1);
}

std::vector<exchange::WatchRankRow> RankRows(const botmind::Band& band, double goodShare,
                                             const Grounds& grounds, const Minds& minds,
                                             const std::vector<botmind::Occupancy>& board, int64_t target) {
  const auto byPlace = boardByPlace(board);
  const std::vector<bool> good = band.Good(goodShare);
  std::vector<exchange::WatchRankRow> rows;
  for (size_t i = 0; i < band.Ranking.size(); ++i) {
    const botmind::Rank& r = band.Ranking[i];
    const botmind::Ground g = groundOf(grounds, r.Place);
    const auto it = byPlace.find(r.Place);
    const botmind::Occupancy o = it != byPlace.end() ? it->second : botmind::Occupancy{};
    // The crowd includes bots still on their way: 3 there and 2 coming count as 5.
    const int64_t n = text::SatAdd(o.Hunters, o.Coming);
    // The board's berths win when it has any; otherwise the ranking's figure is used, so a ground
    // missing from the board still gets a capacity.
    const double b = o.Berths > 0 ? o.Berths : r.Berths;
    rows.push_back({
        .Place = r.Place,
        .Rank = static_cast<int64_t>(i) + 1,
        .Name = g.Name.empty() ? "zona " + std::to_string(r.Place) : g.Name,
        .Where = GroundWhere(g),
        .ExpH = text::Grouped(r.ExpH),
        .GoldH = text::Grouped(r.GoldH),
        .Risk = Percent(r.Risk),
        .Prey = PreyWords(g.Prey),
        .Berths = Decimal(r.Berths),
        .Crowd = crowdText(n, b),
        .Tone = ZoneTone(n, b),
        .Good = i < good.size() && good[i],
        .Target = r.Place == target,
        .Hunters = static_cast<int64_t>(HuntersOf(minds, -1, g).size()),
    });
  }
  return rows;
}

exchange::WatchRanking RankingState(const Ranking& rank, const botmind::Snapshot& snap,
                                    const Grounds& grounds, int64_t followedLevel) {
  exchange::WatchRanking out;
  // Set before the early return, so the band title is there even in a recording without a ranking.
  out.Band = BandWords(rank.Band);
  out.Followed = followedLevel > 0 && BandOf(followedLevel) == rank.Band;
  if (!snap.Ranking) {
    out.Empty =
        "Esta grabación no trae el ranking de zonas de entrenamiento: es de antes de que drillyard --record "
        "lo "
        "guardara. Grabala de nuevo para verlo.";
    return out;
  }
  out.Prev = rank.Band > 0;
  out.Next = rank.Band < TopBand(snap, followedLevel);
  const botmind::Band* band = snap.Ranking->Band(rank.Band);
  // A band that is missing and one that ranks nothing are treated alike: the panel gets the
  // explanation instead of rows.
  if (band && !band->Ranking.empty()) {
    out.About = fmt::format(
        "Lo tasaron {} bots de este tramo ({} tasaciones) de {} a {} de la partida; se recalcula cada 5 "
        "minutos.",
        band->Bots, band->Looks, Clock(MsSpan(band->From)), Clock(MsSpan(band->At)));
    out.Rows = RankRows(*band, snap.Ranking->GoodShare, grounds, snap.Minds, boardOf(snap), rank.Target);
  } else {
    out.Empty = fmt::format(
        "Ningún bot de la partida tuvo niveles {} todavía: no hay con qué tasar las zonas de entrenamiento "
        "para "
        "ese tramo.",
        out.Band);
  }
  return out;
}

std::optional<exchange::WatchTarget> TargetState(const Ranking& rank, const botmind::Snapshot& snap,
                                                 const Grounds& grounds) {
  // Place 0 stands for no selection, and then there is no card.
  if (rank.Target == 0) return std::nullopt;
  const botmind::Ground g = groundOf(grounds, rank.Target);
  exchange::WatchTarget out{
      .Place = rank.Target, .Name = g.Name, .Where = GroundWhere(g), .Band = BandWords(rank.TargetBand)};
  bool crowded = false;
  if (snap.Ranking) {
    if (const botmind::Band* band = snap.Ranking->Band(rank.TargetBand)) {
      // Builds the full table of the band in which the ground was picked, which may differ from
      // the band on display, and copies the single matching row.
      for (const exchange::WatchRankRow& row :
           RankRows(*band, snap.Ranking->GoodShare, grounds, snap.Minds, boardOf(snap), rank.Target)) {
        if (row.Place != rank.Target) continue;
        out.Rank = row.Rank;
        out.ExpH = row.ExpH;
        out.Crowd = row.Crowd;
        out.Tone = row.Tone;
        out.Hunters = row.Hunters;
        crowded = true;
        break;
      }
    }
  }
  // The ground is not in that band's ranking, so the crowd comes from the board alone, and Rank
  // and ExpH keep their defaults.
  if (!crowded) {
    const auto byPlace = boardByPlace(boardOf(snap));
    const auto it = byPlace.find(rank.Target);
    const botmind::Occupancy o = it != byPlace.end() ? it->second : botmind::Occupancy{};
    const int64_t n = text::SatAdd(o.Hunters, o.Coming);
    out.Crowd = crowdText(n, o.Berths);
    out.Tone = ZoneTone(n, o.Berths);
    out.Hunters = static_cast<int64_t>(HuntersOf(snap.Minds, -1, g).size());
  }
  return out;
}

}  // namespace tarvik::bots
