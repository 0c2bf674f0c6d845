// A base's own options window: a dialog of fixed size whose items, placed by pixel, are bound to
// a preference of the player or to a button action.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "model/uilayout/values.h"

namespace tarvik::uilayout {

inline constexpr std::array<std::string_view, 10> kDialogKinds = {
    "frame", "check", "button", "slider", "label", "list", "combo", "box", "radio", "percent"};
inline constexpr std::array<std::string_view, 5> kCheckPrefs = {"music", "sound", "names", "fullscreen",
                                                                "tips"};
inline constexpr std::array<std::string_view, 2> kLevelPrefs = {"music_volume", "sound_volume"};
inline constexpr std::array<std::string_view, 6> kDialogActions = {"close",      "music_less", "music_more",
                                                                   "sound_less", "sound_more", "world_map"};

struct DialogItem {
  std::string Kind;
  std::string Text;
  uilayout::Area Area;  // relative to the dialog's corner
  std::string Pref;
  std::string Action;
  bool Checked = false;  // the tick of a check without a preference
  std::vector<std::string> Items;
  int64_t Selected = 0;
  std::string Picture, Hover, Down, On, Off;
  std::string Color, Back;
  double Size = 0;
  std::string Align;
  bool operator==(const DialogItem&) const = default;
  // Whether the item reacts to presses.
  bool Enabled() const;
  static constexpr auto Fields(auto& f) {
    return f("kind", "Kind", &DialogItem::Kind), f("text", "Text", &DialogItem::Text),
           f("area", "Area", &DialogItem::Area), f("pref", "Pref", &DialogItem::Pref),
           f("action", "Action", &DialogItem::Action), f("checked", "Checked", &DialogItem::Checked),
           f("items", "Items", &DialogItem::Items), f("selected", "Selected", &DialogItem::Selected),
           f("picture", "Picture", &DialogItem::Picture), f("hover", "Hover", &DialogItem::Hover),
           f("down", "Down", &DialogItem::Down), f("on", "On", &DialogItem::On),
           f("off", "Off", &DialogItem::Off), f("color", "Color", &DialogItem::Color),
           f("back", "Back", &DialogItem::Back), f("size", "Size", &DialogItem::Size),
           f("align", "Align", &DialogItem::Align);
  }
};

struct Dialog {
  int64_t Width = 0, Height = 0;
  std::vector<DialogItem> Items;
  std::string Background;
  std::optional<Point> At;  // absent: centred on the screen
  bool operator==(const Dialog&) const = default;
  Result<void> Check(std::string_view name) const;
  static constexpr auto Fields(auto& f) {
    return f("width", "Width", &Dialog::Width), f("height", "Height", &Dialog::Height),
           f("items", "Items", &Dialog::Items), f("background", "Background", &Dialog::Background),
           f("at", "At", &Dialog::At);
  }
};

}  // namespace tarvik::uilayout
