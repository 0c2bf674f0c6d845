// The sample world: made the same way twice, readable by every loader, and holding what the
// offline walk and the screenshots rely on.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "foundation/files/test_folder.h"
#include "game/clientcore/game.h"
#include "model/base/manifest.h"
#include "model/grid/grid.h"
#include "model/terreno/paint.h"
#include "model/terreno/rules.h"
#include "model/texts/texts.h"
#include "model/uilayout/layout.h"
#include "model/world/trigger.h"
#include "platform/image/codec.h"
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
  std::FILE* stray = std::fopen((dir / kBaseId / "ui" / "stray.png").string().c_str(), "w");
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

// The client writes this notice itself when the player attacks out of combat mode; the sample's
// texts must word it, or the console shows the bare key.
TEST(SampleTextsTest, TheClientsOwnNoticeIsWorded) {
  clientcore::GameContent content;
  content.Maps[1] = std::make_shared<const grid::Grid>(grid::Grid::Sized(10, 10));
  content.Texts = std::make_shared<const texts::Texts>(SpanishTexts());
  clientcore::Game game(content);
  game.Apply(protocol::Message(protocol::EnterWorld{.ID = 1}));
  game.Apply(protocol::Message(protocol::ChangeMap{.Map = 1}));
  game.Apply(protocol::Message(protocol::Spawn{.ID = 1, .X = 5, .Y = 5}));
  EXPECT_FALSE(game.Attack());
  ASSERT_FALSE(game.Console.Lines().empty());
  EXPECT_EQ(game.Console.Lines().back().Text, "Debes pasar al modo de combate para atacar.");
}

// The spell list takes the inventory grid's place on its own tab, so the slots are a picture of
// the inventory tab alone and the panel under both carries none of them.
TEST_F(SampleWorldTest, InventorySlotsShowOnlyOnTheInventoryTab) {
  auto base = MakeBase(*world_);
  ASSERT_TRUE(base);
  auto layout = uilayout::Parse(base->Files().at("ui/layout.toml"));
  ASSERT_TRUE(layout) << layout.error().Text();
  const auto slots = std::ranges::find(layout->Images, std::string("ui/slots.png"), &uilayout::Picture::Path);
  ASSERT_NE(slots, layout->Images.end());
  EXPECT_EQ(slots->When, "inventory");
  const uilayout::Inventory& grid = layout->Inventory;
  EXPECT_LE(slots->X, grid.X);
  EXPECT_LE(slots->Y, grid.Y);
  auto decode = [&](const char* path) {
    const std::string& bytes = base->Files().at(path);
    return image::Decode(std::as_bytes(std::span(bytes.data(), bytes.size())));
  };
  auto panel = decode("ui/panel.png");
  auto wells = decode("ui/slots.png");
  ASSERT_TRUE(panel && wells);
  EXPECT_GE(slots->X + wells->Width(), grid.X + grid.Columns * grid.Slot);
  EXPECT_GE(slots->Y + wells->Height(), grid.Y + grid.Rows * grid.Slot);
  // The slots' edges: every pixel of the picture but the sunken inside of a slot.
  const image::Color inside = wells->At(4, 4);
  int edges = 0, same = 0;
  for (int y = 0; y < wells->Height(); ++y)
    for (int x = 0; x < wells->Width(); ++x) {
      if (wells->At(x, y) == inside) continue;
      ++edges;
      same += panel->At(int(slots->X) + x, int(slots->Y) + y) == wells->At(x, y) ? 1 : 0;
    }
  ASSERT_GT(edges, 0);
  EXPECT_LT(same, edges / 2) << "the panel still draws the slots' edges";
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

class SampleTerrain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new World(MakeWorld());
    const auto base = MakeBase(*world_);
    ASSERT_TRUE(base) << base.error().Text();
    text_ = new std::string(base->Files().at("shared/terreno.json"));
    rules_ = new terreno::Rules(terreno::Read(*text_).value());
  }
  static void TearDownTestSuite() {
    delete rules_;
    delete text_;
    delete world_;
  }
  static bool holds(const std::map<uint8_t, int64_t>& pieces, uint32_t g) {
    return std::ranges::any_of(pieces, [&](const auto& p) { return uint32_t(p.second) == g; });
  }
  // How often the maps show each piece of a set, over every edge of a terrain against `other`.
  static std::map<int64_t, int64_t> seen(std::string_view terrain, std::string_view other) {
    std::map<int64_t, int64_t> out;
    for (const terreno::Edge& e : terreno::Items(rules_->FindTerrain(terrain)->Edges))
      for (const terreno::Block& v : terreno::Items(e.Blocks)) {
        if (e.Other != other) continue;
        for (const int64_t g : terreno::Items(v.G1)) out[g] += v.N;
        for (const int64_t g : terreno::Items(v.G2)) out[g] += v.N;
      }
    return out;
  }
  static World* world_;
  static std::string* text_;
  static terreno::Rules* rules_;
};
World* SampleTerrain::world_ = nullptr;
std::string* SampleTerrain::text_ = nullptr;
terreno::Rules* SampleTerrain::rules_ = nullptr;

