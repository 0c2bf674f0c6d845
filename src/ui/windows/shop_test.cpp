/*
 * Opens shops in a game session, drives them with the presses and keys a player would cause, and
 * checks the JSON record that comes back and the messages that go out. Goods enter as a protocol
 * message, so the session holds the shop while the window set keeps the choice, scroll and typed
 * amount. With grids in the layout the same shop is read as a "trade" record, without them as a
 * "shop" one. Steps within a test build on the state that earlier presses left behind.
 */
#include "ui/windows/shop.h"

#include <gtest/gtest.h>

#include "ui/windows/test_set.h"

namespace tarvik::windows {
namespace {

using testing::At;
using testing::Int;
using testing::Str;

class Shops : public testing::SetTest {
 protected:
  // Slots numbered from `first` in steps of `step`, priced 10 a number.
  void openShop(size_t count, uint8_t kind = 1, int first = 0, int step = 1, std::string currency = {}) {
    protocol::Shop shop{.Kind = kind, .Currency = std::move(currency)};
    for (size_t i = 0; i < count; ++i) {
      // Name, price and graphic all derive from the slot number, which lets a test tell a slot
      // from its place in the list: with step 3 the second entry is slot 3, "cosa 3", priced 30.
      const auto n = static_cast<uint8_t>(first + step * static_cast<int>(i));
      shop.Slots.push_back({.Slot = n,
                            .Item = 1,
                            .Amount = 25,
                            .Price = 10 * n,
                            .Graphic = 900u + n,
                            .Name = "cosa " + std::to_string(n)});
    }
    game.Apply(protocol::Message(std::move(shop)));
  }
  // Shop and bank get the same sections, so either kind opens as grids. The context points at this
  // layout, so the call also takes effect after the set was made.
  void grids(int64_t columns = 5, int64_t rows = 4) {
    uilayout::Trade trade;
    trade.Goods = {.Columns = columns, .Rows = rows, .Slot = 32};
    trade.Mine = {.Columns = 5, .Rows = 2, .Slot = 32};
    layout.Shop = trade;
    layout.Bank = trade;
  }
  // Reads the plain list only: once grids are in the layout there is no "shop" record and the
  // lookup reports a failure.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    const json::Value shop = window("shop");
    for (const json::Value& line : At(shop, "lines").Items()) out.push_back(Str(line, "name"));
    return out;
  }
  // The text arrives in a single frame and is added after what the amount already holds.
  void typeAmount(std::string text) {
    frame({}, std::move(text));
    set().ShopKeys();
  }
  // One backspace per frame, six in all: one more than the five characters an amount can hold, so
  // it ends up empty whatever was there.
  void clearAmount() {
    for (int i = 0; i < 6; ++i) {
      frame({gfx::Key::Backspace});
      set().ShopKeys();
    }
  }
};

TEST_F(Shops, AListShowsSixteenLinesAndScrollsOneLineAtATime) {
  openShop(20);
  EXPECT_EQ(names().size(), 16u);
  // Only the sign of the step counts: 5 moves one line down and -3 one line up. At the top a
  // further step up stays put, and a step that is no number moves nothing, yet the press still
  // counts as taken.
  const struct {
    std::string press;
    std::string first;
  } steps[] = {{"shop:scroll:5", "cosa 1"},
               {"shop:scroll:-3", "cosa 0"},
               {"shop:scroll:-1", "cosa 0"},
               {"shop:scroll:x", "cosa 0"}};
  for (const auto& s : steps) {
    EXPECT_TRUE(set().Press(s.press));
    EXPECT_EQ(names().front(), s.first) << s.press;
  }
  // Nine steps are more than the list allows: 20 goods less the 16 shown leave 4 as the furthest
  // scroll.
  for (int i = 0; i < 9; ++i) set().Press("shop:scroll:1");
  EXPECT_EQ(names().front(), "cosa 4");
  EXPECT_EQ(names().size(), 16u);
}

TEST_F(Shops, AShortShopAfterALongScrolledOneStillShowsItsGoods) {
  openShop(20);
  // The scroll of 4 stays in the set when the next shop opens. With three goods it would lie past
  // the end, so it has to be pulled back to 0 for them to show.
  for (int i = 0; i < 4; ++i) set().Press("shop:scroll:1");
  openShop(3);
  EXPECT_EQ(names(), (std::vector<std::string>{"cosa 0", "cosa 1", "cosa 2"}));
}

TEST_F(Shops, LinesChooseByPlaceAndTakeAsksForTheTypedAmount) {
  openShop(20, 1, 0, 1, "");
  set().Press("shop:scroll:1");
  // The lines shown are places 0 to 15, so 16 and -1 fall just outside and the empty one is no
  // number. With nothing chosen, taking sends nothing.
  for (const char* p : {"shop:line:16", "shop:line:-1", "shop:line:", "shop:take"}) set().Press(p);
  EXPECT_TRUE(sent.empty());
  set().Press("shop:line:2");  // the third line shown: slot 3
  const json::Value shop = window("shop");
  EXPECT_EQ(Str(At(shop, "chosen"), "name"), "cosa 3");
  // Slot 3 costs 30, and the shop names no currency, so the fallback word follows the price.
  EXPECT_EQ(Str(At(shop, "lines").Items()[2], "price"), "30 oro");
  EXPECT_TRUE(At(At(shop, "lines").Items()[2], "chosen").AsBool());
  // The amount starts as "1"; the record adds an underscore after it.
  EXPECT_EQ(Str(shop, "amount"), "1_");

  const struct {
    std::string typed;
    // Spaces around the number and a leading plus are accepted, while text, zero and negative
    // amounts ask for nothing.
    int64_t asked;  // 0: nothing sent
  } amounts[] = {{"abc", 0}, {"0", 0}, {"-2", 0}, {" 3 ", 3}, {"+4", 4}};
  for (const auto& a : amounts) {
    sent.clear();
    // The amount outlives each purchase, so without this the next text would be added to the
    // previous one.
    clearAmount();
    typeAmount(a.typed);
    set().Press("shop:take");
    if (a.asked == 0) {
      EXPECT_TRUE(sent.empty()) << a.typed;
    } else {
      ASSERT_TRUE(last<protocol::Buy>()) << a.typed;
      EXPECT_EQ(last<protocol::Buy>()->Slot, 3);
      EXPECT_EQ(last<protocol::Buy>()->Amount, a.asked);
    }
  }
}

TEST_F(Shops, TheAmountTakesFiveCharacters) {
  openShop(1);
  // The starting "1" counts towards the five, so only "2345" fits and the rest is dropped.
  typeAmount("234567");
  EXPECT_EQ(Str(window("shop"), "amount"), "12345_");
}

TEST_F(Shops, GiveSellsTheSelectedPlaceOnlyWhenItHoldsSomething) {
  openShop(2);
  // A place whose item is 0 counts as empty, even though the slot itself is selected.
  game.Inventory[4] = {.Slot = 4, .Item = 0};
  game.Selected = 4;
  set().Press("shop:give");
  EXPECT_TRUE(sent.empty());
  game.Inventory[4] = {.Slot = 4, .Item = 8, .Amount = 9, .Name = "Poción"};
  set().Press("shop:give");
  ASSERT_TRUE(last<protocol::Sell>());
  EXPECT_EQ(last<protocol::Sell>()->Slot, 4);
}

TEST_F(Shops, APlacePast255IsNeverSentAsAByte) {
  grids(5, 60);
  // The grid has 400 places, which puts 300 inside it: the press is refused for the byte limit,
  // not for missing the grid.
  layout.Shop->Mine = {.Columns = 20, .Rows = 20, .Slot = 32};
  game.Inventory.assign(400, protocol::ItemSlot{.Item = 3, .Amount = 1});
  openShop(2);
  set().Press("shop:mine:300");
  EXPECT_NE(game.Selected, 300);
  set().Press("shop:mine:255");
  EXPECT_EQ(game.Selected, 255);
  // Set directly, since a press cannot select it; the sale has to check the range by itself.
  game.Selected = 256;
  set().Press("shop:give");
  EXPECT_TRUE(sent.empty());
}

TEST_F(Shops, GridsScrollByRowsUpToTheHighestSlot) {
  grids();
  openShop(10, 1, 0, 3);  // slots 0 to 27
  // Slot 27 in 5 columns lies in row 5, so there are 6 rows with 4 shown, and the five presses
  // stop at row 2.
  for (int i = 0; i < 5; ++i) set().Press("shop:scroll:1");
  json::Value trade = window("trade");
  // Scrolled to row 2: slot 12 is place 2, slot 27 is place 17.
  std::vector<int64_t> places;
  for (const json::Value& g : At(trade, "goods").Items()) places.push_back(Int(g, "index"));
  EXPECT_EQ(places, (std::vector<int64_t>{2, 5, 8, 11, 14, 17}));
  set().Press("shop:scroll:-9");
  set().Press("shop:scroll:-9");
  set().Press("shop:scroll:-9");
  trade = window("trade");
  EXPECT_EQ(At(trade, "goods").Items().size(), 7u);  // slots 0 to 18 fit rows 0 to 3
}

TEST_F(Shops, AGoodsPressMayChooseANumberNoSlotHas) {
  grids();
  openShop(3, 1, 0, 3, "monedas");  // slots 0, 3, 6
  set().Press("shop:goods:3");
  json::Value trade = window("trade");
  EXPECT_EQ(Str(At(trade, "values"), "item"), "cosa 3");
  EXPECT_EQ(Str(At(trade, "values"), "price"), "30 monedas");
  EXPECT_EQ(Str(At(trade, "values"), "amount"), "1");
  set().Press("shop:goods:4");
  set().Press("shop:take");
  EXPECT_TRUE(sent.empty());
  // The goods grid has places 0 to 19 and the player's 0 to 9, so all three presses miss.
  for (const char* p : {"shop:goods:20", "shop:goods:-1", "shop:mine:10"}) set().Press(p);
  EXPECT_EQ(ShopWindow(context()).Chosen(), -1);  // a fresh window has chosen nothing
}

TEST_F(Shops, TheBankShowsNoPricesAndWithdraws) {
  // Kind 2 is the bank; the same list and presses serve it.
  openShop(2, 2);
  set().Press("shop:line:1");
  const json::Value shop = window("shop");
  EXPECT_EQ(Str(shop, "title"), "Bóveda");
  EXPECT_EQ(Str(shop, "take"), "Retirar");
  EXPECT_EQ(Str(At(shop, "lines").Items()[1], "price"), "");
  set().Press("shop:take");
  ASSERT_TRUE(last<protocol::Withdraw>());
  EXPECT_EQ(last<protocol::Withdraw>()->Slot, 1);

  // The layout changes while the bank is open, and the next record follows it.
  grids();
  const json::Value trade = window("trade");
  EXPECT_TRUE(At(trade, "bank").AsBool());
  // The price member is left out altogether, whereas the plain list keeps it as an empty string.
  EXPECT_FALSE(At(trade, "values").Find("price"));
}

TEST_F(Shops, ChoiceAndAmountOutliveTheShop) {
  openShop(5);
  set().Press("shop:line:2");
  typeAmount("7");
  frame({gfx::Key::Escape});
  // The frame that closes the shop is still taken, so its Escape goes no further; only the next
  // call finds no shop.
  EXPECT_TRUE(set().ShopKeys());
  EXPECT_TRUE(last<protocol::CloseShop>());
  EXPECT_FALSE(game.Shop);
  EXPECT_FALSE(set().ShopKeys());
  openShop(5);
  const json::Value shop = window("shop");
  EXPECT_EQ(Str(At(shop, "chosen"), "name"), "cosa 2");
  // The "7" joined the starting "1", and the new shop shows the same amount.
  EXPECT_EQ(Str(shop, "amount"), "17_");
}

TEST(Priced, TheCurrencyOrTheFallbackFollowsThePrice) {
  protocol::Shop shop;
  EXPECT_EQ(Priced(shop, 120, "oro"), "120 oro");
  EXPECT_EQ(Priced(shop, 120, ""), "120");
  // A currency of the shop's own wins over the fallback.
  shop.Currency = "gemas";
  EXPECT_EQ(Priced(shop, -5, "oro"), "-5 gemas");
}

}  // namespace
}  // namespace tarvik::windows
