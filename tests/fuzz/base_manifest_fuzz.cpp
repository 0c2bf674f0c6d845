// A base's `base.toml` from arbitrary bytes: an error, or a checked manifest that writes back to
// a text which reads back to the same manifest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/base/manifest.h"
#include "same_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto manifest = base::ParseManifest(bytes);
  if (!manifest) return 0;
  if (!base::Check(*manifest)) std::abort();
  auto written = base::EncodeManifest(*manifest);
  if (!written) std::abort();  // a manifest that passed its checks can always be written
  auto again = base::ParseManifest(*written);
  if (!again) std::abort();
  fuzz::RequireSameRecord(*manifest, *again);
  return 0;
}
