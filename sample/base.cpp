#include "sample/base.h"

#include <fmt/format.h>

#include "model/content/folder.h"
#include "model/grid/map_file.h"
#include "model/grid/shape.h"
#include "model/serverdata/server.h"
#include "sample/audio.h"
#include "sample/data.h"
#include "sample/interface.h"

namespace tarvik::sample {
namespace {

// base.toml, as the manifest reader takes it.
struct License {
  std::string Rules, Data, Assets;
  static constexpr auto Fields(auto& f) {
    return f("rules", &License::Rules), f("data", &License::Data), f("assets", &License::Assets);
  }
};
struct Expect {
  int64_t Maps = 0, Grh = 0, Items = 0, Npcs = 0, Spells = 0, Quests = 0;
  static constexpr auto Fields(auto& f) {
    return f("maps", &Expect::Maps), f("grh", &Expect::Grh), f("items", &Expect::Items),
           f("npcs", &Expect::Npcs), f("spells", &Expect::Spells), f("quests", &Expect::Quests);
  }
};
struct Assets {
  std::string Mode;
  Expect Counts;
  static constexpr auto Fields(auto& f) { return f("mode", &Assets::Mode), f("expect", &Assets::Counts); }
};
struct Client {
  std::vector<std::string> Permissions;
  bool Required = false;
  static constexpr auto Fields(auto& f) {
    return f("permissions", &Client::Permissions), f("required", &Client::Required);
  }
};
struct Manifest {
  std::string ID, Version, Engine, Name;
  License Licence;
  Assets Content;
  Client Scripts;
  static constexpr auto Fields(auto& f) {
    return f("id", &Manifest::ID), f("version", &Manifest::Version), f("engine", &Manifest::Engine),
           f("name", &Manifest::Name), f("license", &Manifest::Licence), f("assets", &Manifest::Content),
           f("client", &Manifest::Scripts);
  }
};

grid::Shape WorldShape(const World& w) {
  grid::Shape s;
  s.View = {.Width = 17, .Height = 13};
  s.Layers = {{"ground", false}, {"ground", true}, {"objects", true}, {"roof", true}};
  s.Water = {.First = w.Ground.WaterFirst, .Last = w.Ground.WaterLast};
  s.Walk = {.PixelsPerMs = 0.12, .Animation = 1};
  s.Speech = {.BaseMs = 2000, .PerLetterMs = 60, .SpellMs = 1500};
  s.Steps = {{.Sheets = {{.First = w.Ground.GroundSheet, .Last = w.Ground.GroundSheet}}, .Sounds = {23, 24}}};
  s.Self = {.HiddenAlpha = 90};
  s.Heads = {.TallDrop = 4};
  return s;
}

}  // namespace

World MakeWorld() {
  World w;
  w.Ground = DrawTerrain(w.Art);
  w.People = DrawFigures(w.Art, w.Ground);
  w.Maps = BuildMaps(w.Ground);
  return w;
}

Result<Output> MakeBase(const World& world) {
  Output out;
  const grid::Shape shape = WorldShape(world);
  TRY_VOID(shape.Check());
  TRY_VOID(out.PutToml(content::kWorldFile, shape));
  TRY_VOID(out.PutJson(content::kAnimFile, world.Art.Anim()));
  for (const auto& [n, sheet] : world.Art.Sheets())
    TRY_VOID(out.PutPng(fmt::format("graphics/{}.png", n), sheet));
  for (const SampleMap& m : world.Maps) {
    out.Put(fmt::format("{}/{}.map", content::kMapsFolder, m.Number), grid::EncodeGrid(m.Tiles));
    TRY_VOID(out.PutJson(fmt::format("{}/{}.json", content::kServerMapsFolder, m.Number), m.Server));
    if (!m.Effects.Empty())
      TRY_VOID(out.PutJson(fmt::format("{}/{}.json", content::kEffectsFolder, m.Number), m.Effects));
  }

  TRY_VOID(PutData(out, world.Ground, world.People));
  TRY_VOID(PutAudio(out));
  TRY_VOID(PutInterface(out, world.Art, world.Ground, world.Maps));
  TRY(const auto server,
      content::DecodeJson<serverdata::Server>(out.Files().at(std::string(content::kServerDataFile))));

  Manifest manifest{
      .ID = std::string(kBaseId), .Version = "1.0.0", .Engine = ">=1.6, <2.0", .Name = "Ferrow"};
  manifest.Licence = {.Rules = "CC0-1.0", .Data = "CC0-1.0", .Assets = "CC0-1.0"};
  manifest.Content.Mode = "bundled";
  manifest.Content.Counts = {.Maps = int64_t(world.Maps.size()),
                             .Grh = int64_t(world.Art.Anim().Graphics.size()),
                             .Items = int64_t(server.Items ? server.Items->size() : 0),
                             .Npcs = int64_t(server.NPCs ? server.NPCs->size() : 0),
                             .Spells = int64_t(server.Spells ? server.Spells->size() : 0),
                             .Quests = int64_t(server.Quests.size())};
  manifest.Scripts.Permissions = {"ui", "sound"};
  TRY_VOID(out.PutToml("base.toml", manifest));
  out.Put("assets.manifest", out.Listing());
  return out;
}

Result<Output> MakeMod(const World&) { return Output{}; }

}  // namespace tarvik::sample
