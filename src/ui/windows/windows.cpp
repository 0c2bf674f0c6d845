/*
 * Joins the game windows into one set: State writes the open ones as a JSON array, Press sends
 * "kind:rest" to the window it names, and the key steps let one window at a time take the frame.
 * What is open is held in several places: the shop, sign, creatures and server window in the game,
 * the tip and prompt here, the others in their own window objects. All of them work through the
 * one Context kept in Impl.
 */
#include "ui/windows/windows.h"

#include <utility>

#include "ui/windows/dialog.h"
#include "ui/windows/options.h"
#include "ui/windows/prompt.h"
#include "ui/windows/record.h"
#include "ui/windows/sheet.h"
#include "ui/windows/shop.h"
#include "ui/windows/skills.h"
#include "ui/windows/views.h"

namespace tarvik::windows {
namespace {

constexpr int64_t kSignWidth = 50;  // characters of a sign's line
constexpr int64_t kTipWidth = 52;
constexpr std::string_view kDropQuestion = "¿Cuánto querés tirar?";

void Lines(json::Writer& w, std::string_view kind, std::string_view text, int64_t width) {
  w.BeginObject();
  w.Key("kind");
  w.String(kind);
  w.Key("lines");
  WriteStrings(w, clientcore::Wrap(text, width));
  w.EndObject();
}

}  // namespace

// The order of the members matters, as they are built from top to bottom. The windows are given
// the context held here, so it comes first, and the views keep a reference to the dither, so it
// comes before them.
struct Set::Impl {
  explicit Impl(Context context)
      : c(std::move(context)),
        dialog(c),
        sheet(c),
        options(c),
        skills(c),
        shop(c),
        views(ClassicControlViews(dither)) {}

  Context c;
  DialogWindow dialog;
  SheetWindow sheet;
  OptionsWindow options;
  SkillsWindow skills;
  ShopWindow shop;
  std::optional<AmountPrompt> prompt;
  std::string tip;
  Dither dither;
  Views views;

  // An unset function counts as a closed map.
  bool worldMapOpen() const { return c.WorldMapOpen && c.WorldMapOpen(); }

