// Painting a script interface's largest draw list: a game screen with every window open, about
// 1,300 items of panels, rounded buttons, nine-slice frames, icons, labels and wrapped texts, at a
// drawing scale of 1.5. Its CPU time (the driver's own time apart, which with a driver that draws
// on the CPU is the GPU's work) must stay within a millisecond, a sixteenth of a 60 Hz frame.
//
// Wrapping a text item is held to its linear cost: a 300-word text wrapped to a wide box, each word
// measured once, beside the same wrap measuring every candidate line whole.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/driver_time.h"
#include "bench/support/hidden_window.h"
#include "bench/support/target.h"
#include "foundation/files/memory_tree.h"
#include "foundation/text/words.h"
#include "platform/font/builtin.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/window.h"
#include "platform/image/codec.h"
#include "support/wrap_reference.h"
#include "ui/painter/painter.h"
#include "ui/widgets/text.h"
#include "ui/widgets/wrap.h"

namespace {

using namespace tarvik;

constexpr std::string_view kWords =
    "El mercader de la ciudad te ofrece espadas escudos y pociones a buen precio elegí con cuidado "
    "porque el camino hacia el norte está lleno de criaturas que no perdonan a los descuidados ";

std::string paragraph(int words) {
  std::string out;
  const std::vector<std::string_view> pool = text::SplitWords(kWords);
  for (int i = 0; i < words; ++i) {
    if (i > 0) out += ' ';
    out += pool[size_t(i) % pool.size()];
  }
  return out;
}

dmgui::Draw item(double x, double y, double w, double h) {
  dmgui::Draw d;
  d.Pos = {x, y};
  d.Size = {w, h};
  d.Clip = {{0, 0}, {1280, 720}};
  d.Alpha = 1;
  d.TextColor = 0xF4EFE6;
  d.TextSize = 13;
  return d;
}

// Twelve windows, each a rounded panel with a title, a frame, a grid of 40 slots with icons and
// counts, ten rows of label and value, a wrapped text and buttons; then the screen's own bars.
std::vector<dmgui::Draw> everyWindowOpen() {
  std::vector<dmgui::Draw> list;
  const std::string help = paragraph(40);
  for (int w = 0; w < 12; ++w) {
    const int column = w % 4, row = w / 4;
    const double x0 = 20 + column * 310, y0 = 20 + row * 230;
    dmgui::Draw panel = item(x0, y0, 300, 220);
    panel.Alpha = 0.1, panel.Color = 0x181820, panel.Radius = 10, panel.Stroke = 1,
    panel.StrokeColor = 0xF1C96B;
    list.push_back(panel);
    dmgui::Draw frame = item(x0 + 4, y0 + 4, 292, 24);
    frame.Image = "skarn://ui/ui/frame.png", frame.ScaleType = "Slice", frame.Slice = {{4, 4}, {28, 28}};
    frame.Text = "Ventana " + std::to_string(w + 1), frame.Font = "GothamBold", frame.TextSize = 15;
    list.push_back(frame);
    for (int s = 0; s < 40; ++s) {
      const int slotColumn = s % 10, slotRow = s / 10;
      const double sx = x0 + 6 + slotColumn * 29, sy = y0 + 32 + slotRow * 29;
      dmgui::Draw slot = item(sx, sy, 27, 27);
      slot.Alpha = 0.4, slot.Color = 0x000000, slot.Border = 1, slot.BorderRGB = 0x3A3A46;
      slot.Image = "skarn://icon/" + std::to_string(1 + s % 4);
      list.push_back(slot);
      dmgui::Draw count = item(sx, sy + 14, 26, 12);
      count.Text = std::to_string(s * 7), count.XAlign = 1, count.TextSize = 10;
      list.push_back(count);
    }
    for (int r = 0; r < 10; ++r) {
      dmgui::Draw label = item(x0 + 6, y0 + 150 + r * 6, 140, 12);
      label.Text = "Fuerza", label.XAlign = -1, label.TextSize = 11;
      list.push_back(label);
      dmgui::Draw value = label;
      value.Pos.X += 150, value.Text = std::to_string(r * 13), value.XAlign = 1;
      list.push_back(value);
    }
    dmgui::Draw wrapped = item(x0 + 6, y0 + 150, 288, 40);
    wrapped.Text = help, wrapped.Wrap = true, wrapped.XAlign = -1, wrapped.YAlign = -1, wrapped.TextSize = 11;
    list.push_back(wrapped);
    for (int b = 0; b < 3; ++b) {
      dmgui::Draw button = item(x0 + 6 + b * 98, y0 + 194, 92, 22);
      button.Alpha = 0, button.Color = 0x2A2A34, button.Radius = 6, button.Text = "Aceptar";
      list.push_back(button);
    }
  }
  for (int i = 0; i < 40; ++i) {
    dmgui::Draw bar = item(10 + i * 31, 700, 30, 12);
    bar.Kind = dmgui::DrawKind::Fill, bar.Alpha = 0.2, bar.Color = 0xC04040;
    list.push_back(bar);
  }
  return list;
}

struct Screen {
  Screen() {
    auto faces = font::LoadBuiltin();
    if (!faces) std::abort();
    sans = faces->Text;
    image::Picture frame(32, 32);
    frame.Fill({60, 40, 20, 255});
    frame.Fill({4, 4, 28, 28}, {20, 20, 30, 255});
    image::Picture sheet(64, 64);
    sheet.Fill({200, 160, 60, 255});
    for (auto [name, picture] : {std::pair{"ui/frame.png", &frame}, {"graphics/1.png", &sheet}}) {
      auto bytes = image::EncodePng(*picture);
      if (!bytes || !tree.Add(name, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
        std::abort();
    }
    for (int64_t g = 1; g <= 4; ++g)
      shared.Animations.Graphics[g] = {.Sheet = 1, .X = (g - 1) * 16, .W = 32, .H = 32};
    images = std::make_unique<render::Images>(tree);
    painter = std::make_unique<painter::Painter>(
        painter::Sources{.Images = images.get(), .Files = &tree, .Shared = &shared, .Text = sans});
    list = everyWindowOpen();
  }
  void Paint() {
    gfx::Clear(target);
    painter->Draw(render::Canvas::Screen(target, 1.5), list, 0, nullptr);
  }
  void Finish() { benchmark::DoNotOptimize(gfx::ReadPixels(target.Sub({0, 0, 1, 1}))); }

  std::shared_ptr<const font::Font> sans;
  files::MemoryTree tree;
  content::Shared shared;
  std::unique_ptr<render::Images> images;
  std::unique_ptr<painter::Painter> painter;
  std::vector<dmgui::Draw> list;
  gfx::Image target = gfx::Image::New(1920, 1080);
};

Screen& screen() {
  static Screen s;
  return s;
}

void PaintEveryWindow(benchmark::State& state) {
  Screen& s = screen();
  // The first frame decodes the pictures and lays out the glyphs: untimed, or it alone would set
  // the iteration count and each repetition would time a single frame.
  s.Paint();
  s.Finish();
  int frames = 0;
  for (auto _ : state) {
    state.SetIterationTime(bench::OutsideDriver([&] { s.Paint(); }));
    if (++frames % 3 == 0) s.Finish();
  }
  state.counters["items"] = double(s.list.size());
}

void OneMillisecond(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.001);
}

constexpr double kWideBox = 1e6;  // a script sets its own width: everything fits one line

void WrapEachWordOnce(benchmark::State& state) {
  const std::string text = paragraph(300);
  const font::Face face = widgets::RegularFace(screen().sans, 13);
  const widgets::MeasureText measure = [&](std::string_view s) { return font::Measure(face, s); };
  for (auto _ : state) benchmark::DoNotOptimize(widgets::WrapWidth(text, kWideBox, measure));
}

void WrapWholeLines(benchmark::State& state) {
  const std::string text = paragraph(300);
  const font::Face face = widgets::RegularFace(screen().sans, 13);
  const widgets::MeasureText measure = [&](std::string_view s) { return font::Measure(face, s); };
  for (auto _ : state) benchmark::DoNotOptimize(testsupport::WholeLineWrap(text, kWideBox, measure));
}

BENCHMARK(PaintEveryWindow)->UseManualTime()->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneMillisecond)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(WrapEachWordOnce)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(WrapWholeLines)->MinTime(0.2)->Unit(benchmark::kMicrosecond);

const bench::Target kTargets[] = {
    {.name = "painting every window open (about 1,300 items, scale 1.5), driver apart, within 1 ms",
     .measured = "PaintEveryWindow/min_time:0.200/manual_time",
     .baseline = "OneMillisecond/min_time:0.100/manual_time",
     .goal = 1},
    {.name = "wrapping a 300-word text item measures each word once: 10 times the whole-line wrap",
     .measured = "WrapEachWordOnce/min_time:0.200",
     .baseline = "WrapWholeLines/min_time:0.200",
     .goal = 10},
};

}  // namespace

int main(int argc, char** argv) {
  return bench::InHiddenWindow([&] {
    std::printf("draw list of %zu items\n", screen().list.size());
    return bench::RunBenchmarks(argc, argv, kTargets);
  });
}
