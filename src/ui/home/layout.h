// The fixed places of the home screen, in logical pixels of the 1024 by 600 launcher; a
// rectangle includes its minimum corner and excludes its maximum.
#pragma once

#include <array>
#include <string_view>

#include "platform/gfx/geometry.h"

namespace tarvik::home {

inline constexpr std::array<std::string_view, 4> kTabTitles{"JUGAR", "EXPLORAR", "PERSONAJES", "MIS JUEGOS"};

// Rail server i.
constexpr gfx::Rect RailRect(int i) { return {16, 74 + 64 * i, 68, 126 + 64 * i}; }
// Character card i of the play tab's row.
constexpr gfx::Rect CardRect(int i) { return {124 + 162 * i, 448, 274 + 162 * i, 548}; }

struct Button {
  gfx::Rect Rect;
  std::string_view Label;
};

inline constexpr Button kInstallCancel{{640, 392, 760, 428}, "Cancelar"};
inline constexpr Button kOriginalsUse{{548, 388, 760, 432}, "USAR ESTA CARPETA"};
inline constexpr Button kOriginalsCancel{{348, 400, 428, 422}, "Cancelar"};
inline constexpr Button kCacheLess{{348, 320, 388, 356}, "−"};
inline constexpr Button kCacheMore{{474, 320, 514, 356}, "+"};
inline constexpr Button kCacheDone{{640, 372, 760, 408}, "Listo"};
inline constexpr Button kSettingsDone{{640, 392, 760, 428}, "Listo"};

struct SettingsRow {
  std::string_view Label;
  gfx::Rect Switch;
  gfx::Rect Slider;
};
inline constexpr std::array<SettingsRow, 2> kSettingsRows{{
    {"Música", {714, 302, 760, 326}, {444, 311, 642, 317}},
    {"Sonidos", {714, 350, 760, 374}, {444, 359, 642, 365}},
}};

}  // namespace tarvik::home
