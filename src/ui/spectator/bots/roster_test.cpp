/*
 * Checks the bots' table: the text each tested cell shows for a mind, and which minds Rows
 * returns, in what order, once SortBy, Filter or Group has changed a Roster. Most tests build a
 * Minds map, run it through a Roster and compare the rows as "Name#ID", so that one list proves
 * both selection and order. A Roster keeps its sort between calls, and naming the same key again
 * flips the direction, so the order of SortBy calls matters within a test.
 */
#include "ui/spectator/bots/roster.h"

#include <gtest/gtest.h>

namespace tarvik::bots {
namespace {

using botmind::Deal;
using botmind::Mind;

Minds byId(std::vector<Mind> list) {
  Minds out;
  // The ID becomes the key, so every list below gives its bots different IDs.
  for (Mind& m : list) out.emplace(m.ID, std::move(m));
  return out;
}

// The rows point at minds held elsewhere, so the Minds map must outlive them. The ID tells bots of
// one name apart, such as Bo#2 and Bo#4.
std::vector<std::string> names(const std::vector<const Mind*>& rows) {
  std::vector<std::string> out;
  for (const Mind* m : rows) out.push_back(m->Name + "#" + std::to_string(m->ID));
  return out;
}

// An unknown key has to fail by itself: the empty text returned for it is also the right answer
// for some cells, so a misspelt key could otherwise pass.
std::string cell(std::string_view key, const Mind& m) {
  for (const Column& c : Columns())
    if (c.Key == key) return c.Cell(m);
  ADD_FAILURE() << "no column " << key;
  return "";
}

TEST(BotsRoster, TheColumnsFillTheNaturalWidth) {
  int64_t sum = 0;
  for (const Column& c : Columns()) sum += c.Width;
  EXPECT_EQ(sum, kColumnsWidth);
  EXPECT_EQ(Columns().size(), 13u);
}

TEST(BotsRoster, CellsOfSeveralFields) {
  Mind m{
      .Name = "Ana", .Trade = "chop", .Gold = 1500, .Bank = 1'000'000, .Boat = true, .Built = 2, .Sold = 1};
  m.Lumber = botmind::Lumber{.Carried = 1200, .Banked = 34};
  m.Deals = {Deal{.Kind = "buy"}, Deal{.Owes = true, .Kind = "wood"}, Deal{.Owes = true, .Kind = "gold"}};
  // Purse and bank are added: 1,500 + 1,000,000, grouped with dots.
  EXPECT_EQ(cell("gold", m), "1.001.500");
  EXPECT_EQ(cell("trade", m), "leñador");
  // One boat sold of two built.
  EXPECT_EQ(cell("boat", m), "sí · 1/2");
  EXPECT_EQ(cell("wood", m), "1.234");
  // The two deals with Owes count as "debe" whatever their kind; the "buy" deal is left as the one
  // "trato". Without Owes, a "gold" deal counts as "le deben", as checked further down.
  EXPECT_EQ(cell("deals", m), "debe 2 · trato 1");

  const Mind plain{.Name = "Bo", .Trade = "dance"};
  EXPECT_EQ(cell("trade", plain), "dance");  // a trade without a label names itself
  EXPECT_EQ(cell("trade", Mind{}), "—");
  EXPECT_EQ(cell("boat", plain), "");
  EXPECT_EQ(cell("wood", plain), "");
  EXPECT_EQ(cell("deals", plain), "");
  EXPECT_EQ(cell("deals", Mind{.Deals = {Deal{.Kind = "gold"}}}), "le deben 1");
  // The sum stops at the largest integer instead of wrapping to a negative wealth.
  EXPECT_EQ(Wealth(Mind{.Gold = INT64_MAX, .Bank = 5}), INT64_MAX);
}

TEST(BotsRoster, TiesSortByNameBytesThenIdInBothDirections) {
  const Minds minds = byId({
      {.ID = 9, .Name = "bo", .Level = 3},
      {.ID = 2, .Name = "Bo", .Level = 3},
      {.ID = 5, .Name = "Ana", .Level = 3},
      {.ID = 4, .Name = "Bo", .Level = 3},
      {.ID = 7, .Name = "Cy", .Level = 8},
  });
  Roster r;  // level, descending
  // The four bots of level 3 tie. "B" is a lower byte than "b", so both "Bo" precede "bo", and ID
  // 2 precedes ID 4.
  EXPECT_EQ(names(r.Rows(minds)), (std::vector<std::string>{"Cy#7", "Ana#5", "Bo#2", "Bo#4", "bo#9"}));
  r.SortBy("level");  // ascending now; the ties keep their ascending order
  EXPECT_EQ(names(r.Rows(minds)), (std::vector<std::string>{"Ana#5", "Bo#2", "Bo#4", "bo#9", "Cy#7"}));
  r.SortBy("name");  // case-blind: "Bo" and "bo" tie, then bytes
  EXPECT_FALSE(r.Desc);
  EXPECT_EQ(names(r.Rows(minds)), (std::vector<std::string>{"Ana#5", "Bo#2", "Bo#4", "bo#9", "Cy#7"}));
  r.SortBy("name");
  // Only the name order turns round. Within the tie of "Bo" and "bo" the bytes and then the IDs
  // still ascend.
  EXPECT_EQ(names(r.Rows(minds)), (std::vector<std::string>{"Cy#7", "Bo#2", "Bo#4", "bo#9", "Ana#5"}));
}

TEST(BotsRoster, TextSortsFoldUnicodeCase) {
  EXPECT_EQ(ByText("ÑANDÚ", "ñandú"), 0);
  EXPECT_EQ(ByText("Ñu", "Oso"), 1);  // lower-case bytes: "ñ" is above "o"
  EXPECT_EQ(ByText("LEÑA", "leña"), 0);
  EXPECT_EQ(ByText("a\xff", "A\xff"), 0);  // a broken byte reads as U+FFFD on both sides
  const Minds minds =
      byId({{.ID = 1, .Name = "x", .Class = "Élfico"}, {.ID = 2, .Name = "y", .Class = "élfica"}});
  Roster r;
  r.SortBy("class");
  // Folded, both classes begin with "é", so the last letter decides and "a" comes first. Unfolded
  // bytes would put "É" first and give x#1.
  EXPECT_EQ(names(r.Rows(minds)), (std::vector<std::string>{"y#2", "x#1"}));
}

TEST(BotsRoster, AWorkerWithNoWoodSortsAboveABotWithoutAnAccount) {
  Mind worker{.ID = 1, .Name = "Zed"};
  // A Lumber that is set but empty marks a worker; an unset one means no account.
  worker.Lumber = botmind::Lumber{};
  const Minds minds = byId(
      {{.ID = 2, .Name = "Abe"}, worker, {.ID = 3, .Name = "Max", .Lumber = botmind::Lumber{.Carried = 5}}});
  Roster r;
  r.SortBy("wood");
  EXPECT_TRUE(r.Desc);
  // On a tie Abe would precede Zed by name, so this order shows that a missing account ranks below
  // zero wood.
  EXPECT_EQ(names(r.Rows(minds)), (std::vector<std::string>{"Max#3", "Zed#1", "Abe#2"}));
}

TEST(BotsRoster, TheFilterFoldsCaseAndLooksAtPartners) {
  Mind partner{.ID = 3, .Name = "Cy", .Class = "mago"};
  partner.Deals = {Deal{.With = "Tomás"}};
  const Minds minds = byId({
      {.ID = 1, .Name = "Ana", .Trade = "chop"},
      {.ID = 2, .Name = "Bo", .Goal = {.Text = "llevar LEÑA"}},
      partner,
      {.ID = 4, .Name = "Dan", .Race = "enano"},
  });
  struct Case {
    std::string filter;
    std::vector<std::string> rows;
  };
  // The first filter is trimmed and folded to "leñ". It finds Ana through her trade's label
  // "leñador", not the stored "chop", and Bo through the text of his goal.
  const Case cases[] = {
      {"  LEÑ \t", {"Ana#1", "Bo#2"}},
      {"tomÁs", {"Cy#3"}},
      {"ENANO", {"Dan#4"}},
      {"   ", {"Ana#1", "Bo#2", "Cy#3", "Dan#4"}},
      {"nadie", {}},
  };
  for (const Case& c : cases) {
    // A fresh Roster for each case keeps the name order ascending; a shared one would flip at
    // every SortBy.
    Roster r;
    r.SortBy("name");
    r.Filter = c.filter;
    EXPECT_EQ(names(r.Rows(minds)), c.rows) << c.filter;
  }
}

TEST(BotsRoster, GroupsAndMovingThroughThem) {
  std::vector<std::string> labels;
  // Without bots just the four fixed groups remain.
  for (const Group& g : RosterGroups({})) labels.push_back(g.Label);
  EXPECT_EQ(labels, (std::vector<std::string>{"todos", "PK", "con barca", "con tratos"}));

  Mind dealer{.ID = 5, .Name = "Eve", .Class = "mago"};
  dealer.Deals = {Deal{.With = "Ana"}};
  const Minds minds = byId({
      {.ID = 1, .Name = "Ana", .Class = "mago", .Trade = "chop"},
      {.ID = 2, .Name = "Bo", .Class = "", .Trade = "carve", .Wicked = true},
      {.ID = 3, .Name = "Cy", .Class = "guerrero", .Trade = "chop", .Boat = true},
      {.ID = 4, .Name = "Dan", .Class = "mago", .Criminal = true},
      dealer,
  });
  labels.clear();
  for (const Group& g : RosterGroups(minds)) labels.push_back(g.Label);
  EXPECT_EQ(labels, (std::vector<std::string>{"todos", "", "guerrero", "mago", "oficio: carpintero",
                                              "oficio: leñador", "PK", "con barca", "con tratos"}));
  const std::pair<std::string, std::vector<std::string>> groups[] = {
      {"oficio: leñador", {"Ana#1", "Cy#3"}},
      {"mago", {"Ana#1", "Dan#4", "Eve#5"}},
      {"", {"Bo#2"}},
      {"PK", {"Bo#2", "Dan#4"}},
      {"con barca", {"Cy#3"}},
      {"con tratos", {"Eve#5"}},
      {"se fue", {"Ana#1", "Bo#2", "Cy#3", "Dan#4", "Eve#5"}},  // a group gone lists every bot
  };
  for (const auto& [label, rows] : groups) {
    Roster r;
    r.SortBy("name");
    r.Group = label;
    EXPECT_EQ(names(r.Rows(minds)), rows) << label;
  }
  Roster r;
  r.First = 7;
  r.NextGroup(minds);
  EXPECT_EQ(r.Group, "");
  EXPECT_EQ(r.First, 0);
  r.Group = "con tratos";
  r.NextGroup(minds);
  // The last group wraps round to the first.
  EXPECT_EQ(r.Group, "todos");
  r.Group = "se fue";
  r.NextGroup(minds);
  // A group that no longer exists has no successor, so the walk starts again at the first.
  EXPECT_EQ(r.Group, "todos");
}

TEST(BotsRoster, AnUnknownSortKeyOrdersByLevel) {
  const Minds minds = byId({{.ID = 1, .Name = "a", .Level = 1}, {.ID = 2, .Name = "b", .Level = 9}});
  Roster r;
  r.SortBy("nada");
  EXPECT_EQ(r.SortColumn().Key, "level");
  // The unknown key still counts as a new key: this call starts descending, and repeating it flips
  // to ascending.
  EXPECT_EQ(names(r.Rows(minds)), (std::vector<std::string>{"b#2", "a#1"}));
  r.SortBy("nada");
  EXPECT_EQ(names(r.Rows(minds)), (std::vector<std::string>{"a#1", "b#2"}));
  r.SortBy("gold");
  EXPECT_TRUE(r.Desc);
}

TEST(BotsRoster, ScrollKeepsTheFirstRowWithinTheList) {
  struct Case {
    int64_t first, rows, fit, want;
  };
  // The first row is held between 0 and rows - fit, here 20 - 10 = 10. A list shorter than the
  // window gives 0, and the extreme values must not overflow on the way.
  const Case cases[] = {{5, 20, 10, 5}, {15, 20, 10, 10},        {-3, 20, 10, 0},
                        {4, 3, 10, 0},  {INT64_MAX, 20, 10, 10}, {3, INT64_MIN, 1, 0}};
  for (const Case& c : cases) {
    Roster r;
    r.First = c.first;
    r.Scroll(c.rows, c.fit);
    EXPECT_EQ(r.First, c.want) << c.first << " " << c.rows << " " << c.fit;
  }
}

}  // namespace
}  // namespace tarvik::bots
