// Inside the package's tests: a set of windows over a real game session (the client core's test
// session), with the built-in layout, preferences in memory, every sent message and play-screen
// press recorded, and the frame's keys, typing and pointer set by the test.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/json/json.h"
#include "foundation/text/utf8.h"
#include "game/clientcore/test_game.h"
#include "ui/windows/windows.h"

namespace tarvik::windows::testing {

// A member of an object, or null.
inline const json::Value& At(const json::Value& v, std::string_view key) {
  static const json::Value kNull;
  const json::Value* found = v.Find(key);
  return found ? *found : kNull;
}
inline int64_t Int(const json::Value& v) { return v.IsNumber() ? std::stoll(v.Text()) : -999999; }
inline int64_t Int(const json::Value& v, std::string_view key) { return Int(At(v, key)); }
inline std::string Str(const json::Value& v, std::string_view key) { return At(v, key).Text(); }
// The keys of an object in their written order.
inline std::vector<std::string> Keys(const json::Value& v) {
  std::vector<std::string> keys;
  for (const json::Member& m : v.Members()) keys.push_back(m.Key);
  return keys;
}
// A rectangle record as (left, top, right, bottom).
inline std::vector<int64_t> Rect(const json::Value& v) {
  std::vector<int64_t> r;
  for (const json::Value& n : v.Items()) r.push_back(Int(n));
  return r;
}

class SetTest : public clientcore::SessionTest {
 protected:
  SetTest() : layout(uilayout::BuiltinLayout()) {}

  // The set is made on first use, so a test may change the layout before.
  Set& set() {
    if (!set_) set_.emplace(context());
    return *set_;
  }

  Context context() {
    Context c;
    c.Game = &game;
    c.Layout = &layout;
    c.RowClicks = &clicks;
    c.Prefs = [this]() -> const clientcore::Prefs& { return prefs; };
    c.ChangePrefs = [this](const std::function<void(clientcore::Prefs&)>& change) {
      change(prefs);
      ++saves;
    };
    // Every character is 6 pixels wide at size 11, and in proportion at other sizes.
    c.Measure = [](std::string_view text, double size) {
      return static_cast<double>(text::CountCodePoints(text)) * 6 * size / 11;
    };
    c.Send = [this](protocol::Message m) { sent.push_back(std::move(m)); };
    c.Press = [this](std::string_view p) { presses.emplace_back(p); };
    c.ToggleWorldMap = [this] { ++worldMapToggles; };
    c.Tick = [this] { return tick; };
    c.InterfaceRuns = [this] { return interfaceRuns; };
    c.Input = [this]() -> const gfx::Input& { return input; };
    c.Pointer = [this] { return pointer; };
    c.Pressed = [this](gfx::Key k) { return down.contains(k); };
    c.ScreenSize = [this] { return screen; };
    c.Loads = [this](std::string_view path) { return loadable.contains(std::string(path)); };
    return c;
  }

  // One frame with these keys just pressed and this text typed.
  void frame(std::set<gfx::Key> keys, std::string typed = {}) {
    down = std::move(keys);
    input = gfx::Input{};
    input.Typed = std::move(typed);
    if (down.contains(gfx::Key::Backspace)) input.KeyTicks[static_cast<size_t>(gfx::Key::Backspace)] = 1;
  }
  void quiet() { frame({}); }

  // The list of open windows, parsed; null for "".
  json::Value state() {
    const std::string text = set().State();
    if (text.empty()) return json::Value();
    auto parsed = json::Parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : json::Value();
  }
  // The first open window of this kind.
  json::Value window(std::string_view kind) {
    const json::Value list = state();
    if (list.IsArray())
      for (const json::Value& w : list.Items())
        if (At(w, "kind").Text() == kind) return w;
    ADD_FAILURE() << "no window " << kind << " in " << set().State();
    return json::Value();
  }

  template <class T>
  const T* last() const {
    return sent.empty() ? nullptr : sent.back().As<T>();
  }

  void openWindow(protocol::Window w) { game.Apply(protocol::Message(std::move(w))); }

  uilayout::Layout layout;
  clientcore::Clicker clicks;
  clientcore::Prefs prefs;
  int saves = 0;
  std::vector<protocol::Message> sent;
  std::vector<std::string> presses;
  int worldMapToggles = 0;
  int64_t tick = 100;
  bool interfaceRuns = true;
  gfx::Input input;
  widgets::Pointer pointer;
  std::set<gfx::Key> down;
  gfx::Point screen{800, 600};
  std::set<std::string> loadable;

 private:
  std::optional<Set> set_;
};

}  // namespace tarvik::windows::testing
