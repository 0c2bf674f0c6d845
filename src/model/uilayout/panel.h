// The play screen's panel as the layout describes it: console, inventory grid, bars, buttons,
// tabs, spell list, widgets, clock and rain, with the small geometry helpers the play screen
// and the interface kit use on them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/uilayout/values.h"

namespace tarvik::uilayout {

struct Console {
  int64_t X = 0, Y = 0;
  int64_t Lines = 0;
  int64_t LineHeight = 0;
  int64_t Width = 0;  // characters before a line wraps
  int64_t ChatY = 0;
  int64_t ChatWidth = 0;  // 0: the width of the world view
  bool operator==(const Console&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("x", "X", &Console::X), f("y", "Y", &Console::Y), f("lines", "Lines", &Console::Lines),
           f("line_height", "LineHeight", &Console::LineHeight), f("width", "Width", &Console::Width),
           f("chat_y", "ChatY", &Console::ChatY), f("chat_width", "ChatWidth", &Console::ChatWidth);
  }
};

struct Inventory {
  int64_t X = 0, Y = 0;
  int64_t Columns = 0, Rows = 0, Slot = 0;
  Label ItemName;
  int64_t Selection = 0;  // game graphic over the chosen slot; 0: an outline
  std::optional<Label> Equipped;
  bool operator==(const Inventory&) const = default;
  // The square of slot i.
  Rectangle SlotArea(int64_t slot) const;
  static constexpr auto Fields(auto& f) {
    return f("x", "X", &Inventory::X), f("y", "Y", &Inventory::Y),
           f("columns", "Columns", &Inventory::Columns), f("rows", "Rows", &Inventory::Rows),
           f("slot", "Slot", &Inventory::Slot), f("item_name", "ItemName", &Inventory::ItemName),
           f("selection", "Selection", &Inventory::Selection),
           f("equipped", "Equipped", &Inventory::Equipped);
  }
};

inline constexpr std::array<std::string_view, 6> kGauges = {"health", "mana",   "stamina",
                                                            "hunger", "thirst", "exp"};

struct Bar {
  std::string Gauge;
  int64_t X = 0, Y = 0, Width = 0, Height = 0;
  std::string Color;
  std::string Image;  // a picture used as the fill instead of the colour
  bool NoNumbers = false;
  bool NumbersInside = false;
  bool Percent = false;
  double Size = 0;  // of the numbers; 9 when 0
  bool operator==(const Bar&) const = default;
  // The text shown on the bar for current c of maximum m.
  std::string Numbers(int64_t current, int64_t maximum) const;
  static constexpr auto Fields(auto& f) {
    return f("gauge", "Gauge", &Bar::Gauge), f("x", "X", &Bar::X), f("y", "Y", &Bar::Y),
           f("width", "Width", &Bar::Width), f("height", "Height", &Bar::Height),
           f("color", "Color", &Bar::Color), f("image", "Image", &Bar::Image),
           f("no_numbers", "NoNumbers", &Bar::NoNumbers),
           f("numbers_inside", "NumbersInside", &Bar::NumbersInside), f("percent", "Percent", &Bar::Percent),
           f("size", "Size", &Bar::Size);
  }
};

struct Button {
  uilayout::Area Area;
  std::string Action;
  std::string When;
  std::string Hover, Down;
  std::optional<Point> At;
  bool operator==(const Button&) const = default;
  // Where the hover and down pictures go: `at`, else the area's top-left corner.
  Point Corner() const;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &Button::Area), f("action", "Action", &Button::Action),
           f("when", "When", &Button::When), f("hover", "Hover", &Button::Hover),
           f("down", "Down", &Button::Down), f("at", "At", &Button::At);
  }
};

struct TabPictures {
  std::string Inventory, Spells, Menu;
  bool operator==(const TabPictures&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("inventory", "Inventory", &TabPictures::Inventory), f("spells", "Spells", &TabPictures::Spells),
           f("menu", "Menu", &TabPictures::Menu);
  }
};

struct Tabs {
  Area Inventory, Spells, Menu;
  TabPictures Hover;
  bool operator==(const Tabs&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("inventory", "Inventory", &Tabs::Inventory), f("spells", "Spells", &Tabs::Spells),
           f("menu", "Menu", &Tabs::Menu), f("hover", "Hover", &Tabs::Hover);
  }
};

