// The terrain rules of a game or a pack: which graphics make up each paintable terrain, in blocks
// of what side, which ground textures fill it, which learned edge pieces border it against each
// kind of neighbouring ground, and which groups of graphics stand next to which. A game keeps one
// rule set in shared/terreno.json; packs carry the same records in their terrain sets, read by the
// one lenient reader below.
//
// Lists that the file may give as null are std::optional: an absent list is written null and an
// empty one [], and the difference survives reading and writing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/json/value.h"

namespace tarvik::terreno {

// Every failure of the painter that says the rules lack the edge pieces a paint needs carries
// this kind, and its text starts with kNoEdgesText.
inline constexpr ErrorKind kNoEdges{"la base no tiene esos bordes"};
inline constexpr std::string_view kNoEdgesText = "la base no tiene esos bordes";

// first..last inclusive.
using Span = std::array<int64_t, 2>;
template <class T>
using List = std::optional<std::vector<T>>;

// A list as a span, absent reading as empty.
template <class T>
std::span<const T> Items(const List<T>& list) {
  return list ? std::span<const T>(*list) : std::span<const T>();
}

// One variant of an edge piece: k by k tiles, row by row.
struct Block {
  int64_t N = 0;  // how often it was seen: its weight
  List<int64_t> G1;
  List<int64_t> G2;
  std::string Blocked;  // '1' marks a blocked tile
  List<int64_t> Trigger;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty, fields::kOmitZero;
    return (f("n", &Block::N), f("g1", &Block::G1, kOmitEmpty), f("g2", &Block::G2, kOmitEmpty),
            f("blocked", &Block::Blocked, kOmitZero), f("trigger", &Block::Trigger, kOmitEmpty));
  }
};

struct Edge {
  bool In = false;  // laid on the terrain's own border block, not on the neighbour's
  uint8_t Mask = 0;
  std::string Other;  // category across the border; empty: any
  int64_t Phase = 0;  // compared on its low 8 bits, signed
  List<Block> Blocks;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return (f("in", &Edge::In, kOmitZero), f("mask", &Edge::Mask), f("other", &Edge::Other, kOmitZero),
            f("phase", &Edge::Phase), f("blocks", &Edge::Blocks));
  }
};

struct Terrain {
  std::string ID;  // agua is water, camino is road
  List<std::string> Groups;
  List<Span> Graphics;
  int64_t Block = 0;  // below 2 means 1
  int64_t X = 0;
  int64_t Y = 0;
  bool Pieces = false;
  int64_t Width = 0;
  bool Water = false;
  int64_t Score = 0;
  int64_t Seen = 0;
  List<Edge> Edges;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return (f("id", &Terrain::ID), f("groups", &Terrain::Groups), f("graphics", &Terrain::Graphics),
            f("block", &Terrain::Block), f("x", &Terrain::X), f("y", &Terrain::Y),
            f("pieces", &Terrain::Pieces, kOmitZero), f("width", &Terrain::Width),
            f("water", &Terrain::Water, kOmitZero), f("score", &Terrain::Score), f("seen", &Terrain::Seen),
            f("edges", &Terrain::Edges));
  }

  // The distinct non-empty Other of its edges, in byte order.
  std::vector<std::string> Meets() const;
  // Whether a graphic lies in one of its spans.
  bool Holds(int64_t graphic) const;
};

struct Ground {
  std::string Group;
  std::string Category;  // agua is water
  int64_t Period = 0;    // below 2 means 1
  List<std::vector<int64_t>> Phases;
  int64_t Seen = 0;
  List<std::vector<int64_t>> Sheet;
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Blocked = 0;  // percent of its tiles blocked
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty, fields::kOmitZero;
    return (f("group", &Ground::Group), f("category", &Ground::Category), f("period", &Ground::Period),
            f("phases", &Ground::Phases), f("seen", &Ground::Seen), f("sheet", &Ground::Sheet, kOmitEmpty),
            f("x", &Ground::X, kOmitZero), f("y", &Ground::Y, kOmitZero),
            f("blocked", &Ground::Blocked, kOmitZero));
  }
};

struct Beside {
  std::string Group;
  List<Span> Graphics;
  int64_t Blocked = 0;
  List<std::string> Right;
  List<std::string> Below;
  List<std::array<int64_t, 3>> Pairs;  // graphic, graphic, direction (0 right, 1 below)
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty;
    return (f("group", &Beside::Group), f("graphics", &Beside::Graphics), f("blocked", &Beside::Blocked),
            f("right", &Beside::Right, kOmitEmpty), f("below", &Beside::Below, kOmitEmpty),
            f("pairs", &Beside::Pairs, kOmitEmpty));
  }
};

struct Neighbourhood;

// The neighbour-group index of one rule set, built on first use and owned by it. A copy starts
// without one (it may be changed before it is painted with), so no index outlives its rules or
// serves another set.
class IndexSlot {
 public:
  IndexSlot();
  IndexSlot(const IndexSlot&);
  IndexSlot& operator=(const IndexSlot&);
  IndexSlot(IndexSlot&&) noexcept;
  IndexSlot& operator=(IndexSlot&&) noexcept;
  ~IndexSlot();
  struct State;
  State& Get() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

struct Rules {
  std::string Base;
  List<Terrain> Terrains;
  List<Ground> Grounds;
  List<Beside> BesideGroups;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty;
    return (f("base", &Rules::Base), f("terrains", &Rules::Terrains), f("grounds", &Rules::Grounds),
            f("beside", &Rules::BesideGroups, kOmitEmpty));
  }

  const Terrain* FindTerrain(std::string_view id) const;   // first with that exact ID
  const Ground* FindGround(std::string_view group) const;  // first with that exact Group
  std::vector<std::string> Names() const;
  std::vector<std::string> Paintable() const;  // terrains one of whose groups names a ground
  struct Found {
    const Terrain* T;
    const Ground* G;
  };
  // The terrain a paint request names (its id or one of its groups) and the ground that fills it.
  Result<Found> Find(std::string_view name) const;
  bool IsOf(std::string_view terrain, int64_t graphic) const;
  std::string GroupOf(int64_t graphic) const;
  bool Wet(int64_t graphic) const;
  const Terrain* WaterTerrain() const;  // first with Water set or the ID agua
  std::string CategoryOf(int64_t graphic) const;
  std::string CategoryOfGroup(std::string_view group) const;
  // Null when the rules have no neighbour groups.
  const Neighbourhood* Neighbours() const;

  mutable IndexSlot Index;
};

// The text of shared/terreno.json: one line per terrain head, edge, ground and neighbour group.
Result<std::string> Encode(const Rules& rules);
// Reads terreno.json, or a pack's rule set: unknown keys ignored, key case not significant,
// text after the value ignored.
Result<Rules> Read(std::string_view text);
Result<Rules> ReadValue(const json::Value& value);

// Whether a terrain is a beach: not water, seen against agua, and against every other category
// less often than against agua.
bool IsBeach(const Terrain& terrain);

}  // namespace tarvik::terreno
