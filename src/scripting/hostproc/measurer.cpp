/*
 * Measures text with the built-in faces: the widest line gives the width, and the number of lines
 * times the capped size gives the height.
 */
#include "scripting/hostproc/measurer.h"

#include <algorithm>
#include <cmath>

namespace tarvik::hostproc {
namespace {

// Past this a text is drawn no larger: it bounds the faces' work for a hostile size.
constexpr double kLargestSize = 1024;
constexpr float kRegular = 400;
constexpr float kBold = 700;

// Matches case-sensitively anywhere in the name, so "SemiBold" counts as bold and "bold" does not.
bool bold(std::string_view font) {
  for (std::string_view word : {"Bold", "Heavy", "Black"})
    if (font.find(word) != std::string_view::npos) return true;
  return false;
}

}  // namespace

Result<std::unique_ptr<FaceMeasurer>> FaceMeasurer::Load() {
  TRY(auto faces, font::LoadBuiltin());
  return std::make_unique<FaceMeasurer>(std::move(faces));
}

dm::Vector2 FaceMeasurer::Measure(std::string_view text, std::string_view font, double size) const {
  // An infinite size measures as nothing here instead of being cut to the cap.
  if (!std::isfinite(size) || size <= 0) return {0, 0};
  size = std::min(size, kLargestSize);
  const font::Face face{faces_.Text, size, bold(font) ? kBold : kRegular};
  double width = 0;
  int64_t lines = 0;
  for (size_t start = 0;; ++lines) {
    const size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    width = std::max(width, font::Measure(face, line));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // The break skips the last increment, so lines counts newlines: "a\nb" at size 12 gives height
  // 24, an empty text 12.
  return {width, size * double(lines + 1)};
}

}  // namespace tarvik::hostproc
