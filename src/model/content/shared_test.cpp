/*
 * Pins down what loading and saving a content folder promise: the exact bytes under the content
 * hash, which files may be absent, the error texts and the budgets. The fixture starts as the
 * smallest folder that loads, an animation file beside an empty maps folder, and the tests add or
 * spoil files in it. Expected hashes are built apart from the loader, by joining part() strings in
 * reading order and hashing them in one go, so a change of order, name or framing shows. Several
 * tests change one folder step by step, and there the order of the steps matters.
 */
#include "model/content/shared.h"

#include <gtest/gtest.h>

#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "model/grid/map_file.h"
#include "support/bases.h"

namespace tarvik::content {
namespace {

constexpr std::string_view kAnim = R"({"graphics": {"1": {"sheet": 3, "w": 32, "h": 32}}})";

std::string sha(std::string_view fed) { return text::Hex(crypto::Sha256Of(fed)); }

// One file as it enters the hash: 20 bytes named 2.map become "2.map:20:" and then the bytes. The
// length marks where a file ends, so its last bytes cannot pass for the start of the next name.
std::string part(std::string_view name, std::string_view bytes) {
  return fmt::format("{}:{}:{}", name, bytes.size(), bytes);
}

class SharedFolder : public files::TestFolder {
 protected:
  SharedFolder() {
    put("shared/anim.json", kAnim);
    // The folder must exist even when it holds no map, or the load fails with kNotFound.
    std::filesystem::create_directories(root() / "shared/maps");
  }
  std::string hash() {
    const auto loaded = LoadShared(root());
    // The text after << is evaluated only when the check fails, so error() is not called on a
    // result that loaded.
    EXPECT_TRUE(loaded) << loaded.error().Text();
    return loaded ? loaded->Hash : "";
  }
  // The two maps differ in shape and tile count, 4 against 3, so mixing them up or swapping their
  // order changes the hash.
  const std::string map2 = grid::EncodeGrid(grid::Grid::Sized(2, 2));
  const std::string map10 = grid::EncodeGrid(grid::Grid::Sized(3, 1));
};

TEST_F(SharedFolder, AnimationsAloneMakeTheHash) {
  const auto loaded = LoadShared(root());
  ASSERT_TRUE(loaded) << loaded.error().Text();
  EXPECT_EQ(loaded->Hash, sha(part("anim.json", kAnim)));
  EXPECT_TRUE(loaded->Content.Maps.empty());
  EXPECT_EQ(loaded->Content.Animations.Graphics.at(1).W, 32);
  ASSERT_TRUE(loaded->Content.WorldShape);
  EXPECT_EQ(loaded->Content.WorldShape->View.Width, 17);
}

TEST_F(SharedFolder, MapsInNumberOrderUnderTheirNames) {
  // As text, 10.map would sort before 2.map; the expected hash has them by number. The stem "a" is
  // no number and 5.map.bak does not end in .map, so neither is read or hashed.
  put("shared/maps/10.map", map10);
  put("shared/maps/2.map", map2);
  put("shared/maps/a.map", "not read");
  put("shared/maps/5.map.bak", "not read");
  const std::string expected = part("anim.json", kAnim) + part("2.map", map2) + part("10.map", map10);
  EXPECT_EQ(hash(), sha(expected));

  const auto loaded = LoadShared(root());
  ASSERT_EQ(loaded->Content.Maps.size(), 2u);
  EXPECT_EQ(loaded->Content.Maps.at(10).W(), 3);
  for (const auto& [number, map] : loaded->Content.Maps) {
    // Compares the pointers, so an equal shape in a second object would not pass.
    EXPECT_EQ(map.SharedShape(), loaded->Content.WorldShape) << "one shape for every grid";
  }
}

TEST_F(SharedFolder, SignedStemsAreMapNumbers) {
  put("shared/maps/-1.map", map2);
  put("shared/maps/+3.map", map10);
  const auto loaded = LoadShared(root());
  ASSERT_TRUE(loaded) << loaded.error().Text();
  EXPECT_EQ(loaded->Content.Maps.count(-1), 1u);
  EXPECT_EQ(loaded->Content.Maps.count(3), 1u);
  // The hash takes the names as written, sign included, while the maps are keyed by the parsed
  // number: "+3" is stored under 3.
  EXPECT_EQ(loaded->Hash, sha(part("anim.json", kAnim) + part("-1.map", map2) + part("+3.map", map10)));
}

TEST_F(SharedFolder, EveryOptionalFileAndEveryNameChangesTheHash) {
  put("shared/maps/7.map", map2);
  std::string last = hash();
  // Compares with the hash of the step before and then remembers the new one, so each change is
  // judged against the folder just before it, not against the start.
  auto changed = [&] {
    const std::string now = hash();
    const bool differs = now != last;
    last = now;
    return differs;
  };
  // Both names give the number 7 and the bytes stay the same, so only the name in the hash can
  // make the difference.
  std::filesystem::rename(root() / "shared/maps/7.map", root() / "shared/maps/07.map");
  EXPECT_TRUE(changed());
  put("shared/world.toml", "[view]\nwidth = 15\nheight = 11\n\n[[layers]]\npass = \"ground\"\n");
  EXPECT_TRUE(changed());
  put("shared/particles.json", R"({"1": {"particles": 5}})");
  EXPECT_TRUE(changed());
  put("shared/effects/7.json", R"({"lights": [{"x": 1, "y": 2, "color": 255, "range": 3}]})");
  EXPECT_TRUE(changed());
  const std::string world = files::Read(root() / "shared/world.toml").value();
  const std::string particles = files::Read(root() / "shared/particles.json").value();
  const std::string effects = files::Read(root() / "shared/effects/7.json").value();
  // The world file goes in bare, with no name or length before it, unlike the files after it.
  EXPECT_EQ(last, sha(world + part("anim.json", kAnim) + part("07.map", map2) +
                      part("particles.json", particles) + part("7.json", effects)));

  const auto loaded = LoadShared(root());
  EXPECT_EQ(loaded->Content.WorldShape->View.Width, 15);
  EXPECT_EQ(loaded->Content.Maps.at(7).WorldShape().View.Width, 15);
  EXPECT_EQ(loaded->Content.Particles.at(1).Particles, 5);
  EXPECT_EQ(loaded->Content.Effects.at(7).Lights.at(0).Color, 255u);
}

// The first three steps spoil files in reverse reading order: effects, a map, then the animations.
// Each new fault is met earlier than those still in the folder and hides them, so the steps cannot
// be reordered.
TEST_F(SharedFolder, Failures) {
  put("shared/effects/3.json", "{broken");
  auto failed = LoadShared(root());
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Text().starts_with("decode effects of map 3: ")) << failed.error().Text();