inline constexpr std::array<std::string_view, 4> kSpellActions = {"cast", "info", "up", "down"};

struct SpellButton {
  std::string Label;
  int64_t X = 0, Y = 0, Width = 0, Height = 0;  // a height of 0 means 24
  std::string Action;
  std::string Hover, Down;
  bool operator==(const SpellButton&) const = default;
  Rectangle Rect() const;
  static constexpr auto Fields(auto& f) {
    return f("label", "Label", &SpellButton::Label), f("x", "X", &SpellButton::X),
           f("y", "Y", &SpellButton::Y), f("width", "Width", &SpellButton::Width),
           f("height", "Height", &SpellButton::Height), f("action", "Action", &SpellButton::Action),
           f("hover", "Hover", &SpellButton::Hover), f("down", "Down", &SpellButton::Down);
  }
};

struct SpellPanel {
  uilayout::Area Area;
  int64_t X = 0, Y = 0, Width = 0;
  int64_t Lines = 0, LineHeight = 0;
  std::string Empty;  // the text of an empty spell slot
  std::vector<SpellButton> Buttons;
  std::string Background, Selected;  // colours
  bool operator==(const SpellPanel&) const = default;
  // The rectangle of the spell lines.
  Rectangle List() const;
  // Whether the panel's area or one of its buttons holds the point.
  bool Holds(Point p) const;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &SpellPanel::Area), f("x", "X", &SpellPanel::X), f("y", "Y", &SpellPanel::Y),
           f("width", "Width", &SpellPanel::Width), f("lines", "Lines", &SpellPanel::Lines),
           f("line_height", "LineHeight", &SpellPanel::LineHeight), f("empty", "Empty", &SpellPanel::Empty),
           f("buttons", "Buttons", &SpellPanel::Buttons),
           f("background", "Background", &SpellPanel::Background),
           f("selected", "Selected", &SpellPanel::Selected);
  }
};

// A widget that a server's scripts feed: a text shown line by line, or a button that sends its
// name and payload.
struct Widget {
  std::string Name;
  std::string Kind;  // "text" or "button"
  int64_t X = 0, Y = 0;
  double Size = 0;  // a text widget's 0 means 11
  std::string Color;
  std::string Align;
  std::string Label;  // a button's caption
  int64_t Width = 0;  // a button's width; it is 24 pixels high
  std::string Payload;
  bool operator==(const Widget&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("name", "Name", &Widget::Name), f("kind", "Kind", &Widget::Kind), f("x", "X", &Widget::X),
           f("y", "Y", &Widget::Y), f("size", "Size", &Widget::Size), f("color", "Color", &Widget::Color),
           f("align", "Align", &Widget::Align), f("label", "Label", &Widget::Label),
           f("width", "Width", &Widget::Width), f("payload", "Payload", &Widget::Payload);
  }
};

// A mod's own `ui/widgets.toml`: only the widgets.
struct WidgetsFile {
  std::vector<Widget> Widgets;
  static constexpr auto Fields(auto& f) { return f("widgets", "Widgets", &WidgetsFile::Widgets); }
};

struct Clock {
  std::string Path;  // holds one "%d" for the hour, 0 to 23
  int64_t X = 0, Y = 0;
  bool operator==(const Clock&) const = default;
  std::string Picture(int hour) const;
  static constexpr auto Fields(auto& f) {
    return f("path", "Path", &Clock::Path), f("x", "X", &Clock::X), f("y", "Y", &Clock::Y);
  }
};

// A rain animation cut from a sheet of equal cells.
struct Rain {
  int64_t Sheet = 0;
  int64_t Width = 0, Height = 0;
  int64_t Frames = 0, Columns = 0;
  int64_t FrameMs = 0;
  bool operator==(const Rain&) const = default;
  // The cell of the sheet shown at this many milliseconds.
  Rectangle Frame(int64_t ms) const;
  static constexpr auto Fields(auto& f) {
    return f("sheet", "Sheet", &Rain::Sheet), f("width", "Width", &Rain::Width),
           f("height", "Height", &Rain::Height), f("frames", "Frames", &Rain::Frames),
           f("columns", "Columns", &Rain::Columns), f("frame_ms", "FrameMs", &Rain::FrameMs);
  }
};

}  // namespace tarvik::uilayout
