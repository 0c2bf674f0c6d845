// The key bindings of an opened game: built from its interface layout and key file, they name
// what each key does ("walk_north", "line:seg", "sheet:ayuda", "fullscreen"), and once a tick
// they turn the held keys into the bindings that fired. A bound action fires on the tick its
// key is let go, and only when the keys were scanned on the tick before as well, so a key
// released while the player typed or used a window does nothing.
//
// The application keeps one KeyMap and replaces it whole when a game brings its own interface:
//
//   TRY(keys::KeyMap map, keys::KeyMap::Build(layout, gameKeys));  // nothing changes on error
//   keyMap = std::move(map);
//   ...each play tick:
//   keyMap.Scan(tick, input, keysTheScriptsTook);
//   if (keyMap.Fired("attack")) ...
//   const auto heading = keyMap.Walk().Choose(keyMap.Held(input, "walk_north"), ...);
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "game/clientcore/input.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"
#include "platform/gfx/input.h"
#include "ui/keys/key_codes.h"

namespace tarvik::keys {

// One key of a binding, and whether Shift must be held with it.
struct KeyChord {
  KeyCode Key;
  bool Shift = false;
  friend bool operator==(const KeyChord&, const KeyChord&) = default;
  // Its key held now, with Shift when it asks for Shift (claims aside).
  bool Held(const gfx::Input& input) const;
};

using Bindings = std::map<std::string, std::vector<KeyChord>, std::less<>>;

class KeyMap {
 public:
  // Checks the layout, the keys (every key name must be one of AllKeys) and that every sheet the
  // keys bind is in the layout; the first failure comes back. Without a fullscreen list the
  // keys bind F11; an empty list binds no key (Alt+Enter still works, see FullscreenKeyed).
  static Result<KeyMap> Build(const uilayout::Layout& layout, const uilayout::Keys& keys);

  const Bindings& All() const { return bindings_; }
  const std::vector<KeyChord>* Find(std::string_view name) const;

  // One tick: keys the client scripts took stay claimed, and ignored here, until let go; then
  // the bindings (all but "fullscreen") that were down at the scan of the tick before and are
  // not now have fired.
  void Scan(int64_t tick, const gfx::Input& input, std::span<const gfx::Key> taken = {});
  // Fired at the last scan.
  bool Fired(std::string_view name) const { return fired_.contains(name); }
  const std::set<std::string, std::less<>>& FiredNames() const { return fired_; }

  // Any chord of the binding held now, claims aside (walking works while a script holds a key).
  bool Held(const gfx::Input& input, std::string_view name) const;
  // Binding names that begin with `prefix` and are longer than it, sorted ("line:").
  std::vector<std::string> NamesStartingWith(std::string_view prefix) const;

  // How the held walking keys choose a heading, by the key file's walk mode.
  clientcore::WalkKeys& Walk() { return walk_; }

 private:
  bool down(const gfx::Input& input, const std::vector<KeyChord>& chords) const;

  Bindings bindings_;
  std::bitset<gfx::kKeyCount> claimed_;
  clientcore::KeyRelease release_;
  std::set<std::string, std::less<>> fired_;
  clientcore::WalkKeys walk_;
};

// The key went down on this tick; Enter never while Alt is held, so that Alt+Enter, which
// toggles full screen, never opens the chat.
bool Pressed(const gfx::Input& input, gfx::Key key);

// The full screen chord went down on this tick: Alt+Enter always; then, with a game's bindings,
// any "fullscreen" chord; without bindings (the launcher's own screens) F11 without Alt.
bool FullscreenKeyed(const KeyMap* bindings, const gfx::Input& input);

}  // namespace tarvik::keys
