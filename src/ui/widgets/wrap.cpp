#include "ui/widgets/wrap.h"

#include "foundation/text/words.h"
#include "ui/widgets/text.h"

namespace tarvik::widgets {
namespace {

// Each word is measured once and a line's width is the sum of its words and the blanks between
// them: measuring the growing line again for every word would cost time quadratic in the words
// of a line, and a script's text is wrapped every frame.
void wrapPiece(std::string_view piece, double width, double blank, const MeasureText& measure,
               std::vector<std::string>& out) {
  std::string line;
  double lineWidth = 0;
  for (const std::string_view word : text::SplitWords(piece)) {
    const double wordWidth = measure(word);
    if (line.empty()) {
      line = word;
      lineWidth = wordWidth;
      continue;
    }
    const double joined = lineWidth + blank + wordWidth;
    if (joined > width) {
      out.push_back(std::move(line));
      line = word;
      lineWidth = wordWidth;
    } else {
      line += ' ';
      line += word;
      lineWidth = joined;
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
    wrapPiece(text.substr(0, feed), width, blank, measure, lines);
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
