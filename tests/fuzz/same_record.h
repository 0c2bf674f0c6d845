// The check of the targets whose records go round through their file form: the record read back
// must have the same canonical JSON as the record written, or the target aborts.
#pragma once

#include <cstdlib>

#include "foundation/json/json.h"

namespace tarvik::fuzz {

template <class T>
void RequireSameRecord(const T& written, const T& readBack) {
  auto first = json::Encode(written, json::kCanonical);
  auto second = json::Encode(readBack, json::kCanonical);
  if (!first || !second || *first != *second) std::abort();
}

}  // namespace tarvik::fuzz
