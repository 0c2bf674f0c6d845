#include "ui/spectator/bots/roster.h"

#include <algorithm>
#include <array>
#include <set>

#include "foundation/text/grouped.h"
#include "foundation/text/numbers.h"
#include "foundation/text/unicode.h"
#include "foundation/text/words.h"

namespace tarvik::bots {
namespace {

using botmind::Mind;

constexpr std::pair<std::string_view, std::string_view> kTradeLabels[] = {
    {"chop", "leñador"},  {"carve", "carpintero"}, {"mine", "minero"},
    {"fish", "pescador"}, {"smith", "herrero"},
};

template <typename T>
int cmp(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

std::string lower(std::string_view s) { return text::ToLower(s); }

int64_t boatKey(const Mind& m) {
  return text::SatAdd(text::SatAdd(m.Boat ? 1'000'000 : 0, text::SatMul(m.Sold, 1000)), m.Built);
}

std::string tradeCell(const Mind& m) { return m.Trade.empty() ? "—" : std::string(TradeName(m.Trade)); }
std::string tradeKey(const Mind& m) { return m.Trade.empty() ? "" : std::string(TradeName(m.Trade)); }

std::string nameKey(const Mind& m) { return m.Name; }
std::string classKey(const Mind& m) { return m.Class; }
std::string goalKey(const Mind& m) { return m.Goal.Text; }
int64_t levelKey(const Mind& m) { return m.Level; }
int64_t expKey(const Mind& m) { return m.Exp; }
int64_t killsKey(const Mind& m) { return m.Kills; }
int64_t deathsKey(const Mind& m) { return m.Deaths; }
int64_t dealsKey(const Mind& m) { return static_cast<int64_t>(m.Deals.size()); }
int64_t mapKey(const Mind& m) { return m.Map; }
std::string decimalOf(int64_t n) { return std::to_string(n); }

// The table's cells and sort keys, one function each, so that the columns stay plain data.
constexpr auto kColumns = std::to_array<Column>({
    {"name", "Nombre", 104, nameKey, nameKey},
    {"level", "Nivel", 50, [](const Mind& m) { return decimalOf(m.Level); }, nullptr, levelKey},
    {"class", "Clase", 70, classKey, classKey},
    {"trade", "Oficio", 68, tradeCell, tradeKey},
    {"gold", "Oro", 62, [](const Mind& m) { return text::Grouped(Wealth(m)); }, nullptr, Wealth},
    {"exp", "Exp.", 66, [](const Mind& m) { return text::Grouped(m.Exp); }, nullptr, expKey},
    {"kills", "Kills", 42, [](const Mind& m) { return decimalOf(m.Kills); }, nullptr, killsKey},
    {"deaths", "Muertes", 54, [](const Mind& m) { return decimalOf(m.Deaths); }, nullptr, deathsKey},
    {"boat", "Barcas", 54, Boats, nullptr, boatKey},
    {"wood", "Leña", 50, WoodCell, nullptr, WoodHeld},
    {"deals", "Tratos", 84, DealsCell, nullptr, dealsKey},
    {"goal", "Objetivo", 236, goalKey, goalKey},
    {"map", "Mapa", 38, [](const Mind& m) { return decimalOf(m.Map); }, nullptr, mapKey},
});

constexpr bool ascendingFirst(std::string_view key) {
  return key == "name" || key == "class" || key == "trade" || key == "goal";
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += " · ";
    out += p;
  }
  return out;
}

}  // namespace

std::span<const Column> Columns() { return kColumns; }

int Column::Compare(const Mind& a, const Mind& b) const {
  return Text ? ByText(Text(a), Text(b)) : ByInt(Number(a), Number(b));
}

int ByText(std::string_view a, std::string_view b) { return cmp(lower(a), lower(b)); }
int ByInt(int64_t a, int64_t b) { return cmp(a, b); }

std::string_view TradeName(std::string_view trade) {
  for (const auto& [key, label] : kTradeLabels)
    if (key == trade) return label;
  return trade;
}

int64_t Wealth(const Mind& m) { return text::SatAdd(m.Gold, m.Bank); }

std::string Boats(const Mind& m) {
  std::vector<std::string> parts;
  if (m.Boat) parts.emplace_back("sí");
  if (m.Sold != 0 || m.Built != 0) parts.push_back(std::to_string(m.Sold) + "/" + std::to_string(m.Built));
  return joined(parts);
}

int64_t WoodHeld(const Mind& m) { return m.Lumber ? text::SatAdd(m.Lumber->Carried, m.Lumber->Banked) : -1; }

std::string WoodCell(const Mind& m) { return m.Lumber ? text::Grouped(WoodHeld(m)) : ""; }

std::string DealsCell(const Mind& m) {
  int64_t owes = 0, owed = 0, promises = 0;
  for (const botmind::Deal& d : m.Deals) {
    if (d.Kind == "buy") {
      ++promises;
    } else if (d.Owes) {
      ++owes;
    } else {
      ++owed;
    }
  }
  std::vector<std::string> parts;
  if (owes > 0) parts.push_back("debe " + std::to_string(owes));
  if (owed > 0) parts.push_back("le deben " + std::to_string(owed));
  if (promises > 0) parts.push_back("trato " + std::to_string(promises));
  return joined(parts);
}

std::vector<Group> RosterGroups(const Minds& minds) {
  std::vector<Group> groups;
  groups.push_back({"todos", [](const Mind&) { return true; }});
  std::set<std::string> classes, trades;
  for (const auto& [id, m] : minds) {
    classes.insert(m.Class);
    if (!m.Trade.empty()) trades.insert(m.Trade);
  }
  for (const std::string& c : classes) groups.push_back({c, [c](const Mind& m) { return m.Class == c; }});
  for (const std::string& t : trades)
    groups.push_back({"oficio: " + std::string(TradeName(t)), [t](const Mind& m) { return m.Trade == t; }});
  groups.push_back({"PK", [](const Mind& m) { return m.Wicked || m.Criminal; }});
  groups.push_back({"con barca", [](const Mind& m) { return m.Boat; }});
  groups.push_back({"con tratos", [](const Mind& m) { return !m.Deals.empty(); }});
  return groups;
}

bool Roster::Matches(const Mind& m) const {
  const std::string want = lower(text::TrimSpace(Filter));
  if (want.empty()) return true;
  const auto has = [&](std::string_view field) { return lower(field).find(want) != std::string::npos; };
  if (has(m.Name) || has(m.Class) || has(m.Race) || has(TradeName(m.Trade)) || has(m.Talent) ||
      has(m.Goal.Text))
    return true;
  return std::ranges::any_of(m.Deals, [&](const botmind::Deal& d) { return has(d.With); });
}

const Column& Roster::SortColumn() const {
  for (const Column& c : kColumns)
    if (c.Key == Sort) return c;
  return kColumns[1];
}

std::vector<const Mind*> Roster::Rows(const Minds& minds) const {
  std::function<bool(const Mind&)> holds = [](const Mind&) { return true; };
  for (bots::Group& g : RosterGroups(minds))
    if (g.Label == Group) holds = std::move(g.Holds);
  // Each row's sort key is worked out once: lower-casing a text on every comparison would cost
  // most of a frame for a few hundred bots.
  struct Keyed {
    const Mind* M;
    std::string Text;
    int64_t Number = 0;
  };
  const Column& col = SortColumn();
  std::vector<Keyed> keyed;
  for (const auto& [id, m] : minds) {
    if (!holds(m) || !Matches(m)) continue;
    keyed.push_back({&m, col.Text ? lower(col.Text(m)) : "", col.Number ? col.Number(m) : 0});
  }
  std::ranges::sort(keyed, [&](const Keyed& a, const Keyed& b) {
    const int c = col.Text ? cmp(a.Text, b.Text) : ByInt(a.Number, b.Number);
    if (c != 0) return Desc ? c > 0 : c < 0;
    if (a.M->Name != b.M->Name) return a.M->Name < b.M->Name;
    return a.M->ID < b.M->ID;
  });
  std::vector<const Mind*> rows;
  rows.reserve(keyed.size());
  for (const Keyed& k : keyed) rows.push_back(k.M);
  return rows;
}

void Roster::SortBy(std::string_view key) {
  if (key == Sort) {
    Desc = !Desc;
  } else {
    Sort = std::string(key);
    Desc = !ascendingFirst(key);
  }
  First = 0;
}

void Roster::NextGroup(const Minds& minds) {
  const std::vector<bots::Group> groups = RosterGroups(minds);
  size_t next = 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].Label == Group) {
      next = (i + 1) % groups.size();
      break;
    }
  }
  Group = groups[next].Label;
  First = 0;
}

void Roster::Scroll(int64_t rows, int64_t fit) {
  First = std::max<int64_t>(0, std::min(First, text::SatSub(rows, fit)));
}

}  // namespace tarvik::bots
