// Counting allocations: a program that uses this replaces the global operator new with one that
// counts every call, so a benchmark can show that a steady frame allocates nothing.
#pragma once

namespace tarvik::bench {

// Allocations made through operator new since the program started.
long Allocations();

// Prints a verdict line on whether `made` allocations meet the goal of none; true when they do.
bool NoAllocations(const char* name, long made, const char* what);

// False, with a verdict line, when the counter does not count (the replacement was not linked).
bool CounterCounts();

}  // namespace tarvik::bench
