/*
 * Drives the window through its public calls and checks the record text, the presses passed on,
 * the commands sent and the pixels painted. The fixture collects commands and panel actions in two
 * lists, and tests move the player with goTo and the cursor by assignment. Layout sections are
 * changed in place between calls, since the window is handed the layout each time and keeps no
 * copy. Tests that paint bind the window first.
 */
#include "ui/worldview/worldmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/worldview/test_art.h"
#include "wire/protocol/actions.h"

namespace tarvik::worldview {
namespace {

using render::testing::InkOf;
using testing::kGreen;
using testing::kRed;
using testing::kWhite;

constexpr gfx::Color kBlack{0, 0, 0, 255};

// The window's origin is away from zero on purpose of the checks: a coordinate that was not moved
// by 100, 50 shows up as a wrong number.
class WorldMapTest : public testing::ArtTest {
 protected:
  WorldMapTest() {
    uilayout::WorldMap s;
    s.X = 100;
    s.Y = 50;
    s.Picture = "mapas/{map}.png";
    s.Area = {{10, 20, 210, 220}};  // 200 x 200 at (110, 70) on screen
    s.Marker = {.Side = 6, .Color = "#ff0000"};
    s.Close = {.Area = {{190, 0, 200, 10}}, .Picture = "x.png"};
    // The second button has no area, so in the record it shrinks to the origin itself, 100, 50,
    // 100, 50.
    s.Maps = {{.Map = 1, .Button = {.Area = {{0, 0, 5, 5}}}}, {.Map = 2, .Button = {.Picture = "b.png"}}};
    s.Labels = {{.Text = "Mapa {map_name}", .X = 4, .Y = 6, .Size = 12, .Color = "#ffffff"}};
    s.Buttons = {{.Action = "line:/salir", .Button = {.Down = "d.png"}}};
    layout.WorldMap = s;
  }
  WorldMapActions actions() {
    return {.Send = [this](protocol::Message m) { sent.push_back(m.As<protocol::Command>()->Text); },
            .Press = [this](std::string_view a) { pressed.emplace_back(a); },
            .Cursor = [this] { return cursor; }};
  }
  // Each call paints on a new blank screen, so the ink measured belongs to that call alone.
  image::Picture draw(const gfx::Rect& rect, bool marks = false) {
    gfx::Image screen = gfx::Image::New(400, 300);
    const render::Canvas canvas(screen);
    if (marks) {
      map.DrawMarks(canvas, art(), game, rect, cursor);
    } else {
      map.DrawIn(canvas, art(), game, rect);
    }
    return gfx::ReadPixels(screen);
  }

