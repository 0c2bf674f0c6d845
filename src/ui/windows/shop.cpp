/*
 * Shows the shop or bank held in the game state and turns presses into trade messages. When the
 * layout has a section for that kind, goods and inventory are written as grids; otherwise the
 * goods are a plain list of 16 lines. Press and Keys change chosen_, scroll_ and amount_, which
 * Write reads back; chosen_ holds a slot number, not a place on screen, so it survives scrolling.
 * Without a shop in the game state, presses and keys do nothing and Write gives null.
 */
#include "ui/windows/shop.h"

#include <algorithm>

#include "foundation/text/words.h"
#include "ui/widgets/field.h"
#include "ui/windows/record.h"

namespace tarvik::windows {
namespace {

constexpr uint8_t kBank = 2;
constexpr int64_t kLines = 16;
constexpr int64_t kAmountMost = 5;
constexpr int64_t kLastSlot = 255;  // slots travel as one byte

int64_t Count(const auto& list) { return static_cast<int64_t>(list.size()); }

}  // namespace

// The shop's own currency goes before the fallback: 120 with none and "oro" gives "120 oro". With
// both empty the number stands alone, without a trailing space.
std::string Priced(const protocol::Shop& shop, int64_t price, std::string_view fallback) {
  std::string text = std::to_string(price);
  const std::string_view word = shop.Currency.empty() ? fallback : std::string_view(shop.Currency);
  if (!word.empty()) text += " " + std::string(word);
  return text;
}

// Null when no shop is open or the layout has no section for its kind; with a shop open, null is
// what selects the plain list.
const uilayout::Trade* ShopWindow::section() const {
  const auto& shop = c_.Game->Shop;
  if (!shop) return nullptr;
  const auto& found = shop->Kind == kBank ? c_.Layout->Bank : c_.Layout->Shop;
  return found ? &*found : nullptr;
}

// An empty box, or text that is no number, counts as 0.
int64_t ShopWindow::Quantity() const { return NumberOf(text::TrimSpace(amount_)).value_or(0); }

// Keeps scroll_ between 0 and the last position that still fills the view. In a grid of 5 columns
// and 4 rows with highest slot 27, the goods need (27 + 5) / 5 = 6 rows, so the most is 2. A list
// of 40 goods gives 40 - 16 = 24; a short one goes negative and ends at 0.
void ShopWindow::clampScroll() {
  const auto& shop = c_.Game->Shop;
  if (!shop) return;
  int64_t most = 0;
  if (const uilayout::Trade* trade = section()) {
    int64_t highest = 0;
    for (const protocol::ShopSlot& slot : shop->Slots) highest = std::max<int64_t>(highest, slot.Slot);
    // A layout with no columns would otherwise divide by zero below.
    const int64_t columns = std::max<int64_t>(trade->Goods.Columns, 1);
    most = SatSub(SatAdd(highest, columns) / columns, trade->Goods.Rows);
  } else {
    most = Count(shop->Slots) - kLines;
  }
  scroll_ = std::max<int64_t>(0, std::min(scroll_, most));
}

void ShopWindow::Write(json::Writer& w) {
  const auto& shop = c_.Game->Shop;
  if (!shop) return w.Null();
  // The scroll of a long shop must not hide every good of a short one opened after it.
  clampScroll();
  if (const uilayout::Trade* trade = section()) return writeGrids(w, *shop, *trade);
  writeList(w, *shop);
}

void ShopWindow::writeList(json::Writer& w, const protocol::Shop& shop) const {
  const bool bank = shop.Kind == kBank;
  w.BeginObject();
  w.Key("kind");
  w.String("shop");
  w.Key("title");
  w.String(bank ? "Bóveda" : "Comercio");
  w.Key("take");
  w.String(bank ? "Retirar" : "Comprar");
  w.Key("give");
  w.String(bank ? "Depositar" : "Vender");
  w.Key("lines");
  w.BeginArray();
  for (int64_t i = 0; i < kLines; ++i) {
    const int64_t at = SatAdd(i, scroll_);
    if (at >= Count(shop.Slots)) break;
    const protocol::ShopSlot& slot = shop.Slots[at];
    w.BeginObject();
    w.Key("name");
    w.String(slot.Name);
    w.Key("amount");
    w.String("x" + std::to_string(slot.Amount));
    w.Key("price");
    w.String(bank ? "" : Priced(shop, slot.Price, "oro"));
    w.Key("chosen");
    w.Bool(slot.Slot == chosen_);
    w.EndObject();
  }
  w.EndArray();
  w.Key("chosen");
  // Searched among all the slots, so the chosen good stays shown when its line is scrolled away.
  const auto chosen = std::ranges::find_if(shop.Slots, [&](const auto& s) { return s.Slot == chosen_; });
  if (chosen != shop.Slots.end()) {
    w.BeginObject();
    w.Key("graphic");
    w.Uint(chosen->Graphic);
    w.Key("name");
    w.String(chosen->Name);
    w.EndObject();
  } else {
    w.Null();
  }
  w.Key("amount");
  w.String(amount_ + "_");
  w.EndObject();
}

void ShopWindow::writeGrids(json::Writer& w, const protocol::Shop& shop, const uilayout::Trade& trade) const {
  const bool bank = shop.Kind == kBank;
  const auto place = [&](int64_t index, uint32_t graphic, int64_t amount, bool equipped, bool chosen) {
    w.BeginObject();
    w.Key("index");
    w.Int(index);
    w.Key("graphic");
    w.Uint(graphic);
    w.Key("amount");
    w.Int(amount);
    w.Key("equipped");
    w.Bool(equipped);
    w.Key("chosen");
    w.Bool(chosen);
    w.EndObject();
  };
  w.BeginObject();
  w.Key("kind");
  w.String("trade");
  w.Key("bank");
  w.Bool(bank);
  w.Key("goods");
  w.BeginArray();
  const int64_t goods = SatMul(trade.Goods.Columns, trade.Goods.Rows);
  for (const protocol::ShopSlot& slot : shop.Slots) {
    // The cell follows from the slot number, so gaps between slots stay blank. With 5 columns and
    // a scroll of 2, slot 12 lands in cell 2, and slot 9 gives -1 and is left out.
    const int64_t index = SatSub(slot.Slot, SatMul(scroll_, trade.Goods.Columns));
    if (index >= 0 && index < goods) place(index, slot.Graphic, slot.Amount, false, slot.Slot == chosen_);
  }
  w.EndArray();
  w.Key("mine");
  w.BeginArray();
  const auto& inventory = c_.Game->Inventory;
  const int64_t mine = SatMul(trade.Mine.Columns, trade.Mine.Rows);
  for (int64_t i = 0; i < Count(inventory) && i < mine; ++i) {
    const protocol::ItemSlot& item = inventory[i];
    const bool selected = i == c_.Game->Selected;
    // An empty place is written only when selected, so that the selection can still be seen.
    if (item.Item != 0 || selected) place(i, item.Graphic, item.Amount, item.Equipped, selected);
  }
  w.EndArray();
  w.Key("values");
  w.BeginObject();
  w.Key("amount");
  w.String(amount_);
  // A chosen good goes before the selected inventory item; the item is named only when chosen_
  // matches no slot.
  if (const protocol::ShopSlot* slot = c_.Game->ShopEntry(chosen_)) {
    w.Key("item");
    w.String(slot->Name);
    if (!bank) {
      w.Key("price");
      w.String(Priced(shop, slot->Price, ""));
    }
  } else if (c_.Game->Selected >= 0 && c_.Game->Selected < Count(inventory)) {
    w.Key("item");
    w.String(inventory[c_.Game->Selected].Name);
  }
  w.EndObject();
  w.Key("amount");
  w.String(amount_ + "_");
  w.EndObject();
}

void ShopWindow::close() {
  // The shop goes from the game state at once, without waiting for an answer to the message.
  c_.Game->Shop.reset();
  c_.Send(protocol::Message(protocol::CloseShop{}));
}

void ShopWindow::Press(std::string_view rest) {
  if (!c_.Game->Shop) return;
  const Cut word = CutAtColon(rest);
  const std::optional<int64_t> n = NumberOf(word.Rest);
  const uilayout::Trade* trade = section();
  if (word.Head == "close") {
    close();
  } else if (word.Head == "take") {
    if (auto message = c_.Game->Take(chosen_, Quantity())) c_.Send(std::move(*message));
  } else if (word.Head == "give") {
    // A place past 255 has no number on the wire.
    if (c_.Game->Selected > kLastSlot) return;
    if (auto message = c_.Game->Give(Quantity())) c_.Send(std::move(*message));
  } else if (word.Head == "scroll") {
    if (!n) return;
    // Only the sign counts: "scroll:-30" moves up by one, just as "scroll:-1" does.
    scroll_ = SatAdd(scroll_, *n > 0 ? 1 : *n < 0 ? -1 : 0);
    clampScroll();
  } else if (word.Head == "line") {
    if (!n || *n < 0 || *n >= kLines) return;
    const int64_t at = SatAdd(*n, scroll_);
    if (at < Count(c_.Game->Shop->Slots)) chosen_ = c_.Game->Shop->Slots[at].Slot;
  } else if (word.Head == "goods") {
    if (!trade || !n || *n < 0 || *n >= SatMul(trade->Goods.Columns, trade->Goods.Rows)) return;
    // The reverse of the cell computed in writeGrids: cell 2 with 5 columns and a scroll of 2 is
    // slot 12. A blank cell can be chosen too and then matches no slot.
    chosen_ = SatAdd(*n, SatMul(trade->Goods.Columns, scroll_));
  } else if (word.Head == "mine") {
    // The bound is the grid, not the inventory, so Selected may lie past its end; writeGrids
    // checks for that before it reads the item.
    if (!trade || !n || *n < 0 || *n >= SatMul(trade->Mine.Columns, trade->Mine.Rows) || *n > kLastSlot)
      return;
    c_.Game->Selected = *n;
  }
}

void ShopWindow::Keys() {
  if (!c_.Game->Shop) return;
  // The widget edits a copy of the amount, at most five characters long, and the result is stored
  // back before Escape is looked at.
  widgets::Field field{.Value = amount_, .Max = kAmountMost};
  field.Update(c_.Input());
  amount_ = std::move(field.Value);
  if (c_.Pressed(gfx::Key::Escape)) close();
}

}  // namespace tarvik::windows
