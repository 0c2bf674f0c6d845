// Feeds any bytes to the map grid reader. Whatever it accepts must be a whole grid that the
// writer turns back into a file the reader takes again with the same tiles and rain.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "model/grid/map_file.h"

namespace {

using tarvik::grid::Grid;

[[noreturn]] void Fault(const char* what) {
  fprintf(stderr, "map grid: %s\n", what);
  __builtin_trap();
}

// Six layers, so that the writer keeps every layer the reader can fill.
std::shared_ptr<const tarvik::grid::Shape> SixLayers() {
  auto shape = std::make_shared<tarvik::grid::Shape>(tarvik::grid::DefaultShape());
  shape->Layers.resize(6, {"objects", true});
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto shape = SixLayers();
  const auto read =
      tarvik::grid::ReadGrid(std::string_view(reinterpret_cast<const char*>(data), size), shape);
  if (!read) {
    if (read.error().Text().empty()) Fault("an error without a message");
    return 0;
  }
  const Grid& grid = *read;
  if (!grid.Whole()) Fault("a grid that is not whole");
  if (grid.Width() < 1 || grid.Width() > tarvik::grid::kMaxMapSide) Fault("a width out of range");
  const auto again = tarvik::grid::ReadGrid(tarvik::grid::EncodeGrid(grid), shape);
  if (!again) Fault("the writer's file does not read back");
  if (again->W() != grid.W() || again->H() != grid.H() || again->Rain() != grid.Rain()) {
    Fault("sizes or rain changed on the way back");
  }
  for (size_t i = 0; i < grid.TileCount(); ++i) {
    if (!(again->AtIndex(i) == grid.AtIndex(i))) Fault("a tile changed on the way back");
  }
  return 0;
}