  WorldMap map;
  std::vector<std::string> sent, pressed;
  world::Point cursor;
};

// The whole text is compared, so the order and the spelling of the keys are checked along with the
// values.
TEST_F(WorldMapTest, ItsRecordHasTheWindowsPartsMovedByTheOrigin) {
  // A closed window has an empty record, not an empty object.
  EXPECT_EQ(map.State(layout, images, {}), "");
  map.Toggle(layout);
  ASSERT_TRUE(map.IsOpen());
  EXPECT_EQ(
      map.State(layout, images, {{"map_name", "plaza"}}),
      R"({"kind":"worldmap","background":"","origin":[100,50],"area":[110,70,310,270],)"
      R"("labels":[{"Text":"Mapa plaza","X":104,"Y":56,"Size":12,"Color":"#ffffff","Align":"","When":"","Bold":false}],)"
      R"("buttons":[{"Area":[290,50,300,60],"Picture":"x.png","Hover":"","Down":"","press":"worldmap:close"},)"
      R"({"Area":[100,50,105,55],"Picture":"","Hover":"","Down":"","press":"worldmap:map:0"},)"
      R"({"Area":[100,50,100,50],"Picture":"b.png","Hover":"","Down":"","press":"worldmap:map:1"},)"
      R"({"Area":[100,50,100,50],"Picture":"","Hover":"","Down":"d.png","press":"worldmap:button:0"}]})");
  // State loads the background to see whether it exists, so the window is bound before one is
  // named.
  auto bind = window_->Bind();
  sheet(70, 4, 4, kRed);
  layout.WorldMap->Background = "graphics/70.png";
  // With the close button unset the list begins with the first map's button.
  layout.WorldMap->Close = {};
  layout.WorldMap->Labels.clear();
  const std::string state = map.State(layout, images, {});
  EXPECT_NE(state.find(R"("background":"graphics/70.png")"), std::string::npos) << state;
  EXPECT_NE(state.find(R"("labels":[],"buttons":[{"Area":[100,50,105,55])"), std::string::npos) << state;
}

TEST_F(WorldMapTest, PressesPickMapsCarryOutButtonsAndClose) {
  map.Toggle(layout);
  // On map 2 the first button leads to another map and the second to the player's own.
  goTo(2, 5, 5);
  struct Case {
    std::string_view press;
    int64_t shown;
  };
  // The cases run in order on one window: the third leaves map 1 shown, and the bad presses after
  // it must not change that.
  for (const Case& c :
       {Case{"map:0", 1}, Case{"map:1", 2}, Case{"map:0", 1}, Case{"map:2", 1}, Case{"map:x", 1},
        Case{"map:-1", 1}, Case{"map:", 1}, Case{"map:99999999999999999999", 1}, Case{"nada:0", 1}}) {
    map.Press(c.press, layout, game, actions());
    EXPECT_EQ(map.Shown(game), c.shown) << c.press;
  }
  // A button for the map the player is on follows the player when the map changes.
  map.Press("map:1", layout, game, actions());
  // The press before stored no map, because map 2 was the current one, so the window now shows map
  // 1.
  goTo(1, 5, 5);
  EXPECT_EQ(map.Shown(game), 1);
  map.Press("button:0", layout, game, actions());
  // There is one button, so position 1 is out of range and adds nothing to the list.
  map.Press("button:1", layout, game, actions());
  EXPECT_EQ(pressed, (std::vector<std::string>{"line:/salir"}));
  EXPECT_TRUE(map.Press("close", layout, game, actions()));
  EXPECT_FALSE(map.IsOpen());
  // The answer is false here, unlike a bad press on an open window, which still gives true.
  EXPECT_FALSE(map.Press("button:0", layout, game, actions()));  // closed: nothing
  EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(WorldMapTest, APickTeleportsAGameMasterToTheTileUnderTheCursor) {
  map.Toggle(layout);
  cursor = {110 + 100, 70 + 50};  // map 1 is 40 tiles over 200 pixels: tile 20, 10
  map.Press("pick", layout, game, actions());
  // The cursor is on a valid tile, so it is the missing flag that keeps the command back.
  EXPECT_TRUE(sent.empty());
  // The flag reaches the game with the next goTo, which puts this look into its Spawn message.
  look.Flags = protocol::kLookMayWarp;
  goTo(1, 5, 5);
  map.Press("pick", layout, game, actions());
  cursor = {50, 50};  // outside the map
  map.Press("pick", layout, game, actions());
  // One command in the list also shows that the pick outside the map sent none.
  EXPECT_EQ(sent, (std::vector<std::string>{"telep 1 20 10"}));
}

TEST_F(WorldMapTest, KeysCloseItAndHoldTheScreensInputWhileOpen) {
  EXPECT_FALSE(map.Update(layout, true, false));
  map.Toggle(layout);
  EXPECT_TRUE(map.Update(layout, false, false));
  EXPECT_TRUE(map.IsOpen());
  // The closing tick still reports true, and the window is closed after it.
  EXPECT_TRUE(map.Update(layout, false, true));
  EXPECT_FALSE(map.IsOpen());
  map.Toggle(layout);
  EXPECT_TRUE(map.Update(layout, true, false));
  EXPECT_FALSE(map.IsOpen());
  // Without the section Toggle must leave the window closed.
  layout.WorldMap.reset();
  map.Toggle(layout);
  EXPECT_FALSE(map.IsOpen());
}

TEST_F(WorldMapTest, TheMapsPictureOrItsShrunkenDrawingOrOnlyBlack) {
  auto bind = window_->Bind();
  map.Toggle(layout);
  // The picture is 300 pixels wide and the rectangle 100, so the clip is put to work.
  image::Picture picture(300, 300);
  picture.Fill(kGreen);
  add("mapas/1.png", picture);
  const image::Picture withPicture = draw({100, 50, 200, 150});
  EXPECT_EQ(withPicture.At(150, 100), kGreen);
  EXPECT_EQ(withPicture.At(200, 100), gfx::Color{});  // clipped to the rectangle
  goTo(2, 5, 5);
  // The game reads its maps from this shared content, so tiles set here show in its drawing.
  grid::Grid& two = shared->Maps.at(2);
  for (int64_t y = 1; y <= 100; ++y) {
    for (int64_t x = 1; x <= 100; ++x) two.Set(x, y, grid::Tile{.Layers = {1}});
  }
  // Map 2 has no picture and is not large, so its white tiles are drawn shrunken.
  EXPECT_EQ(draw({100, 50, 200, 150}).At(150, 100), kWhite);
  goTo(3, 5, 5);  // 300 x 300 without a picture
  const image::Picture large = draw({100, 50, 200, 150});
  EXPECT_EQ(large.At(150, 100), kBlack);
  // Opaque black counts as ink, so the ground alone fills the rectangle.
  EXPECT_EQ(InkOf(large), (gfx::Rect{100, 50, 200, 150}));
}

TEST_F(WorldMapTest, TheMarkFollowsThePlayerOnlyOnTheCurrentMap) {
  auto bind = window_->Bind();
  map.Toggle(layout);
  // Map 1 is 40 tiles over 200 pixels from (100, 50); tile 10, 10 is at pixel (150, 100).
  const image::Picture here = draw({100, 50, 300, 250}, true);
  EXPECT_EQ(here.At(150, 100), kRed);
  // A side of 6 centred on 150, 100 reaches three pixels each way.
  EXPECT_EQ(InkOf(here), (gfx::Rect{147, 97, 153, 103}));
  // Ringed: a two-pixel line inside the circle's edge.
  layout.WorldMap->Marker = {.Side = 12, .Color = "#ff0000", .Border = "#00ff00"};
  const image::Picture ringed = draw({100, 50, 300, 250}, true);
  EXPECT_EQ(ringed.At(150, 100), kRed);
  // A side of 12 starts at 144 and the line is two pixels wide, so 145 lies on it; the tolerance
  // allows for smoothed edges.
  gfx::testing::expectNear(ringed.At(145, 100), kGreen, 40, "ring at the left edge");
  map.Press("map:1", layout, game, actions());
  EXPECT_TRUE(InkOf(draw({100, 50, 300, 250}, true)).Empty());
}

TEST_F(WorldMapTest, TheCoordinatesNoteStaysInsideTheMap) {
  auto bind = window_->Bind();
  map.Toggle(layout);
  map.Press("map:1", layout, game, actions());  // another map: no mark of the player
  layout.WorldMap->Coords = {.Text = "{x},{y}", .DX = 10, .DY = 10, .Color = "#00ff00"};
  cursor = {200, 100};
  // The offset puts the note at 210, 110, well inside the map, so it is not pulled back. The
  // bounds below leave a pixel for the letters' edges.
  const gfx::Rect near = InkOf(draw({100, 50, 300, 250}, true));
  cursor = {295, 245};  // the note would leave the map at the bottom right
  const gfx::Rect corner = InkOf(draw({100, 50, 300, 250}, true));
  EXPECT_GE(near.X0, 210 - 1);
  EXPECT_GE(near.Y0, 110 - 1);
  EXPECT_LE(corner.X1, 300 + 1);
  EXPECT_LE(corner.Y1, 250 + 1);
  // Outside the map there is no tile, so no note is written.
  cursor = {50, 50};
  EXPECT_TRUE(InkOf(draw({100, 50, 300, 250}, true)).Empty());
}

TEST_F(WorldMapTest, TheNoteFlipsOnlyWhenAFlippedTextIsSet) {
  auto bind = window_->Bind();
  map.Toggle(layout);
  layout.WorldMap->Here = {
      .Text = "Aqui", .FlipX = 20, .DX = 10, .FlippedDX = -60, .DY = -4, .Color = "#ffffff"};
  // The mark's corner is at x 147, beyond 20 pixels right of the map's left edge at 100.
  const gfx::Rect plain = InkOf(draw({100, 50, 300, 250}, true));
  layout.WorldMap->Here.Flipped = "Aqui";
  const gfx::Rect flipped = InkOf(draw({100, 50, 300, 250}, true));
  EXPECT_GE(plain.X1, 157 + 10);
  // The flipped note starts at 147 - 60 = 87, and the bound of 97 leaves ten pixels for the first
  // letter's own margin.
  EXPECT_LE(flipped.X0, 147 - 50);
}

}  // namespace
}  // namespace tarvik::worldview
