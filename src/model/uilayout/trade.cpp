/*
 * Validates the trade window and the skills window, and derives the pictures for the skill
 * buttons. Each check returns its first failure with a path such as "shop.labels[2]". Skill places
 * that are zero are passed over both when checking and when collecting pictures, yet they still
 * count in the index.
 */
#include "model/uilayout/trade.h"

#include <fmt/format.h>

#include "foundation/text/quote.h"
#include "model/uilayout/checks.h"

namespace tarvik::uilayout {

namespace {
// Stricter than the scanner for sheets: every "{" must open a known name and be closed. "{item}
// {cost}" fails at its second brace, while text without any "{" passes.
bool tradePlaceholders(std::string_view text) {
  for (size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at)) {
    const size_t close = text.find('}', at + 1);
    if (close == std::string_view::npos || !OneOf(kTradePlaceholders, text.substr(at + 1, close - at - 1)))
      return false;
    at = close + 1;
  }
  return true;
}

// Only the counts and the slot size are tested; the grid's position is not.
bool gridOk(const Grid& g) { return g.Columns > 0 && g.Rows > 0 && g.Slot > 0; }
}  // namespace

Result<void> Trade::Check(std::string_view section) const {
  if (!gridOk(Goods) || !gridOk(Mine)) return Fail("{}: a grid wants columns, rows and slot", section);
  TRY_VOID(Take.Check(fmt::format("{}.take", section)));
  TRY_VOID(Give.Check(fmt::format("{}.give", section)));
  TRY_VOID(Close.Check(fmt::format("{}.close", section)));
  TRY_VOID(Amount.Check(fmt::format("{}.amount", section)));
  for (size_t i = 0; i < Images.size(); ++i)
    if (!Images[i].When.empty()) return Fail("{}.images[{}]: a window has no states", section, i);
  for (size_t i = 0; i < Labels.size(); ++i) {
    const std::string name = fmt::format("{}.labels[{}]", section, i);
    if (!tradePlaceholders(Labels[i].Text))
      return Fail("{}: {}: placeholders are {}", name, text::Q(Labels[i].Text), ListOf(kTradePlaceholders));
    // The temporary label carries just the colour and the alignment; its text keeps the default,
    // since the real text was tested above.
    TRY_VOID(CheckLabel(name, uilayout::Label{.Color = Labels[i].Color, .Align = Labels[i].Align}));
  }
  return {};
}

std::vector<Picture> SkillsWindow::ButtonPictures() const {
  std::vector<Picture> out;
  // With both paths empty there is nothing to draw. A single empty path is refused by Check, so
  // the loop can add the pictures in pairs.
  if (!Buttons || (Buttons->Minus.empty() && Buttons->Plus.empty())) return out;
  for (const SkillPlace& place : Places) {
    if (place.IsZero()) continue;
    const Rectangle minus = place.Minus.Rect(), plus = place.Plus.Rect();
    // Each placed skill adds two entries, minus before plus, and skipped places add none, so an
    // index into the result is not an index into Places.
    out.push_back(Picture{.Path = Buttons->Minus, .X = minus.Left, .Y = minus.Top});
    out.push_back(Picture{.Path = Buttons->Plus, .X = plus.Left, .Y = plus.Top});
  }
  return out;
}

Result<void> SkillsWindow::Check() const {
  TRY_VOID(CheckScreen("skills", Images, Labels));
  if (Places.empty()) return Fail("skills: want the places of the skills");
  // The two emptiness flags are compared with each other: both set or both empty passes, just one
  // set fails.
  if (Buttons && Buttons->Minus.empty() != Buttons->Plus.empty())
    return Fail("skills.buttons: want both pictures, minus and plus");
  for (size_t i = 0; i < Places.size(); ++i) {
    if (Places[i].IsZero()) continue;
    TRY_VOID(CheckAreaSize(fmt::format("skills.places[{}].{}", i, "minus"), Places[i].Minus));
    TRY_VOID(CheckAreaSize(fmt::format("skills.places[{}].{}", i, "plus"), Places[i].Plus));
  }
  TRY_VOID(Accept.Check("skills.accept"));
  TRY_VOID(Close.Check("skills.close"));
  if (Ask.size() > 64) return Fail("skills: ask: want up to 64 bytes");
  for (size_t i = 0; i < Answers.size(); ++i)
    TRY_VOID(Answers[i].Check(fmt::format("skills.answers[{}]", i)));
  return CheckColor("skills", Color);
}

}  // namespace tarvik::uilayout
