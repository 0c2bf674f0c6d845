/*
 * Draws the interface art in code and hands it to an Output under ui/, as PNG files and one JPEG.
 * PutInterface runs the whole job: helpers return a Picture, it names and puts them, and the first
 * put or encode that fails ends the run with that error. The pixel positions of boards and wells
 * must agree with the numbers in ui/layout.toml, which sample/layout.cpp writes. The map pictures
 * are built from the Atlas and a map's tiles, and the world map from the minimap just made.
 * EncodeJpeg turns libjpeg's error jumps into a Result.
 */
#include "sample/interface.h"

#include <fmt/format.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/image/compose.h"
#include "sample/art.h"
#include "sample/preview.h"

namespace tarvik::sample {
namespace {

// A framed board: dark wood border with a lit top-left edge, gold rivets, a parchment or stone
// field inside.
image::Picture Board(int w, int h, bool parchment) {
  image::Picture pic(w, h);
  Pen p(pic, 0, 0);
  p.Box(0, 0, w, h, kOutline);
  p.Box(1, 1, w - 2, h - 2, kWoodDark);
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      // The grain runs in dashes 23 pixels long: x / 23 is constant across a strip and shifts the
      // dark rows from one strip to the next. In the first strip rows 11 and 22 are dark, in the
      // second rows 4 and 15.
      const bool grain = ((y * 7 + (x / 23) * 5) % 11) == 0;
      p.Dot(x, y, grain ? kWoodDark : Dither(x, y, 3) ? kWoodLight : kWood);
    }
  p.Box(2, 2, w - 4, 1, kWoodLight), p.Box(2, 2, 1, h - 4, kWoodLight);
  const Ink field = parchment ? kSandLight : kShadow;
  const Ink fieldShade = parchment ? kSand : kOutline;
  for (int y = 8; y < h - 8; ++y)
    for (int x = 8; x < w - 8; ++x) p.Dot(x, y, Dither(x, y, (x + y) % 9 == 0 ? 8 : 2) ? fieldShade : field);
  // The rim is dark at the top and left and lit at the bottom and right, the reverse of the outer
  // edge, which makes the field look sunk.
  p.Box(7, 7, w - 14, 1, kWoodDark), p.Box(7, 7, 1, h - 14, kWoodDark);
  p.Box(7, h - 8, w - 14, 1, kWoodLight), p.Box(w - 8, 7, 1, h - 14, kWoodLight);
  for (int cx : {4, w - 5})
    for (int cy : {4, h - 5})
      p.Dot(cx, cy, kGold), p.Dot(cx - 1, cy - 1, kSandLight), p.Dot(cx + 1, cy + 1, kWoodDark);
  return pic;
}

// A small wooden key with a minus or a plus cut in it, for the skills window's steps.
image::Picture StepKey(bool plus) {
  image::Picture pic(16, 16);
  Pen p(pic, 0, 0);
  p.Box(0, 0, 16, 16, kOutline);
  p.Box(1, 1, 14, 14, kWood);
  p.Box(1, 1, 14, 1, kWoodLight), p.Box(1, 1, 1, 14, kWoodLight);
  p.Box(2, 14, 13, 1, kWoodDark), p.Box(14, 2, 1, 13, kWoodDark);
  p.Box(4, 7, 8, 2, kSandLight);
  if (plus) p.Box(7, 4, 2, 8, kSandLight);
  return pic;
}

// A sunken slot or field drawn on a board.
void Well(image::Picture& pic, int x, int y, int w, int h) {
  Pen p(pic, 0, 0);
  p.Box(x, y, w, h, kOutline);
  p.Box(x + 1, y + 1, w - 2, h - 2, kShadow);
  // The lit edges come last, over the outline at the bottom and right; painted earlier, the
  // outline box would cover them.
  p.Box(x + 1, y + h - 1, w - 1, 1, kWoodLight), p.Box(x + w - 1, y + 1, 1, h - 1, kWoodLight);
}

// The layout names the inside of a well, one pixel in from its corner: the world view's well at
// (3, 135) gives the view at (4, 136), 544 by 416 inside, and the gauge wells at y 410, 433 and on
// give bars of 88 by 7 from y 411.
image::Picture Panel() {
  image::Picture pic = Board(800, 600, false);
  Well(pic, 3, 135, 546, 418);                                      // the world view
  Well(pic, 4, 4, 550, 122);                                        // the console
  for (int i = 0; i < 5; ++i) Well(pic, 568, 410 + i * 23, 90, 9);  // bars
  Well(pic, 560, 540, 216, 24);                                     // place line
  return pic;
}

// The inventory's 5 by 4 slots, laid over the panel at (584, 154) only while the inventory tab is
// open: the spell list takes the same place on its own tab.
image::Picture Slots() {
  image::Picture pic(164, 132);
  // Five slots of 32 with 2 pixels on each side make 164, and four make 132. The first slot lies
  // at (2, 2), so on the panel it starts at (586, 156), the layout's inventory corner.
  Well(pic, 0, 0, 164, 132);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) Well(pic, 2 + c * 32, 2 + r * 32, 32, 32);
  return pic;
}

