// The spectator's input: the kit screen's frame and presses, then the keys in a fixed order (the
// bots' panels, the free camera, the playback), the screen's own keys, the wheel's zoom, and the
// mouse (the free camera's, or a click that follows a character).
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "ui/spectator/spectator.h"
#include "ui/spectator/texts.h"
#include "wire/protocol/extensions.h"

namespace tarvik::spectator {

namespace {

constexpr uint8_t kCreature = 0x8;  // look flag

// The text after "prefix", or none when the action has another prefix.
std::optional<std::pair<std::string_view, std::string_view>> verbOf(std::string_view action,
                                                                    std::string_view prefix) {
  // Splits at the first colon after the prefix: "free:map:12" gives "map" and "12", and
  // "free:maps" gives "maps" and an empty text. Both are views into the action, so its text must
  // outlive them.
  if (!action.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = action.substr(prefix.size());
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::pair{rest, std::string_view{}};
  return std::pair{rest.substr(0, colon), rest.substr(colon + 1)};
}

}  // namespace

// False leaves the input to the caller. While watching, the answer is true even when no key did
// anything.
bool Spectator::Input(play::PlayHost& host) {
  if (!host.Game().Watching()) return false;
  watchInput(host);
  return true;
}

Spectator::FrameRun Spectator::watchFrame(play::PlayHost& host) {
  // Starts the kit once. A recorded failure blocks another try, so a broken kit is not started
  // again on the next frame.
  if (!kit_.Engine() && kit_.Failure().empty()) {
    kit_ = host.StartKit(app::App::EncodeLayout(host.Layout()), "watch");
  }
  if (!kit_.Running()) return {};
  auto encoded = json::Encode(State(host));
  // The kit misses this frame when its state cannot be encoded, but it is not stopped and the next
  // frame tries again.
  if (!encoded) {
    host.App().Log().Printf("client GUI: {}", encoded.error().Text());
    return {.Ran = true};
  }
  lastState_ = std::move(*encoded);
  const std::vector<dmgui::InputEvent>& events = guiIn_.Read(host.Input(), host.Cursor(), host.Typing());
  exchange::Input in;
  const gfx::Size size = host.App().Outer();
  in.View.Tick = host.Tick();
  in.View.Screen = {.X = 0, .Y = 0, .W = size.Width, .H = size.Height};
  in.View.Panel = exchange::Panel{.State = lastState_};
  in.GUI = events;
  exchange::Output out = kit_.Engine()->Frame(in);
  kit_.TakeGUI(out);
  for (const std::string& line : out.Log) host.App().Log().Printf("client GUI: {}", line);
  for (const std::string& line : out.Reports) host.App().Log().Printf("client GUI: {}", line);
  // Any report stops the kit, and its presses from this frame are dropped, since they are carried
  // out further down.
  if (!out.Reports.empty()) {
    kit_.Stop(out.Reports);
    return {};
  }
  bool took = false;
  // Taken may be shorter than the events, hence both bounds. Just button presses count: Took later
  // keeps a click on a panel from also acting on the map beneath it.
  for (size_t i = 0; i < events.size() && i < out.Taken.size(); ++i) {
    if (events[i].Kind == painter::kButtonDown && out.Taken[i]) took = true;
  }
  const std::vector<std::string> presses = out.Presses;
  for (const std::string& press : presses) Press(host, press);
  return {.Ran = true, .Took = took};
}

// The first handler to take the input ends the frame, so the order sets the priority. The kit's
// frame runs before all of them, even while text is being typed.
void Spectator::watchInput(play::PlayHost& host) {
  const FrameRun frame = watchFrame(host);
  if (bots_ && bots_->Typing()) {
    bots_->TypeIn(host);
    return;
  }
  if (host.TypeChat()) return;
  if (host.Typing()) {
    host.ChatLine().Update(host.Input());
    return;
  }
  if (bots_) {
    std::vector<CameraRequest> requests;
    const bool taken = bots_->Keys(host, seen(host), requests);
    // Requests are carried out whether or not the panels took the key.
    carryOut(host, requests);
    if (taken) return;
  }
  // Has to come before the playback's keys: both use Escape, which should close the picker or
  // leave the camera before it can leave the playback.
  if (freeKeys(host)) return;
  if (host.Game().Watch.Playback && playbackKeys(host)) return;

  const gfx::Rect view = MapView(host);
  if (cam_.On) freeMove(host);
  const bool sideways = host.Pressed(gfx::Key::Right) || host.Pressed(gfx::Key::Left);
  // With the camera on, Left and Right already pan in freeMove. Skipping the chain keeps them from
  // switching the followed character too.
  if (!(cam_.On && sideways)) {
    // Takes a pointer to a member of Prefs, so one helper reverses any of the three flags.
    const auto flip = [&host](auto field) {
      host.ChangePrefs([field](clientcore::Prefs& p) { p.*field = !(p.*field); });
    };
    if (host.Pressed(gfx::Key::Escape)) {
      command(host, "noespectar");
    } else if (host.Pressed(gfx::Key::Right) || host.Pressed(gfx::Key::Tab)) {
      command(host, "espectar +");
    } else if (host.Pressed(gfx::Key::Left)) {
      command(host, "espectar -");
    } else if (host.Pressed(gfx::Key::Equals) || host.Pressed(gfx::Key::KeypadPlus)) {
      // Step 0 is the closest zoom and kLastZoom the farthest, so plus lowers the number and stops
      // at 0.
      zoom_ = std::max(zoom_ - 1, 0);
    } else if (host.Pressed(gfx::Key::Minus) || host.Pressed(gfx::Key::KeypadMinus)) {
      zoom_ = std::min(zoom_ + 1, kLastZoom);
    } else if (host.Pressed(gfx::Key::M)) {
      flip(&clientcore::Prefs::MuteMusic);
    } else if (host.Pressed(gfx::Key::F2)) {
      flip(&clientcore::Prefs::MuteSound);
    } else if (host.Pressed(gfx::Key::N)) {
      flip(&clientcore::Prefs::HideNames);
    }
  }
  const gfx::Point cursor = host.Cursor();
  const double wheel = host.Input().WheelY;
  // Over the picker the wheel leaves the zoom alone.
  if (wheel != 0 && view.Contains(cursor) && !overPicker(host, view)) {
    zoom_ = wheel > 0 ? std::max(zoom_ - 1, 0) : std::min(zoom_ + 1, kLastZoom);
  }
  // The free camera's mouse replaces the click below, because there a press may turn into a drag
  // and is judged on release.
  if (cam_.On) {
    freeMouse(host, view, frame.Took);
    return;
  }
  if (host.Input().JustPressed(gfx::Button::Left) && !frame.Took) {
    const auto under = ActorUnder(host, cursor);
    if (!under) return;
    const clientcore::Actor& a = *under->Actor;
    // The followed character, creatures and characters without a name cannot be picked.
    if (a.ID == host.Game().SelfID() || (a.Look.Flags & kCreature) != 0 || a.Name.empty()) return;
    std::string typed = a.Name;
    // Keeps a name with spaces in one word of the command: "Gran Mago" is sent as "Gran+Mago".
    std::ranges::replace(typed, ' ', '+');
    command(host, "espectar " + typed);
  }
}

// Reads the playback without testing it, so the caller must know there is one. False passes the
// key on to the screen's own keys.
bool Spectator::playbackKeys(play::PlayHost& host) {
  const protocol::Playback& p = *host.Game().Watch.Playback;
  const int64_t at = p.At.count() / 1'000'000, total = p.Total.count() / 1'000'000;
  const auto seek = [&](int64_t ms) { command(host, fmt::format("{} {} {}", "reproducir", "ir", ms)); };
  if (host.Pressed(gfx::Key::Space)) {
    host.Send(protocol::Message(protocol::PlaybackPause(p.Paused)));
  } else if (host.Pressed(gfx::Key::RightBracket)) {
    host.Send(protocol::Message(protocol::PlaybackSpeed(StepSpeed(p.Speed, true))));
  } else if (host.Pressed(gfx::Key::LeftBracket)) {
    host.Send(protocol::Message(protocol::PlaybackSpeed(StepSpeed(p.Speed, false))));
  } else if (host.Pressed(gfx::Key::Period)) {
    // Ten seconds on, stopping at the end: from 95'000 of 100'000 ms it goes to 100'000. The step
    // back stops at 0 in the same way.
    seek(std::min(text::SatAdd(at, 10'000), total));
  } else if (host.Pressed(gfx::Key::Comma)) {
    seek(std::max<int64_t>(text::SatSub(at, 10'000), 0));
  } else if (host.Pressed(gfx::Key::Home)) {
    seek(0);
  } else if (host.Pressed(gfx::Key::Escape)) {
    host.Leave("");
  } else {
    return false;
  }
  return true;
}

bool Spectator::freeKeys(play::PlayHost& host) {
  // The camera belongs to a playback; without one F is not taken here.
  if (!host.Game().Watch.Playback) return false;
  if (host.Pressed(gfx::Key::F)) {
    if (cam_.On) {
      cam_.Leave();
    } else {
      startFree(host);
    }
    // F counts as taken even when startFree finds no character and the camera stays off.
    return true;
  }
  if (!cam_.On) return false;
  if (host.Pressed(gfx::Key::Escape)) {
    // Escape works in two steps: the first closes the picker, the next leaves the camera.
    if (cam_.Picking) {
      cam_.Picking = false;
    } else {
      cam_.Leave();
    }
    return true;
  }
  const bool down = host.Pressed(gfx::Key::PageDown);
  if (down || host.Pressed(gfx::Key::PageUp)) {
    const std::vector<int64_t> ids = mapIDs(host);
    // PageDown goes forward and wraps: after map 5 of {1, 2, 5} comes 1.
    showMap(host, NextMap(ids, cam_.Map, down));
    return true;
  }
  return false;
}

void Spectator::freeMove(play::PlayHost& host) {
  const gfx::Input& in = host.Input();
  const auto held = [&in](gfx::Key a, gfx::Key b) { return in.Held(a) > 0 || in.Held(b) > 0; };
  const bool left = held(gfx::Key::Left, gfx::Key::A), right = held(gfx::Key::Right, gfx::Key::D);
  const bool up = held(gfx::Key::Up, gfx::Key::W), down = held(gfx::Key::Down, gfx::Key::S);
  const bool fast = held(gfx::Key::LeftShift, gfx::Key::RightShift);
  const clock::Nanos now = clock_ ? clock_->Now() : host.App().Now();
  // There is no earlier time on the first step, so it counts as the full 100 ms.
  const clock::Nanos passed = cam_.Moved == 0 ? kStepAtMost : now - cam_.Moved;
  // Stored even when no key is held, so the idle time before a press does not count as movement. A
  // clock reading of 0 is kept as 1, because 0 means no step yet.
  cam_.Moved = now == 0 ? 1 : now;
  const double step = PanStep(passed, ZoomScale(zoom_), fast);
  // Opposite keys held together cancel out to 0.
  const double dx = (left ? -step : 0) + (right ? step : 0), dy = (up ? -step : 0) + (down ? step : 0);
  const grid::Grid* grid = freeGrid(host);
  if (!grid || (dx == 0 && dy == 0)) return;
  cam_.Move(dx, dy, grid->Width(), grid->Height());
}

void Spectator::freeMouse(play::PlayHost& host, const gfx::Rect& view, bool took) {
  const grid::Grid* grid = freeGrid(host);
  if (!grid) return;
  const gfx::Input& in = host.Input();
  const gfx::Point cursor = host.Cursor();
  const gfx::Rect chart = chartBox(host, view);
  if (in.JustPressed(gfx::Button::Left) && !took && view.Contains(cursor)) {
    // A press on the map begins a possible drag; one on the chart drops any drag and closes the
    // picker.
    if (!chart.Contains(cursor)) {
      cam_.Press(cursor);
    } else {
      cam_.Drag = {};
      cam_.Picking = false;
    }
  }
  if (in.Held(gfx::Button::Left) > 0) {
    // While the button is held, the chart steers the camera. A drag that began on the map goes on
    // dragging when the pointer crosses the chart.
    if (!cam_.Drag.Down && chart.Contains(cursor) && !took) {
      if (const auto tile = ChartTile(chart, grid->Width(), grid->Height(), cursor)) {
        cam_.GoTo(cam_.Map, static_cast<double>(tile->X), static_cast<double>(tile->Y), grid->Width(),
                  grid->Height());
      }
    }
    cam_.DragTo(cursor, grid->Width(), grid->Height(), ZoomScale(zoom_));
  }
  // Release clears the drag and is true for a plain click, so the end of a drag never follows a
  // character.
  if (in.JustReleased(gfx::Button::Left) && cam_.Release()) {
    const auto under = ActorUnder(host, cursor);
    if (under && (under->Actor->Look.Flags & kCreature) == 0 && !under->Actor->Name.empty()) {
      Follow(host, under->Actor->Name);
    }
  }
}

// False means the action has another prefix. With this one the press is used up, even if the verb
// is unknown or its number does not parse.
bool Spectator::freePress(play::PlayHost& host, std::string_view action) {
  const auto split = verbOf(action, "free:");
  if (!split) return false;
  const auto [verb, arg] = *split;
  if (verb == "maps") {
    // Closes an open picker, but opens one just while the camera is on.
    cam_.Picking = !cam_.Picking && cam_.On;
  } else if (verb == "scroll") {
    if (const auto n = text::ParseInt(arg)) {
      const int64_t maps = static_cast<int64_t>(mapIDs(host).size());
      // The outer max must come last: 5 maps give 5 - 14 = -9, which it raises to 0. With 20 maps
      // the limit is 6.
      cam_.First = std::max<int64_t>(std::min(text::SatAdd(cam_.First, *n), maps - kPickerRows), 0);
    }
  } else if (verb == "toggle") {
    if (cam_.On) {
      cam_.Leave();
    } else {
      startFree(host);
    }
  } else if (verb == "map") {
    if (const auto n = text::ParseInt(arg); n && cam_.On) showMap(host, *n);
  }
  return true;
}

}  // namespace tarvik::spectator
