// Inside the package's tests: a small opened game to draw. Sheets 1 to 5 are solid squares of 32
// pixels (white, green, red, blue, yellow), sheet 6 is 8 by 8 red; graphics 1 to 6 show them
// whole, graphic 30 is an animation of graphic 6. Map 1 is 40 by 40 and lets rain fall, tile
// (5, 5) lies under a roof; map 2 is a classic 100 by 100, maps 3 and 4 are 300 by 300. The player
// (actor 7, "Ana") stands on tile (10, 10) of map 1.
#pragma once

#include <memory>
#include <string>

#include "foundation/files/memory_tree.h"
#include "game/clientcore/game.h"
#include "game/render/images.h"
#include "game/render/test_ink.h"
#include "game/stage/stage.h"
#include "model/uilayout/layout.h"
#include "platform/font/builtin.h"
#include "platform/gfx/test_window.h"
#include "ui/worldview/draw_world.h"

namespace tarvik::worldview::testing {

inline constexpr uint32_t kPlayer = 7;
inline constexpr gfx::Color kWhite{255, 255, 255, 255}, kGreen{0, 255, 0, 255}, kRed{255, 0, 0, 255},
    kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};

inline std::shared_ptr<content::Shared> SmallShared() {
  auto shared = std::make_shared<content::Shared>();
  auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
  shared->WorldShape = shape;
  grid::Grid one = grid::Grid::Sized(40, 40);
  one.SetShape(shape);
  one.SetRain(true);
  one.Set(5, 5, grid::Tile{.Trigger = 4});
  grid::Grid two = grid::Grid::Sized(100, 100);
  two.SetShape(shape);
  grid::Grid three = grid::Grid::Sized(300, 300);
  three.SetShape(shape);
  shared->Maps[1] = std::move(one);
  shared->Maps[2] = std::move(two);
  grid::Grid four = grid::Grid::Sized(300, 300);
  four.SetShape(shape);
  shared->Maps[3] = std::move(three);
  shared->Maps[4] = std::move(four);
  for (int64_t g = 1; g <= 5; ++g) shared->Animations.Graphics[g] = {.Sheet = g, .W = 32, .H = 32};
  shared->Animations.Graphics[6] = {.Sheet = 6, .W = 8, .H = 8};
  shared->Animations.Graphics[30] = {.Frames = {6}, .Speed = 1};
  return shared;
}

class ArtTest : public gfx::testing::GfxTest {
 protected:
  ArtTest() : shared(SmallShared()), game(clientcore::GameContent::Of(shared, nullptr)) {
    const gfx::Color colours[] = {kWhite, kGreen, kRed, kBlue, kYellow};
    for (int i = 0; i < 5; ++i) sheet(i + 1, 32, 32, colours[i]);
    sheet(6, 8, 8, kRed);
    game.Apply(protocol::EnterWorld{.ID = kPlayer});
    game.Apply(protocol::ChangeMap{.Map = 1, .Name = "plaza"});
    game.Apply(protocol::Spawn{.ID = kPlayer, .Name = "Ana", .X = 10, .Y = 10, .Heading = 3});
  }

  void sheet(int64_t n, int w, int h, gfx::Color c) {
    image::Picture p(w, h);
    p.Fill(c);
    add("graphics/" + std::to_string(n) + ".png", p);
  }
  void add(const std::string& name, const image::Picture& p) {
    auto bytes = image::EncodePng(p);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(
        tree.Add(name, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size())).has_value());
  }
  // Moves the player to a tile of another map.
  void goTo(uint16_t map, uint16_t x, uint16_t y) {
    game.Apply(protocol::ChangeMap{.Map = map, .Name = "mapa"});
    game.Apply(protocol::Spawn{.ID = kPlayer, .Name = "Ana", .X = x, .Y = y, .Heading = 3, .Look = look});
  }
  Art art() { return {images, *shared, layout, sans}; }
  stage::Moment moment() const { return {.Tick = 0}; }

  std::shared_ptr<content::Shared> shared;
  clientcore::Game game;
  files::MemoryTree tree;
  render::Images images{tree};
  uilayout::Layout layout;
  widgets::Sans sans = font::LoadBuiltin().value().Text;
  stage::Stage stage;
  protocol::Look look;
};

}  // namespace tarvik::worldview::testing
