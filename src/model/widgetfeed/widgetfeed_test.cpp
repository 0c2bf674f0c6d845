/*
 * Checks the exact JSON for a small widget list and that only the numbers of its buttons give a
 * call.
 */
#include "model/widgetfeed/widgetfeed.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvik::widgetfeed {
namespace {

using uilayout::Widget;

// The function holds a reference to the map and returns views into its strings, so the map must
// outlive it.
ExtValue From(const std::map<std::string, std::string, std::less<>>& values) {
  return [&values](std::string_view name) -> std::optional<std::string_view> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

// The positions matter: 0 and 1 are texts, 2 and 3 are buttons, and the tests expect those
// numbers.
const std::vector<Widget> kWidgets = {
    {.Name = "hp", .Kind = "text", .X = 0, .Y = 7, .Color = "red"},
    {.Name = "msg", .Kind = "text", .X = 3, .Size = 14, .Align = "center"},
    {.Name = "go", .Kind = "button", .X = 20, .Y = 30, .Label = "Ir", .Width = -10, .Payload = "now"},
    {.Name = "mod", .Kind = "button", .X = 1, .Y = 2, .Label = "Mod", .Width = 5, .Payload = "p"},
};

TEST(WidgetFeed, DescribesEachWidget) {
  // "hp" has no value and must show one empty line; the final newline of "msg" must give a third,
  // empty one.
  const std::map<std::string, std::string, std::less<>> ext = {{"msg", "one\ntwo\n"}};
  EXPECT_EQ(WidgetsState(kWidgets, From(ext)),
            "[{\"kind\":\"text\",\"y\":7,\"size\":11,\"color\":\"red\",\"lines\":[\"\"]},"
            "{\"kind\":\"text\",\"x\":3,\"size\":14,\"align\":\"center\",\"lines\":[\"one\",\"two\",\"\"]},"
            "{\"kind\":\"button\",\"rect\":[10,30,20,54],\"label\":\"Ir\",\"press\":\"ext:2\"},"
            "{\"kind\":\"button\",\"rect\":[1,2,6,26],\"label\":\"Mod\",\"press\":\"ext:3\"}]");
  EXPECT_EQ(WidgetsState({}, From(ext)), "");
}

TEST(WidgetFeed, OnlyButtonsCall) {
  EXPECT_EQ(WidgetCall(kWidgets, "3"), (Call{"mod", "p"}));
  EXPECT_EQ(WidgetCall(kWidgets, "2"), (Call{"go", "now"}));
  // 4 is one past the end, 0 and 1 are texts, and the last number does not fit int64_t.
  for (const char* nothing : {"-1", "4", "x", "", "0", "1", "99999999999999999999"})
    EXPECT_EQ(WidgetCall(kWidgets, nothing), std::nullopt) << nothing;
}

}  // namespace
}  // namespace tarvik::widgetfeed