TEST_F(SampleTerrain, RulesCountedFromTheMapsReadBackByteForByte) {
  EXPECT_EQ(*terreno::Encode(*rules_), *text_);
  EXPECT_EQ(rules_->Paintable(), (std::vector<std::string>{"agua", "arena", "camino"}));
  // The shores, the beach and the track are learned from the pieces the coast lays.
  const Edges& e = world_->Edges;
  const struct {
    const char* terrain;
    const char* other;
    const EdgeSet& set;
    size_t pieces;  // how many of its pieces the maps show ten times or more, at least
  } learned[] = {{"agua", "arena", e.WaterSand, 5},
                 {"agua", "pasto", e.WaterGrass, 20},
                 {"arena", "pasto", e.SandGrass, 8},
                 {"camino", "pasto", e.PathGrass, 8}};
  for (const auto& l : learned) {
    SCOPED_TRACE(std::string(l.terrain) + " against " + l.other);
    size_t often = 0;
    for (const auto& [g, n] : seen(l.terrain, l.other)) {
      EXPECT_TRUE(holds(l.set.In, uint32_t(g)) || holds(l.set.Out, uint32_t(g))) << g;
      often += n >= 10;
    }
    EXPECT_GE(often, l.pieces);
  }
  EXPECT_TRUE(terreno::IsBeach(*rules_->FindTerrain("arena")));
}

}  // namespace
}  // namespace tarvik::sample

namespace tarvik::sample {
namespace {

std::vector<terreno::Point> disc(int64_t cx, int64_t cy, int64_t r) {
  std::vector<terreno::Point> tiles;
  for (int64_t y = cy - r; y <= cy + r; ++y)
    for (int64_t x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) tiles.push_back({x, y});
  return tiles;
}

// Painting with the rules the sample learned, on its own town: a pond on the meadow takes a
// learned piece on every tile of its border, inside and out, and taking it away leaves grass.
TEST_F(SampleTerrain, APondOnTheTownMeadowIsBorderedAllRoundAndComesOffAgain) {
  grid::Grid map = world_->Maps[0].Tiles.Clone();
  const grid::Grid before = map.Clone();
  const Edges& e = world_->Edges;
  const auto painted = terreno::Apply(*rules_, map, {.Terrain = "agua", .Tiles = disc(80, 82, 5)});
  ASSERT_TRUE(painted) << painted.error().Text();
  EXPECT_EQ(painted->Ground, "pasto");
  EXPECT_LE(painted->Nearest * 4, painted->Edges);  // most shapes were seen as they are
  const auto wet = [&](int64_t x, int64_t y) { return rules_->Wet(map.At(x, y).Layers[0]); };
  int64_t borders = 0;
  for (int64_t y = 70; y <= 94; ++y)
    for (int64_t x = 68; x <= 92; ++x) {
      bool byLand = false, byWater = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx != 0 || dy != 0) (wet(x + dx, y + dy) ? byWater : byLand) = true;
      const grid::Tile t = map.At(x, y);
      if (wet(x, y) && byLand) {
        ++borders;
        EXPECT_TRUE(holds(e.WaterGrass.In, t.Layers[0]) || holds(e.WaterSand.In, t.Layers[0]))
            << x << "," << y;
      } else if (!wet(x, y) && byWater) {
        ++borders;
        EXPECT_TRUE(holds(e.WaterGrass.Out, t.Layers[1])) << x << "," << y;
      }
    }
  EXPECT_EQ(painted->Edges, borders);

