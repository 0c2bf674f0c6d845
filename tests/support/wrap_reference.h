// Word wrapping the slow and obvious way, each candidate line measured whole: the reference that
// the word-by-word wrap is held to, and the baseline it is timed against.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::testsupport {

std::vector<std::string> WholeLineWrap(std::string_view text, double width,
                                       const std::function<double(std::string_view)>& measure);

}  // namespace tarvik::testsupport
