// The merchant's and the vault's trade window, and the skills window, in a base's pictures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "model/uilayout/blocks.h"
#include "model/uilayout/create.h"
#include "model/uilayout/values.h"

namespace tarvik::uilayout {

inline constexpr std::array<std::string_view, 3> kTradePlaceholders = {"item", "price", "amount"};

struct Trade {
  std::vector<Picture> Images;
  std::vector<uilayout::Label> Labels;  // placeholders: item, price and amount only
  Grid Goods, Mine;
  Control Take, Give, Close;
  Field Amount;
  int64_t Selection = 0;  // graphic over the chosen place; 0: an outline
  std::optional<uilayout::Label> Equipped;
  bool operator==(const Trade&) const = default;
  // `section` is "shop" or "bank".
  Result<void> Check(std::string_view section) const;
  static constexpr auto Fields(auto& f) {
    return f("images", "Images", &Trade::Images), f("labels", "Labels", &Trade::Labels),
           f("goods", "Goods", &Trade::Goods), f("mine", "Mine", &Trade::Mine),
           f("take", "Take", &Trade::Take), f("give", "Give", &Trade::Give),
           f("close", "Close", &Trade::Close), f("amount", "Amount", &Trade::Amount),
           f("selection", "Selection", &Trade::Selection), f("equipped", "Equipped", &Trade::Equipped);
  }
};

// Pictures drawn on every skill place's minus and plus areas.
struct SkillButtons {
  std::string Minus, Plus;
  bool operator==(const SkillButtons&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("minus", "Minus", &SkillButtons::Minus), f("plus", "Plus", &SkillButtons::Plus);
  }
};

struct SkillsWindow {
  std::vector<Picture> Images;
  std::vector<uilayout::Label> Labels;
  std::vector<SkillPlace> Places;  // one per skill, by index
  Point Free;
  std::string FreeLabel;
  Control Accept, Close;
  std::string Color;
  std::string Ask;  // sent as an ExtCall name when the window opens
  std::vector<Answer> Answers;
  std::optional<SkillButtons> Buttons;
  bool operator==(const SkillsWindow&) const = default;
  // The minus and plus pictures of every placed skill, in place order.
  std::vector<Picture> ButtonPictures() const;
  Result<void> Check() const;
  static constexpr auto Fields(auto& f) {
    return f("images", "Images", &SkillsWindow::Images), f("labels", "Labels", &SkillsWindow::Labels),
           f("places", "Places", &SkillsWindow::Places), f("free", "Free", &SkillsWindow::Free),
           f("free_label", "FreeLabel", &SkillsWindow::FreeLabel),
           f("accept", "Accept", &SkillsWindow::Accept), f("close", "Close", &SkillsWindow::Close),
           f("color", "Color", &SkillsWindow::Color), f("ask", "Ask", &SkillsWindow::Ask),
           f("answers", "Answers", &SkillsWindow::Answers), f("buttons", "Buttons", &SkillsWindow::Buttons);
  }
};

}  // namespace tarvik::uilayout
