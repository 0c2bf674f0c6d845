// Games made of the sample packs, against the real git of a user whose own setup would spoil
// them, and their recomposition when a pack changes.
#include "creator/localgame/packgame.h"

#include <gtest/gtest.h>

#include "creator/localgame/bases.h"
#include "creator/localgame/firstmap.h"
#include "creator/localgame/games_testing.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "foundation/json/reader.h"
#include "foundation/text/dense_testing.h"
#include "foundation/text/numbers.h"
#include "model/base/base.h"
#include "model/grid/map_file.h"
#include "sample/base.h"
#include "sample/library.h"
#include "sample/pack_archive.h"
#include "sample/packs.h"

namespace tarvik::localgame {
namespace {

using testing::Inspect;

// The sample packs, made once for the test program from the sample base.
const files::Path& samplePacks() {
  // A function's static is built at its first use and kept, so the tests that call samplePacks()
  // share one folder of packs and the costly making runs a single time.
  struct Made {
    files::Path Folder = testing::SampleBase().parent_path().parent_path() / "packs";
    Made() {
      sample::LibraryMade library;
      // Each step runs only if the one before it succeeded, and the first error falls through to
      // the check below. That check is an EXPECT because gtest's ASSERT returns from the function,
      // which a constructor does not allow.
      auto made = sample::MakeLibrary(sample::MakeWorld(), testing::SampleBase(), &library)
                      .and_then([&](const sample::Output&) {
                        return sample::MakePacks(testing::SampleBase(), library);
                      })
                      .and_then([&](const sample::Output& packs) { return packs.Write(Folder); });
      EXPECT_TRUE(made) << made.error().Text();
    }
  };
  static const Made made;
  return made.Folder;
}

// The entries of a plain tar archive, in order.
std::vector<sample::TarEntry> untar(std::string_view tar) {
  std::vector<sample::TarEntry> entries;
  // A tar ends in blocks of zeros, so a header that starts with NUL stops the walk, as does a
  // remainder shorter than one header of 512 bytes.
  for (size_t at = 0; at + 512 <= tar.size() && tar[at] != '\0';) {
    // Reads a fixed-width header field up to its first NUL. A field filled to its full width has
    // no NUL: find gives npos and the whole width is kept.
    const auto field = [&](size_t from, size_t size) {
      const std::string_view raw = tar.substr(at + from, size);
      return std::string(raw.substr(0, raw.find('\0')));
    };
    // The ustar format splits a path too long for the name's 100 bytes: its leading folders go in
    // the prefix, and the two are joined again with a slash.
    const std::string prefix = field(345, 155);
    const std::string name = prefix.empty() ? field(0, 100) : prefix + "/" + field(0, 100);
    // Tar writes sizes as octal digits: "00000001274" is 700 bytes.
    const size_t size = std::stoul(field(124, 12), nullptr, 8);
    entries.push_back({name, std::string(tar.substr(at + 512, size))});
    // Content is padded to whole blocks. For 700 bytes, (700 + 511) / 512 is 2, so the next header
    // lies 512 + 1024 = 1536 bytes further on; an empty file moves on by its header alone.
    at += 512 + (size + 511) / 512 * 512;
  }
  return entries;
}

class PackGameTest : public files::TestFolder {
 protected:
  // Built anew at each call, so what one call sees of another's work is what that work left on
  // disk. The second pack folder does not exist until newerTerrain() makes it.
  Library library() const {
    return Library{.Dir = root() / "juegos", .Packs = {samplePacks(), root() / "nuevos"}};
  }
  std::vector<Source> sources() const { return Find({testing::SampleBase().parent_path()}, ""); }
  // Names the terrain pack alone and by major version; the tests count on Create to add the
  // characters and to settle the full versions.
  Spec spec() const {
    return Spec{.Name = "Praderas",
                .From = "packs",
                .Author = "Ana",
                .Packs = {std::string(sample::kTerrainPack) + "@1"},
                .Ground = "pasto",
                .MapW = 50,
                .MapH = 50};
  }
  // Version 1.1.0 of the terrain pack, with another thumbnail, in a folder of its own.
  void newerTerrain() {
    const std::string tar = files::Read(samplePacks() / "terreno-clasico.skarnpack").value();
    std::vector<sample::TarEntry> entries = untar(tar);
    ASSERT_FALSE(entries.empty());
    ASSERT_EQ(entries.front().Name, "pack.json");
    packs::Manifest manifest = json::Decode<packs::Manifest>(entries.front().Bytes).value();
    manifest.Version = "1.1.0";
    // PackArchive is handed the manifest on its own, so the old pack.json must not stay among the
    // entries. The erase also has to come before the search below, because it invalidates
    // iterators into the vector.
    entries.erase(entries.begin());
    const auto sheet = std::find_if(entries.begin(), entries.end(),
                                    [](const sample::TarEntry& e) { return e.Name.starts_with("hojas/"); });
    for (sample::TarEntry& e : entries) {
      if (e.Name == "miniatura.png") e.Bytes = sheet->Bytes;
    }
    // This is the second folder in library()'s Packs, so from here on both 1.0.0 and 1.1.0 of the
    // terrain can be found, and SyncPacks has to pick the newer.
    ASSERT_TRUE(files::MakeFolders(root() / "nuevos"));
    ASSERT_TRUE(files::WriteInPlace(root() / "nuevos" / "terreno-clasico-1.1.skarnpack",
                                    sample::PackArchive(manifest, entries).value()));
  }

