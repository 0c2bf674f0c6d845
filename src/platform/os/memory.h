// The process's allocator: what it holds for its live blocks (the client's statistics line), and
// how it places large blocks.
#pragma once

#include <cstdint>
#include <optional>

namespace tarvik::os {

// The bytes of every block the C++ and C allocators have handed out and not yet taken back,
// across all threads; none where the system's allocator does not tell.
std::optional<int64_t> HeapInUse();

// Gives every block of 128 KiB or more a mapping of its own for the rest of the run, which goes
// back to the system when the block is freed. The C library's allocator otherwise raises that
// size to the largest block freed so far (the launcher's backdrop is a 10 MiB buffer dropped after
// start-up), and from then on keeps big blocks inside the heap, whose pages stay resident beneath
// a block that lives on above them. Call it first, before any thread starts. True when the
// allocator took the setting; false where it has none.
bool KeepLargeBlocksApart();

// Hands the free pages inside the allocator's heaps back to the system, in every thread's arena:
// what start-up freed stays resident otherwise, beneath blocks that live on. Takes a few
// milliseconds; meant for a moment after start-up has settled, not for every frame.
void ReturnFreePages();

}  // namespace tarvik::os