  const auto removed =
      terreno::Apply(*rules_, map, {.Terrain = "agua", .Tiles = disc(80, 82, 5), .Remove = true});
  ASSERT_TRUE(removed) << removed.error().Text();
  const auto& grass = world_->Ground.Grass;
  for (int64_t y = 70; y <= 94; ++y)
    for (int64_t x = 68; x <= 92; ++x) {
      const grid::Tile t = map.At(x, y);
      EXPECT_NE(std::ranges::find(grass, int64_t(t.Layers[0])), grass.end()) << x << "," << y;
      EXPECT_FALSE(holds(e.WaterGrass.Out, t.Layers[1])) << x << "," << y;
      EXPECT_EQ(t.Blocked, before.At(x, y).Blocked) << x << "," << y;
    }

  grid::Grid small = before.Clone();
  const auto one = terreno::Apply(*rules_, small, {.Terrain = "agua", .Tiles = {{80, 82}}});
  ASSERT_FALSE(one);
  EXPECT_NE(one.error().Text().find("ni tan chico"), std::string::npos) << one.error().Text();
  EXPECT_TRUE(std::ranges::equal(small.Tiles(), before.Tiles()));
}

// A track along a route over the town meadow, and a beach laid down to the coast's sea.
TEST_F(SampleTerrain, ATrackAlongARouteAndABeachDownToTheSea) {
  const Edges& e = world_->Edges;
  grid::Grid town = world_->Maps[0].Tiles.Clone();
  const auto track =
      terreno::Apply(*rules_, town, {.Terrain = "camino", .Route = {{72, 76}, {88, 76}, {88, 88}}});
  ASSERT_TRUE(track) << track.error().Text();
  EXPECT_EQ(track->Ground, "pasto");
  for (const auto& [x, y] :
       std::vector<std::pair<int64_t, int64_t>>{{72, 76}, {80, 76}, {88, 76}, {88, 82}, {88, 88}})
    EXPECT_TRUE(rules_->IsOf("camino", town.At(x, y).Layers[0])) << x << "," << y;
  // Its border, inside and out, takes the track's pieces; a turn as sharp as the route's shows
  // shapes the coast's own track never makes, so a few tiles may go without.
  const auto road = [&](int64_t x, int64_t y) { return rules_->IsOf("camino", town.At(x, y).Layers[0]); };
  int64_t border = 0, pieces = 0;
  for (int64_t y = track->Y1 - 1; y <= track->Y2 + 1; ++y)
    for (int64_t x = track->X1 - 1; x <= track->X2 + 1; ++x) {
      bool byOut = false, byIn = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx != 0 || dy != 0) (road(x + dx, y + dy) ? byIn : byOut) = true;
      const grid::Tile t = town.At(x, y);
      if (road(x, y) ? !byOut : !byIn) continue;
      ++border;
      pieces += road(x, y) ? holds(e.PathGrass.In, t.Layers[0]) : holds(e.PathGrass.Out, t.Layers[1]);
    }
  EXPECT_GE(pieces * 10, border * 9) << pieces << " of " << border;

  // Sand painted on the meadow just above the coast's beach, which it joins.
  grid::Grid coast = world_->Maps[2].Tiles.Clone();
  std::vector<terreno::Point> strip;
  for (int64_t y = 34; y <= 37; ++y)
    for (int64_t x = 20; x <= 30; ++x) strip.push_back({x, y});
  const auto beach = terreno::Apply(*rules_, coast, {.Terrain = "arena", .Tiles = strip});
  ASSERT_TRUE(beach) << beach.error().Text();
  for (const auto& [x, y] : strip)
    EXPECT_TRUE(rules_->IsOf("arena", coast.At(x, y).Layers[0])) << x << "," << y;
}
}  // namespace
}  // namespace tarvik::sample
