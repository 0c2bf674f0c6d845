#include "creator/graficos/draw.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/files/test_folder.h"
#include "foundation/json/reader.h"
#include "foundation/text/dense_testing.h"
#include "platform/font/bitmap_face.h"
#include "platform/image/codec.h"
#include "platform/image/compose.h"

namespace tarvik::graficos {
namespace {

using image::Color;

const Color kBackground = Color::Straight(32, 32, 36);
const Color kRed = Color::Straight(200, 0, 0), kGreen = Color::Straight(0, 200, 0);
const Color kBlue = Color::Straight(0, 0, 200);

// Sheet 1: a red tile at 0,0, a green one at 32,0, a blue 64×64 tree at 0,32 whose top-left pixel
// is half transparent. Graphic 4 is an animation of 2 then 1; graphic 5 lies on sheet 7, which
// is missing.
class DrawTest : public files::TestFolder {
 protected:
  void SetUp() override {
    image::Picture sheet(96, 96);
    sheet.Fill(image::Rect::Sized(0, 0, 32, 32), kRed);
    sheet.Fill(image::Rect::Sized(32, 0, 32, 32), kGreen);
    sheet.Fill(image::Rect::Sized(0, 32, 64, 64), kBlue);
    sheet.Set(0, 32, Color::Straight(0, 0, 200, 128));
    ASSERT_TRUE(image::WritePng(root() / "graphics" / "1.png", sheet));
    put("shared/anim.json",
        R"({"graphics":{"1":{"sheet":1,"w":32,"h":32},"2":{"sheet":1,"x":32,"w":32,"h":32},
      "3":{"sheet":1,"y":32,"w":64,"h":64},"4":{"frames":[2,1],"speed":4},"5":{"sheet":7,"w":32,"h":32},
      "6":{"sheet":1,"w":0,"h":32},"7":{"sheet":1,"x":9223372036854775807,"y":-9223372036854775807,
      "w":9223372036854775807,"h":9223372036854775807},"8":{"sheet":1,"x":16,"y":80,"w":32,"h":32}}})");
    auto art = LoadArt(root());
    ASSERT_TRUE(art) << art.error().Text();
    art_ = *art;
  }

  // One layer of the given pass over a W×H area at 10,5.
  AreaTiles area(int64_t w, int64_t h, std::vector<int64_t> graphics, bool centered = false,
                 std::string pass = "ground") {
    return {.X = 10, .Y = 5, .W = w, .H = h, .Layers = {{pass, centered}}, .Graphics = {std::move(graphics)}};
  }

  std::shared_ptr<Art> art_;
};

