/*
 * Draws the sample world and lays it out as two sets of files in memory, a whole base and a mod
 * over it. MakeWorld comes first, and its result is passed as const to MakeBase and MakeMod, which
 * can run in either order. Within MakeBase the order matters: the manifest's counts come from
 * server data already put in the output, and the listing is taken once the manifest is in. Both
 * return the first error in place of an output, so a caller never gets half a set.
 */
#include "sample/base.h"

#include <fmt/format.h>

#include "model/base/manifest.h"
#include "model/content/folder.h"
#include "model/grid/map_file.h"
#include "model/grid/shape.h"
#include "model/serverdata/server.h"
#include "model/stack/mod.h"
#include "sample/art.h"
#include "sample/audio.h"
#include "sample/data.h"
#include "sample/interface.h"
#include "sample/layout.h"
#include "sample/scripts.h"
#include "sample/terrain_rules.h"

namespace tarvik::sample {
namespace {

grid::Shape WorldShape(const World& w) {
  grid::Shape s;
  s.View = {.Width = 17, .Height = 13};
  s.Layers = {{"ground", false}, {"ground", true}, {"objects", true}, {"roof", true}};
  s.Water = {.First = w.Ground.WaterFirst, .Last = w.Ground.WaterLast};
  // Edges are drawn after the figures, so their water lies in a number range of its own and cannot
  // simply widen the first one.
  s.MoreWater = {{.First = w.Edges.WaterFirst, .Last = w.Edges.WaterLast}};
  s.Walk = {.PixelsPerMs = 0.12, .Animation = 1};
  s.Speech = {.BaseMs = 2000, .PerLetterMs = 60, .SpellMs = 1500};
  // A range whose First and Last are equal covers one sheet. The sounds are literal numbers and
  // have to stay among those PutAudio writes.
  s.Steps = {{.Sheets = {{.First = w.Ground.GroundSheet, .Last = w.Ground.GroundSheet}}, .Sounds = {23, 24}}};
  s.Self = {.HiddenAlpha = 90};
  s.Heads = {.TallDrop = 4};
  return s;
}

}  // namespace

World MakeWorld() {
  // Every drawing step adds to the same atlas, so moving a call shifts the numbers that later art
  // receives. BuildMaps comes last because it reads the ground and the edges.
  World w;
  w.Ground = DrawTerrain(w.Art);
  w.People = DrawFigures(w.Art, w.Ground);
  w.Edges = DrawEdges(w.Art, w.Ground);
  w.Fronts = DrawFacades(w.Art);
  w.Maps = BuildMaps(w.Ground, w.Edges);
  return w;
}

Result<Output> MakeBase(const World& world) {
  Output out;
  const grid::Shape shape = WorldShape(world);
  // Checked before anything is written, so a bad shape ends the work at once.
  TRY_VOID(shape.Check());
  TRY_VOID(out.PutToml(content::kWorldFile, shape));
  TRY_VOID(out.PutJson(content::kAnimFile, world.Art.Anim()));
  // The terrain rules are learned from the finished maps, so a change in BuildMaps can change this
  // file too.
  TRY(std::string terrain, terreno::Encode(LearnTerrain(world.Ground, world.Edges, world.Maps)));
  out.Put("shared/terreno.json", std::move(terrain));
  for (const auto& [n, sheet] : world.Art.Sheets())
    TRY_VOID(out.PutPng(fmt::format("graphics/{}.png", n), sheet));
  for (const SampleMap& m : world.Maps) {
    out.Put(fmt::format("{}/{}.map", content::kMapsFolder, m.Number), grid::EncodeGrid(m.Tiles));
    TRY_VOID(out.PutJson(fmt::format("{}/{}.json", content::kServerMapsFolder, m.Number), m.Server));
    // A map without effects gets no effects file, while its tiles and server data are written for
    // each map.
    if (!m.Effects.Empty())
      TRY_VOID(out.PutJson(fmt::format("{}/{}.json", content::kEffectsFolder, m.Number), m.Effects));
  }

  // Has to run before the server data is read back below: at() throws if that file is not in the
  // output yet.
  TRY_VOID(PutData(out, world.Ground, world.People));
  TRY_VOID(PutAudio(out));
  TRY_VOID(PutInterface(out, world.Art, world.Ground, world.Maps));
  PutLayout(out, world.Maps, world.Ground.RainSheet, SkillCount());
  PutScripts(out);
  // Decoded from the text just written, so the counts below describe what the file really holds.
  TRY(const auto server,
      content::DecodeJson<serverdata::Server>(out.Files().at(std::string(content::kServerDataFile))));

  base::Manifest manifest{
      .ID = std::string(kBaseId), .Version = "1.0.0", .Engine = ">=1.6, <2.0", .Name = "Ferrow"};
  manifest.License = {.Rules = "CC0-1.0", .Data = "CC0-1.0", .Assets = "CC0-1.0"};
  manifest.Assets.Mode = "bundled";
  // For tables that may be absent: a missing one counts as 0. Quests is no such table, so its size
  // is read directly.
  const auto count = [](const auto& table) { return int64_t(table ? table->size() : 0); };
  // With the rows in sample/data.cpp this gives 31 items, 4 spells and 1 quest.
  manifest.Assets.Expect = {
      {"maps", int64_t(world.Maps.size())}, {"grh", int64_t(world.Art.Anim().Graphics.size())},
      {"items", count(server.Items)},       {"npcs", count(server.NPCs)},
      {"spells", count(server.Spells)},     {"quests", int64_t(server.Quests.size())}};
  manifest.Client.Permissions.assign(std::begin(kClientPermissions), std::end(kClientPermissions));
  TRY(std::string manifestText, base::EncodeManifest(manifest));
  out.Put(base::kManifestFile, std::move(manifestText));
  // Taken after the manifest is put, so the manifest can be listed; the listing itself is added
  // afterwards and is not part of its own text.
  TRY(std::string listing, out.Listing());
  out.Put("assets.manifest", std::move(listing));
  return out;
}

namespace {

// Autumn: every green of a picture turned to the browns and golds of the palette.
image::Picture Autumn(const image::Picture& picture) {
  // Works on a clone, since the sheet belongs to the const world that MakeBase also writes from.
  image::Picture out = picture.Clone();
  const std::pair<Ink, Ink> turn[] = {{kForest, kDirtDark},
                                      {kGrassDark, kWood},
                                      {kGrass, kWoodLight},
                                      {kGrassLight, kGold},
                                      {kLeafLight, kSandLight}};
  const image::Rect b = out.Bounds();
  // Y1 and X1 lie one past the last pixel. Colours are matched exactly, so a shade missing from
  // the table stays as it is.
  for (int y = b.Y0; y < b.Y1; ++y)
    for (int x = b.X0; x < b.X1; ++x)
      for (const auto& [from, to] : turn)
        if (out.At(x, y) == Colour(from)) {
          // The break ends the search at the first match, so the colour just set is not compared
          // with later pairs.
          out.Set(x, y, Colour(to));
          break;
        }
  return out;
}

}  // namespace

Result<Output> MakeMod(const World& world) {
  Output out;
  const stack::ModManifest manifest{.ID = std::string(kModId),
                                    .Version = "1.0.0",
                                    .Engine = ">=1.6",
                                    .Name = "Otoño en Ferrow",
                                    .Base = {.ID = std::string(kBaseId), .Version = ">=1.0, <2.0"},
                                    .License = "CC0-1.0"};
  TRY_VOID(stack::Check(manifest));
  TRY_VOID(out.PutToml(stack::kModFile, manifest));
  // The picture it overrides: the ground sheet, in autumn colours.
  const Terrain& t = world.Ground;
  // Same path as the base's ground sheet, which is how the mod's picture replaces it.
  TRY_VOID(out.PutPng(fmt::format("graphics/{}.png", t.GroundSheet),
                      Autumn(world.Art.Sheets().at(t.GroundSheet))));

  // Graphics: one new grass tile (a copy of another, moved), slower water, a longer campfire.
  const int64_t fallen = world.Art.LastGraphic() + 1;
  const content::Graphic& grass = world.Art.Anim().Graphics.at(t.Grass[0]);
  const content::Graphic& flowers = world.Art.Anim().Graphics.at(t.Grass[3]);
  const content::Graphic& fire = world.Art.Anim().Graphics.at(t.Campfire);
  // The new entry names the first grass tile as its source and changes only x, taken from the
  // fourth one.
  std::string delta = fmt::format("[[add]]\nid = {}\nfrom = {}\nx = {}\n\n", fallen, t.Grass[0], flowers.X);
  delta += fmt::format("[[set]]\nid = {}\nspeed = 12\n\n", t.Water);
  // Repeats the campfire's own first frame at the end; front() needs the graphic to have at least
  // one frame.
  delta += fmt::format("[[extend]]\nid = {}\nframes = [{}]\n", t.Campfire, fire.Frames.front());
  (void)grass;
  out.Put("data/graphics.delta.toml", delta);

  // The forest again, its clearing carpeted with the new tile.
  grid::Grid forest = world.Maps.at(1).Tiles.Clone();
  // Both bounds are included: 12 columns by 15 rows, 180 tiles. One in three changes, 60 in all,
  // in diagonal stripes: (63, 42) sums to 105 and changes, (62, 42) sums to 104 and does not.
  for (int y = 42; y <= 56; ++y)
    for (int x = 62; x <= 73; ++x) {
      grid::Tile tile = forest.At(x, y);
      // Only the lowest layer is replaced; whatever stands on the tile is kept.
      if ((x + y) % 3 == 0) tile.Layers[0] = uint32_t(fallen);
      forest.Set(x, y, tile);
    }
  // The literal 2 goes with at(1) above: the vector counts from 0, so map 2 has to stay second in
  // BuildMaps.
  out.Put(fmt::format("{}/2.map", content::kMapsFolder), grid::EncodeGrid(forest));

  // The welcome notice uses the same key as the one in SpanishTexts, so it is the one the mod
  // restates.
  out.Put("text/es.toml",
          "tips = [\"Las hojas caen en el bosque de Ferrow.\", \"La fogata del claro arde más tiempo en "
          "otoño.\"]\n\n"
          "[notices.welcome]\ntone = \"server\"\ntext = \"Bienvenido a Ferrow en otoño, {n}.\"\n");
  out.Put("ui/widgets.toml",
          "[[widgets]]\nname = \"otono_titulo\"\nkind = \"text\"\nx = 664\ny = 72\nsize = 11.0\ncolor = "
          "\"yellow\"\n"
          "align = \"center\"\nlabel = \"Otoño en Ferrow\"\n\n"
          "[[widgets]]\nname = \"otono_hojas\"\nkind = \"button\"\nx = 600\ny = 520\nlabel = "
          "\"Hojas\"\nwidth = 60\n"
          "payload = \"hojas\"\n");
  return out;
}

}  // namespace tarvik::sample
