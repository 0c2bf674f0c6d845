/*
 * Runs the options window in one of two forms, chosen on each call by whether the layout has its
 * own dialog: a fixed list of toggles with help rows, or that dialog's items. Write describes the
 * state as JSON, Press handles messages, and Keys handles dragging and the closing keys frame by
 * frame. Checks and toggles share one table of flips, while volume changes end in setLevel; both
 * go through ChangePrefs. A thumb press sets drag_, and later Keys calls move the level until the
 * pointer is released.
 */
#include "ui/windows/options.h"

#include <algorithm>
#include <cmath>

namespace tarvik::windows {
namespace {

constexpr int64_t kThumb = 17;
constexpr int64_t kHalfThumb = kThumb / 2;  // rounded down
constexpr double kArrowStep = 0.05, kTrackStep = 0.2, kButtonStep = 0.1;

// A tab separates the cells of a row; Write splits on it, so a row without tabs becomes a single
// cell.
constexpr std::array<std::string_view, 20> kHelp = {
    "Flechas: caminar\tEnter: hablar",
    "-texto: gritar\t\\nombre texto: susurrar",
    "Ctrl: atacar\tC: modo combate",
    "*: seguro\tA: agarrar",
    "T: tirar\tU: usar",
    "E: equipar\tK: skills",
    "D: domar   R: robar\tO: ocultarse",
    "F6: meditar\tL: reubicarte",
    "M: música   F2: sonidos\tN: nombres",
    "F5: opciones\tF11: pantalla completa",
    "F4: FPS   F7: auto-lanzar\tSupr: chat de clan",
    "RePág / AvPág: mensajes anteriores",
    "Click: mirar\tDoble click: interactuar",
    "",
    "/descansar /meditar /salir /online /seg",
    "/comerciar /boveda /balance /depositar /retirar",
    "/curar /resucitar /entrenar /apostar",
    "/quieto /acompañar /desc /est /gm",
    "/fundarclan /cmsg /crearparty /party /pmsg",
    "/enlistar /recompensa /ayuda /motd /reporte",
};

// A check's preference: its tick and its flip.
struct CheckPref {
  std::string_view Name;
  size_t Toggle;
};
// Toggle indexes kOptionToggles, so reordering that table without these numbers would bind a
// dialog's check to another preference.
constexpr std::array<CheckPref, 5> kCheckPrefs = {
    {{"music", 0}, {"sound", 1}, {"fullscreen", 2}, {"names", 3}, {"tips", 4}}};

// Null for a name outside the table, such as a volume's; Ticked then falls back on the layout's
// tick, and a press flips nothing.
const OptionToggle* ToggleOf(std::string_view pref) {
  const auto found = std::ranges::find(kCheckPrefs, pref, &CheckPref::Name);
  return found == kCheckPrefs.end() ? nullptr : &kOptionToggles[found->Toggle];
}

// Writing and pressing share this test, so an item written as off also ignores presses. Kinds not
// named here take clicks, though pressBase acts only on checks, buttons and sliders.
bool TakesClicks(const uilayout::DialogItem& item) {
  if (item.Kind == "box" || item.Kind == "combo") return false;
  if (item.Kind == "check" || item.Kind == "slider" || item.Kind == "percent") return !item.Pref.empty();
  if (item.Kind == "button") return !item.Action.empty();
  return true;
}

bool Ticked(const clientcore::Prefs& prefs, const uilayout::DialogItem& item) {
  const OptionToggle* toggle = ToggleOf(item.Pref);
  return toggle ? toggle->On(prefs) : item.Checked;
}

}  // namespace

// Both kCheckPrefs and "toggle:N" messages refer to positions in this table. The Mute and Hide
// flags mean the opposite of their labels, so their On negates: MuteMusic false shows music as on.
const std::array<OptionToggle, 5> kOptionToggles = {{
    {"Música", [](const clientcore::Prefs& p) { return !p.MuteMusic; },
     [](clientcore::Prefs& p) { p.MuteMusic = !p.MuteMusic; }},
    {"Sonidos", [](const clientcore::Prefs& p) { return !p.MuteSound; },
     [](clientcore::Prefs& p) { p.MuteSound = !p.MuteSound; }},
    {"Pantalla completa", [](const clientcore::Prefs& p) { return p.Fullscreen; },
     [](clientcore::Prefs& p) { p.Fullscreen = !p.Fullscreen; }},
    {"Nombres", [](const clientcore::Prefs& p) { return !p.HideNames; },
     [](clientcore::Prefs& p) { p.HideNames = !p.HideNames; }},
    {"Consejos al entrar", [](const clientcore::Prefs& p) { return !p.HideTips; },
     [](clientcore::Prefs& p) { p.HideTips = !p.HideTips; }},
}};

double LevelOf(const clientcore::Prefs& prefs, std::string_view pref) {
  const clientcore::Prefs::Levels levels = prefs.Volumes();
  return pref == "music_volume" ? levels.Music : levels.Sound;
}

int64_t QuietnessOf(double level) {
  // std::clamp would hand NaN back, as its comparisons are false, so NaN becomes level 0 first. A
  // level of 0.255 gives 25.5, rounded up to 26, and is stored as 74.
  const double clamped = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.0);
  return 100 - RoundHalfUp(clamped * 100);
}

