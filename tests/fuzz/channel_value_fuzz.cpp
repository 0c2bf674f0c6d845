// Hostile bytes as a channel value from the game server: decoding either fails or gives a
// value whose encoding decodes again to the same encoding, within the format's size limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "foundation/clock/clock.h"
#include "scripting/clientscript/channel.h"
#include "scripting/luau/vm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  static clock::SystemMonotonic monotonic;
  static luau::VM vm(luau::VmOptions{.Clock = &monotonic, .Statistics = false});
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  auto value = clientscript::Decode(vm, bytes);
  if (!value) return 0;
  auto encoded = clientscript::Encode(*value);
  if (!encoded) std::abort();  // what was read must be writable
  if (encoded->size() > clientscript::kMaxMessage) std::abort();
  auto again = clientscript::Decode(vm, *encoded);
  if (!again) std::abort();
  auto reencoded = clientscript::Encode(*again);
  if (!reencoded || *reencoded != *encoded) std::abort();
  return 0;
}
