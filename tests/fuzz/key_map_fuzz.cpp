// Reads a game's key file, and optionally its interface layout, from arbitrary text, builds the
// key bindings from them and runs them over arbitrary key presses and releases. The input is the
// keys text, a zero byte, the layout text (empty: the built-in layout), a zero byte, and then one
// byte for each key event: its low 7 bits choose the key, the high bit whether it goes down or up,
// and the key numbered 0 ends the tick. Whatever the text, nothing may crash or read out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "input_parts.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"
#include "platform/gfx/input.h"
#include "ui/keys/key_map.h"

namespace {

using namespace tarvik;

void Scan(keys::KeyMap& map, std::span<const uint8_t> events) {
  gfx::InputTracker tracker;
  std::vector<gfx::Key> taken;
  int64_t tick = 0;
  for (const uint8_t event : events) {
    const auto key = static_cast<gfx::Key>((event & 0x7f) % gfx::kKeyCount);
    if (key != gfx::Key::Unknown) {
      if (event & 0x80) {
        tracker.KeyUp(key);
      } else {
        tracker.KeyDown(key);
      }
      // Now and then the scripts take the key for themselves.
      if ((event & 0x60) == 0x60) taken.push_back(key);
      continue;
    }
    const gfx::Input input = tracker.Tick();
    map.Scan(++tick, input, taken);
    taken.clear();
    for (const std::string& name : map.FiredNames()) (void)map.Find(name);
    (void)map.Walk().Choose(map.Held(input, "walk_north"), map.Held(input, "walk_east"),
                            map.Held(input, "walk_south"), map.Held(input, "walk_west"));
    (void)map.NamesStartingWith("line:");
    (void)keys::FullscreenKeyed(&map, input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uilayout::Layout builtin = uilayout::BuiltinLayout();
  std::span<const uint8_t> input(data, size);
  const std::string_view keysText = fuzz::NextPart(input);
  const std::string_view layoutText = fuzz::NextPart(input);
  auto keys = uilayout::ParseKeys(keysText);
  if (!keys) return 0;
  const auto layout = layoutText.empty() ? Result<uilayout::Layout>(builtin) : uilayout::Parse(layoutText);
  if (!layout) return 0;
  auto map = keys::KeyMap::Build(*layout, *keys);
  if (!map) return 0;
  Scan(*map, input);
  return 0;
}