  put("shared/maps/4.map", "SKRM");
  failed = LoadShared(root());
  EXPECT_EQ(failed.error().Text(), "map 4: not a map grid file");

  put("shared/anim.json", "[");
  EXPECT_TRUE(LoadShared(root()).error().Text().starts_with("decode shared/anim.json: "));

  // Unlike a missing effects folder, a missing maps folder is an error. The animations are mended
  // first, since they are read before the maps and would fail instead.
  std::filesystem::remove_all(root() / "shared/maps");
  put("shared/anim.json", "{}");
  EXPECT_TRUE(LoadShared(root()).error().Is(kNotFound));
  std::filesystem::remove(root() / "shared/anim.json");
  EXPECT_TRUE(LoadShared(root()).error().Is(kNotFound));
}

TEST_F(SharedFolder, EightMapsOfTheLargestSizePassTheBudgetBeforeAnyIsDecoded) {
  // 448 MiB of tiles each: two fit the 1 GiB of the default budget, the third does not, and
  // the refusal comes from the headers, before a single grid is made.
  const std::string largest = testsupport::LargestMapFile();
  for (int number = 1; number <= 8; ++number) put(fmt::format("shared/maps/{}.map", number), largest);
  const auto loaded = LoadShared(root());
  ASSERT_FALSE(loaded);
  // 3 x 448 = 1344. The third map is named because each file is judged as soon as it is read, so
  // maps 4 to 8 are never reached.
  EXPECT_EQ(loaded.error().Text(),
            "shared/maps/3.map: the maps' tiles would take 1344.0 MiB, over the budget of 1024.0 MiB");
}

TEST_F(SharedFolder, MapsCountTogetherAgainstTheBudgetSetting) {
  put("shared/maps/2.map", map2);    // 4 tiles
  put("shared/maps/10.map", map10);  // 3 tiles
  constexpr uint64_t kTile = sizeof(grid::Tile);
  // The limit is inclusive: exactly 7 tiles pass, and one byte less fails at map 10, which is
  // counted after map 2. One byte under 4 tiles already fails at map 2, and the message gives the
  // sum so far, 4 tiles and not 7.
  const struct {
    uint64_t budget;
    std::string failure;
  } cases[] = {
      {7 * kTile, ""},
      {7 * kTile - 1, fmt::format("shared/maps/10.map: the maps' tiles would take {} bytes, over the budget "
                                  "of {} bytes",
                                  7 * kTile, 7 * kTile - 1)},
      {4 * kTile - 1, fmt::format("shared/maps/2.map: the maps' tiles would take {} bytes, over the budget "
                                  "of {} bytes",
                                  4 * kTile, 4 * kTile - 1)},
  };
  for (const auto& c : cases) {
    const auto loaded = LoadShared(root(), {.MapTiles = c.budget});
    EXPECT_EQ(loaded ? "" : loaded.error().Text(), c.failure);
    if (loaded) {
      EXPECT_EQ(loaded->Content.Maps.size(), 2u);
    }
  }
}

TEST_F(SharedFolder, JsonFilesPassTheBudgetByTheirSizeOrByWhatTheyDecodeTo) {
  // Makes a text with n frames, each 1: n digits and n - 1 commas are 2n - 1 characters.
  const auto frames = [](size_t n) {
    std::string list = "1";
    while (list.size() < 2 * n) list += "," + list;  // doubling: a big text in a few steps
    // For n = 3 the list grows through 1, 3 and 7 characters and is cut to 5, giving 1,1,1. Digits
    // stand at the odd places, so a cut to an odd length never ends on a comma.
    list.resize(2 * n - 1);
    return R"({"graphics": {"1": {"sheet": 1}, "2": {"frames": [)" + list + "]}}}";
  };
  // Over 64 MiB of text: refused by its size, unread. Under its budget, a text of many frames:
  // by the values it would parse to, counted before they are made.
  put("shared/anim.json", frames(34 * 1024 * 1024));
  auto loaded = LoadShared(root());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().Text(),
            "shared/anim.json: 68.0 MiB of JSON, over the budget of 64.0 MiB for one file");

