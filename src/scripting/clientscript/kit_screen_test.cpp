#include "scripting/clientscript/kit_screen_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scripting/clientscript/script_cases_test.h"

namespace tarvik::clientscript::testing {

// The raw string needs its json delimiter: the spell list's "(Vacío)" holds a parenthesis followed
// by a quote, which would end a plain raw string there. The path ui/missing.png is matched by the
// size callback in the KitScreen constructor, so this layout always has one picture without a size
// beside ones that have it.
std::string KitLayout() {
  return R"json({
    "Screen": {"Width": 800, "Height": 600},
    "View": {"X": 4, "Y": 136},
    "Images": [{"Path": "ui/panel.png", "X": 0, "Y": 0, "When": ""},
               {"Path": "ui/missing.png", "X": 10, "Y": 10, "When": ""}],
    "Console": {"X": 6, "Y": 4, "Lines": 7, "LineHeight": 14, "Width": 88, "ChatY": 112, "ChatWidth": 0},
    "Inventory": {"X": 586, "Y": 156, "Columns": 5, "Rows": 4, "Slot": 32,
                  "ItemName": {"Text": "{item}", "X": 664, "Y": 326, "Size": 11, "Color": "white",
                               "Align": "center", "When": "", "Bold": false},
                  "Selection": 0, "Equipped": null},
    "Bars": [{"Gauge": "health", "X": 571, "Y": 456, "Width": 86, "Height": 5, "Color": "#c81e1e",
              "Image": "", "NoNumbers": false, "NumbersInside": false, "Percent": false, "Size": 0},
             {"Gauge": "mana", "X": 570, "Y": 435, "Width": 86, "Height": 5, "Color": "#28aadc",
              "Image": "", "NoNumbers": false, "NumbersInside": false, "Percent": true, "Size": 0}],
    "Labels": [{"Text": "{name}", "X": 664, "Y": 8, "Size": 13, "Color": "white", "Align": "center", "When": "", "Bold": false},
               {"Text": "Oro: {gold} monedas", "X": 722, "Y": 390, "Size": 11, "Color": "yellow", "Align": "", "When": "", "Bold": false},
               {"Text": "MODO COMBATE", "X": 664, "Y": 58, "Size": 11, "Color": "red", "Align": "center", "When": "combat", "Bold": false}],
    "Buttons": [{"Area": [687, 454, 777, 472], "Action": "options", "When": "", "Hover": "", "Down": "", "At": null},
                {"Area": [699, 386, 789, 408], "Action": "drop_gold", "When": "", "Hover": "", "Down": "", "At": null}],
    "Tabs": {"Inventory": [563, 91, 661, 110], "Spells": [667, 91, 767, 110], "Menu": [0, 0, 0, 0],
             "Hover": {"Inventory": "", "Spells": "", "Menu": ""}},
    "Spells": {"Area": [565, 116, 765, 368], "X": 569, "Y": 124, "Width": 192, "Lines": 12, "LineHeight": 15,
               "Empty": "(Vacío)", "Background": "", "Selected": "",
               "Buttons": [{"Label": "Lanzar", "X": 571, "Y": 318, "Width": 70, "Height": 0, "Action": "cast", "Hover": "", "Down": ""},
                           {"Label": "Info", "X": 647, "Y": 318, "Width": 50, "Height": 0, "Action": "info", "Hover": "", "Down": ""}]},
    "Widgets": [],
    "Create": null, "Connect": null,
    "Shop": {"Images": [{"Path": "ui/panel.png", "X": 100, "Y": 100, "When": ""}],
             "Labels": [{"Text": "{item}", "X": 200, "Y": 110, "Size": 11, "Color": "", "Align": "", "When": "", "Bold": false},
                        {"Text": "Precio {price}", "X": 200, "Y": 130, "Size": 11, "Color": "", "Align": "", "When": "", "Bold": false}],
             "Goods": {"X": 110, "Y": 150, "Columns": 5, "Rows": 4, "Slot": 32},
             "Mine": {"X": 300, "Y": 150, "Columns": 5, "Rows": 4, "Slot": 32},
             "Take": {"Area": [110, 300, 200, 324], "Label": "Comprar", "Hover": "", "Down": "", "Picture": ""},
             "Give": {"Area": [300, 300, 390, 324], "Label": "Vender", "Hover": "", "Down": "", "Picture": ""},
             "Close": {"Area": [400, 100, 420, 120], "Label": "X", "Hover": "", "Down": "", "Picture": ""},
             "Amount": {"Area": [210, 300, 290, 324], "Bare": false, "Size": 0, "Color": "", "Windows": true, "Align": "center"},
             "Selection": 0, "Equipped": null},
    "Bank": null,
    "Skills": {"Images": [], "Labels": [],
               "Places": [{"Value": {"X": 300, "Y": 200}, "Minus": [280, 200, 290, 210], "Plus": [320, 200, 330, 210], "Name": {"X": 200, "Y": 200}},
                          {"Value": {"X": 300, "Y": 220}, "Minus": [0, 0, 0, 0], "Plus": [0, 0, 0, 0], "Name": {"X": 200, "Y": 220}}],
               "Free": {"X": 200, "Y": 180}, "FreeLabel": "Libres:",
               "Accept": {"Area": [200, 260, 280, 284], "Label": "Aceptar", "Hover": "", "Down": "", "Picture": ""},
               "Close": {"Area": [290, 260, 370, 284], "Label": "Cerrar", "Hover": "", "Down": "", "Picture": ""},
               "Color": "", "Ask": "", "Answers": [{"Name": "clan", "X": 200, "Y": 240, "Size": 0, "Color": "", "Align": "", "Picture": ""}],
               "Buttons": null},
    "Options": null,
    "Minimap": {"Area": [10, 440, 110, 540], "Marker": "", "Picture": "", "Follow": false,
                "Markers": {"Self": "", "Creature": "ui/dot.png", "Citizen": "", "Criminal": "ui/red.png"}},
    "Clock": {"Path": "ui/clock%d.png", "X": 700, "Y": 560},
    "WorldMap": null, "Numbers": {"Thousands": ".", "Decimal": ","}, "Rain": null,
    "Sheets": [], "Windows": [], "Amount": null
  })json";
}

