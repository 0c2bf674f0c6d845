// The one server window open in a play session: the window as the server described it (lines,
// rows, fields, buttons) with what the player did to it (the chosen row, the scroll, the focused
// field and the typed values). A refresh of the same window keeps the player's choices; presses
// and dismissals become the WindowAction to send back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/protocol/actions.h"
#include "wire/protocol/extensions.h"

namespace tarvik::clientcore {

inline constexpr uint8_t kCraftingWindow = 1;
inline constexpr uint8_t kCloseButton = 255;
inline constexpr int32_t kNoRow = -1;
// Recipes whose needs wait for the next crafting window: a forge lists a few dozen, and needs
// sent without a window to take them would otherwise pile up for the whole session.
inline constexpr size_t kMaxWaitingNeeds = 4096;

using CraftNeeds = std::map<int32_t, std::vector<protocol::CraftNeed>>;

struct OpenWindow {
  uint8_t Kind = 0;
  std::string Title;
  std::vector<std::string> Lines;
  std::vector<protocol::WindowRow> Rows;
  std::vector<protocol::WindowField> Fields;
  std::vector<std::string> Buttons;
  int64_t Chosen = -1;              // index into Rows; -1 none
  int64_t Scroll = 0;               // first row shown
  int64_t Focus = 0;                // index into Fields
  std::vector<std::string> Values;  // what the player typed, one per field

  // The part of the title after the first ": ", trimmed and lower-cased; empty without one.
  std::string Tab() const;
  // Adds `delta` to a numeric field's typed value, keeping it from 1 to the field's maximum.
  void Step(int64_t field, int64_t delta);
  // The key of the chosen row, or kNoRow.
  int32_t ChosenKey() const;
};

class Dialog {
 public:
  // A Window message: opens, refreshes, replaces or closes the window.
  void Show(const protocol::Window& w);
  // The press of a button; the window stays open until the server closes or refreshes it.
  std::optional<protocol::WindowAction> Press(int64_t button) const;
  // Closes the window at once and tells the server.
  std::optional<protocol::WindowAction> Dismiss();
  // Crafting needs for the next crafting window, from an extension payload.
  void GatherNeeds(std::string_view payload);

  const OpenWindow* Open() const { return open_ ? &*open_ : nullptr; }
  OpenWindow* Open() { return open_ ? &*open_ : nullptr; }
  // The needs of the open crafting window's recipes, by recipe key.
  const CraftNeeds& Needs() const { return needs_; }

 private:
  std::optional<OpenWindow> open_;
  CraftNeeds needs_;
  std::optional<CraftNeeds> nextNeeds_;
};

}  // namespace tarvik::clientcore