// The arrows are squares as wide as the area is high, and the thumb travels over the track less
// its own width. For {100, 0, 300, 17} at 0.5 the track runs from 117 to 283; half of 166 - 17
// rounds to 75, so the thumb starts at 192.
SliderParts SliderPartsOf(const Rectangle& r, double level) {
  const int64_t side = r.Height();
  SliderParts parts;
  parts.Back = uilayout::Ordered(r.Left, r.Top, SatAdd(r.Left, side), r.Bottom);
  parts.Next = uilayout::Ordered(SatSub(r.Right, side), r.Top, r.Right, r.Bottom);
  parts.Track = uilayout::Ordered(SatAdd(r.Left, side), r.Top, SatSub(r.Right, side), r.Bottom);
  const int64_t x =
      SatAdd(parts.Track.Left, RoundHalfUp(level * static_cast<double>(parts.Track.Width() - kThumb)));
  parts.Thumb = uilayout::Ordered(x, r.Top, SatAdd(x, kThumb), r.Bottom);
  return parts;
}

void OptionsWindow::Open() {
  open_ = true;
  drag_ = 0;
}

void OptionsWindow::Close() {
  open_ = false;
  // Forget the thumb, or the next opening could carry on with a drag begun before.
  drag_ = 0;
}

// Needs the layout to have a dialog. Without a usable screen size the layout's screen serves
// instead. A 300 x 200 dialog on 800 x 600 lies at (250, 200); one larger than the screen can get
// a negative origin.
uilayout::Point OptionsWindow::Origin() const {
  const uilayout::Dialog& dialog = *c_.Layout->Options;
  if (dialog.At) return *dialog.At;
  gfx::Point screen = c_.ScreenSize ? c_.ScreenSize() : gfx::Point{};
  int64_t width = screen.X, height = screen.Y;
  if (width <= 0 || height <= 0) width = c_.Layout->Screen.Width, height = c_.Layout->Screen.Height;
  return {SatSub(width, dialog.Width) / 2, SatSub(height, dialog.Height) / 2};
}

void OptionsWindow::Write(json::Writer& w) const {
  if (c_.Layout->Options) return writeBase(w, *c_.Layout->Options);
  const clientcore::Prefs& prefs = c_.Prefs();
  w.BeginObject();
  w.Key("kind");
  w.String("options");
  w.Key("toggles");
  w.BeginArray();
  for (const OptionToggle& toggle : kOptionToggles)
    w.String(std::string(toggle.Label) + ": " + (toggle.On(prefs) ? "sí" : "no"));
  w.EndArray();
  w.Key("help");
  w.BeginArray();
  for (std::string_view row : kHelp) {
    w.BeginArray();
    for (;;) {
      const size_t tab = row.find('\t');
      w.String(row.substr(0, tab));
      if (tab == std::string_view::npos) break;
      row.remove_prefix(tab + 1);
    }
    w.EndArray();
  }
  w.EndArray();
  w.EndObject();
}

