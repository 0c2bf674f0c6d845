// sampleworld: lays out the sample world. `sampleworld assets|bases <folder>` writes the base
// "ferrow" and its mod below the folder; `sampleworld biblioteca <folder>` writes the asset library
// of the laid-out base there, `sampleworld packs <folder>` its content packs; `sampleworld graficos
// <file>` the graphics catalogue of its maps; `sampleworld preview <file>` draws a look at the town.
#include <fmt/format.h>

#include <cstdio>
#include <string_view>

#include "foundation/files/file.h"
#include "model/base/base.h"
#include "model/basesrc/basesrc.h"
#include "model/stack/stack.h"
#include "platform/image/codec.h"
#include "platform/image/compose.h"
#include "sample/base.h"
#include "sample/graphics_catalog.h"
#include "sample/library.h"
#include "sample/packs.h"
#include "sample/prefab_set.h"
#include "sample/preview.h"
#include "sample/recorder.h"
#include "sample/verify.h"

namespace {

using namespace tarvik;

// A few minutes of bots on the sample maps, beside the base; left alone when it is the same.
Result<bool> WriteRecording(const sample::World& world, const files::Path& base, const files::Path& file) {
  sample::BotsPlan plan = sample::SamplePlan(world);
  // The hash of the base as watching opens it, alone, so that no version warning shows.
  TRY(base::Base loaded, base::Load(base));
  TRY(const stack::Stack alone, stack::Open(std::move(loaded), {}));
  plan.Hash = alone.Hash();
  TRY(const std::string bytes, sample::RecordBots(plan));
  if (auto old = files::Read(file); old && *old == bytes) return false;
  TRY_VOID(files::MakeFolders(file.parent_path()));
  TRY_VOID(files::WriteReplace(file, bytes));
  return true;
}

Result<void> Run(std::string_view what, const files::Path& where) {
  const sample::World world = sample::MakeWorld();
  if (what == "preview") {
    // The town around the offline walk's start with a few of its people, and every sheet.
    const auto& town = world.Maps.front();
    image::Picture view = sample::DrawMap(world.Art, town.Tiles, 43, 34, 30, 22, true);
    const auto& people = world.People;
    const sample::Actor actors[] = {
        {people.Clothes[0], people.Races[0][0].FirstHead, people.Helmets[0], people.Weapons[0],
         people.Shields[0], 3},
        {people.Clothes[1], people.Races[0][1].FirstHead, 0, people.Weapons[1], 0, 2},
        {people.Clothes[6], people.Races[1][0].FirstHead, people.Helmets[1], people.Weapons[2],
         people.Shields[1], 4},
        {people.Races[2][1].Naked, people.Races[2][1].LastHead, 0, 0, 0, 3},
        {people.Creatures.at("slime"), 0, 0, 0, 0, 3},
        {people.Creatures.at("lobo"), 0, 0, 0, 0, 2},
        {people.Ghost, people.GhostHead, 0, 0, 0, 3}};
    int column = 0;
    for (const auto& actor : actors)
      sample::DrawActor(view, world.Art, actor, (58 - 43 + column++ * 2 - 6) * 32, (45 - 34) * 32);
    TRY_VOID(image::WritePng(where, image::Resized(view.Sub(image::Rect::Sized(160, 160, 640, 400)).Clone(),
                                                   1280, 800, image::Filter::Nearest)));
    files::Path sheets = where;
    sheets.replace_extension(".sheets.png");
    return image::WritePng(sheets, sample::ContactSheet(world.Art));
  }
  if (what == "prefabs") {
    // The prefab files the program carries, made against the library of the laid-out base.
    sample::LibraryMade made;
    TRY_VOID(sample::MakeLibrary(world, basesrc::Dir(".", sample::kBaseId), &made));
    TRY(const auto prefabs, sample::MakePrefabs(world, made));
    TRY(const int written, prefabs.Write(where));
    fmt::print("prefabs: {} ({} files, {} written)\n", files::SlashText(where), prefabs.Files().size(),
               written);
    return {};
  }
  if (what == "graficos") {
    TRY(const std::string catalog, sample::MakeGraphicsCatalog(world));
    TRY_VOID(files::WriteReplace(where, catalog));
    fmt::print("graficos: {} ({} bytes)\n", files::SlashText(where), catalog.size());
    return {};
  }
  if (what == "biblioteca") {
    // The library of the sample base that `assets` laid out.
    const files::Path base = basesrc::Dir(".", sample::kBaseId);
    TRY(const auto library, sample::MakeLibrary(world, base));
    TRY(const int written, library.Write(where));
    fmt::print("biblioteca: {} from {} ({} files, {} written)\n", files::SlashText(where),
               files::SlashText(base), library.Files().size(), written);
    return {};
  }
  if (what == "packs") {
    // The content packs of the sample base, by the library's ids.
    const files::Path base = basesrc::Dir(".", sample::kBaseId);
    sample::LibraryMade made;
    TRY_VOID(sample::MakeLibrary(world, base, &made));
    TRY(const auto packs, sample::MakePacks(base, made));
    TRY(const int written, packs.Write(where));
    fmt::print("packs: {} ({} packs, {} written)\n", files::SlashText(where), packs.Files().size(), written);
    return {};
  }
  if (what != "assets" && what != "bases")
    return Fail("{}: want assets, bases, biblioteca, packs, graficos or preview", what);
  TRY(auto base, sample::MakeBase(world));
  TRY(const int written, base.Write(where / sample::kBaseId));
  TRY_VOID(sample::VerifyBase(where / sample::kBaseId).transform_error(Wrap("the written base")));
  TRY(auto mod, sample::MakeMod(world));
  TRY(const int modWritten, mod.Write(where / "mods" / sample::kModId));
  TRY_VOID(sample::VerifyStack(where / sample::kBaseId, where / "mods" / sample::kModId)
               .transform_error(Wrap("the base with its mod")));
  fmt::print("{}: base {} in {} ({} files, {} written), mod {} ({} written)\n", what, sample::kBaseId,
             files::SlashText(where / sample::kBaseId), base.Files().size(), written, sample::kModId,
             modWritten);
  if (what == "assets") {
    const files::Path recording = where / "recordings" / "ferrow-bots.skrec";
    TRY(const bool rewritten, WriteRecording(world, where / sample::kBaseId, recording));
    fmt::print("assets: recording {} ({})\n", files::SlashText(recording),
               rewritten ? "written" : "unchanged");
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: sampleworld assets|bases|biblioteca|packs|graficos|preview <folder or file>\n");
    return 2;
  }
  auto done = Run(argv[1], tarvik::files::FromUtf8(argv[2]));
  if (!done) {
    std::fprintf(stderr, "sampleworld: %s\n", done.error().Text().c_str());
    return 1;
  }
  return 0;
}
