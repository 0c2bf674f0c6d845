// UTF-8 as it arrives from files, servers and scripts: possibly broken. Walking never fails; each
// byte that is not part of a valid sequence reads as U+FFFD on its own, so that a caller can show,
// quote or re-encode any text without losing its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik::text {

inline constexpr char32_t kReplacement = U'\uFFFD';
inline constexpr char32_t kMaxCodePoint = U'\U0010FFFF';

// One step of a walk: the code point at a position and how many bytes it took. An invalid byte
// (a stray continuation, an overlong form, a surrogate, a value above U+10FFFF, a sequence cut
// short) gives {kReplacement, 1, false}; a real U+FFFD in the text gives {kReplacement, 3, true}.
struct Decoded {
  char32_t CodePoint = 0;
  size_t Size = 0;
  bool Valid = false;
};

// The code point that starts at byte `at` of `text`; at the end, {0, 0, false}.
Decoded DecodeAt(std::string_view text, size_t at);

// Appends the UTF-8 form of a code point; surrogates and values above U+10FFFF append U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);
std::string EncodeUtf8(char32_t codePoint);

bool IsValidUtf8(std::string_view text);
// The text with each invalid byte replaced by U+FFFD (a valid text comes back unchanged).
std::string ToValidUtf8(std::string_view text);
// The number of code points, an invalid byte counting as one.
size_t CountCodePoints(std::string_view text);
// The byte length of the first `count` code points (all of the text when it has fewer).
size_t PrefixBytes(std::string_view text, size_t count);

// Walks the code points of a text:  for (auto [cp, size, valid] : CodePoints(text)) ...
class CodePoints {
 public:
  explicit CodePoints(std::string_view text) : text_(text) {}

  class Iterator {
   public:
    Iterator(std::string_view text, size_t at) : text_(text), at_(at), current_(DecodeAt(text, at)) {}
    const Decoded& operator*() const { return current_; }
    // The byte offset of the current code point.
    size_t Offset() const { return at_; }
    Iterator& operator++() {
      at_ += current_.Size;
      current_ = DecodeAt(text_, at_);
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    std::string_view text_;
    size_t at_;
    Decoded current_;
  };

  Iterator begin() const { return Iterator(text_, 0); }
  Iterator end() const { return Iterator(text_, text_.size()); }

 private:
  std::string_view text_;
};

}  // namespace tarvik::text
