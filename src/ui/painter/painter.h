// The painter of script draw lists: every script-driven interface (the base interface and the
// server's scripts on the play screen, character creation, the studio panel, the spectator
// views) hands its frame's flat draw list here, and the painter turns it into pixels on a canvas,
// item by item in list order. Pictures named by an item's address ("skarn://ui/...",
// "skarn://view/...", "skarn://grh/7", ...) are resolved and drawn here too.
//
// One Painter serves one opened game and lives on the frame loop:
//
//   painter::Painter painter({.Images = images, .Files = files, .Shared = &shared, .Text = faces.Text});
//   ...each frame:
//   painter.Draw(canvas, output.GUI, tick, &views);
//   painter.Settle();  // lets go of library pictures the reader evicted
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/tree.h"
#include "foundation/text/text_key.h"
#include "game/render/canvas.h"
#include "game/render/images.h"
#include "game/scene/sprite.h"
#include "model/content/shared.h"
#include "platform/font/font.h"
#include "platform/gfx/window.h"
#include "scripting/dmgui/draw.h"
#include "ui/painter/lib_pictures.h"
#include "ui/painter/round_shapes.h"

namespace tarvik::painter {

// A picture the engine draws itself ("minimap", "radio", ...), given the item's rectangle in
// whole pixels, corners in order.
using View = std::function<void(const render::Canvas&, const gfx::Rect&)>;
using Views = std::map<std::string, View, std::less<>>;

// The interface's text face weights: a font name ending in "Bold" takes the bold one.
inline constexpr float kRegular = 400;
inline constexpr float kBold = 700;

// The premultiplied colour of 0xRRGGBB at a transparency (0 opaque, 1 and above invisible).
gfx::Color Rgba(uint32_t rgb, double transparency);
// Ascent plus descent at the face's size; the line gap is left out.
double LineHeight(const font::Face& face);

// What a painter draws from: the game's image cache and files (the stack's layered view, which
// refuses names that lead out), its animations and effects, and the interface's text face.
struct Sources {
  render::Images* Images = nullptr;
  const files::Tree* Files = nullptr;
  const content::Shared* Shared = nullptr;
  std::shared_ptr<const font::Font> Text;
};

class Painter {
 public:
  explicit Painter(Sources sources);

  // Paints the items in list order, each over the earlier ones. `tick` counts frames at 60 a
  // second (it drives the animated game graphics); `views` may be null (no views offered).
  void Draw(const render::Canvas& canvas, std::span<const dmgui::Draw> list, int64_t tick,
            const Views* views) const;
  // One item's text and caret.
  void Text(const render::Canvas& canvas, const dmgui::Draw& item) const;
  // One item's picture by its address; never fails, draws nothing for an address it cannot use.
  void Image(const render::Canvas& canvas, const dmgui::Draw& item, int64_t tick, const Views* views) const;

  // An inventory icon: at most 32 x 32 pixels from the top-left corner of the first frame of the
  // graphic, unscaled, at (x, y).
  void Icon(const render::Canvas& canvas, int64_t graphic, int x, int y) const;
  // The size of a picture of the game's files from its header; none when it is missing or
  // cannot be read.
  std::optional<gfx::Size> ImageSize(std::string_view path) const;

  // The sprites of "fx/N", "grh/N", "icon/N" and "char/B/H" (the scheme optional), at their own
  // offsets; none for anything else.
  std::vector<scene::Sprite> GameSprites(std::string_view address, int64_t tick) const;
  // A character of body B and head H facing south, its tile's top-left corner at (0, 0).
  std::vector<scene::Sprite> CharacterSprites(int64_t body, int64_t head) const;

  // The library pictures that "skarn://lib/" and "skarn://prefab/" addresses show; the studio sets
  // them while its library is open and clears them (null) when it closes.
  void UseLibrary(std::shared_ptr<LibPictures> library);
  // On the frame loop, once a frame: lets go of the GPU images of evicted library pictures.
  void Settle();

 private:
  void item(const render::Canvas& canvas, const dmgui::Draw& item, int64_t tick, const Views* views) const;
  void picture(const render::Canvas& canvas, const dmgui::Draw& item, std::string_view path) const;
  void library(const render::Canvas& canvas, const dmgui::Draw& item) const;
  void fit(const render::Canvas& canvas, const dmgui::Draw& item, int64_t tick) const;
  font::Face faceOf(const dmgui::Draw& item) const;
  void sprites(const render::Canvas& canvas, std::span<const scene::Sprite> sprites, double x,
               double y) const;

  // The lines of the wrapped texts drawn lately: a script's texts stay the same from frame to
  // frame, and wrapping measures every word. Keyed by the text, the box's width and the size;
  // when full it starts again.
  class Wraps {
   public:
    const std::vector<std::string>& Lines(std::string_view text, double width,
                                          const std::shared_ptr<const font::Font>& sans, double size);

   private:
    text::TextKeyMap<std::vector<std::string>, double, double> kept_;  // by width and size
    std::vector<std::string> scratch_;                                 // the lines of a text too long to keep
  };

  Sources sources_;
  std::shared_ptr<LibPictures> library_;
  mutable Wraps wraps_;
  mutable std::unique_ptr<grid::Grid> stage_;
  mutable RoundShapes shapes_;  // the empty map characters stand on, made on first use
};

// The part `from` of an interface picture scaled to w x h at (x, y), every channel times the
// opacity; through the picture's high-resolution twin on an enlarged canvas when it has one.
void DrawPart(const render::Canvas& canvas, const gfx::Image& picture, const gfx::Rect& from, double x,
              double y, double w, double h, float opacity);

// The sprites scaled and moved to fit whole into the box, centred: shrunk smoothly, grown only by
// whole factors up to 4. None when there are no sprites or the box is empty.
std::vector<scene::Sprite> FitSprites(std::span<const scene::Sprite> sprites, double x, double y, double w,
                                      double h);

}  // namespace tarvik::painter
