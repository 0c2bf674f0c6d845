// The game windows and the world's pictures as the play screen gives them what they need.
#include "platform/gfx/draw.h"
#include "ui/painter/pens.h"
#include "ui/play/play_screen.h"
#include "ui/worldview/views.h"

namespace tarvik::play {

// The callbacks hold `this` and read the screen's members when called, so a window sees the
// present tick, input and preferences, and the context must not outlive the screen. Game, Layout
// and RowClicks are plain pointers fixed at this call.
windows::Context PlayScreen::windowsContext() {
  return {
      .Game = game_.get(),
      .Layout = &app_.Layout(),
      .RowClicks = &rowClicks_,
      .Prefs = [this]() -> const clientcore::Prefs& { return app_.Prefs(); },
      .ChangePrefs = [this](const std::function<void(clientcore::Prefs&)>& change) { app_.Change(change); },
      .Measure =
          [this](std::string_view text, double size) {
            return painter::Measure(text, app_.Assets().Text, size, painter::kRegular);
          },
      .Send = [this](protocol::Message message) { Send(std::move(message)); },
      .Press = [this](std::string_view press) { Press(press); },
      .ToggleWorldMap = [this] { toggleWorldMap(); },
      .Tick = [this] { return tick_; },
      .InterfaceRuns = [this] { return core_.Running(); },
      .Input = [this]() -> const gfx::Input& { return *input_; },
      .Pointer = [this] { return widgets::Pointer::Of(*input_, Cursor()); },
      .Pressed = [this](gfx::Key key) { return Pressed(key); },
      .ScreenSize =
          [this] {
            // The fractions are cut off, not rounded: a width of 800.6 gives 800.
            const exchange::Rect r = screenRect();
            return gfx::Point{static_cast<int>(r.W), static_cast<int>(r.H)};
          },
      .Loads = [this](std::string_view path) { return app_.ImageSize(path).has_value(); },
      .WorldMapOpen = [this] { return worldMap_.IsOpen(); },
      .WorldMapState =
          [this] {
            // Without the images there is no map to describe, so the state is an empty string.
            if (!app_.Assets().Images) return std::string();
            uilayout::Values values;
            // If Fields gives a key twice, the later value stays.
            for (auto& [key, value] : Fields()) values[key] = value;
            return worldMap_.State(app_.Layout(), *app_.Assets().Images, values);
          },
      .WorldMapPress =
          [this](std::string_view rest) {
            // The map gets the screen's own ways to send, press and find the cursor, built anew
            // for this one press.
            worldMap_.Press(rest, app_.Layout(), *game_,
                            {.Send = [this](protocol::Message m) { Send(std::move(m)); },
                             .Press = [this](std::string_view press) { Press(press); },
                             .Cursor =
                                 [this] {
                                   const gfx::Point p = Cursor();
                                   return world::Point{p.X, p.Y};
                                 }});
          },
  };
}

std::optional<worldview::Art> PlayScreen::art() {
  // This check must come first, as the lines after it read through the Images pointer.
  if (!app_.Assets().Images) return std::nullopt;
  return worldview::Art{.Images = *app_.Assets().Images,
                        .Shared = app_.Assets().Shared,
                        .Layout = app_.Layout(),
                        .Sans = app_.Assets().Text};
}

// The six pictures a draw list may place: the radio marks and the dither from the windows, the
// minimap and the world map from the world's drawing.
void PlayScreen::makeViews() {
  // The assignment replaces the whole list, so it must come before AddViews puts the world's
  // pictures in the same `views_`.
  views_ = windows_->ClassicViews();
  worldview::AddViews(views_,
                      {.Pictures = [this]() -> const worldview::Art* {
                         // The set is made afresh at each call, so it follows the assets and
                         // layout of that moment. The pointer leads into `art_` and holds only
                         // until the next call; it is null when there are no images.
                         art_.reset();
                         if (auto a = art()) art_.emplace(*a);
                         return art_ ? &*art_ : nullptr;
                       },
                       .Game = [this]() -> const clientcore::Game* { return game_.get(); },
                       .Mini = &minimap_,
                       .World = &worldMap_,
                       .CoreMarks = [this] { return std::span<const exchange::Marker>(coreMarks_); },
                       .ScriptMarks = [this] { return std::span<const exchange::Marker>(scriptMarks_); },
                       .Cursor =
                           [this] {
                             const gfx::Point p = Cursor();
                             return world::Point{p.X, p.Y};
                           }});
}

std::string PlayScreen::consoleState() {
  std::optional<worldview::ChatLine> chat;
  // The chat line goes to the console only while the player types; otherwise `chat` stays empty
  // and State is told there is none.
  if (typing_) {
    chat = worldview::ChatLine{.Text = chat_.Value,
                               .Rect = {chat_.Rect.X0, chat_.Rect.Y0, chat_.Rect.X1, chat_.Rect.Y1}};
  }
  return console_.State(game_->Console, app_.Layout().Console, viewWidth(), chat);
}

bool PlayScreen::WindowOpen() const { return windows_->AnyOpen(); }

bool PlayScreen::worldMapKeys() {
  // False at once, with no keys scanned, when the map is closed or the layout has none.
  if (!worldMap_.IsOpen() || !app_.Layout().WorldMap) return false;
  // Fired below asks about the keys this call looks at, so the scan must come first.
  app_.Keys().Scan(tick_, *input_, app_.Taken());  // the window's own key closes it
  return worldMap_.Update(app_.Layout(), Pressed(gfx::Key::Escape), app_.Keys().Fired("world_map"));
}

void PlayScreen::toggleWorldMap() { worldMap_.Toggle(app_.Layout()); }

}  // namespace tarvik::play
