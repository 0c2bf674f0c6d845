/*
 * Adds words greedily, closing a line when the next word would make it too wide; a line's first
 * word goes in unmeasured, so an overlong word is kept whole, and empty text still yields one
 * empty line.
 */
#include "support/wrap_reference.h"

#include "foundation/text/words.h"

namespace tarvik::testsupport {

std::vector<std::string> WholeLineWrap(std::string_view text, double width,
                                       const std::function<double(std::string_view)>& measure) {
  std::vector<std::string> out;
  std::string line;
  for (std::string_view word : text::SplitWords(text)) {
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (!line.empty() && measure(candidate) > width) {
      out.push_back(std::move(line));
      line = std::string(word);
    } else {
      line = std::move(candidate);
    }
  }
  out.push_back(std::move(line));
  return out;
}

}  // namespace tarvik::testsupport
