#include "ui/studio/marking.h"

#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "ui/studio/studio.h"

namespace tarvik::studiomode {
namespace {

constexpr gfx::Rect kView{0, 0, 640, 480};

// A game on map 3 with its console, for the answers and their chat lines.
class MarkingTest : public ::testing::Test {
 protected:
  MarkingTest() {
    clientcore::GameContent content;
    content.Maps[3] = std::make_shared<const grid::Grid>(grid::Grid::Sized(40, 40));
    game_ = std::make_unique<clientcore::Game>(std::move(content));
    game_->Apply(protocol::Message(protocol::EnterWorld{.ID = 1}));
    game_->Apply(protocol::Message(protocol::ChangeMap{.Map = 3, .Name = "Costa"}));
    studio_.Bind(*game_, nullptr);
  }

  // Tiles of 32 pixels from the screen's corner: tile (x, y) lies at x*32, y*32.
  static MarkInput at(clientcore::Tile t) {
    return {.Cursor = {int(t.X) * 32 + 5, int(t.Y) * 32 + 5}, .View = kView, .TileOf = [](gfx::Point p) {
              return clientcore::Tile{p.X / 32, p.Y / 32};
            }};
  }
  static MarkInput down(clientcore::Tile t) {
    MarkInput in = at(t);
    in.Held = in.Clicked = true;
    return in;
  }
  static MarkInput held(clientcore::Tile t) {
    MarkInput in = at(t);
    in.Held = true;
    return in;
  }

  Picker asking(bool area) {
    return Picker({.Prompt = "¿Dónde va el bosque?", .Area = area, .Answer = queue_});
  }
  Selection answer() {
    auto got = queue_->TryReceive();
    EXPECT_TRUE(got);
    return got.value_or(Selection{});
  }
  std::string lastChat() const {
    const auto& lines = game_->Console.Lines();
    return lines.empty() ? "" : lines.back().Text;
  }

