// A game's or a pack's terrain rules (terreno.json) from arbitrary bytes: an error, or rules that
// answer their lookups without fault and write a text that reads back to rules writing the same
// text (a missing list and an empty one are the same rules).
// The input's first byte picks the graphic numbers looked up; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/terreno/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  if (size == 0) return 0;
  const int64_t graphic = data[0] * 37 - 100;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto rules = terreno::Read(text);
  if (!rules) return 0;
  for (const std::string& name : rules->Names()) {
    (void)rules->Find(name);
    (void)rules->CategoryOfGroup(name);
  }
  (void)rules->Paintable();
  (void)rules->WaterTerrain();
  (void)rules->Neighbours();
  for (int64_t g = graphic; g < graphic + 8; ++g) {
    (void)rules->IsOf("agua", g);
    (void)rules->GroupOf(g);
    (void)rules->Wet(g);
    (void)rules->CategoryOf(g);
  }
  auto written = terreno::Encode(*rules);
  if (!written) return 0;
  auto again = terreno::Read(*written);
  if (!again) std::abort();
  auto rewritten = terreno::Encode(*again);
  if (!rewritten || *rewritten != *written) std::abort();
  return 0;
}