// Areas are given by their corners, while the class and race choosers use X and Width. The two
// must be kept in line by hand: a chooser at X 180 with Width 210 ends at 390, the right edge of
// the name box [180, 60, 390, 84].
std::string CreationLayout() {
  return R"json({
    "Images": [{"Path": "ui/bosquefinal.jpg", "X": 0, "Y": 0, "When": ""}],
    "Panels": [[40, 20, 410, 575], [430, 20, 760, 575]],
    "Labels": [{"Text": "Crear personaje", "X": 225, "Y": 28, "Size": 20, "Color": "yellow", "Align": "center", "When": "", "Bold": false}],
    "Name": {"Area": [180, 60, 390, 84], "Bare": false, "Size": 0, "Color": "", "Windows": false, "Align": ""},
    "Class": {"Label": "Clase", "LabelX": 60, "X": 180, "Y": 140, "Width": 210, "Bare": false, "Color": "", "NoText": false,
              "Prev": [0, 0, 0, 0], "Next": [0, 0, 0, 0], "Hidden": false, "Choices": null, "Pictures": null, "Combo": true, "Notes": null, "Start": 0},
    "Race": {"Label": "Raza", "LabelX": 60, "X": 180, "Y": 172, "Width": 210, "Bare": false, "Color": "", "NoText": false,
             "Prev": [0, 0, 0, 0], "Next": [0, 0, 0, 0], "Hidden": false, "Choices": null, "Pictures": null, "Combo": false, "Notes": null, "Start": 0},
    "Gender": null, "Home": null,
    "Roll": {"Area": [180, 280, 390, 304], "Label": "Tirar dados", "Hover": "", "Down": "", "Picture": ""},
    "Attributes": {"X": 120, "ValueX": 320, "Y": 320, "LineHeight": 20, "NoNames": false, "Note": {"X": 225, "Y": 425},
                   "Color": "", "BonusX": 0, "Bonus": null},
    "Skills": {"X": 460, "ValueX": 695, "MinusX": 660, "PlusX": 710, "Y": 60, "LineHeight": 22, "Free": {"X": 595, "Y": 30},
               "Color": "", "Places": null, "FreeLabel": "", "Later": false},
    "Create": {"Area": [250, 530, 400, 554], "Label": "Crear", "Hover": "", "Down": "", "Picture": ""},
    "Back": {"Area": [60, 530, 210, 554], "Label": "Volver", "Hover": "", "Down": "", "Picture": ""},
    "Message": {"X": 225, "Y": 460}, "MessageWidth": 48,
    "Preview": {"X": 600, "Y": 400}, "Head": null, "Details": null, "NoRoll": false,
    "Help": {"Area": [440, 300, 750, 380], "Size": 0, "Color": "", "Align": ""}, "Hints": null, "Boxes": null
  })json";
}

namespace {

// Copies the characters, so the result may outlive the text it came from. The constructor depends
// on this when it passes a joined string that dies at the end of the statement.
fields::Bytes bytesOf(std::string_view text) {
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return fields::Bytes(p, p + text.size());
}

}  // namespace