  // Built after the TestFolder base, whose root() it needs, and before the test body, so it is in
  // place when the first git runs.
  testing::HostileUser user_{root()};
};

TEST_F(PackGameTest, APackGameGetsItsKitItsFirstMapAndOneCleanCommit) {
  if (const auto& missing = testing::GitMissing()) GTEST_SKIP() << *missing;
  // Progress is reported many times within a stage. Keeping a name only when it differs from the
  // last one leaves the order of the stages, and a stage that came back later would show up twice.
  std::vector<std::string> stages;
  auto game = library().Create({}, spec(), sources(), [&](const Progress& p) {
    if (stages.empty() || stages.back() != p.Stage) stages.push_back(p.Stage);
  });
  ASSERT_TRUE(game) << game.error().Text();
  EXPECT_EQ(stages, (std::vector<std::string>{
                        "Copiando la base...", "Armando los gráficos desde los packs...",
                        "Escribiendo tus opciones...", "Guardando la primera versión (git)..."}));
  EXPECT_EQ(game->World, "local/praderas");
  EXPECT_EQ(game->Packs,
            (std::vector<std::string>{"tarvik/terreno-clasico@1.0.0", "tarvik/personajes-clasicos@1.0.0"}));
  // A fresh Library reads the game here, so the resolved versions must have reached the game's
  // record and not just the returned value.
  EXPECT_EQ(library().Get(game->ID)->Packs, game->Packs);
  const files::Path base = game->BaseDir();

  testing::ExpectOneCleanCommit(base, "Juego creado desde local/praderas");
  // The graphics are composed on disk but kept out of git: no PNG is tracked, while graphics/1.png
  // does exist in the folder. The first map is tracked.
  const std::string tracked = Inspect(base, {"ls-files"});
  EXPECT_EQ(tracked.find(".png"), std::string::npos);
  EXPECT_NE(tracked.find("shared/maps/1.map"), std::string::npos);
  EXPECT_TRUE(Inspect(base, {"show", "HEAD:packs.lock"}).starts_with("pack local/praderas "));
  EXPECT_TRUE(files::Exists(base / "graphics" / "1.png"));
  EXPECT_FALSE(files::Exists(base / "server" / "maps" / "2.json"));

  // The manifest names packs as the dependency expansion gives them, so newer ones match.
  const auto manifest = base::ReadManifest(base / "base.toml");
  ASSERT_TRUE(manifest) << manifest.error().Text();
  EXPECT_EQ(manifest->ID, "local/praderas");
  EXPECT_EQ(manifest->Packs.Usa,
            (std::vector<std::string>{"tarvik/terreno-clasico@1", "tarvik/personajes-clasicos@1"}));
  EXPECT_TRUE(manifest->License.Assets.ends_with(" (de sus packs)"));

  // Map 1: 50 by 50, all of the grass, in the variant that carries its size.
  const std::string mapFile = files::Read(base / "shared/maps/1.map").value();
  const auto map = grid::ReadGrid(mapFile, nullptr);
  ASSERT_TRUE(map) << map.error().Text();
  EXPECT_EQ(map->Width(), 50);
  EXPECT_EQ(grid::TilesOf(mapFile), 2500U);
  EXPECT_EQ(mapFile.substr(0, 6), "SKRMP4");
  // Cells count from 1, so (1, 1) and (50, 50) are opposite corners of the map. The ground fills
  // layer 0, and layer 1 stays empty.
  EXPECT_NE(map->At(1, 1).Layers[0], 0U);
  EXPECT_EQ(map->At(50, 50).Layers[1], 0U);
  EXPECT_EQ(files::Read(base / "server/maps/1.json").value(),
            "{\n \"info\": {\n  \"name\": \"Praderas\",\n  \"pvp\": false,\n  \"terrain\": \"bosque\",\n  "
            "\"zone\": "
            "\"field\"\n }\n}\n");

  // Every city, the jail and the graduation at the centre of map 1.
  const json::Value data = json::Parse(files::Read(base / "server/data.json").value()).value();
  ASSERT_NE(data.Find("cities"), nullptr);
  // Without this check an empty list of cities would let the loop below pass without comparing
  // anything.
  ASSERT_FALSE(data.Find("cities")->Members().empty());
  for (const json::Member& city : data.Find("cities")->Members()) {
    // The centre is half of each side: 50 / 2 = 25.
    EXPECT_EQ(json::Write(city.Val).value(), R"({"map":1,"x":25,"y":25})");
  }
  EXPECT_NE(files::Read(base / "rules/world.toml").value().find("jail_cell = { map = 1, x = 25, y = 25 }"),
            std::string::npos);
  // The kit's maps stayed behind, and the listing says what is there.
  EXPECT_TRUE(base::Load(base));
}

TEST_F(PackGameTest, RefusalsLeaveNoFolder) {
  // Applies one change to a fresh copy of the valid spec, so each case differs from a working game
  // in a single point.
  const auto with = [&](auto change) {
    Spec s = spec();
    change(s);
    return s;
  };
  const struct {
    Spec spec;
    std::vector<Source> sources;
    std::string error;
  } cases[] = {
      {with([](Spec& s) { s.MapW = 19; }), sources(), "el mapa va de 20 a 400 tiles de lado"},
      {with([](Spec& s) { s.MapH = 401; }), sources(), "el mapa va de 20 a 400 tiles de lado"},
      {with([](Spec& s) { s.Packs.clear(); }), sources(), "elegí al menos un pack"},
      {with([](Spec& s) { s.Options.Welcome = std::string(301, 'a'); }), sources(),
       "el mensaje de bienvenida pasa de 300 letras"},
      {spec(),
       {Source{.ID = "ferrow", .Why = "No está en esta máquina."}},
       "un juego de packs juega las reglas de ferrow, y no está en esta máquina"},
      {with([](Spec& s) { s.Ground = "cueva"; }), sources(),
       "los packs elegidos no traen cueva (traen agua, pasto, arena, tierra)"},
  };
  // The folder is checked once, after the cancelled run below, so that one check covers the
  // leftovers of these refusals as well.
  for (const auto& c : cases) {
    auto game = library().Create({}, c.spec, c.sources, nullptr);
    ASSERT_FALSE(game) << c.error;
    EXPECT_EQ(game.error().Text(), c.error);
  }
  tasks::StopSource stop;
  // Stops at the first report with something done, so the cancel lands in the middle of the work
  // and there is something to clean up.
  auto cancelled = library().Create(stop.Token(), spec(), sources(), [&](const Progress& p) {
    if (p.Done > 0) stop.Stop();
  });
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.error().Is(kCancelled));
  EXPECT_TRUE(!files::Exists(library().Dir) || std::filesystem::is_empty(library().Dir));
}

// The rules base came from a server: its animation table is read beneath its folder and decoded
// within one file's budget, and a dense one leaves no game behind.
TEST_F(PackGameTest, ARulesBaseWhoseAnimationTableIsTooDenseIsRefused) {
  // The table is spoilt in a copy, because the sample base is shared with the other tests.
  const files::Path rules = root() / "reglas";
  std::filesystem::copy(testing::SampleBase(), rules, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(
      files::WriteInPlace(rules / "shared" / "anim.json",
                          text::testing::DenseList(R"({"graphics": {"1": {"frames": [)", 2'000'000, "]}}}")));
  std::vector<Source> from = sources();
  // Only the folder of the rules base is redirected. Its ID stays the same, which is why the error
  // below still begins with "ferrow".
  for (Source& source : from) {
    if (source.ID == kRulesBase) source.Dir = rules;
  }
  auto game = library().Create({}, spec(), from, nullptr);
  ASSERT_FALSE(game);
  EXPECT_TRUE(game.error().Is(json::kTooLarge)) << game.error().Text();
  EXPECT_TRUE(game.error().Text().starts_with("ferrow: shared/anim.json: ")) << game.error().Text();
  EXPECT_TRUE(!files::Exists(library().Dir) || std::filesystem::is_empty(library().Dir));
}

TEST_F(PackGameTest, ANewerPackIsComposedInAndAKilledCompositionIsRedone) {
  Spec s = spec();
  s.Packs.push_back(std::string(kCharactersRef));  // still one copy of it
  // Zero is below kMinMapSide, yet here it means that no size was chosen: the map comes out with
  // 10000 tiles, where 50 by 50 gave 2500.
  s.MapW = s.MapH = 0;
  auto game = library().Create({}, s, sources(), nullptr);
  ASSERT_TRUE(game) << game.error().Text();
  EXPECT_EQ(game->Packs.size(), 2U);
  const files::Path base = game->BaseDir();
  const std::string classic = files::Read(base / "shared/maps/1.map").value();
  EXPECT_EQ(grid::TilesOf(classic), 10000U);
  EXPECT_NE(classic.substr(0, 6), "SKRMP4");  // the classic variant: its graphics fit
  const std::string listing = files::Read(base / "assets.manifest").value();

  // With no newer pack the answer is false and the listing keeps its bytes; a start must not
  // rewrite a game that is up to date.
  auto same = library().SyncPacks(game->ID);
  ASSERT_TRUE(same) << same.error().Text();
  EXPECT_FALSE(*same);
  EXPECT_EQ(files::Read(base / "assets.manifest").value(), listing);

  // The editor added a table at the end of the world shape; a pack update keeps it.
  const std::string shape = files::Read(base / "shared/world.toml").value();
  ASSERT_TRUE(files::WriteInPlace(base / "shared/world.toml", shape + "\n[lluvia]\nchance = 4\n"));
  newerTerrain();
  auto newer = library().SyncPacks(game->ID);
  ASSERT_TRUE(newer) << newer.error().Text();
  EXPECT_TRUE(*newer);
  // Only the terrain moves to 1.1.0. The characters have no newer version and keep theirs, and the
  // order of the packs holds.
  EXPECT_EQ(library().Get(game->ID)->Packs,
            (std::vector<std::string>{"tarvik/terreno-clasico@1.1.0", "tarvik/personajes-clasicos@1.0.0"}));
  EXPECT_NE(files::Read(base / "shared/world.toml").value().find("[lluvia]\nchance = 4\n"),
            std::string::npos);
  EXPECT_NE(files::Read(base / "assets.manifest").value(), listing);
  EXPECT_FALSE(files::Exists(game->Dir / std::string(kComposingMark)));
  EXPECT_TRUE(base::Load(base));
  // The new versions are on record now, so a second sync finds nothing to do; otherwise each start
  // would compose the game again.
  EXPECT_FALSE(library().SyncPacks(game->ID).value());

  // A recomposition killed after the table was written: the mark is still there, the listing
  // stale. The next start composes again.
  const std::string fresh = files::Read(base / "assets.manifest").value();
  ASSERT_TRUE(files::WriteInPlace(base / "assets.manifest", listing));
  ASSERT_TRUE(files::WriteInPlace(game->Dir / std::string(kComposingMark), "local/praderas\n"));
  // No pack is newer at this point, as the false above showed, so it is the state left on disk
  // that makes this sync compose. The result must equal the listing of the undisturbed run.
  EXPECT_TRUE(library().SyncPacks(game->ID).value());
  EXPECT_EQ(files::Read(base / "assets.manifest").value(), fresh);
  EXPECT_FALSE(files::Exists(game->Dir / std::string(kComposingMark)));

  // A game of no packs is left alone.
  auto copy =
      library().Create({}, Spec{.Name = "Copia", .From = "ferrow", .Author = "Ana"}, sources(), nullptr);
  ASSERT_TRUE(copy) << copy.error().Text();
  auto none = library().SyncPacks(copy->ID);
  ASSERT_TRUE(none) << none.error().Text();
  EXPECT_FALSE(*none);
}

TEST(PackCards, LeaveOutTheCharactersAndAskForTheMajorVersion) {
  // Only the folder of sample packs is given and no game is made, so this test needs neither git
  // nor a folder of its own.
  const Library library{.Dir = "juegos", .Packs = {samplePacks()}};
  const std::vector<PackCard> cards = library.PackCards();
  ASSERT_EQ(cards.size(), 3U);
  for (const PackCard& card : cards) {
    EXPECT_NE(card.Info.Manifest.ID, kCharactersPack);
    EXPECT_EQ(card.Ref(), card.Info.Manifest.ID + "@1");
    EXPECT_EQ(card.Thumb.empty(), card.Info.Manifest.ID != sample::kTerrainPack) << card.Info.Manifest.ID;
  }
  // A version without dots is its own major version, and all of its digits count: "12" gives
  // "@12", not "@1".
  EXPECT_EQ((PackCard{.Info = {.Manifest = {.ID = "a/b", .Version = "12"}}}.Ref()), "a/b@12");
  // Letter case does not matter, as LEEME.MD shows, and the ending alone does not decide:
  // docs/notas.md stays in the kit.
  EXPECT_TRUE(KitLeft("graphics/3.png") && KitLeft("shared/maps/1.map") && KitLeft("LEEME.MD") &&
              KitLeft("shared/packs.json") && KitLeft("report.json") && KitLeft("tests/a.lua"));
  EXPECT_FALSE(KitLeft("rules/world.toml") || KitLeft("docs/notas.md") || KitLeft("server/data.json"));
}

}  // namespace
}  // namespace tarvik::localgame
