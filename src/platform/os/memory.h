// What the process's allocator holds for its live blocks, for the client's statistics line.
#pragma once

#include <cstdint>
#include <optional>

namespace tarvik::os {

// The bytes of every block the C++ and C allocators have handed out and not yet taken back,
// across all threads; none where the system's allocator does not tell.
std::optional<int64_t> HeapInUse();

}  // namespace tarvik::os
