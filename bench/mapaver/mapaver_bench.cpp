// The map picture tool beside the one step it cannot do without: a 40 by 30 tile look at the
// sample town, read from the stand-in's editor half (request and reply as JSON text), drawn with
// the base's sheets and encoded as PNG at the best compression, against the encoding of that same
// picture alone. The sheets are decoded once, before the measured runs, as in the studio.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "creator/gametools/look_tool.h"
#include "foundation/json/json.h"
#include "platform/image/codec.h"
#include "sample/base.h"
#include "sample/standin/studio.h"

namespace {

// The value, or the program ends saying why.
template <class T>
T take(tarvik::Result<T> result) {
  tarvik::bench::Must(result);
  return std::move(*result);
}

constexpr std::string_view kInput = R"({"mapa":1,"x":35,"y":30,"ancho":40,"alto":30,"bloqueos":true})";

struct Setting {
  tarvik::bench::ScratchFolder scratch{"mapaver"};
  std::unique_ptr<tarvik::standin::Editor> editor;
  tarvik::studio::Tool tool;
  tarvik::image::Picture picture;  // what the tool draws for kInput
};

Setting& setting() {
  static Setting* made = [] {
    auto* s = new Setting;
    const tarvik::files::Path base = s->scratch.Root() / "base";
    tarvik::bench::Must(take(tarvik::sample::MakeBase(tarvik::sample::MakeWorld())).Write(base));
    s->editor = take(tarvik::standin::Editor::Open({.Base = base, .State = s->scratch.Root() / "state"}));
    auto art = take(tarvik::graficos::LoadArt(base));
    tarvik::standin::Editor* editor = s->editor.get();
    s->tool = tarvik::gametools::LookTool(
        [editor](const tarvik::studio::Request& r) -> tarvik::Result<tarvik::studio::Reply> {
          TRY(const std::string text, tarvik::json::Encode(r));
          return tarvik::json::Decode<tarvik::studio::Reply>(editor->Answer("bench", text));
        },
        art);
    const auto shown = take(s->tool.Show({}, kInput));
    s->picture = take(tarvik::image::Decode(std::as_bytes(std::span(shown.at(1).Image))));
    return s;
  }();
  return *made;
}

void MapaVer(benchmark::State& state) {
  const auto& tool = setting().tool;
  for (auto _ : state) {
    auto shown = tool.Show({}, kInput);
    if (!shown) {
      state.SkipWithError(shown.error().Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(shown->data());
  }
}

void PngBestAlone(benchmark::State& state) {
  const auto& picture = setting().picture;
  for (auto _ : state) {
    auto png = tarvik::image::EncodePng(picture, tarvik::image::Compression::Best);
    if (!png) {
      state.SkipWithError(png.error().Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(png->data());
  }
}

BENCHMARK(MapaVer)->Unit(benchmark::kMillisecond);
BENCHMARK(PngBestAlone)->Unit(benchmark::kMillisecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "mapa_ver of 40x30 tiles: reading and drawing add at most half to the PNG encoding",
     .measured = "MapaVer",
     .baseline = "PngBestAlone",
     .goal = 1 / 1.5},
};

}  // namespace

int main(int argc, char** argv) {
  const auto& s = setting();
  std::printf("picture: %d x %d pixels\n", s.picture.Width(), s.picture.Height());
  return tarvik::bench::RunBenchmarks(argc, argv, kTargets);
}
