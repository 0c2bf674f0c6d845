// The sample world: made the same way twice, readable by every loader, and holding what the
// offline walk and the screenshots rely on.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "foundation/files/test_folder.h"
#include "model/base/manifest.h"
#include "model/grid/grid.h"
#include "model/terreno/rules.h"
#include "model/texts/texts.h"
#include "model/uilayout/layout.h"
#include "model/world/trigger.h"
#include "sample/base.h"
#include "sample/data.h"
#include "sample/scripts.h"
#include "sample/verify.h"
#include "scripting/luau/vm.h"

namespace tarvik::sample {
namespace {

class SampleWorldTest : public files::TestFolder {
 protected:
  static void SetUpTestSuite() { world_ = new World(MakeWorld()); }
  static void TearDownTestSuite() { delete world_; }
  static World* world_;
};
World* SampleWorldTest::world_ = nullptr;

TEST_F(SampleWorldTest, SameBytesEveryTime) {
  auto first = MakeBase(*world_);
  const World again = MakeWorld();
  auto second = MakeBase(again);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Files(), second->Files());
}

TEST_F(SampleWorldTest, WrittenBaseVerifiesAndSecondWriteTouchesNothing) {
  const files::Path& dir = root();
  auto base = MakeBase(*world_);
  ASSERT_TRUE(base);
  ASSERT_TRUE(base->Write(dir / kBaseId));
  std::filesystem::create_directories(dir / kBaseId / "ui");
  std::FILE* stray = std::fopen((dir / kBaseId / "ui" / "stray.png").c_str(), "w");
  ASSERT_NE(stray, nullptr);
  std::fclose(stray);
  auto again = base->Write(dir / kBaseId);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / kBaseId / "ui" / "stray.png"));
  auto verified = VerifyBase(dir / kBaseId);
  EXPECT_TRUE(verified) << verified.error().Text();
  auto mod = MakeMod(*world_);
  ASSERT_TRUE(mod);
  ASSERT_TRUE(mod->Write(dir / "mods" / kModId));
  auto stacked = VerifyStack(dir / kBaseId, dir / "mods" / kModId);
  EXPECT_TRUE(stacked) << stacked.error().Text();
}

TEST_F(SampleWorldTest, MapsHoldWhatThePlayRelies) {
  ASSERT_GE(world_->Maps.size(), 3u);
  const grid::Grid& town = world_->Maps[0].Tiles;
  EXPECT_FALSE(town.At(58, 45).Blocked);
  EXPECT_EQ(town.At(58, 45).Layers[2], 0u);
  bool water = false, rain = false;
  std::set<uint8_t> roofGroups;  // each house its own, so entering one opens only its roof
  for (const SampleMap& m : world_->Maps) {
    EXPECT_EQ(m.Tiles.Width(), 100);
    EXPECT_FALSE(m.Server.Exits.empty()) << m.Number;
    // A player reaches every exit, and arrives on an open tile away from the exits there.
    const grid::Grid::Area walkable = m.Tiles.Walkable();
    for (const serverdata::Exit& way : m.Server.Exits) {
      EXPECT_TRUE(way.X + way.Radius >= walkable.MinX && way.X - way.Radius <= walkable.MaxX &&
                  way.Y + way.Radius >= walkable.MinY && way.Y - way.Radius <= walkable.MaxY)
          << m.Number << ": exit at " << way.X << "," << way.Y;
      const auto to = std::ranges::find(world_->Maps, way.To.Map, &SampleMap::Number);
      ASSERT_NE(to, world_->Maps.end()) << m.Number;
      const grid::Grid::Area there = to->Tiles.Walkable();
      EXPECT_TRUE(way.To.X >= there.MinX && way.To.X <= there.MaxX && way.To.Y >= there.MinY &&
                  way.To.Y <= there.MaxY && !to->Tiles.At(way.To.X, way.To.Y).Blocked)
          << m.Number << ": exit to " << way.To.Map << " at " << way.To.X << "," << way.To.Y;
      for (const serverdata::Exit& back : to->Server.Exits) {
        EXPECT_FALSE(std::abs(back.X - way.To.X) <= back.Radius && std::abs(back.Y - way.To.Y) <= back.Radius)
            << "arriving on map " << way.To.Map << " would send the player straight back";
      }
    }
    rain = rain || m.Tiles.Rain();
    for (const grid::Tile& t : m.Tiles.Tiles()) {
      if (t.Layers[3] != 0 && !t.Blocked && t.Trigger >= world::kFirstRoofGroup) roofGroups.insert(t.Trigger);
      if (t.Layers[0] == world_->Ground.Water) {
        water = true;
        EXPECT_TRUE(t.Layers[0] >= world_->Ground.WaterFirst && t.Layers[0] <= world_->Ground.WaterLast);
      }
    }
  }
  EXPECT_GE(roofGroups.size(), 2u);
  EXPECT_TRUE(water);
  EXPECT_TRUE(rain);
  EXPECT_TRUE(world_->Art.Anim().Graphics.contains(5556));
}

