// Decoding hostile JSON into a record: an error, or a record whose encoding decodes back to a
// record with the very same encoding (the written form is canonical). The generic parser must
// accept whatever the record decoder accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/json/json.h"
#include "record_fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool strict : {false, true}) {
    auto decoded = json::Decode<fuzz::Record>(text, {.Strict = strict});
    if (!decoded) continue;
    if (!json::Parse(text, {.Strict = strict})) std::abort();
    auto encoded = json::Encode(*decoded, json::kCanonical);
    if (!encoded) continue;  // NaN has no JSON form
    auto again = json::Decode<fuzz::Record>(*encoded, {.Strict = true});
    if (!again) std::abort();
    auto reencoded = json::Encode(*again, json::kCanonical);
    if (!reencoded || *reencoded != *encoded) std::abort();
  }
  return 0;
}
