// The graphics catalogue carried by the program is the one the sample maps give today.
#include <gtest/gtest.h>

#include <set>

#include "creator/graficos/catalog.h"
#include "foundation/files/file.h"
#include "sample/graphics_catalog.h"

namespace tarvik::sample {
namespace {

TEST(GraphicsCatalog, TheCarriedFileIsTheOneTheSampleMapsGive) {
  const World world = MakeWorld();
  auto made = MakeGraphicsCatalog(world);
  ASSERT_TRUE(made) << made.error().Text();
  auto carried = files::Read(files::FromUtf8(TARVIK_GRAFICOS_FILE));
  ASSERT_TRUE(carried) << carried.error().Text();
  EXPECT_TRUE(*made == *carried) << "the sample world and src/creator/graficos/data/ferrow.json part ways: "
                                    "run `sampleworld graficos` on that file";

  auto catalog = graficos::Load("ferrow");
  ASSERT_TRUE(catalog) << catalog.error().Text();
  // The coast's sea lies south of its beach: the most used shore pieces have their water there.
  const auto shores = (*catalog)->Search({.Category = "costa"});
  ASSERT_FALSE(shores.empty());
  EXPECT_EQ(shores.front()->Water, "S") << shores.front()->ID;
  std::set<int64_t> seen;
  for (const auto& g : (*catalog)->Groups) {
    if (g.Category == "costa" && !g.Name.ends_with("varias direcciones")) {
      EXPECT_TRUE(g.Water.size() == 1 || g.Water.size() == 2) << g.ID;
      EXPECT_EQ(g.Water.find_first_not_of("NESO"), std::string::npos) << g.ID;
    }
    EXPECT_TRUE(graficos::IsCategory(g.Category)) << g.ID;
    EXPECT_FALSE(g.Name.empty() || g.Note.empty()) << g.ID;
    for (const int64_t n : g.Graphics) {
      EXPECT_TRUE(seen.insert(n).second) << n << " in two groups";
      EXPECT_TRUE(world.Art.Anim().Graphics.contains(n)) << n;
    }
  }
}

}  // namespace
}  // namespace tarvik::sample
