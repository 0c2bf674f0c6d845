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
#include "model/scriptpkg/package.h"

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
  using SizeLookup = std::function<std::optional<PictureSize>(std::string_view path)>;
  SizeLookup SizeOf;
  bool Kit = false;  // the engine runs the interface kit (the built-in one or a base's copy)
  static constexpr auto Fields(auto& f) {
    return f("Layout", &UI::Layout), f("Screen", &UI::Screen), f("Sizes", &UI::Sizes), f("Kit", &UI::Kit);
  }
  // The size of a picture: from SizeOf when set, else from Sizes.
  std::optional<PictureSize> Size(std::string_view path) const;
};

// One script package; gathered from a stack by scriptpkg::Collect.
using Package = scriptpkg::Package;

}  // namespace tarvik::exchange
