/*
 * Counts allocations in one process-wide total that freeing never lowers, so the cost of a stretch
 * of work is the difference of two readings.
 */
#include "bench/support/allocations.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<long> made{0};

}  // namespace

// Every allocation of a program that links this file goes through here to be counted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  made.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like failure here, so an empty request takes one
  // byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace tarvik::bench {

long Allocations() { return made.load(); }

bool NoAllocations(const char* name, long count, const char* what) {
  std::printf("target %s: %ld allocations in %s, goal 0: %s\n", name, count, what,
              count == 0 ? "holds" : "short");
  return count == 0;
}

bool CounterCounts() {
  const long before = Allocations();
  {
    std::vector<int> probe(3);
    // Lets the buffer's address escape; otherwise the compiler may drop the unused new and delete
    // pair and the total would not move.
    asm volatile("" : : "r"(probe.data()) : "memory");
  }
  if (Allocations() != before) return true;
  std::printf("target allocation counter: it does not count: short\n");
  return false;
}

}  // namespace tarvik::bench
