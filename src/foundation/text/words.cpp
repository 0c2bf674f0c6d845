#include "foundation/text/words.h"

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"

namespace tarvik::text {

namespace {

// The size of the white-space code point at `at`, or 0 when there is none there.
size_t spaceAt(std::string_view text, size_t at) {
  const Decoded d = DecodeAt(text, at);
  return d.Valid && IsSpace(d.CodePoint) ? d.Size : 0;
}

// The size of the white-space code point that ends at `end`, or 0: step back over continuation
// bytes to a lead byte and see whether its sequence ends exactly there.
size_t spaceBefore(std::string_view text, size_t end) {
  size_t start = end - 1;
  for (int back = 0; back < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
       ++back)
    --start;
  const Decoded d = DecodeAt(text, start);
  return start + d.Size == end && d.Valid && IsSpace(d.CodePoint) ? d.Size : 0;
}

}  // namespace

std::string_view TrimSpace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t size = spaceAt(text, begin);
    if (size == 0) break;
    begin += size;
  }
  size_t end = text.size();
  while (end > begin) {
    const size_t size = spaceBefore(text, end);
    if (size == 0) break;
    end -= size;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0, start = 0;
  bool inWord = false;
  while (at < text.size()) {
    const size_t space = spaceAt(text, at);
    if (space > 0) {
      if (inWord) words.push_back(text.substr(start, at - start));
      inWord = false;
      at += space;
    } else {
      if (!inWord) start = at;
      inWord = true;
      at += DecodeAt(text, at).Size;
    }
  }
  if (inWord) words.push_back(text.substr(start));
  return words;
}

}  // namespace tarvik::text
