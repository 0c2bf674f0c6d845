// The terrain rules of a game made of packs: each pack's rule sets with their pack-local graphic
// numbers translated into the game's, whatever cannot be translated left out, merged into one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/packs/pack.h"
#include "model/packs/table.h"
#include "model/terreno/rules.h"

namespace tarvik::packs {

// A translation of graphic numbers 1 through Last; every other number cannot be translated.
struct GraphicMapping {
  int64_t Last = 0;
  std::function<std::optional<int64_t>(int64_t)> Map;
};

terreno::Rules mapRules(const terreno::Rules& rules, const GraphicMapping& mapping);
terreno::Rules Merge(std::string_view base, std::span<const terreno::Rules> sets);
// The numbers as maximal runs of consecutive numbers, ascending.
std::vector<terreno::Span> Spans(std::vector<int64_t> numbers);
// The packs' rule sets in the game's numbers, merged, terrains seen most first.
terreno::Rules gameRules(const Table& table, std::span<const Pack> packs);

}  // namespace tarvik::packs
