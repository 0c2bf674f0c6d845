#include "ui/widgets/wrap.h"

#include "foundation/text/words.h"
#include "ui/widgets/text.h"

namespace tarvik::widgets {
namespace {

void wrapPiece(std::string_view piece, double width, const MeasureText& measure,
               std::vector<std::string>& out) {
  std::string line;
  for (const std::string_view word : text::SplitWords(piece)) {
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (!line.empty() && measure(candidate) > width) {
      out.push_back(std::move(line));
      line = std::string(word);
    } else {
      line = std::move(candidate);
    }
  }
  out.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> WrapWidth(std::string_view text, double width, const MeasureText& measure) {
  std::vector<std::string> lines;
  for (;;) {
    const size_t feed = text.find('\n');
    wrapPiece(text.substr(0, feed), width, measure, lines);
    if (feed == std::string_view::npos) return lines;
    text.remove_prefix(feed + 1);
  }
}

std::vector<std::string> WrapWidth(std::string_view text, double width,
                                   const std::shared_ptr<const font::Font>& sans, double size) {
  const font::Face face = RegularFace(sans, size);
  return WrapWidth(text, width, [&](std::string_view line) { return font::Measure(face, line); });
}

}  // namespace tarvik::widgets
