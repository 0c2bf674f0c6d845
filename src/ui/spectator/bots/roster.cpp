/*
 * Turns the minds of a recording into the rows and cell texts of the bots table. A fixed table of
 * columns pairs each cell's text with a comparison on the underlying values, so sorting never has
 * to parse what is shown. Rows narrows the minds by group, then by the text filter, and sorts what
 * is left; the pointers it returns lead into the caller's map and are good only while those
 * entries exist. Changing the sort or the group sends the list back to its top, and Scroll needs
 * the row count, so it comes after the rows are known.
 */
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

// Uses nothing but the less-than operator, so it serves texts, sizes and integers alike, and it
// cannot overflow as a subtraction could.
template <typename T>
int cmp(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

std::string lower(std::string_view s) { return text::ToLower(s); }

// Packs three values into one sort key: owning a boat weighs 1,000,000, each sale 1000 and each
// boat built 1. A bot with a boat, 2 sold and 3 built gets 1,002,003. The sums saturate, so huge
// counts do not wrap.
int64_t boatKey(const Mind& m) {
  return text::SatAdd(text::SatAdd(m.Boat ? 1'000'000 : 0, text::SatMul(m.Sold, 1000)), m.Built);
}

std::string tradeCell(const Mind& m) { return m.Trade.empty() ? "—" : std::string(TradeName(m.Trade)); }
// Without a trade the key is empty rather than the dash of the cell, which puts those bots before
// every trade in ascending order.
std::string tradeKey(const Mind& m) { return m.Trade.empty() ? "" : std::string(TradeName(m.Trade)); }

// The table's cells and keys, one function each, so that the columns stay plain data.
constexpr auto kColumns = std::to_array<Column>({
    {"name", "Nombre", 104, [](const Mind& m) { return m.Name; },
     [](const Mind& a, const Mind& b) { return ByText(a.Name, b.Name); }},
    {"level", "Nivel", 50, [](const Mind& m) { return std::to_string(m.Level); },
     [](const Mind& a, const Mind& b) { return ByInt(a.Level, b.Level); }},
    {"class", "Clase", 70, [](const Mind& m) { return m.Class; },
     [](const Mind& a, const Mind& b) { return ByText(a.Class, b.Class); }},
    {"trade", "Oficio", 68, tradeCell,
     [](const Mind& a, const Mind& b) { return ByText(tradeKey(a), tradeKey(b)); }},
    {"gold", "Oro", 62, [](const Mind& m) { return text::Grouped(Wealth(m)); },
     [](const Mind& a, const Mind& b) { return ByInt(Wealth(a), Wealth(b)); }},
    {"exp", "Exp.", 66, [](const Mind& m) { return text::Grouped(m.Exp); },
     [](const Mind& a, const Mind& b) { return ByInt(a.Exp, b.Exp); }},
    {"kills", "Kills", 42, [](const Mind& m) { return std::to_string(m.Kills); },
     [](const Mind& a, const Mind& b) { return ByInt(a.Kills, b.Kills); }},
    {"deaths", "Muertes", 54, [](const Mind& m) { return std::to_string(m.Deaths); },
     [](const Mind& a, const Mind& b) { return ByInt(a.Deaths, b.Deaths); }},
    {"boat", "Barcas", 54, Boats, [](const Mind& a, const Mind& b) { return ByInt(boatKey(a), boatKey(b)); }},
    {"wood", "Leña", 50, WoodCell,
     [](const Mind& a, const Mind& b) { return ByInt(WoodHeld(a), WoodHeld(b)); }},
    {"deals", "Tratos", 84, DealsCell,
     [](const Mind& a, const Mind& b) { return cmp(a.Deals.size(), b.Deals.size()); }},
    {"goal", "Objetivo", 236, [](const Mind& m) { return m.Goal.Text; },
     [](const Mind& a, const Mind& b) { return ByText(a.Goal.Text, b.Goal.Text); }},
    {"map", "Mapa", 38, [](const Mind& m) { return std::to_string(m.Map); },
     [](const Mind& a, const Mind& b) { return ByInt(a.Map, b.Map); }},
});

// Text columns start from A to Z, the others with the largest value on top. A new text column has
// to be added here as well.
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

// Texts that differ only in case are equal, leaving the order to the tie-break. Bytes decide the
// rest, so "Ágata" comes after "Zoe" in UTF-8.
int ByText(std::string_view a, std::string_view b) { return cmp(lower(a), lower(b)); }
int ByInt(int64_t a, int64_t b) { return cmp(a, b); }

std::string_view TradeName(std::string_view trade) {
  for (const auto& [key, label] : kTradeLabels)
    if (key == trade) return label;
  // This returns the caller's own view, which lives only as long as the text behind it; the labels
  // are literals and last.
  return trade;
}

int64_t Wealth(const Mind& m) { return text::SatAdd(m.Gold, m.Bank); }

// A boat with 2 sold and 3 built reads "sí · 2/3"; with none of these the cell is empty.
std::string Boats(const Mind& m) {
  std::vector<std::string> parts;
  if (m.Boat) parts.emplace_back("sí");
  if (m.Sold != 0 || m.Built != 0) parts.push_back(std::to_string(m.Sold) + "/" + std::to_string(m.Built));
  return joined(parts);
}

// The -1 sorts bots without an account below those holding 0. It is never shown, because WoodCell
// checks for the account itself.
int64_t WoodHeld(const Mind& m) { return m.Lumber ? text::SatAdd(m.Lumber->Carried, m.Lumber->Banked) : -1; }

std::string WoodCell(const Mind& m) { return m.Lumber ? text::Grouped(WoodHeld(m)) : ""; }

std::string DealsCell(const Mind& m) {
  int64_t owes = 0, owed = 0, promises = 0;
  for (const botmind::Deal& d : m.Deals) {
    // The kind is tested first, so a "buy" counts as a promise whatever its Owes says. One debt
    // and two promises read "debe 1 · trato 2".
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
  // The sets drop repeats and keep classes and trades in a steady order, so stepping through the
  // groups does not depend on the order of the minds.
  std::set<std::string> classes, trades;
  for (const auto& [id, m] : minds) {
    classes.insert(m.Class);
    if (!m.Trade.empty()) trades.insert(m.Trade);
  }
  // The text is captured by value because the sets are gone by the time the predicate runs.
  for (const std::string& c : classes) groups.push_back({c, [c](const Mind& m) { return m.Class == c; }});
  for (const std::string& t : trades)
    groups.push_back({"oficio: " + std::string(TradeName(t)), [t](const Mind& m) { return m.Trade == t; }});
  groups.push_back({"PK", [](const Mind& m) { return m.Wicked || m.Criminal; }});
  groups.push_back({"con barca", [](const Mind& m) { return m.Boat; }});
  groups.push_back({"con tratos", [](const Mind& m) { return !m.Deals.empty(); }});
  return groups;
}

bool Roster::Matches(const Mind& m) const {
  // The filter is trimmed first, so one made of spaces matches everybody.
  const std::string want = lower(text::TrimSpace(Filter));
  if (want.empty()) return true;
  const auto has = [&](std::string_view field) { return lower(field).find(want) != std::string::npos; };
  // The trade is searched by its label: "herrero" finds a smith, "smith" does not.
  if (has(m.Name) || has(m.Class) || has(m.Race) || has(TradeName(m.Trade)) || has(m.Talent) ||
      has(m.Goal.Text))
    return true;
  return std::ranges::any_of(m.Deals, [&](const botmind::Deal& d) { return has(d.With); });
}

const Column& Roster::SortColumn() const {
  for (const Column& c : kColumns)
    if (c.Key == Sort) return c;
  // Index 1 is the level column, so it has to stay second in the table.
  return kColumns[1];
}

std::vector<const Mind*> Roster::Rows(const Minds& minds) const {
  // Lets everybody through when the stored label matches no group, as when the minds no longer
  // include that class.
  std::function<bool(const Mind&)> holds = [](const Mind&) { return true; };
  // The bots:: is needed because inside Roster the plain name Group means the member string.
  for (bots::Group& g : RosterGroups(minds))
    if (g.Label == Group) holds = std::move(g.Holds);
  std::vector<const Mind*> rows;
  for (const auto& [id, m] : minds)
    if (holds(m) && Matches(m)) rows.push_back(&m);
  const Column& col = SortColumn();
  std::ranges::sort(rows, [&](const Mind* a, const Mind* b) {
    const int c = col.Compare(*a, *b);
    // Direction flips only the column's comparison; names and ids stay ascending. The sort is not
    // stable, so without these ties equal rows could change places between calls.
    if (c != 0) return Desc ? c > 0 : c < 0;
    if (a->Name != b->Name) return a->Name < b->Name;
    return a->ID < b->ID;
  });
  return rows;
}

// Pressing the current column flips its direction, while another column starts in its own: from
// level, "name" gives A to Z, and "name" again Z to A.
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
  // The lower bound must be applied last: 8 rows in a window of 20 give a limit of -12, which has
  // to end as 0. With 50 rows and 20 fitting, a First of 45 becomes 30.
  First = std::max<int64_t>(0, std::min(First, text::SatSub(rows, fit)));
}

}  // namespace tarvik::bots
