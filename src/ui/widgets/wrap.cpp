#include "ui/widgets/wrap.h"

#include "foundation/text/words.h"
#include "ui/widgets/text.h"

namespace tarvik::widgets {
namespace {

// Each word is measured once and a line's width is the sum of its words and blanks, so a
// paragraph costs time in proportion to its length, not to the square of its longest line.
void wrapPiece(std::string_view piece, double width, const MeasureText& measure, double blank,
               std::vector<std::string>& out) {
  std::string line;
  double lineWidth = 0;
  for (const std::string_view word : text::SplitWords(piece)) {
    const double wordWidth = measure(word);
    if (line.empty()) {
      line = word;
      lineWidth = wordWidth;
    } else if (lineWidth + blank + wordWidth > width) {
      out.push_back(std::move(line));
      line = word;
      lineWidth = wordWidth;
    } else {
      line.append(" ").append(word);
      lineWidth += blank + wordWidth;
    }
  }
  out.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> WrapWidth(std::string_view text, double width, const MeasureText& measure) {
  std::vector<std::string> lines;
  const double blank = measure(" ");
  for (;;) {
    const size_t feed = text.find('\n');
    wrapPiece(text.substr(0, feed), width, measure, blank, lines);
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
