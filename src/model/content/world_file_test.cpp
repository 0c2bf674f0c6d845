/*
 * Checks how a world file becomes a grid shape: the default when there is no file, the values of
 * its tables, mostly seen through the shape's own methods, and the failure texts. The fixture's
 * load() writes the one file anew and reads it back, so a test can try several texts in a row.
 */
#include "model/content/world_file.h"

#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"
#include "foundation/json/reader.h"
#include "foundation/text/dense_testing.h"

namespace tarvik::content {
namespace {

using grid::DefaultShape;
using grid::Shape;
using grid::StepSoundPair;

class WorldFile : public files::TestFolder {
 protected:
  Result<LoadedShape> load(std::string_view text) {
    put("shared/world.toml", text);
    return LoadShape(root());
  }
};

TEST_F(WorldFile, MissingFileGivesAFreshDefault) {
  const auto loaded = LoadShape(root());
  ASSERT_TRUE(loaded) << loaded.error().Text();
  EXPECT_TRUE(loaded->Bytes.empty());
  EXPECT_EQ(loaded->Value->View.Width, 17);
  EXPECT_EQ(loaded->Value->Layers.size(), 4u);
  // Compares addresses: the result has to be an object of its own, not a pointer to the built-in
  // shape.
  EXPECT_NE(loaded->Value.get(), &DefaultShape());
}

TEST_F(WorldFile, ReadsEveryTable) {
  const std::string text = R"(
[view]
width = 21
height = 15

[[layers]]
pass = "ground"

[[layers]]
pass = "objects"
centered = true

[water]
first = 100
last = 120

[[more_water]]
first = 300
last = 300

[walk]
pixels_per_ms = 0.2
animation = 1.5

[effects]
loops_repeat = true

[speech]
base_ms = 1000
per_letter_ms = 50

[[footsteps]]
sheets = [{ first = 10, last = 12 }]
sounds = [4, 5]

[self]
hidden_alpha = 80

[heads]
tall_drop = 3
)";
  const auto loaded = load(text);
  ASSERT_TRUE(loaded) << loaded.error().Text();
  const Shape& shape = *loaded->Value;
  EXPECT_EQ(loaded->Bytes, text);
  EXPECT_EQ(shape.View.Height, 15);
  ASSERT_EQ(shape.Layers.size(), 2u);
  EXPECT_TRUE(shape.Layers[1].Centered);
  // 300 comes from more_water, whose range is a single graphic; 121 lies just past the end of the
  // first range.
  EXPECT_TRUE(shape.IsWaterGraphic(300));
  EXPECT_FALSE(shape.IsWaterGraphic(121));
  // At 0.2 pixels per ms, 160 ms cover 32 pixels. Below, ten letters of speech take 1000 + 10 x 50
  // = 1500 ms, and sheet 11 lies inside the footsteps' range of 10 to 12.
  EXPECT_DOUBLE_EQ(shape.StepMillis(), 160);
  EXPECT_EQ(shape.EffectPlays(2), 3);
  EXPECT_EQ(shape.SpeechMillis(10, false), 1500);
  EXPECT_EQ(shape.StepSounds(11), (StepSoundPair{4, 5}));
  EXPECT_EQ(shape.Self.HiddenAlpha, 80);
  EXPECT_EQ(shape.HeadDrop(20), 3);
}

TEST_F(WorldFile, DecodeAndCheckFailuresNameTheFile) {
  // This text decodes, and only the check afterwards misses the layers.
  auto failed = load("[view]\nwidth = 17\nheight = 13\n");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), "shared/world.toml: 0 layers: want 1 to 6");

  // The layer is there so that the unknown key `depth` is the only fault; the "toml: " in the
  // message shows that decoding refused it.
  failed = load("[view]\nwidth = 17\nheight = 13\ndepth = 2\n[[layers]]\npass = \"roof\"\n");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Text().starts_with("shared/world.toml: toml: ")) << failed.error().Text();

  // nan is a valid TOML number, so it gets through decoding and the check has to catch it. Every
  // ordering comparison with NaN is false, so a test for values below 0 or above 2 would let it
  // pass.
  failed =
      load("[view]\nwidth = 17\nheight = 13\n[[layers]]\npass = \"roof\"\n[walk]\npixels_per_ms = nan\n");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), "shared/world.toml: walk.pixels_per_ms NaN: want 0 (the default) up to 2");

  // A dense text is refused by its values' price before it is parsed.
  failed = load(text::testing::DenseList("[[layers]]\npass = \"ground\"\nsheets = [", 400'001, "]\n"));
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Is(json::kTooLarge)) << failed.error().Text();
  EXPECT_TRUE(failed.error().Text().starts_with("shared/world.toml: toml: the values may take "))
      << failed.error().Text();
}

}  // namespace
}  // namespace tarvik::content
