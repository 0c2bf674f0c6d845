// A game repository's packs.lock from arbitrary bytes, as a clone or a pushed commit brings it:
// an error, or a lock whose every file comes from a pack and whose text reads back to a lock of
// the same entries and the same text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "online/repos/lock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto lock = repos::ParseLock(bytes);
  if (!lock) return 0;
  if (!std::ranges::all_of(lock->Files, &repos::File::Pack)) std::abort();
  const std::string written = lock->Bytes();
  auto again = repos::ParseLock(written);
  if (!again || again->Packs.size() != lock->Packs.size() || again->Files.size() != lock->Files.size())
    std::abort();
  // The text is in its own order already, so it reads back as it was written.
  if (again->Bytes() != written) std::abort();
  if (!std::ranges::is_permutation(again->Packs, lock->Packs) ||
      !std::ranges::is_permutation(again->Files, lock->Files))
    std::abort();
  return 0;
}
