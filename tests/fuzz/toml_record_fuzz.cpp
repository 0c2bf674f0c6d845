// Decoding hostile TOML into a record: an error, or a record that TOML-encodes to text which
// decodes back to a record of the same JSON encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/json/json.h"
#include "foundation/toml/toml.h"
#include "record_fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool strict : {false, true}) {
    auto decoded = toml::Decode<fuzz::Record>(text, {.Strict = strict});
    if (!decoded) continue;
    auto written = toml::Encode(*decoded);
    auto canonical = json::Encode(*decoded, json::kCanonical);
    if (!written || !canonical) continue;  // NaN and the like have no form in both
    auto again = toml::Decode<fuzz::Record>(*written);
    if (!again) std::abort();
    auto recanonical = json::Encode(*again, json::kCanonical);
    if (!recanonical || *recanonical != *canonical) std::abort();
  }
  return 0;
}
