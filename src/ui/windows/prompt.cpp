/*
 * Holds the state of a prompt for an amount and tells its owner when it is done. Keys edits the
 * text and turns Enter into the same "ok" as a press, so both ways check and cap the amount in
 * Press. A result of true means done, whether or not accept_ was called.
 */
#include "ui/windows/prompt.h"

#include <algorithm>

#include "foundation/text/words.h"
#include "ui/widgets/field.h"
#include "ui/windows/record.h"

namespace tarvik::windows {
namespace {

constexpr int64_t kAmountMost = 9;

}  // namespace

AmountPrompt::AmountPrompt(std::string title, int64_t limit, Accept accept)
    : title_(std::move(title)), amount_(std::to_string(limit)), limit_(limit), accept_(std::move(accept)) {}

AmountPrompt& AmountPrompt::InForm(const std::optional<uilayout::AmountWindow>& form, std::string item) {
  if (!form) return *this;
  form_ = form;
  item_ = std::move(item);
  amount_ = "1";
  return *this;
}

bool AmountPrompt::Press(std::string_view rest) {
  if (rest == "cancel") return true;
  if (rest == "all") {
    if (!form_) return false;
    accept_(limit_);
    return true;
  }
  if (rest == "ok") {
    // With a limit of 40, "75" accepts 40; zero, negative or unreadable text ends the prompt
    // without accepting.
    if (const auto n = NumberOf(text::TrimSpace(amount_)); n && *n > 0) accept_(std::min(*n, limit_));
    return true;
  }
  return false;
}

bool AmountPrompt::Keys(const gfx::Input& input, bool escape, bool enter) {
  widgets::Field field{.Value = amount_, .Max = kAmountMost};
  field.Update(input);
  amount_ = std::move(field.Value);
  // This frame's typing is in amount_ before Enter reads it, and Escape wins over Enter.
  if (escape) return true;
  if (enter) return Press("ok");
  return false;
}

void AmountPrompt::Write(json::Writer& w) const {
  w.BeginObject();
  w.Key("kind");
  if (form_) {
    w.String("amountBase");
    w.Key("form");
    WriteLayout(w, *form_);
    w.Key("name");
    w.String(form_->Name.Fill({{"item", item_}}));
  } else {
    w.String("amount");
    w.Key("title");
    w.String(title_);
  }
  w.Key("amount");
  w.String(amount_ + "_");
  w.EndObject();
}

}  // namespace tarvik::windows