// A constructor has no result to hand back, so a kit that fails to start is recorded as a test
// failure and game_ stays null. The other methods allow for that: Frame gives an empty output and
// the heap readers give 0, so the test goes on to its own checks without crashing.
KitScreen::KitScreen(const std::string& layout, std::string screen, const std::string& probe) {
  exchange::Package kit = KitPackage();
  if (!probe.empty()) {
    // The package is a local copy, so a probe added here does not reach other screens. Using at
    // means main.luau has to be there already; a missing entry is not quietly created.
    auto& main = kit.Files.at("main.luau");
    // The newline keeps the probe off the script's last line, which may end without one or in a
    // comment that would swallow the probe's start.
    const fields::Bytes extra = bytesOf("\n" + probe);
    main.insert(main.end(), extra.begin(), extra.end());
  }
  auto game = NewKit(
      bytesOf(layout),
      [this](std::string_view path) -> std::optional<exchange::PictureSize> {
        // Counted before the path is looked at, so asks for missing pictures count too. The
        // callback holds this, so the KitScreen must stay at its address for as long as the game
        // can call it.
        ++SizeAsks;
        // Any path with "missing" in it has no size; every other path is 40 by 30, whether or not
        // such a picture exists.
        if (path.find("missing") != std::string_view::npos) return std::nullopt;
        return exchange::PictureSize{40, 30};
      },
      std::move(screen), kit);
  if (!game) {
    ADD_FAILURE() << game.error().Text();
    return;
  }
  game_ = std::move(*game);
  // The base input that tests then change through Next(). Apart from the tick and the GUI events,
  // what they set stays for all later frames.
  next_ = At(0);
}

// The tick goes up before the game sees it, so the first frame has tick 1 and no two frames share
// one. Report and log lines are copied, which leaves them in the returned output as well.
exchange::Output KitScreen::Frame() {
  next_.View.Tick = ++tick_;
  exchange::Output out = game_ ? game_->Frame(next_) : exchange::Output{};
  next_.GUI.clear();
  for (std::string& r : out.Reports) Reports.push_back(r);
  for (std::string& l : out.Log) Log.push_back(l);
  // A frame that sets no GUI leaves the earlier list in place, so Shows and Where keep answering
  // from the last one drawn.
  if (out.GUISet) drawn_ = out.GUI;
  return out;
}

// Always four frames: one that takes the queued events and three more. Presses of all four come
// back in order, and GUISet is true if any frame set it. The rest of the result, its GUI list
// included, is from the first frame; the newest list is in Drawn().
exchange::Output KitScreen::Settle() {
  exchange::Output out = Frame();
  for (int i = 0; i < 3; ++i) {
    exchange::Output more = Frame();
    for (std::string& p : more.Presses) out.Presses.push_back(p);
    if (more.GUISet) out.GUISet = true;
  }
  return out;
}

// Queues three events at one point, in this order, for a single frame. Nothing is pressed until
// Frame or Settle runs, and several calls before that add up.
void KitScreen::Click(double x, double y, int64_t button) {
  next_.GUI.push_back({.Kind = 1, .Pos = {x, y}});
  next_.GUI.push_back({.Kind = 2, .Pos = {x, y}, .Button = button});
  next_.GUI.push_back({.Kind = 3, .Pos = {x, y}, .Button = button});
}

// Only queues, like Click, so the press it causes is read from the Frame that follows. The leading
// event puts the pointer at the point before the turn.
void KitScreen::Wheel(double x, double y, double amount) {
  next_.GUI.push_back({.Kind = 1, .Pos = {x, y}});
  next_.GUI.push_back({.Kind = 4, .Pos = {x, y}, .Wheel = amount});
}

// Draw order, with repeats kept. Joining these is the way to look for part of a text, since Shows
// compares whole items.
std::vector<std::string> KitScreen::Texts() const {
  std::vector<std::string> got;
  for (const dmgui::Draw& d : drawn_) {
    if (!d.Text.empty()) got.push_back(d.Text);
  }
  return got;
}

// The whole text must match: "Casa 1" is not found in "Casa 10". An item counts even when a later
// one covers it.
bool KitScreen::Shows(std::string_view text) const {
  return std::ranges::any_of(drawn_, [&](const dmgui::Draw& d) { return d.Text == text; });
}

// Walks the list backwards because later items lie over earlier ones, so of several equal texts
// the last drawn wins. For a box at X 100 that is 80 wide, the point is 103 for a negative XAlign,
// 177 for a positive one and 140 for zero: 3 inside the edge, to fall on the writing even in a
// wide box.
std::optional<dm::Vector2> KitScreen::Where(std::string_view text) const {
  for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it) {
    if (it->Text != text) continue;
    // Texts lie at one end of their box, or in its middle, as their alignment says.
    const double x = it->XAlign < 0   ? it->Pos.X + 3
                     : it->XAlign > 0 ? it->Pos.X + it->Size.X - 3
                                      : it->Pos.X + it->Size.X / 2;
    return dm::Vector2{x, it->Pos.Y + it->Size.Y / 2};
  }
  return std::nullopt;
}

// Runs exactly one frame and returns only that frame's presses. Events queued earlier go in with
// the same frame, ahead of this click.
std::vector<std::string> KitScreen::ClickAt(double x, double y) {
  Click(x, y);
  return Frame().Presses;
}

// A text that is not drawn fails the test by name and gives no presses, without running a frame.
std::vector<std::string> KitScreen::ClickText(std::string_view text) {
  const auto at = Where(text);
  if (!at) {
    ADD_FAILURE() << "nothing writes " << text;
    return {};
  }
  return ClickAt(at->X, at->Y);
}

}  // namespace tarvik::clientscript::testing
