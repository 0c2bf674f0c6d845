// sampleworld: lays out the sample world. `sampleworld assets|bases <folder>` writes the base
// "ferrow" and its mod below the folder; `sampleworld preview <file>` draws a look at the town.
#include <fmt/format.h>

#include <cstdio>
#include <string_view>

#include "platform/image/codec.h"
#include "sample/base.h"
#include "sample/preview.h"

namespace {

using namespace tarvik;

Result<void> Run(std::string_view what, const files::Path& where) {
  const sample::World world = sample::MakeWorld();
  if (what == "preview") {
    const auto& town = world.Maps.front();
    return image::WritePng(where, sample::DrawMap(world.Art, town.Tiles, 26, 24, 48, 40, true));
  }
  if (what != "assets" && what != "bases") return Fail("{}: want assets, bases or preview", what);
  TRY(auto base, sample::MakeBase(world));
  TRY(const int written, base.Write(where / sample::kBaseId));
  TRY(auto mod, sample::MakeMod(world));
  TRY(const int modWritten, mod.Write(where / "mods" / sample::kModId));
  fmt::print("{}: base {} in {} ({} files, {} written), mod {} ({} written)\n", what, sample::kBaseId,
             files::SlashText(where / sample::kBaseId), base.Files().size(), written, sample::kModId,
             modWritten);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sampleworld assets|bases|preview <folder or file>\n");
    return 2;
  }
  auto done = Run(argv[1], tarvik::files::FromUtf8(argv[2]));
  if (!done) {
    std::fprintf(stderr, "sampleworld: %s\n", done.error().Text().c_str());
    return 1;
  }
  return 0;
}
