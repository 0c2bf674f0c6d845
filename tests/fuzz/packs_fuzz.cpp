// A game's pack table (shared/packs.json), pack references and library ids from arbitrary bytes.
// The input is the table's bytes, a zero byte, then references and ids, each ended by a zero byte.
// A table that decodes writes back to bytes that decode to the same table, and answers every
// lookup of the references and ids without fault; a valid id has a key, anything else none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input_parts.h"
#include "model/biblioteca/ids.h"
#include "model/packs/refs.h"
#include "model/packs/table.h"
#include "same_record.h"

namespace {

using namespace tarvik;

void checkID(std::string_view id) {
  const bool valid = biblioteca::Valid(id);
  if (valid != biblioteca::KeyOf(id).has_value()) std::abort();
  if (valid == biblioteca::Kind(id).empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  const std::string_view tableBytes = fuzz::NextPart(input);
  std::vector<std::string_view> words;
  while (!input.empty() && words.size() < 64) words.push_back(fuzz::NextPart(input));

  for (const std::string_view word : words) {
    checkID(word);
    if (auto ref = packs::ParseRef(word)) {
      (void)ref->Matches(ref->ID, ref->Version);
      (void)packs::Newer(ref->Version, word);
    }
  }
  auto table = packs::DecodeTable(tableBytes);
  if (!table) return 0;
  for (const auto& [id, graphic] : table->Graficos) {
    checkID(id);
    (void)table->AnyID(graphic);
  }
  const std::vector<std::string> all(words.begin(), words.end());
  (void)table->Draws(all);
  for (const std::string_view word : words) {
    (void)table->Mine(word);
    (void)table->Graphic(word, word);
    (void)table->AnyGraphic(word);
    (void)table->ID(word, static_cast<int64_t>(word.size()));
    (void)table->Part(word, word);
  }
  auto written = table->Encode();
  if (!written) return 0;
  auto again = packs::DecodeTable(*written);
  if (!again) std::abort();
  fuzz::RequireSameRecord(*table, *again);
  return 0;
}