TEST_F(DrawTest, SizesFollowTheMarginsAndTheShownTiles) {
  const auto one = DrawArea(*art_, 10, 5, 11, 6, {.Grid = true}, area(1, 1, {1}));
  EXPECT_EQ(one.Width(), 66);
  EXPECT_EQ(one.Height(), 48);
  const auto whole = DrawArea(*art_, 3, 3, 3, 9, {}, area(3, 2, {1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(whole.Width(), 96);
  EXPECT_EQ(whole.Height(), 64);
  EXPECT_EQ(whole.At(0, 0), kRed);
  const auto part = DrawArea(*art_, 11, 5, 13, 6, {}, area(3, 2, {1, 2, 1, 1, 1, 1}));
  EXPECT_EQ(part.Width(), 64);
  EXPECT_EQ(part.Height(), 32);
  EXPECT_EQ(part.At(0, 0), kGreen);  // tile 11,5 first
}

TEST_F(DrawTest, PaintsStillFramesCentredTallGraphicsAndSkipsWhatCannotBeDrawn) {
  // Animated 4 shows its first frame (green); 5's sheet is missing; 6 has no width; 99 is unknown.
  // 7's rectangle is absurd; 8's reaches past the sheet's bottom edge and is cut there.
  const auto tiles = DrawArea(*art_, 0, 0, 0, 0, {}, area(6, 1, {4, 5, 6, 99, 7, 8}));
  EXPECT_EQ(tiles.At(5, 5), kGreen);
  for (const int x : {37, 69, 101, 133}) EXPECT_EQ(tiles.At(x, 5), kBackground) << x;
  EXPECT_EQ(tiles.At(160 + 5, 15), kBlue);
  EXPECT_EQ(tiles.At(160 + 5, 16), kBackground);
  EXPECT_EQ(tiles.At(160 + 31, 31), kBackground);
  // A missing sheet is not looked for again, even once the file is there.
  ASSERT_TRUE(image::WritePng(root() / "graphics" / "7.png", image::Picture(32, 32)));
  EXPECT_FALSE(art_->Sheet(7));

  // The 64×64 tree on tile 11,6 of a 3×3 area at 10,5: centred it stands from (16, 0), its
  // bottom on the tile's bottom; not centred it starts at the tile's corner (32, 32).
  std::vector<int64_t> cells(9, 0);
  cells[4] = 3;
  const auto centred = DrawArea(*art_, 0, 0, 0, 0, {}, area(3, 3, cells, true));
  EXPECT_EQ(centred.At(16, 1), kBlue);
  EXPECT_EQ(centred.At(79, 63), kBlue);
  EXPECT_EQ(centred.At(15, 10), kBackground);
  EXPECT_EQ(centred.At(80, 10), kBackground);
  EXPECT_EQ(centred.At(40, 64), kBackground);
  // The half transparent corner blends over the background.
  EXPECT_EQ(centred.At(16, 0), image::Over(Color::Straight(0, 0, 200, 128), kBackground));
  const auto plain = DrawArea(*art_, 0, 0, 0, 0, {}, area(3, 3, cells, false));
  EXPECT_EQ(plain.At(33, 33), kBlue);
  EXPECT_EQ(plain.At(31, 33), kBackground);
  // A graphic standing outside the shown tiles reaches into them: the tree's foot tile is shown alone.
  const auto foot = DrawArea(*art_, 11, 6, 12, 7, {}, area(3, 3, cells, true));
  EXPECT_EQ(foot.At(0, 0), kBlue);
  EXPECT_EQ(foot.At(31, 31), kBlue);
}

TEST_F(DrawTest, RoofsMarksAndDotsFollowTheirSwitches) {
  AreaTiles a = area(2, 1, {1, 1});
  a.Layers.push_back({"roof", false});
  a.Graphics.push_back({2, 0});
  a.Blocked = {false, true};
  EXPECT_EQ(DrawArea(*art_, 0, 0, 0, 0, {}, a).At(5, 5), kRed);
  EXPECT_EQ(DrawArea(*art_, 0, 0, 0, 0, {.Roofs = true}, a).At(5, 5), kGreen);

  const Color dot = Color::Straight(255, 32, 32);
  EXPECT_EQ(DrawArea(*art_, 0, 0, 0, 0, {}, a).At(32 + 16, 16), kRed);
  const auto dotted = DrawArea(*art_, 0, 0, 0, 0, {.Blocked = true}, a);
  EXPECT_EQ(dotted.At(32 + 15, 15), dot);
  EXPECT_EQ(dotted.At(32 + 17, 17), dot);
  EXPECT_EQ(dotted.At(32 + 18, 17), kRed);
  EXPECT_EQ(dotted.At(16, 16), kRed);  // the free tile has none

  AreaTiles m = area(3, 1, {1, 1, 1});
  m.Marks = {{10, 5, "npc"}, {11, 5, "item"}, {12, 5, "exit"}, {12, 5, "other"}};
  const auto marked = DrawArea(*art_, 0, 0, 0, 0, {}, m);
  EXPECT_EQ(marked.At(16 + 7, 16), Color::Straight(255, 64, 64));  // on the ring
  EXPECT_EQ(marked.At(16 + 9, 16), kRed);
  EXPECT_EQ(marked.At(16, 16), kRed);  // its centre left alone
  EXPECT_EQ(marked.At(32 + 12, 12), Color::Straight(255, 208, 48));
  EXPECT_EQ(marked.At(32 + 20, 20), Color::Straight(255, 208, 48));
  EXPECT_EQ(marked.At(32 + 21, 21), kRed);
  const Color exit = Color::Straight(64, 160, 255);
  for (const auto& [x, y] : {std::pair{2, 2}, {29, 29}, {3, 15}, {28, 15}, {15, 2}, {15, 29}})
    EXPECT_EQ(marked.At(64 + x, y), exit) << x << "," << y;
  for (const auto& [x, y] : {std::pair{1, 1}, {30, 30}, {4, 15}, {15, 4}, {16, 16}})
    EXPECT_EQ(marked.At(64 + x, y), kRed) << x << "," << y;
}

TEST_F(DrawTest, TheGridNumbersStandOverTheirColumnsAndBesideTheirRows) {
  // Shown tiles 8..11 by 4..6: column 10 is the third, row 5 the second.
  const auto got = DrawArea(*art_, 8, 4, 11, 6, {.Grid = true}, {});
  ASSERT_EQ(got.Width(), 34 + 3 * 32);
  ASSERT_EQ(got.Height(), 16 + 2 * 32);
  const auto expectText = [&](std::string_view text, int x, int top) {
    image::Picture want(got.Width(), got.Height());
    want.Fill(kBackground);
    font::DrawBitmapText(want, x, top, text, Color::Straight(240, 240, 240));
    for (int y = top; y < top + 13; ++y)
      for (int dx = 0; dx < font::BitmapFace::Width(text); ++dx)
        if (want.At(x + dx, y) != kBackground) {
          ASSERT_EQ(got.At(x + dx, y), want.At(x + dx, y)) << text << " " << dx << "," << y;
        }
  };
  expectText("10", 34 + 2 * 32 + 9, 1);
  expectText("5", 34 - 7 - 3, 16 + 32 + 9);
  // Lines: stronger on multiples of 5, over the tiles only, none in the corner.
  const Color strong = image::Over(Color::Straight(255, 255, 255, 96), kBackground);
  const Color faint = image::Over(Color::Straight(255, 255, 255, 48), kBackground);
  EXPECT_EQ(got.At(34 + 2 * 32, 40), strong);  // column 10
  EXPECT_EQ(got.At(34 + 32, 40), faint);       // column 9
  EXPECT_EQ(got.At(60, 16 + 32), strong);      // row 5
  EXPECT_EQ(got.At(60, 16), faint);            // row 4
  EXPECT_EQ(got.At(34 + 32, 10), kBackground);
}

TEST_F(DrawTest, TasksAskingForOneSheetAtOnceShareOneDecoding) {
  std::vector<image::Picture> got(8);
  std::vector<std::thread> tasks;
  for (auto& picture : got) tasks.emplace_back([&] { picture = art_->Sheet(1).value_or(image::Picture()); });
  for (auto& t : tasks) t.join();
  for (const auto& picture : got) {
    ASSERT_FALSE(picture.Empty());
    EXPECT_TRUE(picture.SharesPixels(got.front()));
  }
}

TEST_F(DrawTest, AHugeAreaFromAServerGivesAPictureThatCanBeHeld) {
  AreaTiles huge = area(int64_t{1} << 40, int64_t{1} << 40, {1});
  huge.X = -(int64_t{1} << 62);
  const auto got = DrawArea(*art_, 0, 0, 0, 0, {.Grid = true}, huge);
  EXPECT_EQ(got.Width(), 34 + 254 * 32);
  EXPECT_EQ(got.Height(), 16 + 254 * 32);
  EXPECT_EQ(got.At(40, 20), kRed);
}

// The base is any game's, a server's among them: its animation table is decoded within one
// file's budget, so a dense list of frames is refused before its values are made.
TEST_F(DrawTest, AnAnimationTableThatDoesNotDecodeIsNamed) {
  const struct {
    const char* name;
    std::string text;
    const ErrorKind* kind;
  } cases[] = {
      {"cut short", "{", &json::kSyntax},
      {"dense", text::testing::DenseList(R"({"graphics": {"1": {"frames": [)", 2'000'000, "]}}}"),
       &json::kTooLarge},
  };
  for (const auto& c : cases) {
    put("shared/anim.json", c.text);
    auto broken = LoadArt(root());
    ASSERT_FALSE(broken) << c.name;
    EXPECT_TRUE(broken.error().Is(*c.kind)) << c.name << ": " << broken.error().Text();
    EXPECT_TRUE(broken.error().Text().starts_with("shared/anim.json: "))
        << c.name << ": " << broken.error().Text();
  }
  EXPECT_FALSE(LoadArt(root() / "nada"));
}

}  // namespace
}  // namespace tarvik::graficos
