// Builds scenes from the records a base and a server choose: a world.toml (view, layers, head
// drop), an anim.json (graphics of any size, bodies with any head offset, heads, helmets,
// weapons, shields, effects) and the actors of a view (tiles, walk offsets, look numbers). The
// input is the world text, a zero byte, the anim text, a zero byte, then the view: camera tile,
// pixel offset and tick as 8 bytes each, and up to eight actors of 11 numbers of 8 bytes each.
// Texts the readers refuse end the run, as they end a load. Over a fixed map whose tiles show
// the first graphics, whatever the numbers, building must not crash, overflow or read out of
// bounds (the fuzz build stops on signed overflow).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "game/scene/build.h"
#include "input_parts.h"
#include "model/content/folder.h"
#include "model/content/world_file.h"

namespace {

using namespace tarvik;

constexpr size_t kMaxActors = 8;
constexpr int64_t kSide = 24;

// The next 8 bytes of the input as a number, as far as there are any; the rest reads as zero.
int64_t wide(std::span<const uint8_t>& input) {
  uint64_t bits = 0;
  const size_t n = std::min(sizeof bits, input.size());
  std::memcpy(&bits, input.data(), n);
  input = input.subspan(n);
  return static_cast<int64_t>(bits);
}

// Every layer of every tile shows one of the first graphics, some tiles under a roof.
grid::Grid fixedMap(std::shared_ptr<const grid::Shape> shape) {
  grid::Grid map = grid::Grid::Sized(kSide, kSide);
  for (int64_t y = 1; y <= kSide; ++y) {
    for (int64_t x = 1; x <= kSide; ++x) {
      grid::Tile tile;
      for (size_t l = 0; l < grid::kTileLayers; ++l) tile.Layers[l] = uint32_t((x + y + int64_t(l)) % 9);
      tile.Trigger = (x + y) % 5 == 0 ? 2 : 0;
      map.Set(x, y, tile);
    }
  }
  map.SetShape(std::move(shape));
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  const std::string_view world = fuzz::NextPart(input);
  const std::string_view anim = fuzz::NextPart(input);

  auto shape = content::DecodeShape(world);
  if (!shape) return 0;
  content::Shared shared;
  auto animations = content::DecodeJson<content::Anim>(anim);
  if (!animations) return 0;
  shared.Animations = std::move(*animations);
  shared.WorldShape = *shape;
  const grid::Grid map = fixedMap(*shape);

  const int64_t cameraX = wide(input), cameraY = wide(input), offX = wide(input), offY = wide(input);
  const int64_t tick = wide(input);
  std::vector<scene::Actor> actors;
  while (!input.empty() && actors.size() < kMaxActors) {
    scene::Actor& a = actors.emplace_back();
    a.X = wide(input), a.Y = wide(input), a.OffX = wide(input), a.OffY = wide(input);
    a.Heading = wide(input), a.Walk = wide(input), a.Body = wide(input), a.Head = wide(input);
    a.Helmet = wide(input), a.FX = wide(input), a.FXTicks = wide(input);
    a.Weapon = a.Shield = a.Helmet;
    a.Name = "a";
  }
  // The camera as the play screen keeps it: on the map; the offsets as the wire gives them.
  const scene::View view{.Shared = &shared,
                         .Grid = &map,
                         .X = 1 + static_cast<int64_t>(static_cast<uint64_t>(cameraX) % kSide),
                         .Y = 1 + static_cast<int64_t>(static_cast<uint64_t>(cameraY) % kSide),
                         .OffX = offX,
                         .OffY = offY,
                         .Tick = tick,
                         .Actors = actors};
  scene::Scene scene;
  scene::Build(view, scene);
  std::vector<scene::Sprite> part;
  scene::Part(shared, map, {1, 1, kSide + 1, kSide + 1}, part);
  (void)scene::Graphic(shared, tick, tick, offX, offY);
  return 0;
}
