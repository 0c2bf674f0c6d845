/*
 * Checks that the exchange records survive JSON and that the script store's limits hold at their
 * exact edges. The record tests encode a filled value, look for exact fragments of the text, then
 * decode it and compare the whole. The store tests run StoreFits over a table of stores and carry
 * an Output's optional Store through JSON.
 */
#include "scripting/exchange/states.h"

#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "scripting/exchange/output.h"
#include "scripting/exchange/store.h"

namespace tarvik::exchange {
namespace {

TEST(StateRecords, JsonKeepsNamesAndTellsUnknownFromEmpty) {
  WatchState w;
  w.Name = "Ana";
  w.MapID = 3;
  w.Bank = 0;
  // Engaged but empty, so it must be written as [] and not as null, which stands for unknown.
  w.Vault = std::vector<WatchItem>{};
  w.Chat = WatchChat{.Text = "ho", .Rect = {1, 2, 30, 40}};
  WatchBots bots;
  bots.List = WatchList{.Box = {5, 6, 100, 200}};
  bots.Ranking = WatchRanking{.Rows = {{.Place = 12, .Name = "Bosque"}}};
  w.Bots = bots;
  const std::string text = json::Encode(w).value();
  EXPECT_NE(text.find(R"("Name":"Ana")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("Bank":0)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("Vault":[])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("Playback":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("Rect":[1,2,30,40])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("Place":12)"), std::string::npos) << text;
  EXPECT_EQ(json::Decode<WatchState>(text, {.Strict = true}).value(), w);

  const WatchState unknown = json::Decode<WatchState>(R"({"Bank":null,"Vault":null})").value();
  EXPECT_FALSE(unknown.Bank.has_value());
  EXPECT_FALSE(unknown.Vault.has_value());

  StudioState s;
  s.Tab = "bots";
  s.Bots = StudioBots{.Speeds = {1, 2, 4}, .Edit = {.Text = "12", .Focus = true}};
  s.Game = StudioGame{.Entry = StudioOpen{.Editable = {{.Key = "hp", .Choices = {{"1", "uno"}}}}}};
  const std::string studio = json::Encode(s).value();
  EXPECT_NE(studio.find(R"("Speeds":[1,2,4])"), std::string::npos) << studio;
  // Equality is defaulted over every member, so this also covers fields the text search skips,
  // such as Editable, which travels under the key "Fields".
  EXPECT_EQ(json::Decode<StudioState>(studio, {.Strict = true}).value(), s);
}

TEST(StoreFits, RefusesTheFirstBrokenLimit) {
  const std::string big(kStoreValueMax, 'v');
  struct Case {
    Store store;
    std::string want;
  };
  Store full;  // exactly the whole limit: 64 entries of 8-byte keys and 16376-byte values
  // Zero padding keeps each key at 8 bytes, so the sum is 64 * (8 + 16376) = 1048576.
  for (int i = 0; i < 64; ++i) full[fmt::format("key{:05}", i)] = std::string(16376, 'x');
  Store over = full;
  // One key byte with an empty value makes 1048577, so keys must count towards the total.
  over["k"] = "";
  const Case cases[] = {
      {{}, ""},
      {{{"", "x"}}, "a key of 1 to 128 bytes"},
      {{{std::string(129, 'k'), "x"}}, "a key of 1 to 128 bytes"},
      {{{std::string(128, 'k'), big}}, ""},
      {{{"k", big + "v"}}, "a value of more than 16384 bytes"},
      {full, ""},
      {over, "more than 1048576 bytes in all"},
  };
  for (const Case& c : cases) {
    const auto fits = StoreFits(c.store);
    // An empty want means the store must be accepted.
    EXPECT_EQ(fits ? "" : fits.error().Text(), c.want);
  }
}

TEST(StoreFits, AnEmptyStoreInAnOutputIsNotAnAbsentOne) {
  Output out;
  out.Store = Store{};
  const std::string text = json::Encode(out).value();
  // An absent optional never equals a Store, so this proves presence as well as emptiness.
  EXPECT_EQ(json::Decode<Output>(text).value().Store, Store{});
  out.Store.reset();
  EXPECT_FALSE(json::Decode<Output>(json::Encode(out).value()).value().Store.has_value());
}

}  // namespace
}  // namespace tarvik::exchange
