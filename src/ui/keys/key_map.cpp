/*
 * Turns a checked layout and key file into named chords, then, tick by tick, into the names that
 * fired. Build fills the map, Scan gathers the names down now and hands them to the release
 * tracker, and that tracker's answer replaces the previous fired set. Held and FullscreenKeyed
 * read the input through the chords instead, so claims and scan order do not touch them.
 */
#include "ui/keys/key_map.h"

#include <algorithm>

#include <fmt/format.h>

namespace tarvik::keys {

bool KeyChord::Held(const gfx::Input& input) const {
  return Key.Held(input) > 0 && (!Shift || ShiftHeld(input));
}

Result<KeyMap> KeyMap::Build(const uilayout::Layout& layout, const uilayout::Keys& keys) {
  TRY_VOID(layout.Check());
  TRY_VOID(keys.Check([](std::string_view name) { return KeyCodeOf(name).has_value(); }));
  TRY_VOID(keys.CheckSheets(layout));
  KeyMap map;
  for (uilayout::Binding& binding : keys.Bindings()) {
    const std::optional<KeyCode> code = KeyCodeOf(binding.Key.Key);
    if (!code) return Fail("{}: no key is called {}", binding.Name, binding.Key.Key);  // Check let it by
    map.bindings_[std::move(binding.Name)].push_back({*code, binding.Key.Shift});
  }
  map.walk_.Latest = keys.LatestWalkKey();
  return map;
}

const std::vector<KeyChord>* KeyMap::Find(std::string_view name) const {
  const auto found = bindings_.find(name);
  return found == bindings_.end() ? nullptr : &found->second;
}

bool KeyMap::down(const gfx::Input& input, const std::vector<KeyChord>& chords) const {
  return std::ranges::any_of(chords, [&](const KeyChord& chord) {
    if (chord.Shift && !ShiftHeld(input)) return false;
    // A pair is down when at least one of its sides is held and unclaimed, so a claim on one
    // Control leaves the other working.
    bool free = false;
    chord.Key.ForEach(
        [&](gfx::Key key) { free = free || (input.Held(key) > 0 && !claimed_[static_cast<size_t>(key)]); });
    return free;
  });
}

void KeyMap::Scan(int64_t tick, const gfx::Input& input, std::span<const gfx::Key> taken) {
  for (const gfx::Key key : taken) {
    // The range check matters because bitset::set throws for a position past its end. Claims go in
    // before the bindings are read, so a key taken on this tick is already ignored.
    if (static_cast<size_t>(key) < gfx::kKeyCount) claimed_.set(static_cast<size_t>(key));
  }
  std::set<std::string> downNow;
  for (const auto& [name, chords] : bindings_) {
    // Full screen acts on the press, through FullscreenKeyed, so it stays out of the release
    // logic.
    if (name != "fullscreen" && down(input, chords)) downNow.insert(name);
  }
  for (size_t key = 0; key < gfx::kKeyCount; ++key) {
    if (claimed_[key] && input.KeyTicks[key] == 0) claimed_.reset(key);
  }
  const std::vector<std::string> released = release_.Scan(tick, downNow);
  fired_ = {released.begin(), released.end()};
}

bool KeyMap::Held(const gfx::Input& input, std::string_view name) const {
  const std::vector<KeyChord>* chords = Find(name);
  return chords != nullptr && std::ranges::any_of(*chords, [&](const KeyChord& c) { return c.Held(input); });
}

std::vector<std::string> KeyMap::NamesStartingWith(std::string_view prefix) const {
  std::vector<std::string> names;
  // The map is sorted, so the names sharing a prefix form one run that starts at lower_bound.
  for (auto it = bindings_.lower_bound(prefix); it != bindings_.end() && it->first.starts_with(prefix);
       ++it) {
    if (it->first.size() > prefix.size()) names.push_back(it->first);
  }
  return names;
}

bool Pressed(const gfx::Input& input, gfx::Key key) {
  if (key == gfx::Key::Return && AltHeld(input)) return false;
  return input.JustPressed(key);
}

bool FullscreenKeyed(const KeyMap* bindings, const gfx::Input& input) {
  if (input.JustPressed(gfx::Key::Return) && AltHeld(input)) return true;
  if (bindings == nullptr) return input.JustPressed(gfx::Key::F11) && !AltHeld(input);
  const std::vector<KeyChord>* chords = bindings->Find("fullscreen");
  return chords != nullptr && std::ranges::any_of(*chords, [&](const KeyChord& chord) {
           return chord.Key.JustPressed(input) && (!chord.Shift || ShiftHeld(input));
         });
}

}  // namespace tarvik::keys
