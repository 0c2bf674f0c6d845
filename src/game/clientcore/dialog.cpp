/*
 * Turns the server's Window messages into the one open window, and the player's presses and
 * dismissals into WindowActions. Unless the message closes a window, Show builds a fresh
 * OpenWindow and carries over from the old one only the choices that still fit. Crafting needs
 * travel apart from their window: GatherNeeds collects them until the next crafting Show moves
 * them to needs_.
 */
#include "game/clientcore/dialog.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "foundation/text/unicode.h"
#include "game/clientcore/chat.h"

namespace tarvik::clientcore {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Lists of different length are unequal too, so a match means the old values line up with the new
// fields.
bool SameLabels(const std::vector<protocol::WindowField>& a, const std::vector<protocol::WindowField>& b) {
  return std::ranges::equal(a, b, [](const auto& x, const auto& y) { return x.Label == y.Label; });
}

}  // namespace

std::string OpenWindow::Tab() const {
  const size_t colon = Title.find(": ");
  if (colon == std::string::npos) return {};
  // Titles are Spanish: "Herrería: ÚTILES" names the tab "útiles", not "Útiles".
  return text::ToLower(TrimSpaces(std::string_view(Title).substr(colon + 2)));
}

void OpenWindow::Step(int64_t field, int64_t delta) {
  // Values and Fields are separate public vectors, so the index is checked against both.
  if (field < 0 || field >= static_cast<int64_t>(Values.size()) ||
      field >= static_cast<int64_t>(Fields.size()))
    return;
  const std::string_view text = TrimSpaces(Values[field]);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Anything but a whole positive number counts as 1 before the step: "abc", "0" or "12x" with a
  // delta of 1 becomes 2.
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) value = 1;
  // A typed value has at most a few hundred digits' worth of meaning; saturate rather than wrap.
  int64_t next = 0;
  if (__builtin_add_overflow(value, delta, &next)) next = delta > 0 ? INT64_MAX : 1;
  next = std::max<int64_t>(next, 1);
  // A Max of 0 means no maximum.
  if (const uint16_t most = Fields[field].Max; most != 0) next = std::min<int64_t>(next, most);
  Values[field] = std::to_string(next);
}

int32_t OpenWindow::ChosenKey() const {
  return Chosen >= 0 && Chosen < static_cast<int64_t>(Rows.size()) ? Rows[Chosen].Key : kNoRow;
}

void Dialog::Show(const protocol::Window& w) {
  if (w.Closed) {
    // A close for another kind is ignored, so it cannot take down a window that has replaced the
    // one it meant.
    if (open_ && open_->Kind == w.Kind) open_.reset();
    return;
  }
  // Each crafting window uses up the waiting needs, refreshes included; with none gathered since
  // the last one, needs_ becomes empty.
  if (w.Kind == kCraftingWindow) needs_ = std::exchange(nextNeeds_, std::nullopt).value_or(CraftNeeds{});
  OpenWindow next{.Kind = w.Kind,
                  .Title = w.Title,
                  .Lines = w.Lines,
                  .Rows = w.Rows,
                  .Fields = w.Inputs,
                  .Buttons = w.Buttons};
  for (const protocol::WindowField& field : w.Inputs) next.Values.push_back(field.Value);
  if (open_ && open_->Kind == w.Kind && open_->Title == w.Title) {
    // A refresh: the same row stays chosen wherever it moved, and nothing typed is lost.
    if (open_->Chosen >= 0 && open_->Chosen < static_cast<int64_t>(open_->Rows.size())) {
      const int32_t key = open_->Rows[open_->Chosen].Key;
      const auto row = std::ranges::find_if(next.Rows, [&](const auto& r) { return r.Key == key; });
      // A key that is gone leaves no row chosen; among duplicate keys the first row wins.
      next.Chosen = row == next.Rows.end() ? -1 : row - next.Rows.begin();
    }
    // The lower bound is applied last: with no rows the last index is -1, and the scroll must
    // still end at 0.
    next.Scroll =
        std::max<int64_t>(std::min<int64_t>(open_->Scroll, static_cast<int64_t>(next.Rows.size()) - 1), 0);
    // Only the number of fields has to match here; the crafting branch below compares labels
    // instead.
    if (open_->Values.size() == next.Fields.size()) {
      next.Values = std::move(open_->Values);
      next.Focus = open_->Focus;
    }
  } else if (open_ && open_->Kind == kCraftingWindow && w.Kind == kCraftingWindow &&
             SameLabels(open_->Fields, next.Fields)) {
    // A new title starts with no chosen row and the scroll at the top; only the typed values and
    // the focus carry over.
    next.Values = std::move(open_->Values);
    next.Focus = open_->Focus;
  }
  // Comes last because the steps above read the old window and move its values out.
  open_ = std::move(next);
}

std::optional<protocol::WindowAction> Dialog::Press(int64_t button) const {
  // Button 255 on the wire means closed, so a 256th button cannot be pressed.
  if (!open_ || button < 0 || button >= static_cast<int64_t>(open_->Buttons.size()) || button >= kCloseButton)
    return std::nullopt;
  // A field's maximum may let the player type more than one text of the message holds.
  std::vector<std::string> values;
  for (const std::string& value : open_->Values) values.push_back(WireText(value));
  return protocol::WindowAction{.Kind = open_->Kind,
                                .Button = static_cast<uint8_t>(button),
                                .Row = open_->ChosenKey(),
                                .Values = std::move(values)};
}

std::optional<protocol::WindowAction> Dialog::Dismiss() {
  if (!open_) return std::nullopt;
  // Copied first, since the reset destroys the window it is read from.
  const uint8_t kind = open_->Kind;
  open_.reset();
  return protocol::WindowAction{.Kind = kind, .Button = kCloseButton, .Row = kNoRow, .Values = {}};
}

void Dialog::GatherNeeds(std::string_view payload) {
  auto parsed = protocol::ParseCraftNeeds(payload);
  // A payload that does not parse leaves the needs gathered so far as they are.
  if (!parsed) return;
  if (!nextNeeds_) nextNeeds_.emplace();
  for (auto& [key, needs] : *parsed) {
    // A recipe already waiting takes its newest needs even at the limit; only new keys are turned
    // away.
    if (const auto found = nextNeeds_->find(key); found != nextNeeds_->end()) {
      found->second = std::move(needs);
    } else if (nextNeeds_->size() < kMaxWaitingNeeds) {
      nextNeeds_->emplace(key, std::move(needs));
    }
  }
}

}  // namespace tarvik::clientcore
