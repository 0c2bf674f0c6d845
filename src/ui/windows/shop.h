// The shop or the bank that the server opened: a plain list of goods, or the base's two grids
// of goods and of the player's inventory. The chosen slot, the scroll and the typed amount
// belong to the play screen and outlive every shop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json/writer.h"
#include "model/uilayout/trade.h"
#include "ui/windows/windows.h"

namespace tarvik::windows {

// The price and the shop's currency, or the fallback word without one; the bare number when
// both are empty.
std::string Priced(const protocol::Shop& shop, int64_t price, std::string_view fallback);

class ShopWindow {
 public:
  explicit ShopWindow(const Context& context) : c_(context) {}

  // The "trade" record with the layout's section for the shop's kind, else the "shop" one.
  void Write(json::Writer& w);
  void Press(std::string_view rest);
  void Keys();
  // The typed amount as a number, 0 when it is none.
  int64_t Quantity() const;
  int64_t Scroll() const { return scroll_; }
  int64_t Chosen() const { return chosen_; }

 private:
  const uilayout::Trade* section() const;
  void clampScroll();
  void close();
  void writeList(json::Writer& w, const protocol::Shop& shop) const;
  void writeGrids(json::Writer& w, const protocol::Shop& shop, const uilayout::Trade& trade) const;

  const Context& c_;
  int64_t chosen_ = -1;  // a slot number; none at first
  int64_t scroll_ = 0;
  std::string amount_ = "1";
};

}  // namespace tarvik::windows
