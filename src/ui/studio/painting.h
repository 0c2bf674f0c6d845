// Painting the draft world with a library graphic: which graphics this game can paint, the one
// editor request that paints a rectangle with one (tiles on a layer, or a terrain with its
// borders), the report of what it did, and the place question over the world that picks the
// tile or the area, a pointer tool of the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "creator/studio/request.h"
#include "foundation/error/error.h"
#include "game/clientcore/tile.h"
#include "model/biblioteca/records.h"
#include "platform/gfx/geometry.h"
#include "ui/studio/tab.h"

namespace tarvik::studiomode {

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
void PaintAt(Studio& studio, int64_t map, TileArea area, const biblioteca::Ficha& asset, std::string mod);

// The answer of a place question: the map the game master is on, and the area (none: cancelled).
using PlaceDone = std::function<void(Studio&, int64_t map, std::optional<TileArea>)>;

// The place question over the world: a banner with the title, the prompt and two buttons; the
// tile under the cursor lit; a click marks a tile, a drag an area; Enter, "Listo" or a click
// inside the mark confirm; Escape or "Cancelar (Esc)" cancel. Walking stays possible.
class PlacePick final : public PointerTool {
 public:
  PlacePick(std::string title, std::string prompt, bool area, PlaceDone done);

  // Answers the question: with the mark when the input confirmed it, else as cancelled.
  void End(Studio& studio) override;
  bool Input(play::PlayHost& host, Studio& studio) override;
  bool Ended() const override { return ended_.has_value(); }
  void Draw(play::PlayHost& host, const Studio& studio, const render::Canvas& canvas) override;

  const std::string& Prompt() const { return prompt_; }
  // A click on a tile: true when it lies inside the mark; otherwise a new mark begins there.
  bool Press(clientcore::Tile tile);
  // The tile joins the mark being made.
  void Take(clientcore::Tile tile);
  void Release(clientcore::Tile tile);
  bool Marked() const { return marked_; }
  TileArea Mark() const;

 private:
  void finish(bool confirmed) {
    if (!ended_) ended_ = confirmed && marked_;
  }

  std::string title_, prompt_;
  bool area_ = false;
  PlaceDone done_;
  clientcore::Tile from_{}, to_{};
  bool marking_ = false, marked_ = false;
  gfx::Rect banner_{}, ok_{}, no_{};
  bool typingEnded_ = false;
  std::optional<bool> ended_;  // set by the input: confirmed with a mark, or not
};

}  // namespace tarvik::studiomode
