// The fuzz targets' entry points as the replay program finds them: each target's name and the
// function that takes one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarvik::fuzz {

struct Target {
  std::string_view Name;
  int (*Run)(const uint8_t* data, size_t size);
};

std::span<const Target> Targets();

}  // namespace tarvik::fuzz