  put("shared/anim.json", frames(200000));  // 400 KB of text, 16 MB of parsed values
  // The text is well under 8 MiB and passes the size check, so the refusal has to come from
  // decoding, as the "decode" at the start of the message shows. The same setting bounds both the
  // text and the parsed values.
  loaded = LoadShared(root(), {.JsonFile = 8 << 20});
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.error().Is(json::kTooLarge));
  EXPECT_TRUE(loaded.error().Text().starts_with("decode shared/anim.json: json: 200"))
      << loaded.error().Text();
  EXPECT_TRUE(loaded.error().Text().ends_with(": the parsed values pass the limit of 8388608 bytes"));
  put("shared/anim.json", frames(1000));
  loaded = LoadShared(root());
  ASSERT_TRUE(loaded) << loaded.error().Text();
  EXPECT_EQ(loaded->Content.Animations.Graphics.at(2).Frames.size(), 1000u);

  // Every JSON file of the folder on its own, within the setting.
  const std::string particles = R"({"1": {"name": "smoke"}})";
  const std::string effects = R"({"lights": [{"x": 1}]})";
  // Trailing spaces grow a file without changing what it decodes to: 24 characters of particles
  // and 1500 spaces make 1524 bytes, and 22 of effects make 1522.
  const struct {
    size_t particlesPad, effectsPad;
    std::string failure;
  } cases[] = {
      {0, 0, ""},
      {1500, 0, "shared/particles.json: 1524 bytes of JSON, over the budget of 1024 bytes for one file"},
      {0, 1500, "shared/effects/3.json: 1522 bytes of JSON, over the budget of 1024 bytes for one file"},
  };
  // The animations are read first, and the 1000 frames left there take about 2000 bytes, so they
  // would break the 1024-byte setting before the other files were reached.
  put("shared/anim.json", "{}");
  for (const auto& c : cases) {
    put("shared/particles.json", particles + std::string(c.particlesPad, ' '));
    put("shared/effects/3.json", effects + std::string(c.effectsPad, ' '));
    loaded = LoadShared(root(), {.JsonFile = 1024});
    EXPECT_EQ(loaded ? "" : loaded.error().Text(), c.failure);
  }
}

TEST_F(SharedFolder, SaveWritesWhatIsThereAndRefusesMapsItCannotReadBack) {
  Shared shared;
  shared.Animations.Graphics[1] = {};
  shared.Animations.Graphics[10] = {.Sheet = 2};
  shared.Maps[1] = grid::Grid::Sized(3, 2);
  // Present but empty, so no file is written for it, while map 2 below has a particle entry and
  // gets one.
  shared.Effects[1] = {};
  shared.Effects[2] = {.Particles = {{1, 1, 4}}};
  ASSERT_TRUE(SaveShared(root(), shared));
  EXPECT_EQ(files::Read(root() / "shared/anim.json").value(),
            "{\n \"graphics\": {\n  \"1\": {},\n  \"10\": {\n   \"sheet\": 2\n  }\n },\n \"bodies\": [],\n "
            "\"heads\": [],\n"
            " \"helmets\": [],\n \"weapons\": [],\n \"shields\": [],\n \"fxs\": []\n}");
  EXPECT_FALSE(files::Exists(root() / "shared/particles.json"));
  EXPECT_FALSE(files::Exists(root() / "shared/effects/1.json"));
  EXPECT_TRUE(files::Exists(root() / "shared/effects/2.json"));
  const auto back = LoadShared(root());
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(back->Content.Maps.at(1).W(), 3);

  // A side over the limit although the tiles match, a 3 by 3 grid with no tiles, and negative
  // sides whose product of 6 does match. The number in the message is the count of tiles held, not
  // width times height.
  for (const auto& [map, tiles] : {std::pair{grid::Grid::Sized(4097, 1), 4097},
                                   {grid::Grid(3, 3, {}), 0},
                                   {grid::Grid(-2, -3, std::vector<grid::Tile>(6)), 6}}) {
    Shared bad;
    bad.Maps[5] = map;
    const auto saved = SaveShared(root(), bad);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().Text(), fmt::format("map 5 has {} tiles", tiles));
  }
}

}  // namespace
}  // namespace tarvik::content
