/*
 * Pins down how a grid reads, writes and shares its tiles, and how steps are judged on it. The
 * sharing tests build a base grid, take a cover, copy or clone of it, write to one holder and then
 * read both through At, which applies the overlay, and through Tiles(), which does not, so they
 * can tell a flipped bit from a written tile. The later tests check distance rules and CanStep
 * against the default view and shape, or against a copy of the default shape with one field
 * changed.
 */
#include "model/grid/grid.h"

#include <gtest/gtest.h>

#include "model/grid/passability.h"
#include "model/world/trigger.h"

namespace tarvik::grid {
namespace {

const Tile kBlockedOutside{.Blocked = true};

TEST(Grid, ClassicGridReadsAsHundredByHundred) {
  Grid grid;
  EXPECT_EQ(grid.W(), 0);
  EXPECT_EQ(grid.Width(), 100);
  EXPECT_EQ(grid.TileCount(), 10000u);
  EXPECT_FALSE(grid.Large());
  // Tile (100, 100) has index 99 + 99 * 100 = 9999, the last of the list, which is why back() must
  // see it.
  Tile last{.Trigger = 7};
  grid.Set(100, 100, last);
  EXPECT_EQ(grid.Tiles().back(), last);
  EXPECT_EQ(grid.At(101, 1), kBlockedOutside);
  EXPECT_EQ(grid.At(0, 5), kBlockedOutside);
  EXPECT_EQ(Grid::Sized(100, 100).W(), 0);
  EXPECT_EQ(Grid::Sized(120, 80).W(), 120);
  EXPECT_EQ(Grid::Sized(120, 80).TileCount(), 9600u);
}

TEST(Grid, NotWholeAnswersBlockedAndIgnoresWrites) {
  // Eight tiles for a 3 by 3 map: one short, so the grid is not whole.
  Grid grid(3, 3, std::vector<Tile>(8));
  EXPECT_FALSE(grid.Whole());
  EXPECT_EQ(grid.At(1, 1), kBlockedOutside);
  grid.Set(1, 1, Tile{.Trigger = 3});
  grid.SetBlocked(2, 2, true);
  // Tiles() skips the wholeness check that makes At answer blocked, so this sees whether a write
  // reached the storage.
  for (const Tile& tile : grid.Tiles()) EXPECT_EQ(tile, Tile{});
  // Sizes whose product overflows are simply not whole.
  EXPECT_FALSE(Grid(INT64_MAX, 3, {}).Whole());
}

TEST(Grid, CoverFlipsWithoutTouchingSharedTiles) {
  Grid base = Grid::Sized(10, 10);
  base.SetBlocked(3, 3, true);
  Grid cover = base.Cover();
  EXPECT_TRUE(cover.Covered());
  cover.SetBlocked(2, 2, true);
  EXPECT_TRUE(cover.At(2, 2).Blocked);
  EXPECT_FALSE(base.At(2, 2).Blocked);
  // The stored flag here is false, so unblocking has to clear the overlay bit set just before; a
  // second inversion left in place would read as blocked.
  cover.SetBlocked(2, 2, false);
  EXPECT_FALSE(cover.At(2, 2).Blocked);
  // Here the stored flag is true, and the overlay bit turns it into false.
  cover.SetBlocked(3, 3, false);
  EXPECT_FALSE(cover.At(3, 3).Blocked);
  EXPECT_TRUE(base.At(3, 3).Blocked);
  EXPECT_TRUE(cover.Tiles()[base.Index(3, 3)].Blocked) << "the shared tile was written";
  EXPECT_EQ(cover.Tiles().data(), base.Tiles().data());
}

TEST(Grid, SetOnCoverFoldsFlipsIntoPrivateTiles) {
  Grid base = Grid::Sized(10, 10);
  Grid cover = base.Cover();
  cover.SetBlocked(4, 4, true);
  const Tile written{.Layers = {1, 2, 3, 4, 5, 6}, .Sides = 5, .Trigger = 200};
  // Set has to carry the flip at (4, 4) into the private tiles, or that tile would silently become
  // free again.
  cover.Set(5, 5, written);
  EXPECT_FALSE(cover.Covered());
  EXPECT_EQ(cover.At(5, 5), written);
  EXPECT_TRUE(cover.At(4, 4).Blocked);
  EXPECT_TRUE(cover.Tiles()[cover.Index(4, 4)].Blocked);
  EXPECT_EQ(base.At(5, 5), Tile{});
  EXPECT_FALSE(base.At(4, 4).Blocked);
}

TEST(Grid, CloneAndCoverOfACover) {
  // With rows of 70 tiles, (66, 1) is index 65: word 65 / 64 = 1, bit 1.
  Grid base = Grid::Sized(70, 2);
  Grid first = base.Cover();
  first.SetBlocked(66, 1, true);  // the second overlay word
  const Grid clone = first.Clone();
  EXPECT_FALSE(clone.Covered());
  EXPECT_TRUE(clone.Tiles()[clone.Index(66, 1)].Blocked);
  Grid second = first.Cover();
  EXPECT_TRUE(second.At(66, 1).Blocked);
  // Index 70 lies in the same overlay word as the flip at index 65, so this would show in `first`
  // if the two covers shared their words.
  second.SetBlocked(1, 2, true);
  EXPECT_FALSE(first.At(1, 2).Blocked);
}

TEST(Grid, WritesToACopyNeverReachOtherHolders) {
  Grid base = Grid::Sized(5, 5);
  const Grid cover = base.Cover();
  // Three holders now share one storage, and the writes go through the grid the others were made
  // from.
  Grid copy = base;
  base.SetBlocked(1, 1, true);
  base.Set(2, 2, Tile{.Trigger = 9});
  EXPECT_FALSE(cover.At(1, 1).Blocked);
  EXPECT_EQ(copy.At(2, 2), Tile{});
  EXPECT_TRUE(base.At(1, 1).Blocked);
}

TEST(Grid, IdentityFollowsTheObjectNotItsTiles) {
  Grid base = Grid::Sized(5, 5);
  const uint64_t id = base.Identity();
  EXPECT_NE(id, 0u);
  base.SetBlocked(1, 1, true);
  base.Set(2, 2, Tile{.Trigger = 9});
  base.MutableTiles()[0].Trigger = 1;
  EXPECT_EQ(base.Identity(), id);

  Grid cover = base.Cover();
  const uint64_t coverID = cover.Identity();
  cover.SetBlocked(3, 3, true);
  cover.Set(4, 4, Tile{});  // folds the overlay into private tiles by assigning to itself
  EXPECT_NE(coverID, id);
  EXPECT_EQ(cover.Identity(), coverID);

  const Grid copy = base;
  Grid moved = Grid(base);
  EXPECT_NE(copy.Identity(), id);
  EXPECT_NE(moved.Identity(), copy.Identity());
  const uint64_t movedID = moved.Identity();
  moved = Grid::Sized(2, 2);  // the same object with other tiles
  EXPECT_EQ(moved.Identity(), movedID);

  // An object made where an earlier one stood is a new grid.
  std::optional<Grid> slot;
  slot.emplace(base.Cover());
  const uint64_t first = slot->Identity();
  slot.reset();
  slot.emplace(base.Cover());
  EXPECT_NE(slot->Identity(), first);
}

TEST(Grid, HearsWithinNeighbouringBlocksOnLargeMaps) {
  const Grid classic;
  EXPECT_TRUE(classic.Hears(1, 1, 100, 100));
  const Grid large = Grid::Sized(200, 200);
  // Blocks of 32 start at tile 1: 64 is in the second block, a neighbour of the first, while 65 is
  // in the third.
  EXPECT_TRUE(large.Hears(1, 1, 64, 64));
  EXPECT_FALSE(large.Hears(1, 1, 65, 1));
  // The distance between these coordinates does not fit in int64_t, so a plain subtraction would
  // overflow.
  EXPECT_FALSE(large.Hears(INT64_MIN, 1, INT64_MAX, 1));
}

TEST(Grid, InViewByHalfTheViewSize) {
  const Grid grid;  // the default view, 17 by 13
  // 17 div 2 is 8 and 13 div 2 is 6, so 58 and 56 are the last visible coordinates from 50.
  EXPECT_TRUE(grid.InView(50, 50, 58, 56));
  EXPECT_TRUE(grid.InView(50, 50, 42, 44));
  EXPECT_FALSE(grid.InView(50, 50, 59, 50));
  EXPECT_FALSE(grid.InView(50, 50, 50, 57));
  EXPECT_FALSE(grid.InView(INT64_MIN, 0, INT64_MAX, 0));
}

TEST(Passability, StepsStayInsideTheWalkableRectangle) {
  Grid grid;
  // Half the view is kept free on each side: 1 + 8 and 1 + 6 for the minimum, 100 - 8 and 100 - 6
  // for the maximum.
  EXPECT_EQ(grid.Walkable(), (Grid::Area{9, 7, 92, 94}));
  EXPECT_TRUE(CanStep(grid, 10, 10, world::Heading::East, false));
  EXPECT_FALSE(CanStep(grid, 92, 10, world::Heading::East, false));
  EXPECT_TRUE(CanStep(grid, 10, 10, world::Heading::None, false));
  EXPECT_FALSE(CanStep(grid, 10, 10, world::Heading::East, true)) << "land is not water";
  // Bit 1 closes the tile to heading 2, which is East; the step North into the same tile below
  // stays open.
  grid.Set(11, 10, Tile{.Sides = 0b0010});
  EXPECT_FALSE(CanStep(grid, 10, 10, world::Heading::East, false));
  EXPECT_TRUE(CanStep(grid, 11, 11, world::Heading::North, false));
  grid.SetBlocked(10, 11, true);
  EXPECT_FALSE(CanStep(grid, 10, 10, world::Heading::South, false));
}

TEST(Passability, WaterByTriggerOrGraphic) {
  auto shape = std::make_shared<Shape>(DefaultShape());
  shape->Water = {100, 199};
  Grid grid;
  grid.SetShape(shape);
  EXPECT_TRUE(grid.IsWater(Tile{.Layers = {150}}));
  EXPECT_FALSE(grid.IsWater(Tile{.Layers = {150, 1}}));
  EXPECT_FALSE(grid.IsWater(Tile{.Layers = {150}, .Trigger = world::kBridge}));
  EXPECT_TRUE(grid.IsWater(Tile{.Trigger = world::kSwim}));
  grid.Set(20, 20, Tile{.Layers = {150}});
  // The step starts on land, so both results come from the target tile: water admits the step with
  // the last argument true and refuses it with false.
  EXPECT_TRUE(CanStep(grid, 19, 20, world::Heading::East, true));
  EXPECT_FALSE(CanStep(grid, 19, 20, world::Heading::East, false));
}

}  // namespace
}  // namespace tarvik::grid
