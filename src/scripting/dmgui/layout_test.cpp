/*
 * Builds small object trees, lays them out on an 800 by 600 screen and compares the result with
 * boxes worked out by hand. A layout has two results that the tests read: the returned list of
 * draw items, in painting order, and the absolute position and size written back to the objects.
 * Properties are therefore set before the layout runs, and a later change needs another layout
 * before it shows. The last tests use extreme numbers, very deep trees, a small step budget and a
 * handler that destroys objects during the walk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scripting/dmgui/gui_testing.h"

namespace tarvik::dmgui {
namespace {

using dm::InstanceRef;
using dm::Vector2;
using testing::Item;
using testing::Offset;
using testing::Tree;

// std::get throws if the property holds another type, so a wrong type fails the test instead of
// reading as zero.
Vector2 absSize(const InstanceRef& in) { return std::get<Vector2>(in->ValueOf("AbsoluteSize")); }
Vector2 absPos(const InstanceRef& in) { return std::get<Vector2>(in->ValueOf("AbsolutePosition")); }

TEST(GuiLayout, AnchorsScalesAndRounding) {
  struct Row {
    dm::UDim2 position;
    Vector2 anchor;
    Vector2 want;
  };
  // Row one: 0.5 * 800 less half the width of 100 gives 350, and 0.5 * 600 less half of 50 gives
  // 275. Row two rounds halves away from zero, 10.5 to 11 and -10.5 to -11. Row three: 600 - 50,
  // less the full height of 50, gives y 500.
  const Row rows[] = {
      {{{0.5, 0}, {0.5, 0}}, {0.5, 0.5}, {350, 275}},
      {Offset(10.5, -10.5), {}, {11, -11}},
      {{{0, 10}, {1, -50}}, {0, 1}, {10, 500}},
  };
  for (const auto& row : rows) {
    Tree t;
    InstanceRef f =
        t.Add("Frame", t.screen,
              {{"Size", Offset(100, 50)}, {"Position", row.position}, {"AnchorPoint", row.anchor}});
    auto list = t.Lay();
    // ASSERT ends the test on a mismatch, so list[0] below is not read from an empty list.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Pos, row.want);
    EXPECT_EQ(absPos(f), row.want);
    EXPECT_EQ(list[0].Size, (Vector2{100, 50}));
    EXPECT_EQ(list[0].Clip, (dm::Rect{{0, 0}, {800, 600}}));
  }
}

TEST(GuiLayout, ScreensByDisplayOrderAndHiddenSubtrees) {
  Tree t;
  InstanceRef second = t.Add("ScreenGui", t.root, {{"DisplayOrder", 1.0}});
  InstanceRef off = t.Add("ScreenGui", t.root, {{"Enabled", false}});
  // The screen that existed first gets the higher order, so its frame must come last; creation
  // order would give the opposite list.
  t.screen->SetEngine("DisplayOrder", 2.0);
  InstanceRef a = t.Add("Frame", t.screen);
  InstanceRef b = t.Add("Frame", second);
  InstanceRef hiddenChild = t.Add("Frame", t.Add("Frame", second, {{"Visible", false}}));
  InstanceRef offChild = t.Add("Frame", off);
  auto list = t.Lay();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ID, b->Id());
  EXPECT_EQ(list[0].Layer, 1);
  EXPECT_EQ(list[1].ID, a->Id());
  EXPECT_EQ(list[1].Layer, 2);
  // The child is visible itself, but its hidden parent keeps it from being placed, so its size
  // stays at zero. The disabled screen does the same to offChild.
  EXPECT_EQ(absSize(hiddenChild), (Vector2{}));
  EXPECT_EQ(absSize(offChild), (Vector2{}));
  EXPECT_EQ(t.gui.PlacedBoxes().size(), 2u);
}

TEST(GuiLayout, ZIndexOrdersSiblingsAndNaNSortsAsZero) {
  Tree t;
  InstanceRef high = t.Add("Frame", t.screen, {{"ZIndex", 2.0}});
  // NaN compares false with every number, which would break the ordering a sort relies on. Counted
  // as 0, it comes before 1 and 2.
  InstanceRef nan = t.Add("Frame", t.screen, {{"ZIndex", std::nan("")}});
  InstanceRef low = t.Add("Frame", t.screen, {{"ZIndex", 1.0}});
  auto list = t.Lay();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].ID, nan->Id());
  EXPECT_EQ(list[1].ID, low->Id());
  EXPECT_EQ(list[2].ID, high->Id());
}

TEST(GuiLayout, PaddingNeverLeavesNegativeContent) {
  Tree t;
  InstanceRef f = t.Add("Frame", t.screen, {{"Size", Offset(100, 100)}});
  t.Add("UIPadding", f,
        {{"PaddingLeft", dm::UDim{0, 80}},
         {"PaddingRight", dm::UDim{0, 80}},
         {"PaddingTop", dm::UDim{0.1, 0}}});
  InstanceRef child = t.Add("Frame", f, {{"Size", dm::UDim2::FromScale(1, 1)}});
  t.Lay();
  // Left and right padding ask for 160 of 100 pixels: the content width stops at 0 instead of -60,
  // while its origin stays at 80. The top takes 0.1 * 100 = 10 and leaves 90 of the height.
  EXPECT_EQ(absPos(child), (Vector2{80, 10}));
  EXPECT_EQ(absSize(child), (Vector2{0, 90}));
}

TEST(GuiLayout, SizeModifiersApplyInOrder) {
  struct Row {
    Vector2 size;
    double ratio;
    bool limit;
    double scale;
    Vector2 want;
  };
  // The ratio shrinks one side: 100x100 at ratio 2 becomes 100x50, and 100x20 becomes 40x20. Ratio
  // 0 changes nothing. The limit comes next, cutting 100x50 to 60x50; applied first, it would end
  // in 60x30. The scale comes last and may pass the limit: 60x50 becomes 120x100.
  const Row rows[] = {
      {{100, 100}, 2, false, 1, {100, 50}},  {{100, 20}, 2, false, 1, {40, 20}},
      {{100, 100}, 0, false, 1, {100, 100}}, {{100, 100}, 2, true, 1, {60, 50}},
      {{100, 100}, 2, true, 2, {120, 100}},
  };
  for (const auto& row : rows) {
    Tree t;
    InstanceRef f = t.Add("Frame", t.screen, {{"Size", Offset(row.size.X, row.size.Y)}});
    t.Add("UIAspectRatioConstraint", f, {{"AspectRatio", row.ratio}});
    if (row.limit) t.Add("UISizeConstraint", f, {{"MaxSize", Vector2{60, 1000}}});
    if (row.scale != 1) t.Add("UIScale", f, {{"Scale", row.scale}});
    t.Lay();
    EXPECT_EQ(absSize(f), row.want) << row.ratio << " " << row.limit << " " << row.scale;
  }
}

TEST(GuiLayout, VerticalListCentredWithSpacing) {
  Tree t;
  InstanceRef f = t.Add("Frame", t.screen, {{"Size", Offset(100, 100)}});
  InstanceRef layout = t.Add("UIListLayout", f,
                             {{"Padding", dm::UDim{0, 5}},
                              {"FillDirection", Item("FillDirection", "Vertical")},
                              {"VerticalAlignment", Item("VerticalAlignment", "Center")},
                              {"HorizontalAlignment", Item("HorizontalAlignment", "Right")}});
  // LayoutOrder, not child order or ZIndex, decides.
  InstanceRef c = t.Add("Frame", f, {{"Size", Offset(20, 20)}, {"LayoutOrder", 3.0}, {"ZIndex", 0.0}});
  InstanceRef a = t.Add("Frame", f, {{"Size", Offset(20, 20)}, {"LayoutOrder", 1.0}});
  InstanceRef b = t.Add("Frame", f, {{"Size", Offset(40, 20)}, {"LayoutOrder", 2.0}});
  t.Lay();
  // Three heights of 20 and two gaps of 5 make 70, so the list starts at (100 - 70) / 2 = 15 and
  // goes on at 40 and 65. Right alignment puts x at 100 - 20 = 80, or 60 for the wider b.
  EXPECT_EQ(absPos(a), (Vector2{80, 15}));
  EXPECT_EQ(absPos(b), (Vector2{60, 40}));
  EXPECT_EQ(absPos(c), (Vector2{80, 65}));
  EXPECT_EQ(std::get<Vector2>(layout->ValueOf("AbsoluteContentSize")), (Vector2{40, 70}));
}

TEST(GuiLayout, ListTiesFollowChildOrderNotZIndex) {
  Tree t;
  InstanceRef f = t.Add("Frame", t.screen, {{"Size", Offset(300, 100)}});
  t.Add("UIListLayout", f, {});
  std::vector<InstanceRef> kids;
  // ZIndex falls while LayoutOrder stays equal, so a sort by ZIndex, or one that does not keep
  // ties in order, would show up as a wrong x.
  for (double z : {5.0, 4.0, 3.0, 2.0, 1.0})
    kids.push_back(t.Add("Frame", f, {{"Size", Offset(10, 10)}, {"ZIndex", z}}));
  t.Lay();
  for (size_t i = 0; i < kids.size(); ++i) EXPECT_EQ(absPos(kids[i]).X, 10.0 * static_cast<double>(i)) << i;
}

TEST(GuiLayout, ListSortsByName) {
  Tree t;
  InstanceRef f = t.Add("Frame", t.screen, {{"Size", Offset(300, 100)}});
  t.Add("UIListLayout", f, {{"SortOrder", Item("SortOrder", "Name")}});
  InstanceRef b = t.Add("Frame", f, {{"Size", Offset(10, 10)}}, "b");
  InstanceRef a = t.Add("Frame", f, {{"Size", Offset(10, 10)}}, "a");
  auto list = t.Lay();
  EXPECT_EQ(absPos(a).X, 0);
  EXPECT_EQ(absPos(b).X, 10);
  // Draw items follow the sorted order too: the parent frame is item 0, then a, although b was
  // added first.
  EXPECT_EQ(list[1].ID, a->Id());
}

TEST(GuiLayout, GridCellsPerRow) {
  // The width of 170 holds exactly three cells, 3 * 50 + 2 * 10. A maximum of 0 or NaN sets no
  // limit, 2 lowers the count, and 1e300 must not overflow when turned into a count.
  for (auto [maxCells, perRow] : {std::pair{0.0, 3}, {2.0, 2}, {1e300, 3}, {std::nan(""), 3}}) {
    Tree t;
    InstanceRef f = t.Add("Frame", t.screen, {{"Size", Offset(170, 400)}});
    InstanceRef grid = t.Add(
        "UIGridLayout", f,
        {{"CellSize", Offset(50, 50)}, {"CellPadding", Offset(10, 10)}, {"FillDirectionMaxCells", maxCells}});
    std::vector<InstanceRef> cells;
    for (int i = 0; i < 4; ++i) cells.push_back(t.Add("Frame", f, {{"Size", Offset(5, 5)}}));
    t.Lay();
    // The cell at index perRow is the first of the second row, one cell and one gap down: 50 + 10
    // = 60.
    EXPECT_EQ(absPos(cells[perRow]), (Vector2{0, 60})) << maxCells;
    EXPECT_EQ(absSize(cells[0]), (Vector2{50, 50}));
    // Each column adds 50 + 10 and the last gap is taken off: 170 for three columns, 110 for two.
    // Four cells fill two rows either way, hence the height of 110.
    double width = perRow * 60 - 10;
    EXPECT_EQ(std::get<Vector2>(grid->ValueOf("AbsoluteContentSize")), (Vector2{width, 110}));
  }
}

TEST(GuiLayout, AutomaticSizeGrowsOneAxisAndRedoesChildren) {
  // The text asks for width 50 and the 20-high child for height 20. An axis that the mode leaves
  // out keeps its 10.
  for (auto [mode, want] :
       {std::pair{"X", Vector2{50, 10}}, {"Y", Vector2{10, 20}}, {"XY", Vector2{50, 20}}}) {
    Tree t;
    // Ten characters at size 10 measure 50 x 10 with the default measurer.
    InstanceRef label = t.Add("TextLabel", t.screen,
                              {{"Size", Offset(10, 10)},
                               {"Text", std::string("0123456789")},
                               {"TextSize", 10.0},
                               {"AutomaticSize", Item("AutomaticSize", mode)}});
    InstanceRef inner = t.Add("Frame", label, {{"Size", dm::UDim2::FromScale(1, 1)}});
    t.Add("Frame", label, {{"Size", Offset(1, 20)}});
    auto list = t.Lay();
    EXPECT_EQ(absSize(label), want) << mode;
    EXPECT_EQ(absSize(inner), want) << mode;  // laid out again at the grown size
    EXPECT_EQ(list.size(), 3u);               // the first pass's items were dropped
    EXPECT_EQ(t.gui.PlacedBoxes().size(), 3u);
  }
}

TEST(GuiLayout, ScrollingFrameBarAndCanvas) {
  Tree t;
  InstanceRef s = t.Add("ScrollingFrame", t.screen,
                        {{"Size", Offset(200, 100)},
                         {"Position", Offset(10, 20)},
                         {"CanvasSize", Offset(0, 400)},
                         {"CanvasPosition", Vector2{0, 150}}});
  InstanceRef child = t.Add("Frame", s, {{"Size", Offset(50, 50)}, {"Position", Offset(0, 160)}});
  auto list = t.Lay();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].ID, s->Id());
  EXPECT_EQ(list[1].ID, child->Id());
  // The child's y is the frame's 20 plus its own 160, less the 150 scrolled: 30.
  EXPECT_EQ(list[1].Pos, (Vector2{10, 30}));
  EXPECT_EQ(list[1].Clip, (dm::Rect{{10, 20}, {210, 120}}));
  const Draw& bar = list[2];
  EXPECT_EQ(bar.Kind, DrawKind::Fill);
  // The bar sits inside the right edge, 210 - 12 = 198. It is 100 / 400 of the 100-pixel window
  // high, so 25, and starts 150 / 400 of the way down: 20 + 37.5 = 57.5.
  EXPECT_EQ(bar.Pos, (Vector2{198, 57.5}));
  EXPECT_EQ(bar.Size, (Vector2{12, 25}));
  EXPECT_EQ(bar.Caret, -1);
  EXPECT_EQ(std::get<dm::CanvasSize>(s->Data).Size, (Vector2{0, 400}));

  s->SetEngine("CanvasSize", Offset(0, 100));
  EXPECT_EQ(t.Lay().size(), 2u);  // no bar when the canvas fits
}

TEST(GuiLayout, ClipsAccumulate) {
  Tree t;
  InstanceRef outer = t.Add("Frame", t.screen, {{"Size", Offset(100, 100)}, {"ClipsDescendants", true}});
  InstanceRef mid = t.Add(
      "Frame", outer, {{"Size", Offset(100, 100)}, {"Position", Offset(50, 50)}, {"ClipsDescendants", true}});
  InstanceRef leaf = t.Add("Frame", mid, {{"Size", Offset(10, 10)}, {"Position", Offset(200, 0)}});
  auto list = t.Lay();
  // A clipping frame does not clip itself: mid gets the clip of outer, and its own box takes
  // effect from its children on.
  EXPECT_EQ(Tree::ItemOf(list, mid)->Clip, (dm::Rect{{0, 0}, {100, 100}}));
  // The box of mid, 50 to 150, is cut by outer to 50 to 100. The leaf at x 250 lies outside this
  // clip and still gets an item.
  EXPECT_EQ(Tree::ItemOf(list, leaf)->Clip, (dm::Rect{{50, 50}, {100, 100}}));
  // Rectangles that do not meet give an empty one at the larger minimum corner, not one with
  // negative extents.
  EXPECT_EQ(Intersect({{0, 0}, {10, 10}}, {{20, 20}, {30, 30}}), (dm::Rect{{20, 20}, {20, 20}}));
}

TEST(GuiLayout, NoLayoutWhenNothingChanged) {
  Tree t;
  InstanceRef f = t.Add("Frame", t.screen);
  // Due although nothing is reported as changed, because no layout has run yet.
  EXPECT_TRUE(t.gui.LayoutDue(false, {800, 600}));
  t.Lay();
  (void)t.model.Changes();
  // The read just before took up the changes from building the tree and from the layout's own
  // writes, so this one must report nothing new.
  EXPECT_FALSE(t.gui.LayoutDue(t.model.Changes().first, {800, 600}));
  EXPECT_TRUE(t.gui.LayoutDue(false, {800, 601}));
  f->SetEngine("Size", Offset(5, 5));
  EXPECT_TRUE(t.gui.LayoutDue(t.model.Changes().first, {800, 600}));
}

TEST(GuiLayout, HostileNumbersStayInRange) {
  Tree t;
  double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  InstanceRef f = t.Add("Frame", t.screen,
                        {{"Size", dm::UDim2{{nan, 1e300}, {inf, -inf}}},
                         {"Position", dm::UDim2{{1e300, 0}, {nan, 0}}},
                         {"BorderSizePixel", 1e300}});
  t.Add("UIGridLayout", f,
        {{"CellSize", dm::UDim2{{0, nan}, {0, 1e300}}}, {"FillDirectionMaxCells", -1e300}});
  for (int i = 0; i < 3; ++i) t.Add("TextLabel", f, {{"TextSize", nan}, {"TextScaled", true}});
  auto list = t.Lay();
  // The frame and its three labels keep their items; bad numbers must not drop an object.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_GT(list[0].Border, std::numeric_limits<int64_t>::max() / 2);  // saturated
  for (const auto& d : list) EXPECT_FALSE(std::isnan(d.Pos.X) || std::isnan(d.Pos.Y));
}

TEST(GuiLayout, DeepTreesStopAtTheDepthLimit) {
  Tree t;
  InstanceRef at = t.screen;
  for (int i = 0; i < 1000; ++i) at = t.Add("Frame", at, {{"Size", Offset(1, 1)}});
  auto list = t.Lay();
  // Depth counts from 0, so a limit of MaxDepth lets through one frame more than its value.
  EXPECT_EQ(list.size(), static_cast<size_t>(LayoutLimits{}.MaxDepth + 1));
}

// Each automatic size lays its subtree out twice; a chain would double the work per level.
TEST(GuiLayout, NestedAutomaticSizesStopAtTheObjectLimit) {
  Tree t;
  InstanceRef at = t.screen;
  for (int i = 0; i < 40; ++i)
    at = t.Add("Frame", at, {{"Size", Offset(1, 1)}, {"AutomaticSize", Item("AutomaticSize", "XY")}});
  t.Add("Frame", at, {{"Size", Offset(50, 50)}});
  // The depth limit of 256 is far above the 41 nested frames, so it is the object limit that has
  // to end this layout.
  Gui gui(t.model, t.measurer, {.MaxDepth = 256, .MaxObjects = 5000});
  auto list = gui.Layout(t.root, {800, 600});  // ends: 2^40 visits without the limit
  EXPECT_LE(list.size(), 41u);
}

class CountingBudget final : public dm::Budget {
 public:
  explicit CountingBudget(int64_t left) : left_(left) {}
  // The charge that crosses zero is already refused, and so are later ones, as the count is not
  // restored. Starting at 4, four charges of one step pass and the fifth fails.
  bool Charge(int64_t steps) override { return (left_ -= steps) >= 0; }

 private:
  int64_t left_;
};

TEST(GuiLayout, BudgetEndsTheLayout) {
  Tree t;
  for (int i = 0; i < 10; ++i) t.Add("Frame", t.screen);
  CountingBudget budget(4);
  EXPECT_EQ(t.gui.Layout(t.root, {800, 600}, &budget).size(), 4u);
}

TEST(GuiLayout, HandlersThatDestroyDuringLayout) {
  Tree t;
  InstanceRef a = t.Add("Frame", t.screen, {{"Size", Offset(10, 10)}});
  InstanceRef b = t.Add("Frame", t.screen, {{"Size", Offset(10, 10)}});
  InstanceRef inner = t.Add("Frame", b);
  // The first layout changes the size of a from zero to 10x10, so the handler runs in the middle
  // of the walk, before b is placed.
  auto conn = a->PropertyChanged("AbsoluteSize").value()->Connect([&](auto) {
    b->Destroy();
    t.screen->Destroy();
  });
  auto list = t.Lay();  // the walk holds its own references; b lost its child before its turn
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].ID, b->Id());
  // With the screen destroyed, nothing is left under the root for the next layout.
  EXPECT_TRUE(t.Lay().empty());
  (void)inner;
}

TEST(GuiLayout, NullRootGivesAnEmptyList) {
  Tree t;
  t.Add("Frame", t.screen);
  // This layout fills the placed boxes first, so the check below shows that a null root clears
  // them.
  t.Lay();
  EXPECT_TRUE(t.gui.Layout(nullptr, {800, 600}).empty());
  EXPECT_TRUE(t.gui.PlacedBoxes().empty());
}

}  // namespace
}  // namespace tarvik::dmgui
