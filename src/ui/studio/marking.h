// Asking the game master to mark a point or an area of the world: a banner over the world view
// with a title, the request's text and two buttons, the tile under the cursor outlined, and the
// mark made by clicking or dragging over tiles. Enter, "Listo" or a click inside the mark
// confirms; Escape or "Cancelar (Esc)" cancels. The answer goes to whoever asked: the assistant's
// tool through a one-place queue, with a chat line, or another piece of the studio through the
// function it gave. One request is open at a time, in the panel's pointer slot.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/tasks/channel.h"
#include "game/clientcore/tile.h"
#include "platform/gfx/geometry.h"
#include "ui/studio/tab.h"

namespace tarvik::studiomode {

inline constexpr std::string_view kMarkTitle = "¿DÓNDE QUERÉS LA SELECCIÓN?";

// The answer: the map the game master is on when the request ends and the mark's corners, lowest
// first. A cancelled answer marks nothing and is not written.
struct Selection {
  int64_t Map = 0, X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool Cancelled = false;
  static constexpr auto Fields(auto& f) {
    return f("mapa", &Selection::Map), f("x1", &Selection::X1), f("y1", &Selection::Y1),
           f("x2", &Selection::X2), f("y2", &Selection::Y2);
  }
};
// Where an assistant's request is answered: written once, by the frame loop.
using AnswerQueue = std::shared_ptr<tasks::Channel<Selection>>;

// What the marking reads of one tick.
struct MarkInput {
  gfx::Point Cursor;
  bool Held = false;        // the left button is down
  bool Clicked = false;     // it went down this tick
  bool ClickTaken = false;  // an interface took this tick's click
  bool Escape = false, Enter = false;
  gfx::Rect View;                                      // the world view on the screen
  std::function<clientcore::Tile(gfx::Point)> TileOf;  // any screen point's tile
};

class Picker final : public PointerTool {
 public:
  struct Request {
    std::string Title;  // empty: the assistant's title
    std::string Prompt;
    bool Area = false;
    AnswerQueue Answer;                                   // the assistant's requests
    std::function<void(Studio&, const Selection&)> Done;  // other requests
  };
  explicit Picker(Request request);
  ~Picker() override;

  const std::string& Prompt() const { return request_.Prompt; }
  bool Answers(const AnswerQueue& queue) const { return queue && request_.Answer == queue; }
  // The assistant's request (answered on a queue), which the panel shows.
  bool Asking() const { return request_.Answer != nullptr; }

  // A click on a tile: true when it lies inside the mark; else a new mark begins there.
  bool Press(clientcore::Tile tile);
  // One tick's input: may end the request (Ended), confirmed or not.
  void Mark(const MarkInput& in);
  // The status line under the request's text.
  std::string Status(int64_t map) const;
  // The banner's rectangle for the world view and a number of prompt lines, and its buttons.
  static gfx::Rect BannerOf(const gfx::Rect& view, size_t lines);
  static gfx::Rect OkOf(const gfx::Rect& banner);
  static gfx::Rect NoOf(const gfx::Rect& banner);
  // Where the banner and its buttons are drawn, for the input of the next ticks.
  void Laid(const gfx::Rect& view, size_t lines);

  void End(Studio& studio) override;
  bool Input(play::PlayHost& host, Studio& studio) override;
  bool Ended() const override { return ended_.has_value(); }
  void Draw(play::PlayHost& host, const Studio& studio, const render::Canvas& screen) override;

 private:
  void take(clientcore::Tile tile);
  void finish(bool confirmed) {
    if (!ended_) ended_ = confirmed && marked_;
  }
  // The mark's corners in order.
  Selection ordered(int64_t map) const;

  Request request_;
  clientcore::Tile from_{}, to_{};
  bool marking_ = false, marked_ = false;
  std::optional<bool> ended_;  // set by the input: confirmed with a mark, or not
  bool delivered_ = false;
  // From the last drawing; empty until then, so that no click hits them.
  gfx::Rect banner_{}, ok_{}, no_{};
};

}  // namespace tarvik::studiomode
