/*
 * Scans the text by code point and returns views into it, so the words are valid only while the
 * caller's text lives.
 */
#include "wire/protocol/words.h"

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"

namespace tarvik::protocol {

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = std::string_view::npos;
  for (auto at = text::CodePoints(text).begin(); at != text::CodePoints(text).end(); ++at) {
    // An invalid sequence never counts as a space, so it stays part of its word.
    const bool space = (*at).Valid && text::IsSpace((*at).CodePoint);
    if (!space && start == std::string_view::npos) start = at.Offset();
    // In "a  b" the second space finds no open word, so no empty word is added.
    if (space && start != std::string_view::npos) {
      words.push_back(text.substr(start, at.Offset() - start));
      start = std::string_view::npos;
    }
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

}  // namespace tarvik::protocol