void OptionsWindow::writeBase(json::Writer& w, const uilayout::Dialog& dialog) const {
  const clientcore::Prefs& prefs = c_.Prefs();
  const uilayout::Point origin = Origin();
  const Rectangle form =
      uilayout::Ordered(origin.X, origin.Y, SatAdd(origin.X, dialog.Width), SatAdd(origin.Y, dialog.Height));
  w.BeginObject();
  w.Key("kind");
  w.String("optionsBase");
  w.Key("form");
  WriteRect(w, {SatSub(form.Left, 3), SatSub(form.Top, 3), SatAdd(form.Right, 3), SatAdd(form.Bottom, 3)});
  w.Key("origin");
  w.BeginArray();
  w.Int(origin.X);
  w.Int(origin.Y);
  w.EndArray();
  w.Key("pictured");
  w.Bool(!dialog.Background.empty());
  w.Key("background");
  // "pictured" tells that the layout names a background, while the name itself is written only if
  // the Loads callback accepts it.
  const bool loads = !dialog.Background.empty() && c_.Loads && c_.Loads(dialog.Background);
  w.String(loads ? dialog.Background : "");
  w.Key("items");
  w.BeginArray();
  for (const uilayout::DialogItem& item : dialog.Items) {
    const bool on = TakesClicks(item);
    w.BeginObject();
    WriteLayoutMembers(w, item);
    w.Key("rect");
    WriteRect(w, item.Area.Moved(origin.X, origin.Y).Rect());
    w.Key("on");
    w.Bool(on);
    w.Key("ticked");
    w.Bool(Ticked(prefs, item));
    w.Key("level");
    // A slider without a preference is off and reports level 0, but a percentage without one still
    // shows the sounds' volume, the fallback of LevelOf.
    w.Double(item.Kind == "slider" && on ? LevelOf(prefs, item.Pref) : 0);
    w.Key("percent");
    w.String(item.Kind == "percent" ? std::to_string(RoundHalfUp(LevelOf(prefs, item.Pref) * 100)) + "%"
                                    : "");
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

void OptionsWindow::Press(std::string_view rest) {
  if (!open_) return;
  if (c_.Layout->Options) return pressBase(*c_.Layout->Options, rest);
  const Cut word = CutAtColon(rest);
  if (rest == "close") {
    Close();
  } else if (word.Head == "toggle" && word.Found) {
    // "toggle:2" flips the third row; text that is no number, or a number outside the table, is
    // dropped before it can index.
    const auto n = NumberOf(word.Rest);
    if (n && *n >= 0 && *n < static_cast<int64_t>(kOptionToggles.size()))
      c_.ChangePrefs(kOptionToggles[*n].Flip);
  }
}

void OptionsWindow::pressBase(const uilayout::Dialog& dialog, std::string_view rest) {
  // "slider:0:more" splits into the verb "slider", item 0 and the part "more"; "item:4" leaves the
  // part empty. The index is checked against the dialog as it stands now.
  const Cut verb = CutAtColon(rest);
  const Cut numberAndPart = CutAtColon(verb.Rest);
  const auto n = NumberOf(numberAndPart.Head);
  if (!n || *n < 0 || *n >= static_cast<int64_t>(dialog.Items.size())) return;
  const uilayout::DialogItem& item = dialog.Items[*n];
  if (!TakesClicks(item)) return;
  if (verb.Head == "item" && item.Kind == "check") {
    const OptionToggle* toggle = ToggleOf(item.Pref);
    c_.ChangePrefs([toggle](clientcore::Prefs& prefs) {
      if (toggle) toggle->Flip(prefs);
    });
  } else if (verb.Head == "item" && item.Kind == "button") {
    const std::string act = item.Action;  // closing may not outlive the item
    // For "close" action only reports true and the closing happens here. After "world_map", which
    // has closed already, a second Close changes nothing.
    if (action(act)) Close();
  } else if (verb.Head == "slider" && item.Kind == "slider") {
    const std::string_view part = numberAndPart.Rest;
    // A step may leave 0..1, since QuietnessOf clamps it: from 0.9, "more" asks for 1.1 and stores
    // quietness 0.
    const double level = LevelOf(c_.Prefs(), item.Pref);
    if (part == "back") setLevel(item.Pref, level - kArrowStep);
    if (part == "next") setLevel(item.Pref, level + kArrowStep);
    if (part == "less") setLevel(item.Pref, level - kTrackStep);
    if (part == "more") setLevel(item.Pref, level + kTrackStep);
    if (part == "thumb") drag_ = *n + 1;
  }
}

void OptionsWindow::setLevel(std::string_view pref, double level) {
  const int64_t quiet = QuietnessOf(level);
  // The same split as in LevelOf, so a level is read from and written to the same volume.
  const bool music = pref == "music_volume";
  const clientcore::Prefs& prefs = c_.Prefs();
  // A held slider asks every frame; only a change of the stored whole percent is saved.
  if ((music ? prefs.QuietMusic : prefs.QuietSound) == quiet) return;
  c_.ChangePrefs([music, quiet](clientcore::Prefs& p) { (music ? p.QuietMusic : p.QuietSound) = quiet; });
}

bool OptionsWindow::action(std::string_view action) {
  const double music = LevelOf(c_.Prefs(), "music_volume");
  const double sound = LevelOf(c_.Prefs(), "sound_volume");
  if (action == "close") return true;
  if (action == "world_map") {
    Close();
    c_.ToggleWorldMap();
    return true;
  }
  if (action == "music_less") setLevel("music_volume", music - kButtonStep);
  if (action == "music_more") setLevel("music_volume", music + kButtonStep);
  if (action == "sound_less") setLevel("sound_volume", sound - kButtonStep);
  if (action == "sound_more") setLevel("sound_volume", sound + kButtonStep);
  return false;
}

bool OptionsWindow::drag(const uilayout::Dialog& dialog) {
  if (drag_ == 0) return false;
  // A new layout may have fewer items than when the drag began; the drag then ends and the keys
  // work in this same frame.
  if (drag_ > static_cast<int64_t>(dialog.Items.size())) {
    drag_ = 0;
    return false;
  }
  const widgets::Pointer pointer = c_.Pointer();
  const uilayout::DialogItem& item = dialog.Items[drag_ - 1];
  const uilayout::Point origin = Origin();
  const double level = LevelOf(c_.Prefs(), item.Pref);
  const SliderParts parts = SliderPartsOf(item.Area.Moved(origin.X, origin.Y).Rect(), level);
  // The release frame ends the drag without applying the pointer's position, and still returns
  // true, so the closing keys wait for the next frame.
  if (!pointer.Held) {
    drag_ = 0;
    return true;
  }
  // Without travel there is no level to derive; leaving here also keeps zero out of the divisor
  // below.
  const int64_t room = parts.Track.Width() - kThumb;
  if (room <= 0) return true;
  // Taking off half the thumb puts its middle under the pointer. With the track at 367 and 149 of
  // travel, x = 450 gives 75 / 149, about 0.503, stored as quietness 50. Positions beyond the ends
  // are clamped on the way through setLevel.
  const double t =
      static_cast<double>(pointer.Cursor.X - parts.Track.Left - kHalfThumb) / static_cast<double>(room);
  if (t != level) setLevel(item.Pref, t);
  return true;
}

void OptionsWindow::Keys() {
  if (!open_) return;
  if (c_.Layout->Options) {
    if (drag(*c_.Layout->Options)) return;
    if (c_.Pressed(gfx::Key::Escape) || c_.Pressed(gfx::Key::F5)) Close();
    return;
  }
  if (c_.Pressed(gfx::Key::Escape) || c_.Pressed(gfx::Key::F5) || c_.Pressed(gfx::Key::F1)) Close();
}

}  // namespace tarvik::windows
