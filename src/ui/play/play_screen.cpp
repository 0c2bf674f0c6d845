/*
 * Runs one play session from its construction to its single departure. Update lends the tick's
 * input to the screen and hands over to tickGame, which drains the link, advances the game, and
 * then gives the modes, the sound, the scripts and the input their turns in that order. The steps
 * share the game, the link and input_, and they reach the outside through Send and Leave. Leave
 * only fills ending_, which Update reads once tickGame has returned, so endOnce is free to destroy
 * the screen. Close is the other way out, and both go through teardown, which runs once.
 */
#include "ui/play/play_screen.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "game/audio/player.h"
#include "platform/os/memory.h"
#include "ui/play/tips.h"

namespace tarvik::play {

namespace {

constexpr int64_t kChatMax = 160;

// A shape that is missing, or has a side under 1, gives way to the default shape's view, so
// callers get a usable size from broken content too.
grid::ViewSize viewSizeOf(const content::Shared& shared) {
  const grid::ViewSize size = shared.WorldShape ? shared.WorldShape->View : grid::ViewSize{};
  if (size.Width >= 1 && size.Height >= 1) return size;
  return grid::DefaultShape().View;
}

}  // namespace

double HeardGain(const clientcore::Heard& heard, const clientcore::Actor* self,
                 const clientcore::Prefs& prefs) {
  if (!heard.Placed || !self || prefs.No3D) return 1;
  // The subtraction saturates, so far-apart coordinates cannot overflow before the conversion to
  // double.
  const double dx = static_cast<double>(text::SatSub(heard.Spot.X, self->Mover.X));
  const double dy = static_cast<double>(text::SatSub(heard.Spot.Y, self->Mover.Y));
  const double d = std::sqrt(dx * dx + dy * dy);
  // The gain falls by 0.05 a tile past the fourth: at 14 tiles it is 1 - 10 * 0.8 / 16 = 0.5, and
  // at 20 it reaches the floor of 0.2.
  return d <= 4 ? 1 : std::max(0.2, 1 - (d - 4) * 0.8 / 16);
}

std::unique_ptr<app::Screen> NewPlayScreen(app::App& app, std::unique_ptr<clientcore::Link> link,
                                           std::unique_ptr<clientcore::Game> game,
                                           const std::string& /*character*/, PlayModes modes) {
  return std::make_unique<PlayScreen>(app, std::move(link), std::move(game), std::move(modes));
}

PlayFactory PlayScreens(std::function<PlayModes(app::App&)> modes) {
  return [modes = std::move(modes)](app::App& app, std::unique_ptr<clientcore::Link> link,
                                    std::unique_ptr<clientcore::Game> game, const std::string& character) {
    // The modes are made anew for each screen, since the screen owns them; an empty function gives
    // a screen without modes.
    return NewPlayScreen(app, std::move(link), std::move(game), character, modes ? modes(app) : PlayModes{});
  };
}

PlayScreen::PlayScreen(app::App& app, std::unique_ptr<clientcore::Link> link,
                       std::unique_ptr<clientcore::Game> game, PlayModes modes, uint64_t seed)
    : app_(app), link_(std::move(link)), game_(std::move(game)), modes_(std::move(modes)), random_(seed) {
  // Set before anything that may ask the host for input, because input_ is read without a null
  // check.
  input_ = &noInput_;
  updated_ = app_.Now();
  windows_ = std::make_unique<windows::Set>(windowsContext());
  makeViews();
  // The entry tip, for a player who keeps preferences and has not hidden tips.
  if (!app_.Prefs().HideTips && app_.HasPrefsPath()) {
    const std::vector<std::string> tips = TipsOf(app_.Assets().Texts);
    if (!tips.empty()) {
      // The distribution includes both ends, hence size - 1; the check for an empty list above
      // keeps that from wrapping around.
      windows_->ShowTip(tips[std::uniform_int_distribution<size_t>(0, tips.size() - 1)(random_)]);
    }
  }
  if (!app_.Scripts().Packages.empty()) {
    scripts_.emplace();
    // With declined scripts the runner exists but is not started. A failed start is logged and
    // shown in the console, and the session goes on without stopping.
    if (!app_.Scripts().Declined) {
      if (auto failed = scripts_->Start(app_)) {
        app_.Log().Printf("client scripts: {}", *failed);
        game_->Console.Write(clientcore::Tone::Info, *failed);
      }
    }
  }
  core_ = app_.StartCore(app_.Layout(), "");

  const uilayout::Layout& layout = app_.Layout();
  const grid::ViewSize view = viewSizeOf(app_.Assets().Shared);
  int64_t width = layout.Console.ChatWidth;
  // A layout that gives no chat width gets the width of the game view in pixels.
  if (width < 1) width = text::SatMul(view.Width, kTile);
  const int x0 = text::SatCast<int>(layout.View.X), y = text::SatCast<int>(layout.Console.ChatY);
  chat_.Rect = gfx::Rect::Ordered(x0, y, text::SatCast<int>(text::SatAdd(layout.View.X, width)), y + 21);
  chat_.Max = kChatMax;
}

PlayScreen::~PlayScreen() { Close(); }

gfx::Point PlayScreen::Cursor() const { return app_.CursorAt(input_->Cursor); }

bool PlayScreen::KeyTaken(gfx::Key key) const {
  const std::vector<gfx::Key>& taken = app_.Taken();
  return std::ranges::find(taken, key) != taken.end();
}

bool PlayScreen::Pressed(gfx::Key key) const { return !KeyTaken(key) && keys::Pressed(*input_, key); }

// One tick, in a fixed order. Whatever ends the session on the way only records the ending;
// the tick's last act carries it out.
Result<> PlayScreen::Update(const gfx::Input& input) {
  // After the end the link and the interface are closed, so a late update must do nothing.
  if (ended_ || closed_) return {};
  input_ = &input;
  tick_ = text::SatAdd(tick_, 1);
  updated_ = app_.Now();
  lead_ = 0;
  tickGame();
  // The input belongs to the caller and is borrowed for this tick only; from here on, readers see
  // the idle input instead of a pointer that may dangle.
  input_ = &noInput_;
  if (ending_) endOnce();  // nothing of this screen or the App is touched after it
  return {};
}

void PlayScreen::tickGame() {
  if (StatsWanted()) stats();
  // The result is kept rather than acted on at once: a goodbye may arrive together with the close,
  // and it has to be seen first to count as a quiet end.
  const bool open = link_->Drain(*game_);
  clientcore::Game& game = *game_;
  // The server said goodbye, or announced a restart and went: a quiet end (a restart, as the
  // notice is held); a connection lost otherwise.
  if (game.Over || (game.Restarting && !open)) {
    Leave("");
    return;
  }
  if (!open) {
    Leave(std::string(kConnectionLost));
    return;
  }
  game.Tick();
  for (auto& mode : modes_) mode->Tick(*this);
  listen();
  // Resized has a loop of its own, so each mode hears it only after all of them have set their
  // sizes.
  for (auto& mode : modes_) mode->Resize(*this);
  for (auto& mode : modes_) mode->Resized(*this);
  replaySpeed();
  wheel();
  scriptsUpdate();
  input();
  if (game.Watching()) {
    macro_.Stop(game);
  } else if (game.Ready() && !ending_) {
    // TileOf rather than TileAt, so the macro gets a tile even when the cursor is outside the
    // world view. Send ignores an empty result.
    Send(macro_.Step(game, tick_, View().TileOf(Cursor())));
  }
  if (showFPS_ && tick_ % 60 == 0 && app_.Window().SetTitle) {
    const double fps = app_.Window().FramesPerSecond ? app_.Window().FramesPerSecond() : 0;
    app_.Window().SetTitle(fmt::format("{:.0f}", fps));
  }
}

void PlayScreen::stats() {
  stats_.Tick(link_->Waiting(), clientcore::kInboxSize);
  stats_.Heap(os::HeapInUse());
  // The samples above are taken on each call, while the line is printed only when it is due.
  if (!stats_.Due(app_.Now())) return;
  const render::Images* images = app_.Assets().Images.get();
  app_.Log().Print(StatsLine({.Heap = stats_.TakeHeap(),
                              .Images = images ? images->Used() : 0,
                              .Budget = images ? images->Budget() : 0,
                              .FullTicks = stats_.FullTicks(),
                              .Ticks = stats_.Ticks(),
                              .Textures = gfx::LiveTextures()}));
}

void PlayScreen::replaySpeed() {
  const auto& playback = game_->Watch.Playback;
  if (!playback) return;
  // A paused replay runs at the ordinary 60 ticks a second, and speeds are held to 1 to 8, so at
  // most 480. tps_ remembers the last pace, so the window is told only of changes.
  const int64_t speed = std::clamp<int64_t>(playback->Paused ? 1 : playback->Speed, 1, 8);
  const int64_t tps = speed * 60;
  if (tps == tps_) return;
  tps_ = tps;
  if (app_.Window().SetTicksPerSecond) app_.Window().SetTicksPerSecond(static_cast<int>(tps));
}

void PlayScreen::wheel() {
  for (auto& mode : modes_) {
    // The first mode to use the wheel ends the search, and the console then stays still, page keys
    // included.
    if (mode->Wheel(*this)) return;
  }
  if (game_->Watching()) return;
  const gfx::Point at = Cursor();
  console_.Scroll({.WheelY = input_->WheelY,
                   .Over = worldview::OverConsole(app_.Layout(), viewWidth(), at.X, at.Y),
                   .PageUp = input_->JustPressed(gfx::Key::PageUp),
                   .PageDown = input_->JustPressed(gfx::Key::PageDown)},
                  app_.Layout().Console);
}

void PlayScreen::listen() {
  clientcore::Game& game = *game_;
  audio::Player* sound = app_.Assets().Sound.get();
  const clientcore::Prefs& prefs = app_.Prefs();
  const clientcore::Actor* self = game.Self();
  for (const clientcore::Heard& heard : game.TakeHeard()) {
    if (heard.Spot.Ambient && prefs.NoAmbient) continue;
    if (sound) sound->SoundGain(heard.ID, HeardGain(heard, self, prefs));
  }
  const grid::Grid* grid = game.Grid();
  if (!grid || !self) return;
  // Saved only when it differs, so the preferences are not changed on each tick. While watching,
  // the character is not the player's own, and its name must not replace the saved one.
  if (self->Name != prefs.Name && !game.Watching()) {
    const std::string name = self->Name;
    app_.Change([&](clientcore::Prefs& p) { p.Name = name; });
  }
  if (sound) sound->Music(game.Music);
  std::string rain;
  if (game.Raining && grid->Rain()) {
    rain = worldview::UnderRoof(grid->At(self->Mover.X, self->Mover.Y).Trigger) ? "lluviain" : "lluviaout";
  }
  // The ending sound plays only when rain gives way to none: "lluviain" is followed by
  // "lluviainend". Stepping out from under a roof merely swaps one loop for the other. This must
  // come before weather_ is overwritten, as it needs the old name.
  if (rain.empty() && !weather_.empty() && sound) sound->Effect(weather_ + "end");
  weather_ = rain;
  if (sound) {
    sound->Ambient(audio::kRainChannel, weather_);
    sound->Ambient(audio::kCampfireChannel, game.Campfire() ? "fuego" : "");
  }
}

void PlayScreen::Send(std::optional<protocol::Message> message) {
  if (!message || ending_ || ended_) return;  // after a leave, the tick sends nothing more
  if (!link_->Send(*message)) Leave(std::string(kConnectionLost));
}

void PlayScreen::Leave(std::string message) {
  // The first reason wins; a later request in the same tick does not replace its message.
  if (!ending_) ending_ = std::move(message);
}

void PlayScreen::teardown() {
  // The modes close first, while the link, scripts and interface still exist. Both callers have
  // set their flag by now, so Connection() already answers none to them.
  for (auto& mode : modes_) mode->Close(*this);
  worldMap_.Close();
  minimap_.Release();
  link_->Close();
  if (scripts_) scripts_->Close();
  core_.Close();
  app_.Taken().clear();
  // A sped-up replay gives the loop back its ordinary pace for whatever runs next.
  if (tps_ != 0 && tps_ != 60 && app_.Window().SetTicksPerSecond) app_.Window().SetTicksPerSecond(60);
  tps_ = 0;
  if (audio::Player* sound = app_.Assets().Sound.get()) {
    sound->Ambient(audio::kRainChannel, "");
    sound->Ambient(audio::kCampfireChannel, "");
  }
}

void PlayScreen::endOnce() {
  // Set before the teardown, so that the Close made by the destructor, possibly from within the
  // departure below, does not tear down a second time.
  ended_ = true;
  teardown();
  app::Departure departure{.FromGame = true};
  // An announced restart outranks any recorded message, and takes the character along in the
  // departure. Otherwise a non-empty message marks the departure as failed, and an empty one as an
  // ordinary leave.
  if (game_->Restarting) {
    departure.Restart = game_->Restarting;
    departure.Character = app_.Played();
  } else {
    departure.Message = *ending_;
    departure.Failed = !ending_->empty();
  }
  app::App& app = app_;
  app.Leave(std::move(departure));  // the last act: it may close the App and drop this screen
}

void PlayScreen::Close() {
  // The destructor calls this again after an explicit Close, so a repeat must be harmless.
  if (closed_) return;
  closed_ = true;
  if (!ended_) teardown();
}

app::Framing PlayScreen::Frame() const {
  for (const auto& mode : modes_) {
    // List order decides: the first mode with an answer sets the framing.
    if (auto framing = mode->Framing(*this)) return *framing;
  }
  return app::Framing::Game;
}

void PlayScreen::InterfaceChanged() {
  // An interface started after the teardown would have nobody left to close it.
  if (ended_ || closed_) return;
  core_.Close();
  core_ = app_.StartCore(app_.Layout(), "");
}

WorldView PlayScreen::View() const {
  for (const auto& mode : modes_) {
    if (auto view = mode->View(*this)) return *view;
  }
  const uilayout::Layout& layout = app_.Layout();
  const grid::ViewSize size = viewSizeOf(app_.Assets().Shared);
  const int x0 = text::SatCast<int>(layout.View.X), y0 = text::SatCast<int>(layout.View.Y);
  WorldView view{.Screen = gfx::Rect::Sized(x0, y0, text::SatCast<int>(text::SatMul(size.Width, kTile)),
                                            text::SatCast<int>(text::SatMul(size.Height, kTile)))};
  if (const clientcore::Actor* self = game_->Self()) {
    // Puts the character's tile in the middle of the view. With a view 17 tiles wide and the
    // character at X 50, the left edge is tile 50 - 8 = 42, world pixel 1344. Without a character
    // the origin stays at 0.
    view.OriginX = static_cast<double>(text::SatMul(text::SatSub(self->Mover.X, size.Width / 2), kTile));
    view.OriginY = static_cast<double>(text::SatMul(text::SatSub(self->Mover.Y, size.Height / 2), kTile));
  }
  return view;
}

std::optional<clientcore::Tile> PlayScreen::TileUnder(gfx::Point p) const { return View().TileAt(p); }

int64_t PlayScreen::viewWidth() const { return text::SatMul(viewSizeOf(app_.Assets().Shared).Width, kTile); }

std::unique_ptr<clientcore::Game> PlayScreen::NewGame() {
  return std::make_unique<clientcore::Game>(game_->Content);
}

}  // namespace tarvik::play