// The minimap of a map: one pixel per tile, the average colour of what shows there.
image::Picture Minimap(const Atlas& atlas, const grid::Grid& map) {
  image::Picture pic(int(map.Width()), int(map.Height()));
  std::map<uint32_t, image::Color> average;
  // Averages are kept by graphic number, so a picture is averaged once however many tiles show it.
  // Only fully opaque pixels count, which keeps see-through surroundings out of the colour; with
  // none, n stays 0 and the division is skipped.
  auto colour = [&](uint32_t g) {
    auto it = average.find(g);
    if (it != average.end()) return it->second;
    const image::Picture tile = atlas.Picture(g);
    int64_t r = 0, gr = 0, b = 0, n = 0;
    for (int y = tile.Bounds().Y0; y < tile.Bounds().Y1; ++y)
      for (int x = tile.Bounds().X0; x < tile.Bounds().X1; ++x) {
        const image::Color c = tile.At(x, y);
        if (c.A < 255) continue;
        r += c.R, gr += c.G, b += c.B, ++n;
      }
    const image::Color c =
        n == 0 ? image::Color{} : image::Color::Straight(uint8_t(r / n), uint8_t(gr / n), uint8_t(b / n));
    average[g] = c;
    return c;
  };
  for (int y = 1; y <= map.Height(); ++y)
    for (int x = 1; x <= map.Width(); ++x) {
      const grid::Tile t = map.At(x, y);
      // Layers[3] hides the rest; Layers[2] shows, darkened, only where the tile is blocked;
      // otherwise the ground stays. Layers[1] is left out. A Layers[2] graphic with no opaque
      // pixel falls back to the ground colour.
      image::Color c = colour(t.Layers[0]);
      if (t.Layers[3] != 0)
        c = colour(t.Layers[3]);
      else if (t.Layers[2] != 0 && t.Blocked)
        c = image::Over(image::Color{0, 0, 0, 90}, colour(t.Layers[2]).A ? colour(t.Layers[2]) : c);
      pic.Set(x - 1, y - 1, c);
    }
  return pic;
}

// The world map of a map: its minimap enlarged on parchment, tinted like an old chart.
image::Picture WorldMap(const image::Picture& minimap) {
  image::Picture pic(400, 400);
  image::DrawScaled(pic, image::Rect::Sized(0, 0, 400, 400), minimap, image::Filter::Nearest);
  image::FillOver(pic, image::Rect::Sized(0, 0, 400, 400), image::Color{54, 48, 34, 64});
  return pic;
}

// A wooden key that closes a window: a frame lit at the top-left, with an X cut in it.
image::Picture CloseKey(int w, int h) {
  image::Picture pic(w, h);
  Pen p(pic, 0, 0);
  p.Box(0, 0, w, h, kOutline);
  p.Box(1, 1, w - 2, h - 2, kWood);
  p.Box(1, 1, w - 2, 1, kWoodLight), p.Box(1, 1, 1, h - 2, kWoodLight);
  p.Box(2, h - 2, w - 3, 1, kWoodDark), p.Box(w - 2, 2, 1, h - 3, kWoodDark);
  for (int i = 5; i < std::min(w, h) - 5; ++i) {
    p.Box(i, i, 2, 1, kSandLight);
    // The second stroke mirrors the first: at w = 20 and i = 5 the first fills columns 5 and 6,
    // this one 13 and 14.
    p.Box(w - 1 - i - 1, i, 2, 1, kSandLight);
  }
  return pic;
}