  // The prompt is taken out while it acts, so that what its answer sends never reaches a
  // prompt that is being read.
  template <class F>
  void withPrompt(F&& act) {
    if (!prompt) return;
    AmountPrompt held = std::move(*prompt);
    prompt.reset();
    // The action returns true when the prompt is finished. Otherwise the prompt goes back, unless
    // the action opened a new one meanwhile: then the new one stays and the old one is dropped.
    const bool done = std::forward<F>(act)(held);
    if (!done && !prompt) prompt = std::move(held);
  }
};

// Impl lives on the heap and never moves, which keeps the references between its members valid.
Set::Set(Context context) : s_(std::make_unique<Impl>(std::move(context))) {}
// Defined here because the unique_ptr needs the complete Impl to destroy it.
Set::~Set() = default;

bool Set::PromptOpen() const { return s_->prompt.has_value(); }
bool Set::TipOpen() const { return !s_->tip.empty(); }
// The game may hold a server window while the interface is not running; then it is open but not
// shown.
bool Set::DialogShown() const {
  return s_->c.Game->Dialog.Open() && (!s_->c.InterfaceRuns || s_->c.InterfaceRuns());
}
bool Set::OptionsOpen() const { return s_->options.IsOpen(); }
bool Set::SheetOpen() const { return s_->sheet.IsOpen(); }
bool Set::SkillsOpen() const { return s_->skills.IsOpen(); }
void Set::CloseTip() { s_->tip.clear(); }
const Views& Set::ClassicViews() const { return s_->views; }

// Asks whether the game holds a server window, shown or not, so it can be true while State returns
// "". A sign alone does not count here, though State lists it.
bool Set::AnyOpen() const {
  const clientcore::Game& game = *s_->c.Game;
  return PromptOpen() || TipOpen() || game.Dialog.Open() || OptionsOpen() || SheetOpen() ||
         s_->worldMapOpen() || SkillsOpen() || !game.Creatures.empty() || game.Shop.has_value();
}

std::string Set::State() {
  Impl& s = *s_;
  const clientcore::Game& game = *s.c.Game;
  // The map's record is fetched once, before the test for open windows. It stays empty when the
  // layout has no map section, so an open map by itself then yields "".
  const std::string worldMap =
      s.worldMapOpen() && s.c.Layout->WorldMap && s.c.WorldMapState ? s.c.WorldMapState() : "";
  const bool any = game.Sign || game.Shop || SkillsOpen() || !game.Creatures.empty() || DialogShown() ||
                   OptionsOpen() || SheetOpen() || TipOpen() || PromptOpen() || !worldMap.empty();
  if (!any) return {};
  return JsonOf([&](json::Writer& w) {
    // The order of writing is the stacking order, so moving a line here changes which window lies
    // on top.
    w.BeginArray();
    if (game.Sign) Lines(w, "sign", game.Sign->Text, kSignWidth);
    if (game.Shop) s.shop.Write(w);
    if (SkillsOpen()) s.skills.Write(w);
    if (!game.Creatures.empty()) {
      w.BeginObject();
      w.Key("kind");
      w.String("creatures");
      w.Key("names");
      WriteStrings(w, game.Creatures);
      w.EndObject();
    }
    if (DialogShown()) s.dialog.Write(w);
    if (OptionsOpen()) s.options.Write(w);
    if (SheetOpen()) s.sheet.Write(w);
    if (TipOpen()) Lines(w, "tip", s.tip, kTipWidth);
    if (s.prompt) s.prompt->Write(w);
    // The map's record is already JSON text and goes in as it is.
    if (!worldMap.empty()) w.RawJson(worldMap);
    w.EndArray();
  });
}

// True means the kind was recognised, not that anything happened: a press for a closed window is
// still taken and does not reach the play screen.
bool Set::Press(std::string_view press) {
  Impl& s = *s_;
  clientcore::Game& game = *s.c.Game;
  // Only the kind is cut off: "shop:scroll:1" gives "shop" and "scroll:1", and the window cuts the
  // rest itself.
  const Cut cut = CutAtColon(press);
  if (!cut.Found) return false;
  const std::string_view kind = cut.Head, rest = cut.Rest;
  if (kind == "tip") {
    if (TipOpen() && rest == "never") s.c.ChangePrefs([](clientcore::Prefs& p) { p.HideTips = true; });
    // Any press on the tip closes it; "never" also turns tips off first, and only while a tip is
    // open.
    s.tip.clear();
  } else if (kind == "shop") {
    s.shop.Press(rest);
  } else if (kind == "sign") {
    game.Sign.reset();
  } else if (kind == "sheet") {
    // "sheet:NAME" from a layout button opens that sheet through the play screen's presses.
    if (!s.sheet.Takes(rest)) return false;
    s.sheet.Press(rest);
  } else if (kind == "dialog") {
    if (DialogShown()) s.dialog.Press(rest);
  } else if (kind == "prompt") {
    s.withPrompt([&](AmountPrompt& p) { return p.Press(rest); });
  } else if (kind == "skills") {
    s.skills.Press(rest);
  } else if (kind == "options") {
    s.options.Press(rest);
  } else if (kind == "creature") {
    // A late press, after the list was closed, is swallowed.
    if (game.Creatures.empty()) return true;
    const auto n = NumberOf(rest);
    if (rest == "close") {
      game.Creatures.clear();
    } else if (n && *n >= 0 && *n < static_cast<int64_t>(game.Creatures.size()) && *n <= UINT8_MAX) {
      // The list closes before the message goes out. The index was checked against its size first,
      // and against 255 since it travels as one byte; a number out of range leaves the list open.
      game.Creatures.clear();
      s.c.Send(protocol::Message(protocol::Train{.Index = static_cast<uint8_t>(*n)}));
    }
  } else if (kind == "worldmap") {
    if (s.c.WorldMapPress) s.c.WorldMapPress(rest);
  } else {
    return false;
  }
  return true;
}

bool Set::PromptKeys() {
  Impl& s = *s_;
  if (!s.prompt) return false;
  s.withPrompt([&](AmountPrompt& p) {
    return p.Keys(s.c.Input(), s.c.Pressed(gfx::Key::Escape), s.c.Pressed(gfx::Key::Return));
  });
  // Also true on the frame that closes the prompt, so that its Enter or Escape does not reach the
  // window behind.
  return true;
}

bool Set::DialogKeys() {
  Impl& s = *s_;
  const clientcore::Game& game = *s.c.Game;
  if (!game.Dialog.Open() || PromptOpen() || TipOpen()) return false;
  // A window that is not shown still gets its keys while the game is being watched.
  if (!DialogShown() && !game.Watching()) return false;
  s.dialog.Keys();
  return true;
}

bool Set::OptionsKeys() {
  if (!OptionsOpen()) return false;
  s_->options.Keys();
  return true;
}

bool Set::SheetKeys() {
  if (!SheetOpen()) return false;
  s_->sheet.Keys();
  return true;
}

// Skills come before creatures. Either one takes the frame whatever key was pressed, so nothing
// behind it reacts while it is open.
bool Set::WindowKeys() {
  Impl& s = *s_;
  if (SkillsOpen()) {
    if (s.c.Pressed(gfx::Key::Escape)) s.skills.Close();
    return true;
  }
  if (!s.c.Game->Creatures.empty()) {
    if (s.c.Pressed(gfx::Key::Escape)) s.c.Game->Creatures.clear();
    return true;
  }
  return false;
}

bool Set::ShopKeys() {
  if (!s_->c.Game->Shop) return false;
  s_->shop.Keys();
  return true;
}

void Set::OpenSheet(std::string_view name) { s_->sheet.Open(name); }
void Set::OpenOptions() { s_->options.Open(); }
void Set::OpenSkills() { s_->skills.Open(); }
void Set::ShowTip(std::string tip) { s_->tip = std::move(tip); }

// Rows outside the table are ignored.
void Set::FlipOption(int64_t row) {
  if (row >= 0 && row < static_cast<int64_t>(kOptionToggles.size()))
    s_->c.ChangePrefs(kOptionToggles[row].Flip);
}

void Set::AskDrop(int64_t slot, int64_t amount, std::string item) {
  // A slot travels as one byte, and 255 is the gold.
  if (slot < 0 || slot > UINT8_MAX) return;
  // The callback holds its own copy of the function and does not reach back into the set when the
  // answer comes.
  const auto send = s_->c.Send;
  AmountPrompt prompt(std::string(kDropQuestion), amount, [send, slot](int64_t n) {
    send(protocol::Message(
        protocol::Drop{.Slot = static_cast<uint8_t>(slot), .Amount = text::SatCast<uint32_t>(n)}));
  });
  prompt.InForm(s_->c.Layout->Amount, std::move(item));
  // Replaces a prompt that is still open, whose question then goes unanswered.
  s_->prompt = std::move(prompt);
}

}  // namespace tarvik::windows