// Every optional section is present, [bank] alone left out so that the bank shows the plain
// list while the merchant shows the base's grids.
TEST_F(SampleWorldTest, LayoutUsesEverySection) {
  auto base = MakeBase(*world_);
  ASSERT_TRUE(base);
  auto layout = uilayout::Parse(base->Files().at("ui/layout.toml"));
  ASSERT_TRUE(layout) << layout.error().Text();
  const uilayout::Layout& l = *layout;
  EXPECT_TRUE(l.Create && l.Shop && l.Skills && l.Options && l.Minimap && l.Clock && l.WorldMap && l.Rain &&
              l.Amount);
  EXPECT_FALSE(l.Bank);
  EXPECT_FALSE(l.Connect.IsNull());
  EXPECT_FALSE(l.Numbers.Thousands.empty());
  EXPECT_EQ(l.Bars.size(), 5u);
  EXPECT_FALSE(l.Sheets.empty());
  ASSERT_TRUE(l.Skills);
  EXPECT_EQ(l.Skills->Places.size(), SkillCount());
  // Windows picked by kind and title: the titled one first, the kind's fallback after it.
  const uilayout::ServerWindow* forge = l.WindowFor("craft", "Herrería");
  const uilayout::ServerWindow* other = l.WindowFor("craft", "Carpintería");
  ASSERT_TRUE(forge && other);
  EXPECT_NE(forge, other);
  for (const std::string& picture : l.ScreenPictures())
    EXPECT_TRUE(base->Files().contains(picture)) << picture;
}

// The manifest asks for client permissions, so there is a client package to hold them, and
// every file of it compiles.
TEST_F(SampleWorldTest, ClientScriptsBackThePermissionsAndCompile) {
  auto base = MakeBase(*world_);
  ASSERT_TRUE(base);
  auto manifest = base::ParseManifest(base->Files().at("base.toml"));
  ASSERT_TRUE(manifest) << manifest.error().Text();
  EXPECT_FALSE(manifest->Client.Permissions.empty());
  EXPECT_TRUE(base->Files().contains("client/main.lua"));
  int client = 0;
  for (const ScriptFile& file : Scripts()) {
    EXPECT_EQ(base->Files().at(std::string(file.Path)), file.Source);
    auto compiled = luau::VM::Compile(file.Source, file.Path);
    EXPECT_TRUE(compiled) << compiled.error().Text();
    client += file.Path.starts_with("client/") ? 1 : 0;
  }
  EXPECT_GE(client, 2);
}

TEST_F(SampleWorldTest, SoundsAreVorbis) {
  auto base = MakeBase(*world_);
  ASSERT_TRUE(base);
  int sounds = 0;
  for (const auto& [path, bytes] : base->Files()) {
    if (!path.ends_with(".ogg")) continue;
    ++sounds;
    struct Cursor {
      const std::string* bytes;
      size_t at = 0;
    } cursor{&bytes};
    ov_callbacks io{};
    io.read_func = [](void* into, size_t size, size_t n, void* from) -> size_t {
      auto* c = static_cast<Cursor*>(from);
      const size_t take = std::min(size * n, c->bytes->size() - c->at);
      std::memcpy(into, c->bytes->data() + c->at, take);
      c->at += take;
      return size == 0 ? 0 : take / size;
    };
    OggVorbis_File file;
    ASSERT_EQ(ov_open_callbacks(&cursor, &file, nullptr, 0, io), 0) << path;
    // Decodes the whole stream: a broken packet would end it early with an error.
    char buffer[4096];
    int section = 0;
    long decoded = 0, n = 0;
    while ((n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) decoded += n;
    EXPECT_EQ(n, 0) << path;
    EXPECT_GT(decoded, 1000) << path;
    ov_clear(&file);
  }
  EXPECT_GE(sounds, 20 + 2 + 5);
}

}  // namespace
}  // namespace tarvik::sample

namespace tarvik::sample {
namespace {

TEST(SampleTerrain, RulesCountedFromTheMapsReadBackByteForByte) {
  const World world = MakeWorld();
  const auto base = MakeBase(world);
  ASSERT_TRUE(base) << base.error().Text();
  const auto file = base->Files().find("shared/terreno.json");
  ASSERT_NE(file, base->Files().end());
  const auto rules = terreno::Read(file->second);
  ASSERT_TRUE(rules) << rules.error().Text();
  EXPECT_EQ(*terreno::Encode(*rules), file->second);
  ASSERT_TRUE(rules->Find("agua"));
  // The foam row of the coast is learned as the water's piece against sand, seen many times.
  const terreno::Terrain& water = *rules->Find("agua")->T;
  int64_t foam = 0;
  for (const terreno::Edge& e : terreno::Items(water.Edges))
    for (const terreno::Block& v : terreno::Items(e.Blocks))
      if (e.In && e.Other == "arena" && terreno::Items(v.G1).size() == 1 &&
          v.G1->front() == world.Ground.Shore)
        foam += v.N;
  EXPECT_GE(foam, 10);
  EXPECT_EQ(rules->Paintable(), (std::vector<std::string>{"agua", "arena", "camino"}));
}

}  // namespace
}  // namespace tarvik::sample
