#include "platform/os/memory.h"

namespace tarvik::os {

// The C runtime's heap can only be walked block by block, which stops every other thread's
// allocations for as long: not worth it for a statistics line.
std::optional<int64_t> HeapInUse() { return std::nullopt; }

// The C runtime's heap gives large blocks back by itself.
bool KeepLargeBlocksApart() { return false; }

// The C runtime's heap decommits free pages by itself.
void ReturnFreePages() {}

}  // namespace tarvik::os
