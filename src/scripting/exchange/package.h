// What a script engine is started with: its script packages and the interface settings. These
// also open the stream to the script host process, so they list their fields like the per-frame
// records; the in-process picture-size lookup is the one member that never travels.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fields/fields.h"

namespace tarvik::exchange {

struct PictureSize {
  int64_t W = 0;
  int64_t H = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
  static constexpr auto Fields(auto& f) { return f("W", &PictureSize::W), f("H", &PictureSize::H); }
};

// The interface settings an engine is started with.
struct UI {
  fields::Bytes Layout;  // JSON of the base's interface (or character-creation) layout; empty for none
  std::string Screen;    // "" the game's, "create", "watch" or "studio"
  std::map<std::string, PictureSize> Sizes;  // by picture path, for the pictures the layout names
  // Asked instead of Sizes when set. It exists only in process and is not a listed field, so it
  // never travels; across the process boundary the other side answers from Sizes.
  std::function<std::optional<PictureSize>(std::string_view path)> SizeOf;
  bool Kit = false;  // the engine runs the interface kit (the built-in one or a base's copy)
  static constexpr auto Fields(auto& f) {
    return f("Layout", &UI::Layout), f("Screen", &UI::Screen), f("Sizes", &UI::Sizes), f("Kit", &UI::Kit);
  }
  // The size of a picture: from SizeOf when set, else from Sizes.
  std::optional<PictureSize> Size(std::string_view path) const;
};

// One script package.
struct Package {
  std::string Owner;                           // "base", a mod's id, or "core" for the interface kit
  std::string Name;                            // the display name
  std::map<std::string, fields::Bytes> Files;  // "/"-separated path inside the package to its source
  std::vector<std::string> Permissions;
  bool Required = false;  // the game cannot be played with this package's scripts refused
  bool Kit = false;       // a base's own copy of the interface kit
  friend bool operator==(const Package&, const Package&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Owner", &Package::Owner), f("Name", &Package::Name), f("Files", &Package::Files),
           f("Permissions", &Package::Permissions), f("Required", &Package::Required),
           f("Kit", &Package::Kit);
  }
  // Whether Permissions holds exactly that name.
  bool Has(std::string_view permission) const;
};

}  // namespace tarvik::exchange