// The clock face of an hour: the sky's colour, the sun by day and the moon by night.
image::Picture Clock(int hour) {
  image::Picture pic(32, 32);
  Pen p(pic, 0, 0);
  const bool day = hour >= 7 && hour < 20;
  const bool dusk = hour == 6 || hour == 7 || hour == 19 || hour == 20;
  const Ink sky = day ? (dusk ? kRoofLight : kWaterLight) : kDeep;
  const Ink skyShade = day ? (dusk ? kRoof : kWater) : kShadow;
  p.Ball(16, 16, 14, 14, skyShade, sky, sky);
  // The body crosses the face from left to right over its half of the day.
  const double k = day ? (hour - 7 + 0.5) / 13.0 : std::fmod(hour + 4.5, 24.0) / 11.0;
  // The path is an arc. At hour 13, k is 6.5 / 13 = 0.5 and the sun stands at its highest, (16,
  // 9); at 7 it is at (6, 17) and at 19 at (25, 17). For the moon, hour 20 gives 0.5 / 11 and hour
  // 6 gives 10.5 / 11.
  const int bx = 6 + int(20 * k), by = 18 - int(10 * std::sin(3.1416 * k));
  if (day) {
    p.Ball(bx, by, 4, 4, kGold, kGold, kSandLight);
  } else {
    p.Ball(bx, by, 3, 3, kStone, kStoneLight, kWhite);
    p.Dot(8, 8, kWhite), p.Dot(22, 6, kStoneLight), p.Dot(25, 12, kWhite);
  }
  p.Box(2, 22, 28, 8, kNone);
  p.Ball(16, 24, 12, 3, kForest, kGrassDark, kGrass);  // the horizon
  p.Outline(32, 32);
  return pic;
}

// The base must stay the first member: error_exit gets only a pointer to it and casts that back to
// the whole struct.
struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

}  // namespace

