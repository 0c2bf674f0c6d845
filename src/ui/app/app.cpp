/*
 * Keeps one game running in the window: it holds the session's assets, preferences and key map,
 * and passes each frame to the current screen. Update runs that screen first, then installs the
 * one Show left waiting, then ends the loop if Leave marked the session over. Each way of choosing
 * preferences finishes in applyPrefs, which brings sound and window into line. Layout settles the
 * logical size and scale that Draw later uses. The painter is made on first need and reads the
 * same assets. Close runs on ending, from Run and again from the destructor, so it has to bear
 * repetition.
 */
#include "ui/app/app.h"

#include <algorithm>

#include "foundation/json/value.h"
#include "foundation/text/numbers.h"
#include "platform/gfx/draw.h"
#include "platform/os/memory.h"
#include "scripting/clientscript/game.h"

namespace tarvik::app {
// Parsing and building the key map can fail, so they happen here, where an error can be returned,
// before the constructor runs.
Result<std::unique_ptr<App>> App::New(GameAssets assets, ScreenFactories screens, WindowControl window,
                                      log::Logger& log) {
  TRY(uilayout::Layout layout, uilayout::Parse(uilayout::kBuiltinLayoutText));
  TRY(const uilayout::Keys keys, uilayout::ParseKeys(uilayout::kBuiltinKeysText));
  TRY(keys::KeyMap map, keys::KeyMap::Build(layout, keys));
  // The constructor is private, which std::make_unique could not reach.
  return std::unique_ptr<App>(new App(std::move(assets), std::move(screens), std::move(window), log,
                                      std::move(layout), std::move(map)));
}

// The fitter is built from the member window_, since the parameter has been moved from by then.
// This relies on window_ being declared before fit_ in the class.
App::App(GameAssets assets, ScreenFactories screens, WindowControl window, log::Logger& log,
         uilayout::Layout layout, keys::KeyMap keys)
    : assets_(std::move(assets)),
      screens_(std::move(screens)),
      window_(std::move(window)),
      log_(log),
      layout_(std::move(layout)),
      keys_(std::move(keys)),
      fit_(window_.DeviceScale) {}

App::~App() { Close(); }

Result<> App::UseInterface(const uilayout::Layout& layout, const uilayout::Keys& keys) {
  // Built before either member is assigned: a failure returns from here with the old layout and
  // old keys still matching each other.
  TRY(keys::KeyMap map, keys::KeyMap::Build(layout, keys));
  layout_ = layout;
  keys_ = std::move(map);
  if (screen_) screen_->InterfaceChanged();
  return {};
}

void App::UsePrefs(const files::Path& path, const os::SecretBox* box) {
  auto opened = PrefsStore::Open(path, box);
  if (opened.Problem) log_.Printf("preferences: {}", opened.Problem->Text());
  own_ = std::move(opened.Store);
  prefs_ = &own_;
  applyPrefs();
}

void App::UsePrefsOf(clientcore::Prefs prefs) {
  // Starting from a new store drops whatever an earlier UsePrefs had opened.
  own_ = PrefsStore();
  own_.Use(std::move(prefs));
  prefs_ = &own_;
  applyPrefs();
}

void App::UseStore(PrefsStore& store) {
  prefs_ = &store;
  applyPrefs();
}

void App::Change(const std::function<void(clientcore::Prefs&)>& change) {
  auto saved = prefs_->Change(change);
  // Runs whether or not the save worked; a failed save is only logged.
  applyPrefs();
  if (!saved) log_.Printf("preferences: {}", saved.error().Text());
}

void App::Adjust(const std::function<void(clientcore::Prefs&)>& change) {
  clientcore::Prefs prefs = prefs_->Prefs();
  change(prefs);
  prefs_->Use(std::move(prefs));
  applyPrefs();
}

void App::applyPrefs() {
  const clientcore::Prefs& prefs = prefs_->Prefs();
  if (audio::Player* sound = assets_.Sound.get()) {
    // The player offers toggles, not setters, so each is called only when the state is wrong. On
    // and muted are opposites: music on (true) with MuteMusic true compares equal and is toggled
    // off, while music on with MuteMusic false differs and is left alone.
    if (sound->MusicOn() == prefs.MuteMusic) sound->ToggleMusic();
    if (sound->SoundOn() == prefs.MuteSound) sound->ToggleSound();
    const auto levels = prefs.Volumes();
    sound->SetVolumes(levels.Music, levels.Sound);
  }
  if (window_.SetFullscreen) window_.SetFullscreen(prefs.Fullscreen);
}

void App::Start(JoinFunction join, LeaveFunction leave, std::string character, bool create) {
  join_ = std::move(join);
  leave_ = std::move(leave);
  // A leftover end mark or waiting screen from an earlier session would otherwise end or replace
  // the new one at the next Update.
  over_ = false;
  next_.reset();
  screen_ = screens_.Enter(*this, std::move(character), create);
}

void App::Resume(JoinFunction join, LeaveFunction leave, std::unique_ptr<clientcore::Link> link,
                 std::unique_ptr<clientcore::Game> game, std::string character) {
  join_ = std::move(join);
  leave_ = std::move(leave);
  over_ = false;
  // Copied before the factory call below moves the name away.
  played_ = character;
  next_.reset();
  screen_ = screens_.Play(*this, std::move(link), std::move(game), std::move(character));
  if (screen_) screen_->Resumed();
}

void App::Close() {
  // Each step is harmless when done already: a screen's Close does nothing the second time, and
  // a closed player stays closed.
  if (next_) next_->Close();
  if (screen_) screen_->Close();
  if (assets_.Sound) assets_.Sound->Close();
}

void App::Show(std::unique_ptr<Screen> next) { next_ = std::move(next); }

// With a leave function the loop goes on, and that function decides what follows. Without one, a
// screen that calls this inside its own Update ends the loop in that same App::Update, which
// checks over_ after the screen returns.
void App::Leave(Departure departure) {
  if (leave_) {
    leave_(std::move(departure));
  } else {
    over_ = true;
  }
}

// Declined and Starter are left as they were, so a refusal already given still holds for the new
// packages.
void App::UseScripts(std::vector<exchange::Package> packages, std::string id, files::Path store) {
  scripts_.Packages = std::move(packages);
  scripts_.ID = std::move(id);
  scripts_.Store = std::move(store);
}

// Only the kit package is handed to the starter, with an empty store. If it fails to start, the
// result is a failed screen carrying the error text; the built-in kit is not tried in its place.
KitScreen App::StartCore(const fields::Bytes& layoutJSON, std::string screen) {
  const exchange::Package* kit = nullptr;
  for (const exchange::Package& package : scripts_.Packages) {
    if (package.Kit) kit = &package;  // the last one marked counts
  }
  if (kit && !scripts_.Declined) {
    // The conditional yields a temporary, which the const reference keeps alive to the end of this
    // block.
    const exchange::Starter& start =
        scripts_.Starter ? scripts_.Starter : exchange::Starter(clientscript::InProcess);
    auto engine = start({*kit}, exchange::Store{}, ScreenUI(layoutJSON, std::move(screen), true));
    if (!engine) {
      log_.Printf("base GUI: {}", engine.error().Text());
      return KitScreen::Failed("La interfaz de " + kit->Name + " no cargó: " + engine.error().Text());
    }
    return KitScreen(std::move(*engine));
  }
  auto core = clientscript::NewCore(layoutJSON, sizeLookup(), std::move(screen));
  if (!core) {
    log_.Printf("client GUI: {}", core.error().Text());
    return KitScreen::Failed(core.error().Text());
  }
  return KitScreen(std::move(*core));
}

// The lookup captures this application, so an engine holding it must not call it after the App is
// gone.
exchange::UI::SizeLookup App::sizeLookup() {
  return [this](std::string_view path) { return ImageSize(path); };
}

namespace {

// Frames of a new screen, four seconds at 60 Hz, after which its start counts as over.
constexpr int kSettledFrames = 240;

// A picture's path by its extension, as the layout names pictures.
bool namesPicture(std::string_view text) {
  const size_t slash = text.rfind('/');
  const size_t dot = text.rfind('.');
  // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the slash at
  // 3, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  std::string ext(text.substr(dot));
  // std::tolower is undefined for negative values, which a plain char above 127 may be, hence the
  // cast.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".gif";
}

// Visits strings at every depth, depth first. Member names are not visited, and numbers, booleans
// and nulls are passed over.
void eachText(const json::Value& value, const std::function<void(const std::string&)>& visit) {
  if (value.IsString()) {
    visit(value.Text());
  } else if (value.IsArray()) {
    for (const json::Value& item : value.Items()) eachText(item, visit);
  } else if (value.IsObject()) {
    for (const json::Member& member : value.Members()) eachText(member.Val, visit);
  }
}

}  // namespace

exchange::UI App::ScreenUI(const fields::Bytes& layoutJSON, std::string screen, bool kit) {
  exchange::UI ui{.Layout = layoutJSON, .Screen = std::move(screen), .SizeOf = sizeLookup(), .Kit = kit};
  const std::string_view text(reinterpret_cast<const char*>(layoutJSON.data()), layoutJSON.size());
  auto value = json::Parse(text);
  // A layout that does not parse still gives usable settings: Sizes stays empty and SizeOf answers
  // on demand.
  if (!value) return ui;
  eachText(*value, [&](const std::string& path) {
    if (!namesPicture(path) || ui.Sizes.contains(path)) return;
    if (const auto size = ImageSize(path)) ui.Sizes[path] = *size;
  });
  return ui;
}

std::optional<exchange::PictureSize> App::ImageSize(std::string_view path) {
  // Read from the picture's head, so that pictures the image cache cannot decode have sizes too.
  const auto size = Painter().ImageSize(path);
  if (!size) return std::nullopt;
  return exchange::PictureSize{.W = size->Width, .H = size->Height};
}

// The painter keeps pointers into assets_, which is declared earlier in the class and so is
// destroyed after it.
painter::Painter& App::Painter() {
  if (!painter_) {
    painter_ = std::make_unique<painter::Painter>(painter::Sources{.Images = assets_.Images.get(),
                                                                   .Files = assets_.Files.get(),
                                                                   .Shared = &assets_.Shared,
                                                                   .Text = assets_.Text});
  }
  return *painter_;
}

void App::DrawGUI(const render::Canvas& canvas, std::span<const dmgui::Draw> list, int64_t tick,
                  const GuiViews* views) {
  Painter().Draw(canvas, list, tick, views);
}

void App::Icon(const render::Canvas& canvas, int64_t graphic, int x, int y) {
  Painter().Icon(canvas, graphic, x, y);
}

void App::DrawCharacter(const render::Canvas& canvas, int64_t body, int64_t head, double x, double y) {
  if (!assets_.Images) return;
  const std::vector<scene::Sprite> sprites = Painter().CharacterSprites(body, head);
  assets_.Images->Sprites(canvas, sprites, x, y);
}

void App::OpenCreate(std::unique_ptr<clientcore::Link> link) {
  if (screens_.Create) Show(screens_.Create(*this, std::move(link)));
}

clock::Nanos App::Now() const { return clock_ ? clock_->Now() : systemClock_.Now(); }

int App::LocalHour() const { return clock::LocalCivil((wall_ ? *wall_ : systemWall_).Now()).Hour; }

Result<> App::finish(Error ending) {
  Close();
  return Fail(std::move(ending));
}

Result<> App::Update(const gfx::Input& input) {
  if (keys::FullscreenKeyed(&keys_, input))
    Change([](clientcore::Prefs& p) { p.Fullscreen = !p.Fullscreen; });
  if (screen_) {
    if (screen_->Kind() == ScreenKind::Creation && assets_.Sound) assets_.Sound->Music(2);
    if (auto updated = screen_->Update(input); !updated) return finish(updated.error());
  }
  // Done after the old screen's Update has returned, because this assignment destroys that screen.
  // The frame count restarts for the new one.
  if (next_) {
    screen_ = std::move(next_);
    screenFrames_ = 0;
  }
  if (over_) return finish(gfx::End());
  return {};
}

void App::Draw(gfx::Image& image) {
  const double scale = fit_.Scale() == 0 ? 1 : fit_.Scale();
  const render::Canvas canvas = render::Canvas::Screen(image, scale);
  gfx::Fill(image, kScreenBack);
  if (screen_) screen_->Draw(canvas);
  if (painter_) painter_->Settle();
  // What a screen's start freed on the way (the game's files read, the kit's scripts compiled,
  // the first pictures decoded) goes back to the system once it has settled.
  if (screen_ && screenFrames_ < kSettledFrames && ++screenFrames_ == kSettledFrames) os::ReturnFreePages();
}

gfx::Size App::Layout(int outsideWidth, int outsideHeight) {
  outer_ = LayoutScreen(outsideWidth, outsideHeight);
  const screen::Fitted fitted = fit_.Layout(outer_, outsideWidth, outsideHeight);
  return {fitted.Width, fitted.Height};
}

gfx::Size App::LayoutScreen(int w, int h) {
  // Reset from the layout on each call, so the view returns to its own size after Watching has
  // widened it.
  view_ = {text::SatCast<int>(layout_.Screen.Width), text::SatCast<int>(layout_.Screen.Height)};
  if (!screen_ || screen_->Kind() != ScreenKind::Play) return view_;
  switch (screen_->Frame()) {
    case Framing::Watching:
      view_ = {std::max(w, 1024), std::max(h, 640)};  // the spectator view fills the window
      return view_;
    case Framing::StudioWorld:
      // With a 1024 by 768 layout, a 1920 by 1080 window gives 1920 by 1080 here and a 1200 by 700
      // one gives 1404 by 768. Only the outer size grows; view_ stays 1024 by 768.
      return {std::max(w, view_.Width + kStudioPanelWidth), std::max(h, view_.Height)};
    case Framing::Studio:
      return {view_.Width + kStudioPanelWidth, view_.Height};
    case Framing::Game:
      break;
  }
  return view_;
}

Result<> Run(gfx::Window& window, App& app, const gfx::LoopOptions& options) {
  auto ran = window.Run(app, options);
  app.Close();
  // Update reports a finished session as the kEnd error, the only way to stop the loop from
  // inside; here it becomes success, and other errors go up unchanged.
  if (!ran && ran.error().Is(gfx::kEnd)) return {};
  return ran;
}

}  // namespace tarvik::app
