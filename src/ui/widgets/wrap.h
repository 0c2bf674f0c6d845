// Word wrapping to a width in pixels, for texts drawn in lines on the shell's screens.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font/font.h"

namespace tarvik::widgets {

// The width of a text on one line, in logical pixels.
using MeasureText = std::function<double(std::string_view)>;

// The lines of `text` no wider than `width`: each line feed starts a new line (an empty piece
// gives an empty line), words are split at runs of white space and joined by one space, and a
// word wider than the width stays whole on a line of its own. An empty text gives one empty line.
std::vector<std::string> WrapWidth(std::string_view text, double width, const MeasureText& measure);
// Measured with the regular face of the interface's sans-serif font at `size`.
std::vector<std::string> WrapWidth(std::string_view text, double width,
                                   const std::shared_ptr<const font::Font>& sans, double size);

}  // namespace tarvik::widgets
