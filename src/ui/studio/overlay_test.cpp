/*
 * Checks marks, status texts, cut texts and the banner's layout as plain values, with no canvas or
 * font. The helpers stamp and answer build a placing and a probe that matches it; the tests then
 * change a few fields and compare again, so later expectations depend on the steps before them.
 * Where text is measured, a lambda counts 6 per character, so widths can be worked out by hand.
 */
#include "ui/studio/overlay.h"

#include <gtest/gtest.h>

#include "foundation/text/utf8.h"

namespace tarvik::studiomode {
namespace {

using Marks = std::vector<PlaceMark>;

Placing stamp(std::vector<std::string> footprint, std::optional<std::array<int64_t, 2>> door = std::nullopt) {
  Placing p;
  p.Prefab = {.ID = "casa", .Kind = "estampa", .Name = "Casa"};
  // The height is taken before the footprint is moved away. The width is fixed at 3, so rows are
  // written three characters long.
  const auto h = int64_t(footprint.size());
  p.Prefab.Variants.push_back({.Size = {3, h}, .Footprint = std::move(footprint), .Door = door});
  p.Map = 1;
  p.At = {10, 20};
  return p;
}

// The spot, variant and map are copied from the placing, so the probe belongs to it as it stands
// now; moving p.At afterwards leaves the probe stale.
void answer(Placing& p, std::vector<studio::PrefabClash> clashes, std::string failed = "") {
  p.Answer = Probe{.At = p.At,
                   .Variant = p.Variant,
                   .Map = p.Map,
                   .Clashes = std::move(clashes),
                   .Failed = std::move(failed)};
}

TEST(PlaceMarks, AStampsFootprintByItsAnswer) {
  Placing p = stamp({"xxx", "x.x"}, std::array<int64_t, 2>{1, 1});
  // The dot in the second row leaves 11,21 out. The door is on that tile, hence no kDoor mark even
  // after the answer.
  const Marks pending = {
      {10, 20, kUnknown}, {11, 20, kUnknown}, {12, 20, kUnknown}, {10, 21, kUnknown}, {12, 21, kUnknown}};
  EXPECT_EQ(PlaceMarks(p), pending) << "no answer yet";
  EXPECT_EQ(StatusOf(p).Text, "Probando si entra…");
  answer(p, {});
  EXPECT_EQ(PlaceMarks(p),
            (Marks{{10, 20, kFits}, {11, 20, kFits}, {12, 20, kFits}, {10, 21, kFits}, {12, 21, kFits}}))
      << "the door is not part of this footprint";
  EXPECT_EQ(StatusOf(p).Text, "Entra: click para ponerlo.");
  p = stamp({"xxx", "xxx"}, std::array<int64_t, 2>{1, 1});
  answer(p, {});
  // Index 4 is the second row's middle tile: the three marks of the first row come before it.
  EXPECT_EQ(PlaceMarks(p)[4], (PlaceMark{11, 21, kDoor}));

  // A tile with a clash that forcing clears and one it does not stays blocked; a clash beside the
  // footprint is still drawn; the answer for another spot counts as none.
  answer(p, {{.X = 11, .Y = 20, .What = "un árbol", .Force = true},
             {.X = 11, .Y = 20, .What = "una criatura"},
             {.X = 12, .Y = 21, .What = "una roca", .Force = true},
             {.X = 13, .Y = 20, .What = "alrededor, una roca", .Force = true}});
  EXPECT_EQ(PlaceMarks(p), (Marks{{10, 20, kFits},
                                  {11, 20, kBlocked},
                                  {12, 20, kFits},
                                  {10, 21, kFits},
                                  {11, 21, kDoor},
                                  {12, 21, kForceable},
                                  {13, 20, kForceable}}));
  EXPECT_FALSE(p.Forceable());
  // The creature is second in the list but is the one named, as the first that cannot be forced;
  // the other three are counted.
  EXPECT_EQ(StatusOf(p).Text, "Choca: en 11,20 una criatura y 3 más.");
  answer(p, {{.X = 12, .Y = 21, .What = "una roca", .Force = true}});
  EXPECT_TRUE(p.Forceable());
  EXPECT_EQ(StatusOf(p).Text, "Choca: en 12,21 una roca.");
  EXPECT_EQ(StatusOf(p).Color, kPlaceTones[kForceable].Edge);
  answer(p, {}, "no entra ahí");
  // A failed probe outranks the door, so 11,21 is blocked as well.
  for (const PlaceMark& m : PlaceMarks(p)) EXPECT_EQ(m.Tone, kBlocked);
  EXPECT_EQ(StatusOf(p).Text, "no entra ahí");
  // The probe still speaks of 10,20, so it no longer applies.
  p.At = {30, 30};
  EXPECT_EQ(PlaceMarks(p).front().Tone, kUnknown);
  p.At = {};
  EXPECT_TRUE(PlaceMarks(p).empty());
}

TEST(PlaceMarks, AStrokesRouteAndPoints) {
  EXPECT_EQ(Route(std::vector<Spot>{{5, 5}, {8, 7}}),
            (std::vector<Spot>{{5, 5}, {6, 5}, {7, 5}, {8, 5}, {8, 6}, {8, 7}}));
  // The repeated point adds no tile; the next leg goes two left, then one up.
  EXPECT_EQ(Route(std::vector<Spot>{{5, 5}, {5, 5}, {3, 4}}),
            (std::vector<Spot>{{5, 5}, {4, 5}, {3, 5}, {3, 4}}));
  EXPECT_TRUE(Route({}).empty());
  Placing p;
  p.Prefab = {.ID = "camino", .Kind = "trazo", .Name = "Camino"};
  p.Points = {{5, 5}};
  p.At = {8, 7};
  // The pointed tile 8,7 ends the route but gets no kPoint, as it is not among the points.
  EXPECT_EQ(PlaceMarks(p), (Marks{{5, 5, kArea},
                                  {6, 5, kArea},
                                  {7, 5, kArea},
                                  {8, 5, kArea},
                                  {8, 6, kArea},
                                  {8, 7, kArea},
                                  {5, 5, kPoint}}));
  // Going back over the route marks each tile once.
  p.Points = {{5, 5}, {7, 5}};
  p.At = {5, 5};
  EXPECT_EQ(PlaceMarks(p),
            (Marks{{5, 5, kArea}, {6, 5, kArea}, {7, 5, kArea}, {5, 5, kPoint}, {7, 5, kPoint}}));
  // The pointed tile is not counted, though the route runs to it.
  EXPECT_EQ(StatusOf(p).Text, "2 puntos · Enter lo traza.");
}

TEST(PlaceMarks, AnAreaIsTheSameWhicheverWayItIsDragged) {
  Placing p;
  p.Prefab = {.ID = "bosque", .Kind = "relleno", .Name = "Bosque"};
  p.At = {4, 4};
  EXPECT_EQ(PlaceMarks(p), (Marks{{4, 4, kUnknown}}));
  EXPECT_EQ(StatusOf(p).Text, "Arrastrá un área.");
  p.Marking = true;
  p.From = {12, 9}, p.To = {10, 8};
  const Marks dragged = PlaceMarks(p);
  std::swap(p.From, p.To);
  EXPECT_EQ(PlaceMarks(p), dragged);
  EXPECT_EQ(
      dragged,
      (Marks{
          {10, 8, kArea}, {11, 8, kArea}, {12, 8, kArea}, {10, 9, kArea}, {11, 9, kArea}, {12, 9, kArea}}));
  p.Marked = true;
  EXPECT_EQ(StatusOf(p).Text, "Área de (10, 8) a (12, 9) · click adentro o Enter.");
  // A huge area is kept to the tiles on the screen.
  p.From = {1, 1}, p.To = {100000, 100000};
  EXPECT_EQ(PlaceMarks(p, {.X0 = 5, .Y0 = 5, .X1 = 6, .Y1 = 5}), (Marks{{5, 5, kArea}, {6, 5, kArea}}));
}

TEST(PlainFit, CutsWholeCharactersAndTrimsBeforeTheEllipsis) {
  // Every character 6 wide.
  const Measure measure = [](std::string_view t, double) { return 6.0 * double(text::CountCodePoints(t)); };
  EXPECT_EQ(PlainFit(measure, "Entra", 11, 30), "Entra");
  // Ten characters fit in 60, so nine are kept beside the ellipsis; the ninth is the space, which
  // is trimmed.
  EXPECT_EQ(PlainFit(measure, "Choca en 10,20", 11, 60), "Choca en…");
  EXPECT_EQ(PlainFit(measure, "añañañaña", 11, 30), "añañ…");
  // Three characters fit, so two are kept; a cut by bytes could split the two-byte é.
  EXPECT_TRUE(text::IsValidUtf8(PlainFit(measure, "ééééé", 11, 20)));
  EXPECT_EQ(PlainFit(measure, "Choca", 11, 3), "…");
  // The negative width is what makes empty text not fit.
  EXPECT_EQ(PlainFit(measure, "", 11, -1), "…");
}

TEST(LayBanner, ButtonsByKindAndTheStatusStopsBeforeThem) {
  const Measure measure = [](std::string_view t, double) { return 6.0 * double(text::CountCodePoints(t)); };
  Placing p = stamp({"xxx"});
  BannerLayout laid = LayBanner(p, 0, 0, 600, measure);
  // The bottom is at 86, so the buttons run from 86 - 24 = 62 to 86 - 6 = 80.
  EXPECT_EQ(p.No, (gfx::Rect{490, 62, 590, 80}));
  EXPECT_TRUE(p.Force.Empty() && p.Ok.Empty());
  EXPECT_EQ(laid.StatusLimit, 482);
  answer(p, {{.X = 10, .Y = 20, .What = "un árbol", .Force = true}});
  laid = LayBanner(p, 0, 0, 600, measure);
  // Its left edge is 490 - 218 = 272, and the status stops 12 before that.
  EXPECT_EQ(p.Force, (gfx::Rect{272, 62, 482, 80}));
  EXPECT_EQ(laid.StatusLimit, 260);
  p.Laying = true;
  LayBanner(p, 0, 0, 600, measure);
  EXPECT_TRUE(p.Force.Empty()) << "no force while a laying is in flight";

  Placing fill;
  fill.Prefab = {.ID = "bosque", .Kind = "relleno", .Name = "Bosque"};
  fill.Density = 40;
  laid = LayBanner(fill, 100, 50, 700, measure);
  EXPECT_EQ(fill.Banner, (gfx::Rect{100, 50, 700, 136}));
  EXPECT_EQ(fill.Ok, (gfx::Rect{522, 112, 582, 130}));
  EXPECT_EQ(fill.More, (gfx::Rect{492, 112, 510, 130}));
  EXPECT_EQ(fill.Less, (gfx::Rect{470, 112, 488, 130}));
  EXPECT_EQ(laid.Density, "Densidad 40 %");
  EXPECT_EQ(laid.DensityRight, 462);
  // The density text has 13 characters of 6, so the limit is 462 - 78 - 20 = 364.
  EXPECT_EQ(laid.StatusLimit, 462 - 13 * 6 - 20);
}

}  // namespace
}  // namespace tarvik::studiomode
