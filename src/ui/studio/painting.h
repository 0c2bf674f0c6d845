// Painting the draft world with a library graphic: which graphics this game can paint, the one
// editor request that paints a rectangle with one (tiles on a layer, or a terrain with its
// borders) and the report of what it did. The place is asked with the studio's marking tool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "creator/studio/request.h"
#include "foundation/error/error.h"
#include "model/biblioteca/records.h"

namespace tarvik::studiomode {

class Studio;

inline constexpr size_t kMaxPaints = 256;
inline constexpr std::string_view kPaintTitle = "¿DÓNDE PINTO?";

// Why the asset cannot be painted in a game of mod `mod`; empty when it can.
std::string CannotPaint(const biblioteca::Ficha& asset, std::string_view mod);

// A rectangle of tiles, corners included, x1 <= x2 and y1 <= y2.
struct TileArea {
  int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool One() const { return X1 == X2 && Y1 == Y2; }
};

// The request that paints the area of map `map` with the asset.
studio::Request PaintRequest(int64_t map, TileArea area, const biblioteca::Ficha& asset,
                             std::string_view mod);

// The notice for a painting's answer: the text and whether it is bad news; `refresh` says the
// draft changed.
struct PaintReport {
  std::string Text;
  bool Bad = false;
  bool Changed = false;
};
PaintReport ReportPaint(const Result<studio::Reply>& reply, std::string_view name, int64_t map,
                        TileArea area);

// Sends the painting in the background and reports it on the frame loop.
void PaintAt(Studio& studio, int64_t map, TileArea area, const biblioteca::Ficha& asset,
             const std::string& mod);

}  // namespace tarvik::studiomode