Result<std::string> EncodeJpeg(const image::Picture& picture, int quality) {
  jpeg_compress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.base);
  // libjpeg's own error_exit ends the process, and the library does not expect the handler to
  // return, so this one jumps back to the setjmp below.
  err.base.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return Fail("jpeg: the encoder failed");
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(picture.Width());
  cinfo.image_height = JDIMENSION(picture.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so the input format is set before them; the quality
  // comes after, or they would replace it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(size_t(picture.Width()) * 3);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      // Read from the picture's own origin, as a cut picture need not start at (0, 0). Alpha is
      // dropped.
      const image::Color c = picture.At(picture.Bounds().X0 + x, picture.Bounds().Y0 + y);
      row[size_t(x) * 3] = c.R, row[size_t(x) * 3 + 1] = c.G, row[size_t(x) * 3 + 2] = c.B;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The buffer is complete and size final only after jpeg_finish_compress. jpeg_mem_dest leaves
  // the memory to the caller, so it is copied out and freed here.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

// Needs at least two maps, as the loading picture is taken from the second.
Result<void> PutInterface(Output& out, const Atlas& atlas, const Terrain& terrain,
                          const std::vector<SampleMap>& maps) {
  auto twice = [](const image::Picture& pic) {
    return image::Resized(pic, pic.Width() * 2, pic.Height() * 2, image::Filter::Nearest);
  };
  const image::Picture panel = Panel();
  TRY_VOID(out.PutPng("ui/panel.png", panel));
  TRY_VOID(out.PutPng("ui/panel@2x.png", twice(panel)));
  const image::Picture slots = Slots();
  TRY_VOID(out.PutPng("ui/slots.png", slots));
  TRY_VOID(out.PutPng("ui/slots@2x.png", twice(slots)));
  struct Window {
    const char* Name;
    int W, H;
    bool Parchment;
  };
  const Window windows[] = {{"options", 360, 420, true}, {"create", 800, 600, false},
                            {"skills", 340, 440, false}, {"shop", 480, 400, false},
                            {"sheet", 400, 320, false},  {"window", 320, 240, false},
                            {"amount", 220, 110, false}};
  for (const Window& w : windows) {
    image::Picture pic = Board(w.W, w.H, w.Parchment);
    // Two blocks of 5 by 6 wells, 232 apart. With shop.png at (160, 100) the first wells land at
    // (180, 160) and (412, 160), the layout's goods and mine corners. string_view makes this
    // compare text and not pointers.
    if (std::string_view(w.Name) == "shop")
      for (int side = 0; side < 2; ++side)
        for (int r = 0; r < 6; ++r)
          for (int c = 0; c < 5; ++c) Well(pic, 20 + side * 232 + c * 40, 60 + r * 40, 36, 36);
    if (std::string_view(w.Name) == "amount") Well(pic, 30, 40, 160, 24);
    TRY_VOID(out.PutPng(fmt::format("ui/{}.png", w.Name), pic));
    if (std::string_view(w.Name) == "window") TRY_VOID(out.PutPng("ui/window@2x.png", twice(pic)));
  }
  // A 400 square with a 16 pixel rim, and 24 more rows for the map buttons at y 424 to 444.
  TRY_VOID(out.PutPng("ui/worldmap.png", Board(432, 456, false)));
  TRY_VOID(out.PutPng("ui/close.png", CloseKey(20, 20)));
  TRY_VOID(out.PutPng("ui/minus.png", StepKey(false)));
  TRY_VOID(out.PutPng("ui/plus.png", StepKey(true)));
  for (const SampleMap& m : maps) {
    const image::Picture mini = Minimap(atlas, m.Tiles);
    TRY_VOID(out.PutPng(fmt::format("ui/minimap/{}.png", m.Number), mini));
    TRY_VOID(out.PutPng(fmt::format("ui/world/{}.png", m.Number), WorldMap(mini)));
  }
  // The minimap's marks: a lit dot for each kind of character, outlined so it shows on any ground.
  const std::pair<const char*, Ink> marks[] = {
      {"self", kWhite}, {"creature", kRoof}, {"citizen", kCloth}, {"criminal", kRoofDark}};
  for (const auto& [kind, ink] : marks) {
    image::Picture dot(5, 5);
    Pen p(dot, 0, 0);
    p.Box(1, 0, 3, 5, kOutline), p.Box(0, 1, 5, 3, kOutline);
    p.Box(1, 1, 3, 3, ink);
    p.Dot(1, 1, kWhite);
    TRY_VOID(out.PutPng(fmt::format("ui/minimap/{}.png", kind), dot));
  }
  for (int hour = 0; hour < 24; ++hour) {
    const image::Picture face = Clock(hour);
    TRY_VOID(out.PutPng(fmt::format("ui/clock/{}.png", hour), face));
    if (hour == 12) TRY_VOID(out.PutPng("ui/clock/12@2x.png", twice(face)));
  }
  (void)terrain;

  // The loading picture: the forest clearing at dusk, darkened toward the edges.
  const SampleMap& forest = maps.at(1);
  image::Picture scene = DrawMap(atlas, forest.Tiles, 38, 38, 25, 19, true);
  image::Picture wide =
      image::Resized(scene, 800, 608, image::Filter::Nearest).Sub(image::Rect{0, 4, 800, 604}).Clone();
  // Of the 608 rows, 4 are cut at the top and 4 at the bottom. The cut picture keeps its origin,
  // so its rows run from 4 to 603.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const double dx = (x - 400) / 400.0, dy = (y - 300) / 300.0;
      // The darkening grows with the squared distance from the centre: the middle gets the least,
      // 30, the middle of an edge 140, and a corner 2 * 140 = 280, held to 220.
      const int shade = std::clamp(int((dx * dx + dy * dy) * 140), 30, 220);
      wide.Set(x, y + 4,
               image::Over(image::Color{0, 0, uint8_t(shade / 6), uint8_t(shade)}, wide.At(x, y + 4)));
    }
  TRY(std::string jpeg, EncodeJpeg(wide, 88));
  out.Put("ui/bosquefinal.jpg", std::move(jpeg));
  return {};
}

}  // namespace tarvik::sample