  std::unique_ptr<clientcore::Game> game_;
  Studio studio_{studiomode::Setup{}};
  AnswerQueue queue_ = std::make_shared<tasks::Channel<Selection>>(1);
};

TEST_F(MarkingTest, AnAreaIsDraggedAndItsCornersComeInOrder) {
  Picker picker = asking(true);
  EXPECT_EQ(picker.Status(3), "Arrastrá para marcar un área");
  picker.Mark(down({10, 12}));
  picker.Mark(held({8, 14}));
  picker.Mark(held({7, 15}));
  picker.Mark(at({7, 15}));  // released
  EXPECT_EQ(picker.Status(3), "Mapa 3 (7, 12) a (10, 15) · click adentro o Enter");
  EXPECT_FALSE(picker.Ended());
  picker.Mark(down({9, 13}));  // inside the mark: confirmed
  ASSERT_TRUE(picker.Ended());
  picker.End(studio_);
  EXPECT_EQ(*json::Encode(answer()), R"({"mapa":3,"x1":7,"y1":12,"x2":10,"y2":15})");
  EXPECT_EQ(lastChat(), "Marcaste el mapa 3, de (7, 12) a (10, 15).");
}

TEST_F(MarkingTest, APointFollowsTheDragAndAClickElsewhereMarksAgain) {
  Picker picker = asking(false);
  picker.Mark(down({2, 2}));
  picker.Mark(held({4, 5}));
  picker.Mark(at({4, 5}));
  EXPECT_EQ(picker.Status(3), "Mapa 3 (4, 5) · click adentro o Enter");
  picker.Mark(down({6, 6}));  // outside the mark: a new one
  picker.Mark(at({6, 6}));
  EXPECT_FALSE(picker.Ended());
  picker.Mark(down({6, 6}));
  ASSERT_TRUE(picker.Ended());
  picker.End(studio_);
  const Selection s = answer();
  EXPECT_EQ(std::tuple(s.X1, s.Y1, s.X2, s.Y2, s.Cancelled), std::tuple(6, 6, 6, 6, false));
  EXPECT_EQ(lastChat(), "Marcaste el mapa 3, x 6, y 6.");
}

TEST_F(MarkingTest, EnterMarksTheTileUnderTheCursorOrCancelsOutsideTheWorld) {
  Picker over = asking(false);
  MarkInput enter = at({5, 7});
  enter.Enter = true;
  over.Mark(enter);
  ASSERT_TRUE(over.Ended());
  over.End(studio_);
  const Selection s = answer();
  EXPECT_EQ(std::tuple(s.Map, s.X1, s.Y1, s.X2, s.Y2), std::tuple(3, 5, 7, 5, 7));

  Picker panel = asking(false);
  enter.Cursor = {700, 100};  // over the panel, right of the world
  panel.Mark(enter);
  ASSERT_TRUE(panel.Ended());
  panel.End(studio_);
  EXPECT_TRUE(answer().Cancelled);
  EXPECT_EQ(lastChat(), "No marcaste nada.");
}

TEST_F(MarkingTest, TheBannerAndTakenClicksMarkNothingAndItsButtonsEnd) {
  Picker picker = asking(true);
  picker.Laid(kView, 1);
  MarkInput onBanner = down({3, 0});  // y 5: within the banner's 78 pixels
  picker.Mark(onBanner);
  MarkInput taken = down({3, 8});
  taken.ClickTaken = true;
  picker.Mark(taken);
  EXPECT_EQ(picker.Status(3), "Arrastrá para marcar un área");
  // "Listo" with nothing marked is a cancel.
  const gfx::Rect ok = Picker::OkOf(Picker::BannerOf(kView, 1));
  MarkInput listo = at({0, 0});
  listo.Cursor = {ok.X0 + 3, ok.Y0 + 3};
  listo.Clicked = listo.Held = true;
  picker.Mark(listo);
  ASSERT_TRUE(picker.Ended());
  picker.End(studio_);
  EXPECT_TRUE(answer().Cancelled);
  picker.End(studio_);  // once only
  EXPECT_EQ(queue_->Size(), 0u);
}

TEST_F(MarkingTest, TheBannerGrowsSixteenALineUpToThree) {
  EXPECT_EQ(Picker::BannerOf(kView, 0), (gfx::Rect{0, 0, 640, 62}));
  EXPECT_EQ(Picker::BannerOf(kView, 3), (gfx::Rect{0, 0, 640, 110}));
  EXPECT_EQ(Picker::BannerOf(kView, 7), (gfx::Rect{0, 0, 640, 110}));
  const gfx::Rect banner = Picker::BannerOf(kView, 2);
  EXPECT_EQ(Picker::NoOf(banner), (gfx::Rect{530, 72, 630, 90}));
  EXPECT_EQ(Picker::OkOf(banner), (gfx::Rect{462, 72, 522, 90}));
}

TEST_F(MarkingTest, AnotherPiecesRequestGoesToItsFunctionWithoutChat) {
  std::vector<Selection> got;
  const size_t lines = game_->Console.Lines().size();
  Picker painting({.Title = "¿DÓNDE PINTO?",
                   .Prompt = "el pasto",
                   .Area = true,
                   .Done = [&](Studio&, const Selection& s) { got.push_back(s); }});
  painting.Mark(down({1, 1}));
  painting.Mark(at({2, 3}));
  MarkInput enter = at({2, 3});
  enter.Enter = true;
  painting.Mark(enter);
  painting.End(studio_);
  Picker dropped({.Prompt = "x", .Done = [&](Studio&, const Selection& s) { got.push_back(s); }});
  dropped.End(studio_);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(std::tuple(got[0].Map, got[0].X1, got[0].Y1, got[0].X2, got[0].Y2), std::tuple(3, 1, 1, 2, 3));
  EXPECT_TRUE(got[1].Cancelled);
  EXPECT_EQ(game_->Console.Lines().size(), lines);
}

TEST_F(MarkingTest, ARequestGoneWithoutAnAnswerClosesItsQueue) {
  {
    Picker withdrawn = asking(false);
  }
  const auto got = queue_->Receive();
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Is(kClosed));
}

}  // namespace
}  // namespace tarvik::studiomode
