/*
 * Checks the reference table for its size, order and unique members, and the argument parser on
 * texts of its own.
 */
#include "scripting/clientscript/reference.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tarvik::clientscript {
namespace {

TEST(Reference, HoldsEveryMemberOnceInOrder) {
  const auto rows = Reference();
  // A new row must raise this total and its kind's count below: 22 + 5 + 33 + 10 = 70.
  ASSERT_EQ(rows.size(), 70u);
  std::map<std::string_view, int> kinds;
  std::set<std::pair<std::string_view, std::string_view>> seen;
  for (const Member& m : rows) {
    ++kinds[m.Kind];
    // Keyed by class and name, so two classes may share a member name.
    EXPECT_TRUE(seen.emplace(m.Class, m.Name).second) << m.Class << " " << m.Name;
    EXPECT_FALSE(m.Doc.empty()) << m.Name;
    if (m.Kind == "property" || m.Kind == "attribute") {
      EXPECT_TRUE(m.Args.empty()) << m.Name;
    }
  }
  EXPECT_EQ(kinds, (std::map<std::string_view, int>{
                       {"attribute", 22}, {"event", 5}, {"method", 33}, {"property", 10}}));
  EXPECT_EQ(rows.front().Name, "Ready");
  EXPECT_EQ(rows.back().Name, "OnClientEvent");
  // Takes the first row of that name and dereferences it unchecked, so the name must exist in the
  // table.
  const auto find = [&](std::string_view name) { return *std::ranges::find(rows, name, &Member::Name); };
  EXPECT_EQ(find("HideWorld").Permission, "");
  EXPECT_EQ(find("Walk").Permission, "actions");
  EXPECT_EQ(find("FireServer").Permission, "channel");
  EXPECT_EQ(find("GetConsole").Args, (std::vector<Arg>{{"n", "number", true}}));
  EXPECT_EQ(find("SetMinimapMarkers").Args.size(), 1u);
}

TEST(Reference, ArgumentTextsSplitOutsideBrackets) {
  struct Case {
    std::string_view text;
    std::vector<Arg> want;
  };
  // An Arg written without its third value is expected to be required. The cases cover commas
  // inside brackets, empty pieces, an empty text and a question mark inside a type.
  const Case cases[] = {
      {"x: number, y: number", {{"x", "number"}, {"y", "number"}}},
      {"settings: {[string]: any}", {{"settings", "{[string]: any}"}}},
      {"a, , b", {{"a", ""}, {"b", ""}}},
      {"", {}},
      {"n?: number", {{"n", "number", true}}},
      {"marks: {{X: number, Y: number, Image: string?, Color: Color3?, Size: number?}}",
       {{"marks", "{{X: number, Y: number, Image: string?, Color: Color3?, Size: number?}}"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Args(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace tarvik::clientscript
