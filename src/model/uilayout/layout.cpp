/*
 * Reads a layout text into a Layout record, checks the whole of it and answers questions about it.
 * Parse decodes and then runs Check, which goes through the sections in a fixed order and returns
 * the first failure, so a text with several faults reports one at a time. Sheets are checked
 * before the buttons that open them, and the text sizes of the whole record come last.
 * BuiltinLayout goes through Parse too, while ParseWidgets only decodes and leaves the checking to
 * a later Layout::Check.
 */
#include "model/uilayout/layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "foundation/text/floats.h"
#include "foundation/text/quote.h"
#include "model/uilayout/checks.h"
#include "model/uilayout/codec.h"
#include "model/uilayout/load.h"

namespace tarvik::uilayout {

namespace {
Result<void> checkWidget(std::string_view name, const Widget& widget) {
  // The limit counts bytes, not characters, so a name with accents runs out of room sooner.
  if (widget.Name.empty() || widget.Name.size() > 64) return Fail("{}: want a name of up to 64 bytes", name);
  if (widget.Kind != "text" && widget.Kind != "button")
    return Fail("{}: kind {}: want text or button", name, text::Q(widget.Kind));
  if (widget.Kind == "button" && (widget.Label.empty() || widget.Width < 1))
    return Fail("{}: a button wants a label and a width", name);
  // Borrows the label rules for colour and alignment alone; the widget's text size is left to
  // checkTextSizes.
  return CheckLabel(name, Label{.Color = widget.Color, .Align = widget.Align});
}

// Every decimal of a layout is a text size. TOML lets a file write nan and the infinities, which
// the interface would read as no size at all, and sizes no window can show, which the font's
// fixed-point measures turn into wrong widths: each is refused, by its path in the file.
Result<void> checkTextSizes(const Layout& layout) {
  return codec::EachDecimal(layout, [](std::string_view path, double size) -> Result<void> {
    // There is no lower bound: 0 and -3.5 pass. NaN and plus infinity would fail the comparison by
    // themselves, but minus infinity would pass it, so isfinite is needed.
    if (std::isfinite(size) && size <= double(kMaxTextSize)) return {};
    return Fail("{} {}: want a text size up to {}", path, text::G{size}, kMaxTextSize);
  });
}
}  // namespace

Result<void> Layout::checkPanel() const {
  if (Screen.Width <= 0 || Screen.Height <= 0) return Fail("screen: want a width and a height");
  if (Screen.Width > kMaxScreenSide || Screen.Height > kMaxScreenSide)
    return Fail("screen {}x{}: larger than a window can be, want up to {} a side", Screen.Width,
                Screen.Height, kMaxScreenSide);
  if (Console.Lines <= 0 || Console.LineHeight <= 0 || Console.Width <= 0)
    return Fail("console: want lines, line_height and width");
  if (Inventory.Columns <= 0 || Inventory.Rows <= 0 || Inventory.Slot <= 0)
    return Fail("inventory: want columns, rows and slot");
  if (Spells.Lines <= 0 || Spells.LineHeight <= 0) return Fail("spells: want lines and line_height");
  for (size_t i = 0; i < Images.size(); ++i) {
    const std::string name = fmt::format("images[{}]", i);
    TRY_VOID(CheckWhen(name, Images[i].When));
    TRY_VOID(CheckPlaceholders(name, Images[i].Path));
  }
  for (size_t i = 0; i < Bars.size(); ++i) {
    const std::string name = fmt::format("bars[{}]", i);
    if (!OneOf(kGauges, Bars[i].Gauge))
      return Fail("{}: gauge {}: want one of {}", name, text::Q(Bars[i].Gauge), ListOf(kGauges));
    TRY_VOID(CheckColor(name, Bars[i].Color));
  }
  // The inventory's item name and equipped mark count on after the panel's own labels.
  std::vector<const Label*> labels;
  // The pointers stay good because nothing here changes the record. With two labels, the item name
  // is reported as labels[2] and the equipped mark as labels[3].
  for (const Label& label : Labels) labels.push_back(&label);
  labels.push_back(&Inventory.ItemName);
  if (Inventory.Equipped) labels.push_back(&*Inventory.Equipped);
  for (size_t i = 0; i < labels.size(); ++i) TRY_VOID(CheckLabel(fmt::format("labels[{}]", i), *labels[i]));
  for (size_t i = 0; i < Buttons.size(); ++i) {
    const std::string name = fmt::format("buttons[{}]", i);
    // The form of the action is judged here; whether the target of a sheet: action exists waits
    // for checkSheets.
    TRY_VOID(CheckPanelAction(name, Buttons[i].Action));
    TRY_VOID(CheckWhen(name, Buttons[i].When));
  }
  for (size_t i = 0; i < Widgets.size(); ++i)
    TRY_VOID(checkWidget(fmt::format("widgets[{}]", i), Widgets[i]));
  return {};
}

Result<void> Layout::checkSheets() const {
  for (size_t i = 0; i < Sheets.size(); ++i) {
    const std::string prefix = fmt::format("sheets[{}]", i);
    bool repeated = false;
    // Compares with earlier sheets only, so of two equal names the second is reported: sheets[1],
    // not sheets[0].
    for (size_t j = 0; j < i; ++j) repeated = repeated || Sheets[j].Name == Sheets[i].Name;
    if (Sheets[i].Name.empty() || Sheets[i].Name.size() > 64 || repeated)
      return Fail("{}: want a name of its own, up to 64 bytes", prefix);
    TRY_VOID(Sheets[i].Check(prefix));
  }
  for (size_t j = 0; j < Buttons.size(); ++j) {
    if (!Buttons[j].Action.starts_with("sheet:")) continue;
    // The view is made before substr so that it points into the action itself; substr on the
    // string would give a temporary and leave name dangling. 6 is the length of "sheet:".
    const std::string_view name = std::string_view(Buttons[j].Action).substr(6);
    if (!Sheet(name)) return Fail("buttons[{}]: no sheet {}", j, text::Q(name));
  }
  return {};
}

Result<void> Layout::Check() const {
  TRY_VOID(checkPanel());
  if (Create) TRY_VOID(Create->Check());
  if (Options) TRY_VOID(Options->Check("options"));
  if (Minimap) TRY_VOID(Minimap->Check());
  // Counting both %d and % demands exactly one percent sign, and that one part of %d: c%d%.png has
  // one %d but two percent signs, and fails.
  if (Clock && (Count(Clock->Path, "%d") != 1 || Count(Clock->Path, "%") != 1))
    return Fail("clock: path {}: want one %d for the hour", text::Q(Clock->Path));
  if (WorldMap) TRY_VOID(WorldMap->Check());
  if (Rain && (Rain->Sheet <= 0 || Rain->Width <= 0 || Rain->Height <= 0 || Rain->Frames <= 0 ||
               Rain->Columns <= 0 || Rain->FrameMs <= 0))
    return Fail("rain: want a sheet, width, height, frames, columns and frame_ms, all positive");
  if (Skills) TRY_VOID(Skills->Check());
  if (Shop) TRY_VOID(Shop->Check("shop"));
  if (Bank) TRY_VOID(Bank->Check("bank"));
  TRY_VOID(CheckColor("spells.background", Spells.Background));
  TRY_VOID(CheckColor("spells.selected", Spells.Selected));
  for (size_t i = 0; i < Spells.Buttons.size(); ++i)
    if (!OneOf(kSpellActions, Spells.Buttons[i].Action))
      return Fail("spells.buttons[{}]: action {}: want cast, info, up or down", i,
                  text::Q(Spells.Buttons[i].Action));
  for (size_t i = 0; i < Windows.size(); ++i) TRY_VOID(Windows[i].Check(fmt::format("windows[{}]", i)));
  if (Amount) TRY_VOID(Amount->Check());
  TRY_VOID(checkSheets());
  return checkTextSizes(*this);
}

const Create& Layout::CreateScreen() const {
  if (Create) return *Create;
  // Built once, on the first call for a layout without [create], and kept until the program ends,
  // so the reference outlives the layout. The built-in text must hold a [create] section, since
  // the optional is read without a test.
  static const uilayout::Create builtin = *BuiltinLayout().Create;
  return builtin;
}

std::vector<std::string> Layout::ScreenPictures() const {
  std::vector<std::string> paths;
  for (const Picture& picture : Images) paths.push_back(picture.Path);
  for (const Picture& picture : CreateScreen().Images) paths.push_back(picture.Path);
  std::sort(paths.begin(), paths.end());
  // unique drops only neighbours that are equal, so the sort must come first.
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

const ServerWindow* Layout::WindowFor(std::string_view kind, std::string_view title) const {
  return uilayout::WindowFor(Windows, kind, title);
}

const Sheet* Layout::Sheet(std::string_view name) const {
  // Inside the class, Sheet names this method, so the type needs its namespace.
  for (const uilayout::Sheet& sheet : Sheets)
    if (sheet.Name == name) return &sheet;
  return nullptr;
}

std::string Layout::Json() const { return codec::ToJson(*this); }

std::string CreateJson(const uilayout::Create& create) { return codec::ToJson(create); }

Result<Layout> Parse(std::string_view text) {
  TRY(Layout layout, codec::Decode<Layout>(text));
  TRY_VOID(layout.Check());
  return layout;
}

Result<std::vector<Widget>> ParseWidgets(std::string_view text) {
  // A widget of an unknown kind gets through here, because its values are not checked until
  // Layout::Check.
  TRY(WidgetsFile file, codec::Decode<WidgetsFile>(text));
  return std::move(file.Widgets);
}

// Not cached: every call parses and checks the text again.
Layout BuiltinLayout() {
  auto layout = Parse(kBuiltinLayoutText);
  if (!layout) throw std::logic_error(fmt::format("the built-in layout: {}", layout.error()));
  return std::move(*layout);
}

Result<Layout> Load(const files::Path& baseFolder) {
  return detail::LoadUiFile(baseFolder, "layout.toml", &Parse, &BuiltinLayout);
}

}  // namespace tarvik::uilayout
