/*
 * Checks the JSON form of the server records and the way a whole server folder is saved, loaded
 * and marked for newbies. The encoding tests compare exact text, so the order of keys in Fields,
 * the omission rules and the indentation are all part of what they hold fixed. The folder tests
 * write real files under the fixture's root, and the last test works on shared map records in
 * memory.
 */
#include "model/serverdata/server.h"

#include <gtest/gtest.h>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"

namespace tarvik::serverdata {
namespace {

std::string encoded(const auto& value) { return json::Encode(value, json::kContent).value(); }

TEST(ServerJson, NeverLeftOutTablesAreNullWhenAbsent) {
  Server server;
  // The four optional tables have no omission rule and show as null, while the empty lists and
  // quests are left out.
  EXPECT_EQ(encoded(server),
            "{\n \"items\": null,\n \"npcs\": null,\n \"spells\": null,\n \"cities\": null\n}");
  server.Items.emplace();
  EXPECT_TRUE(encoded(server).starts_with("{\n \"items\": {},\n"));
  for (const char* text : {R"({"items": null})", R"({"items": {}})"}) {
    const auto back = json::Decode<Server>(text);
    ASSERT_TRUE(back) << back.error().Text();
    // Accepts either form for both texts: what matters is that null and {} both decode and yield
    // no items.
    EXPECT_TRUE(!back->Items || back->Items->empty()) << text;
  }
}

TEST(ServerJson, ItemPartsFollowTheirOmissionRules) {
  Item boat{.Name = "Oak boat", .Kind = "boat"};
  // Only Boards is set, so the other members vanish and the three bytes show up as base64.
  boat.Boat = Boat{.Boards = {std::byte{1}, std::byte{2}, std::byte{3}}};
  EXPECT_EQ(encoded(boat),
            "{\n \"name\": \"Oak boat\",\n \"kind\": \"boat\",\n \"boat\": {\n  \"boards\": \"AQID\"\n }\n}");

  Item armor{.Name = "Mail", .Kind = "armor"};
  // Both ranges are unset, yet defense stays as {} because it has no omission rule, while
  // magicDefense is dropped.
  armor.Armor = Armor{.Slot = "body"};
  EXPECT_EQ(encoded(armor),
            "{\n \"name\": \"Mail\",\n \"kind\": \"armor\",\n \"armor\": {\n  \"slot\": \"body\",\n  "
            "\"defense\": {}\n "
            "}\n}");
  armor.Restrict.MinLevel = 3;
  EXPECT_NE(encoded(armor).find("\"restrictions\": {\n  \"minLevel\": 3\n }"), std::string::npos);
}

TEST(ServerJson, QuestExtraComesBackWithItsContent) {
  const std::string text =
      R"({"name": "q", "extra": {"note": {"a": [1, 2, {"b": null}], "c": "x"}, "n": 1.5}})";
  const auto quest = json::Decode<Quest>(text);
  ASSERT_TRUE(quest) << quest.error().Text();
  const auto again = json::Decode<Quest>(encoded(*quest));
  ASSERT_TRUE(again);
  // Compares parsed values rather than texts, so a change in spacing from encoding doesn't matter,
  // but a lost null or a changed number does.
  EXPECT_EQ(json::Parse(again->Extra.at("note").Text).value(),
            json::Parse(R"({"a": [1, 2, {"b": null}], "c": "x"})").value());
  EXPECT_EQ(json::Parse(again->Extra.at("n").Text).value(), json::Parse("1.5").value());
}

class ServerFolder : public files::TestFolder {};

TEST_F(ServerFolder, SavesAndLoadsDataAndMaps) {
  Server server;
  server.Items.emplace();
  (*server.Items)[10] = Item{.Name = "Apple", .Kind = "food"};
  server.Cities.emplace();
  (*server.Cities)["Ul"] = {1, 50, 50};
  server.Maps[1] = std::make_shared<const ServerMap>(ServerMap{.Info = {.Name = "one"}});
  server.Maps[2] = std::make_shared<const ServerMap>(ServerMap{.Info = {.Name = "two"}});
  ASSERT_TRUE(SaveServer(root(), server));
  // Has no number for a name and isn't .json, so loading must pass over it; the count of 2 maps
  // below proves that.
  put("server/maps/notes.txt", "not a map");

  const auto back = LoadServerData(root());
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(back->Items->at(10).Name, "Apple");
  EXPECT_EQ(back->Cities->at("Ul"), (world::Position{1, 50, 50}));
  ASSERT_EQ(back->Maps.size(), 2u);
  EXPECT_EQ(back->Maps.at(2)->Info.Name, "two");
  // The map's pvp is written even when false, as it has no omission rule; the empty lists of
  // exits, creatures and areas are left out.
  EXPECT_EQ(files::Read(root() / "server/maps/1.json").value(),
            "{\n \"info\": {\n  \"name\": \"one\",\n  \"pvp\": false\n }\n}");
}

TEST_F(ServerFolder, LoadFailures) {
  EXPECT_TRUE(LoadServerData(root()).error().Is(kNotFound));
  // An empty object is a valid data file, so loading now gets past it and fails on the absent maps
  // folder instead.
  put("server/data.json", "{}");
  EXPECT_TRUE(LoadServerData(root()).error().Is(kNotFound)) << "server/maps must exist";
  put("server/maps/3.json", "{broken");
  const auto broken = LoadServerData(root());
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().Text().starts_with("server map 3: ")) << broken.error().Text();
  // Map 3 is still broken here, but data.json is decoded first, so its error is the one reported.
  put("server/data.json", "[1]");
  EXPECT_TRUE(LoadServerData(root()).error().Text().starts_with("decode server/data.json: "));
}

TEST(ReserveNewbieMaps, MarksCopiesAndFailsWhole) {
  Server server;
  const auto one =
      std::make_shared<const ServerMap>(ServerMap{.Areas = {{.W = 1, .H = 1}, {.W = 2, .H = 2}}});
  server.Maps[1] = one;
  server.Maps[2] = std::make_shared<const ServerMap>();

  // Map 1 exists and is marked in the working table before 3 fails, which makes this a test of the
  // whole call being undone.
  const int64_t missing[] = {1, 3};
  const auto failed = server.ReserveNewbieMaps(missing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), "world.access.newbie_maps: there is no map 3");
  // Compares pointers, not contents: the very same record has to be in place, not an equal copy.
  EXPECT_EQ(server.Maps.at(1), one) << "Maps is left as it was";

  const int64_t newbie[] = {1};
  ASSERT_TRUE(server.ReserveNewbieMaps(newbie));
  // The marked record is a new one, so the holder of the old pointer sees no change.
  EXPECT_FALSE(one->Info.NewbiesOnly) << "a record held before is never changed";
  const ServerMap& marked = *server.Maps.at(1);
  EXPECT_TRUE(marked.Info.NewbiesOnly);
  for (const Area& area : marked.Areas) EXPECT_TRUE(area.Info.NewbiesOnly);
  EXPECT_FALSE(server.Maps.at(2)->Info.NewbiesOnly);
  // An empty list succeeds at once and changes nothing.
  EXPECT_TRUE(server.ReserveNewbieMaps({}));
}

}  // namespace
}  // namespace tarvik::serverdata
