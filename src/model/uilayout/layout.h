// The interface layout of a base (`ui/layout.toml`): the geometry of its in-game interface in
// pixels of its own virtual screen, read into one record, checked section by section with
// precise messages, and handed to the interface scripts as JSON. Nothing here draws.
//
//   TRY(const uilayout::Layout layout, uilayout::Load(baseFolder));
//   const uilayout::ServerWindow* form = layout.WindowFor("craft", title);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/json/value.h"
#include "model/uilayout/blocks.h"
#include "model/uilayout/create.h"
#include "model/uilayout/maps.h"
#include "model/uilayout/options.h"
#include "model/uilayout/panel.h"
#include "model/uilayout/sheets.h"
#include "model/uilayout/trade.h"
#include "model/uilayout/values.h"
#include "model/uilayout/windows.h"

namespace tarvik::uilayout {

// The largest side of the virtual screen: the window and the pictures made at its size (a
// capture, the offscreen frame) cannot be larger, and nothing reads back a larger picture.
inline constexpr int64_t kMaxScreenSide = 8192;
// The largest text size: a line taller than any window, whose glyphs the font's fixed-point
// positions still hold.
inline constexpr int64_t kMaxTextSize = kMaxScreenSide;

struct Layout {
  Size Screen;
  Point View;
  std::vector<Picture> Images;
  uilayout::Console Console;
  uilayout::Inventory Inventory;
  std::vector<Bar> Bars;
  std::vector<Label> Labels;
  std::vector<Button> Buttons;
  uilayout::Tabs Tabs;
  SpellPanel Spells;
  std::vector<Widget> Widgets;
  std::optional<uilayout::Create> Create;
  json::Value Connect;  // any value; carried to the scripts, read by nothing here
  std::optional<Trade> Shop, Bank;
  std::optional<SkillsWindow> Skills;
  std::optional<Dialog> Options;
  std::optional<uilayout::Minimap> Minimap;
  std::optional<uilayout::Clock> Clock;
  std::optional<uilayout::WorldMap> WorldMap;
  uilayout::Numbers Numbers;
  std::optional<uilayout::Rain> Rain;
  std::vector<uilayout::Sheet> Sheets;
  std::vector<ServerWindow> Windows;
  std::optional<AmountWindow> Amount;

  bool operator==(const Layout&) const = default;

  // The whole check; the first failure is returned. It changes nothing.
  Result<void> Check() const;
  // The `[create]` section, or the built-in layout's when there is none.
  const uilayout::Create& CreateScreen() const;
  // The paths of `images` and of the creation screen's `images`, sorted, each once.
  std::vector<std::string> ScreenPictures() const;
  // The first `[[windows]]` entry that serves a server window of this kind and title.
  const ServerWindow* WindowFor(std::string_view kind, std::string_view title) const;
  // The first sheet of exactly this name.
  const uilayout::Sheet* Sheet(std::string_view name) const;
  // The record as the interface scripts see it.
  std::string Json() const;

  static constexpr auto Fields(auto& f) {
    return f("screen", "Screen", &Layout::Screen), f("view", "View", &Layout::View),
           f("images", "Images", &Layout::Images), f("console", "Console", &Layout::Console),
           f("inventory", "Inventory", &Layout::Inventory), f("bars", "Bars", &Layout::Bars),
           f("labels", "Labels", &Layout::Labels), f("buttons", "Buttons", &Layout::Buttons),
           f("tabs", "Tabs", &Layout::Tabs), f("spells", "Spells", &Layout::Spells),
           f("widgets", "Widgets", &Layout::Widgets), f("create", "Create", &Layout::Create),
           f("connect", "Connect", &Layout::Connect), f("shop", "Shop", &Layout::Shop),
           f("bank", "Bank", &Layout::Bank), f("skills", "Skills", &Layout::Skills),
           f("options", "Options", &Layout::Options), f("minimap", "Minimap", &Layout::Minimap),
           f("clock", "Clock", &Layout::Clock), f("world_map", "WorldMap", &Layout::WorldMap),
           f("numbers", "Numbers", &Layout::Numbers), f("rain", "Rain", &Layout::Rain),
           f("sheets", "Sheets", &Layout::Sheets), f("windows", "Windows", &Layout::Windows),
           f("amount", "Amount", &Layout::Amount);
  }

 private:
  Result<void> checkPanel() const;
  Result<void> checkSheets() const;
};

// Reads `ui/layout.toml` of a base's folder: a missing file gives the built-in layout, another
// reading failure comes back as it is, and a bad file fails with "ui/layout.toml: " and the cause.
Result<Layout> Load(const files::Path& baseFolder);
// Decodes a layout text strictly and checks it.
Result<Layout> Parse(std::string_view text);
// The widgets of a mod's `ui/widgets.toml`, decoded strictly; the caller appends them to the
// layout's and checks the whole layout again.
Result<std::vector<Widget>> ParseWidgets(std::string_view text);

// The classic client's layout, for bases without their own. A failure to read it is a defect of
// the program, which then stops.
extern const std::string_view kBuiltinLayoutText;
Layout BuiltinLayout();

// The creation screen as the creation scripts see it.
std::string CreateJson(const uilayout::Create& create);

}  // namespace tarvik::uilayout
