// Builds the scene of any map file the grid reader accepts, from any camera. A map comes with a
// game and may hold any graphic number in any layer, a trigger or a block anywhere; the camera
// may stand on the map's edge or past it. The input is 12 bytes of view (camera tile, pixel
// offset and tick as signed 16-bit numbers, then the view's columns and rows) and the map file.
// Whatever the tiles, building must not crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "game/scene/build.h"
#include "model/content/shared.h"
#include "model/grid/map_file.h"

namespace {

using namespace tarvik;

constexpr size_t kViewBytes = 12;

std::shared_ptr<const grid::Shape> SixLayers() {
  auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
  shape->Layers.resize(6, {"objects", true});
  shape->Self.HiddenAlpha = 40;
  return shape;
}

// A few graphics of each kind the scene resolves: plain, animated, one that names itself, and
// one past the sheets; the rest of the numbers resolve to nothing.
std::shared_ptr<const content::Shared> SmallShared(std::shared_ptr<const grid::Shape> shape) {
  auto shared = std::make_shared<content::Shared>();
  shared->WorldShape = std::move(shape);
  content::Anim& anim = shared->Animations;
  anim.Graphics[1] = content::Graphic{.Sheet = 1, .W = 32, .H = 32};
  anim.Graphics[2] = content::Graphic{.Sheet = 2, .X = 32, .W = 64, .H = 96};
  anim.Graphics[3] = content::Graphic{.Frames = {1, 2}, .Speed = 3};
  anim.Graphics[4] = content::Graphic{.Frames = {4, 3}, .Speed = 0};
  anim.Graphics[5] = content::Graphic{.Frames = {99, 0, 1}, .Speed = 1};
  anim.Graphics[6] = content::Graphic{.Sheet = 7, .W = 0, .H = 0};
  return shared;
}

int64_t Short(std::span<const uint8_t> bytes, size_t at) {
  int16_t v = 0;
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto shape = SixLayers();
  static const auto shared = SmallShared(shape);
  if (size < kViewBytes) return 0;
  const std::span<const uint8_t> input(data, size);
  const auto map = input.subspan(kViewBytes);
  const auto grid =
      grid::ReadGrid(std::string_view(reinterpret_cast<const char*>(map.data()), map.size()), shape);
  if (!grid) return 0;
  const scene::View view{.Shared = shared.get(),
                         .Grid = &*grid,
                         .X = Short(input, 0),
                         .Y = Short(input, 2),
                         .OffX = Short(input, 4),
                         .OffY = Short(input, 6),
                         .Tick = Short(input, 8),
                         .Cols = static_cast<int8_t>(input[10]) % 48,
                         .Rows = static_cast<int8_t>(input[11]) % 48};
  scene::Scene scene;
  scene::Build(view, scene);
  scene::Build(view, scene);  // again into the lists of the first
  return 0;
}
