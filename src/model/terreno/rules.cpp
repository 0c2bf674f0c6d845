/*
 * Answers questions about a rule set and turns it into JSON text and back. Lookups scan the lists
 * in order and the first match wins, so the order of terrains and grounds in the rules matters.
 * Find joins a requested name to a terrain and the ground that fills it, while the graphic lookups
 * go the other way, from a tile's number to its group or category. Encode lays the text out line
 * by line, and both readers share one set of lenient options.
 */
#include "model/terreno/rules.h"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/quote.h"
#include "foundation/text/unicode.h"
#include "foundation/text/words.h"
#include "model/terreno/neighbours.h"

namespace tarvik::terreno {
namespace {

// A terrain written with an absent edge list ends in "edges":null}, which Encode cuts off to
// write the edges one to a line.
constexpr std::string_view kNullEdges = "\"edges\":null}";

// A request's name as terrains are named: no white space around it, in lower case (accented
// capitals included).
std::string trimLower(std::string_view name) { return text::ToLower(text::TrimSpace(name)); }

// Both ends count: {300, 310} holds 300 and 310 but not 311.
bool inSpans(std::span<const Span> spans, int64_t graphic) {
  return std::ranges::any_of(spans, [&](const Span& s) { return graphic >= s[0] && graphic <= s[1]; });
}

// The sheet is searched on request: GroupOf asks for it and CategoryOf does not, so a graphic
// found just in a sheet has a group but takes no category from that ground.
bool groundHolds(const Ground& ground, int64_t graphic, bool sheet) {
  for (const auto& phase : Items(ground.Phases))
    if (std::ranges::find(phase, graphic) != phase.end()) return true;
  if (sheet)
    for (const auto& row : Items(ground.Sheet))
      if (std::ranges::find(row, graphic) != row.end()) return true;
  return false;
}

template <class T>
Result<void> appendLine(std::string& out, const T& record) {
  TRY(const std::string line, json::Encode(record));
  out += line;
  return {};
}

// Items are parted by a comma and a line break, and the last gets the break alone. An empty list
// adds nothing.
template <class T>
Result<void> appendList(std::string& out, std::span<const T> items) {
  for (size_t i = 0; i < items.size(); ++i) {
    TRY_VOID(appendLine(out, items[i]));
    out += i + 1 < items.size() ? ",\n" : "\n";
  }
  return {};
}

}  // namespace

// The set both drops repeats and gives the sorted order.
std::vector<std::string> Terrain::Meets() const {
  std::set<std::string> meets;
  for (const Edge& edge : Items(Edges))
    if (!edge.Other.empty()) meets.insert(edge.Other);
  return {meets.begin(), meets.end()};
}

bool Terrain::Holds(int64_t graphic) const { return inSpans(Items(Graphics), graphic); }

const Terrain* Rules::FindTerrain(std::string_view id) const {
  for (const Terrain& t : Items(Terrains))
    if (t.ID == id) return &t;
  return nullptr;
}

const Ground* Rules::FindGround(std::string_view group) const {
  for (const Ground& g : Items(Grounds))
    if (g.Group == group) return &g;
  return nullptr;
}

std::vector<std::string> Rules::Names() const {
  std::vector<std::string> names;
  for (const Terrain& t : Items(Terrains)) names.push_back(t.ID);
  return names;
}

std::vector<std::string> Rules::Paintable() const {
  std::vector<std::string> names;
  for (const Terrain& t : Items(Terrains)) {
    const auto groups = Items(t.Groups);
    if (std::ranges::any_of(groups, [&](const std::string& g) { return FindGround(g) != nullptr; }))
      names.push_back(t.ID);
  }
  return names;
}

// The first terrain whose ID or group equals the key settles the request, with a result or an
// error; later terrains are not tried.
Result<Rules::Found> Rules::Find(std::string_view name) const {
  const std::string key = trimLower(name);
  for (const Terrain& t : Items(Terrains)) {
    const auto groups = Items(t.Groups);
    const bool byID = t.ID == key;
    if (!byID && std::ranges::find(groups, key) == groups.end()) continue;
    if (byID) {
      // A request by ID takes the first group that has a ground. With groups tierra and barro and
      // a ground just for barro, camino is filled with barro.
      for (const std::string& group : groups)
        if (const Ground* g = FindGround(group)) return Found{&t, g};
      return Fail("la base {} tiene bordes de {} pero ningún suelo entero de {} para rellenar; se pinta: {}",
                  Base, key, key, fmt::join(Paintable(), ", "));
    }
    // A request by group must be filled by that very group; the terrain's other groups are no
    // substitute.
    if (const Ground* g = FindGround(key)) return Found{&t, g};
    return Fail("la base {} no tiene una textura de {} para rellenar (probá con el terreno {})", Base, key,
                t.ID);
  }
  return Fail("la base {} no tiene reglas de bordes para {}; se pinta: {}", Base, text::Q(key),
              fmt::join(Paintable(), ", "));
}

bool Rules::IsOf(std::string_view terrain, int64_t graphic) const {
  const Terrain* t = FindTerrain(terrain);
  return t != nullptr && t->Holds(graphic);
}

std::string Rules::GroupOf(int64_t graphic) const {
  for (const Ground& g : Items(Grounds))
    if (groundHolds(g, graphic, true)) return g.Group;
  return {};
}

const Terrain* Rules::WaterTerrain() const {
  for (const Terrain& t : Items(Terrains))
    if (t.Water || t.ID == "agua") return &t;
  return nullptr;
}

bool Rules::Wet(int64_t graphic) const {
  const Terrain* water = WaterTerrain();
  return water != nullptr && water->Holds(graphic);
}

// Ground phases come before terrain spans, so a graphic in both gets the ground's category, not
// the terrain's ID.
std::string Rules::CategoryOf(int64_t graphic) const {
  for (const Ground& g : Items(Grounds))
    if (groundHolds(g, graphic, false)) return g.Category;
  for (const Terrain& t : Items(Terrains))
    if (t.Holds(graphic)) return t.ID;
  return {};
}

// A group without a ground serves as its own category.
std::string Rules::CategoryOfGroup(std::string_view group) const {
  const Ground* g = FindGround(group);
  return g ? g->Category : std::string(group);
}

// Sums the weights of the edge pieces by the category across the border. Water must have a
// positive sum and beat every other named category outright: 5 against 4 is a beach, 5 against 5
// is not. Edges with an empty Other do not compete.
bool IsBeach(const Terrain& terrain) {
  if (terrain.Water) return false;
  std::map<std::string, int64_t, std::less<>> seen;
  for (const Edge& edge : Items(terrain.Edges))
    for (const Block& block : Items(edge.Blocks)) seen[edge.Other] += block.N;
  const auto water = seen.find("agua");
  if (water == seen.end() || water->second <= 0) return false;
  for (const auto& [other, n] : seen)
    if (!other.empty() && other != "agua" && n >= water->second) return false;
  return true;
}

Result<std::string> Encode(const Rules& rules) {
  // The base as JSON text without the HTML escapes of the records, so that "<" stays as it is.
  TRY(const std::string base, json::Encode(rules.Base, json::kCanonical));
  std::string out = "{\"base\":" + base + ",\"terrains\":[\n";
  const auto terrains = Items(rules.Terrains);
  for (size_t i = 0; i < terrains.size(); ++i) {
    // Works on a copy, since the edge list is taken out of the head and the caller's rules must
    // stay whole.
    Terrain head = terrains[i];
    head.Edges.reset();
    TRY(std::string line, json::Encode(head));
    // Cutting by length relies on edges being the last field that Terrain::Fields lists and on its
    // being written when null. A field added after it, or one that omits it, would make this cut
    // off other text.
    line.resize(line.size() - kNullEdges.size());
    out += line + "\"edges\":[\n";
    TRY_VOID(appendList(out, Items(terrains[i].Edges)));
    out += i + 1 < terrains.size() ? "]},\n" : "]}\n";
  }
  out += "],\"grounds\":[\n";
  TRY_VOID(appendList(out, Items(rules.Grounds)));
  out += "],\"beside\":[\n";
  TRY_VOID(appendList(out, Items(rules.BesideGroups)));
  out += "]}\n";
  return out;
}

namespace {
// Nesting is limited to 64 levels, so deeper input fails.
constexpr json::ReadOptions kLenient{.AllowTrailing = true, .MaxDepth = 64, .MaxDecoded = json::kFileBudget};
}

Result<Rules> Read(std::string_view text) {
  return json::Decode<Rules>(text, kLenient).transform_error(Wrap("terreno"));
}

// For a value already parsed; it uses the same options and error prefix as Read.
Result<Rules> ReadValue(const json::Value& value) {
  Rules rules;
  TRY_VOID(json::FromValue(value, rules, kLenient).transform_error(Wrap("terreno")));
  return rules;
}

}  // namespace tarvik::terreno
