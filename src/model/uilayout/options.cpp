/*
 * Decides whether an item of an options dialog reacts to input, and validates a whole dialog. Both
 * jobs look the item's kind up in one table, which holds the rule for being live and the
 * preferences that the kind may be bound to. Validation stops at the first failure and names the
 * item by its index.
 */
#include "model/uilayout/options.h"

#include <fmt/format.h>

#include "foundation/text/quote.h"
#include "model/uilayout/checks.h"

namespace tarvik::uilayout {

namespace {
enum class Live { kNever, kWithPref, kWithAction, kAlways };

struct KindRow {
  std::string_view Kind;
  Live When;
  std::span<const std::string_view> Prefs;
};
// The kinds repeat kDialogKinds, which the error message lists, so a new kind belongs in both:
// here alone it is accepted but never listed, there alone it is listed but refused. Empty Prefs
// make Check refuse any preference on that kind.
constexpr KindRow kKinds[] = {
    {"frame", Live::kAlways, {}},      {"check", Live::kWithPref, kCheckPrefs},
    {"button", Live::kWithAction, {}}, {"slider", Live::kWithPref, kLevelPrefs},
    {"label", Live::kAlways, {}},      {"list", Live::kAlways, {}},
    {"combo", Live::kNever, {}},       {"box", Live::kNever, {}},
    {"radio", Live::kAlways, {}},      {"percent", Live::kWithPref, kLevelPrefs},
};

const KindRow* rowOf(std::string_view kind) {
  for (const KindRow& row : kKinds)
    if (row.Kind == kind) return &row;
  return nullptr;
}
}  // namespace

bool DialogItem::Enabled() const {
  const KindRow* row = rowOf(Kind);
  if (!row) return false;
  switch (row->When) {
    case Live::kNever:
      return false;
    case Live::kWithPref:
      // Only presence counts here; whether the preference suits the kind is tested in
      // Dialog::Check.
      return !Pref.empty();
    case Live::kWithAction:
      return !Action.empty();
    case Live::kAlways:
      return true;
  }
  return false;
}

Result<void> Dialog::Check(std::string_view name) const {
  if (Width < 50 || Height < 50) return Fail("{}: want a width and a height of 50 or more", name);
  for (size_t i = 0; i < Items.size(); ++i) {
    const DialogItem& item = Items[i];
    const std::string at = fmt::format("{}.items[{}]", name, i);
    const KindRow* row = rowOf(item.Kind);
    if (!row) return Fail("{}: kind {}: want one of {}", at, text::Q(item.Kind), ListOf(kDialogKinds));
    TRY_VOID(CheckAreaSize(at, item.Area));
    if (!item.Pref.empty() && !OneOf(row->Prefs, item.Pref))
      return Fail("{}: pref {}: want one of {}", at, text::Q(item.Pref), ListOf(row->Prefs));
    if (!item.Action.empty() && (item.Kind != "button" || !OneOf(kDialogActions, item.Action)))
      return Fail("{}: action {}: only buttons, one of {}", at, text::Q(item.Action), ListOf(kDialogActions));
    // The upper bound is the size itself: three entries admit 0 to 3, and no entries admit only 0.
    if (item.Selected < 0 || item.Selected > int64_t(item.Items.size()))
      return Fail("{}: selected {}: want 0 to {}", at, item.Selected, item.Items.size());
    TRY_VOID(CheckColor(at, item.Color));
    TRY_VOID(CheckColor(at, item.Back));
    TRY_VOID(CheckLeftOrCenter(at, item.Align));
  }
  return {};
}

}  // namespace tarvik::uilayout
