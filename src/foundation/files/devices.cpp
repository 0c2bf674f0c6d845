#include "foundation/files/devices.h"

#include <algorithm>
#include <array>

namespace tarvik::files {

namespace {

// "conin$" and "conout$" open the console as "con" does.
constexpr std::array<std::string_view, 6> kPlain = {"con", "prn", "aux", "nul", "conin$", "conout$"};
constexpr std::array<std::string_view, 2> kNumbered = {"com", "lpt"};
// The system reads the superscript digits one to three, in UTF-8 here, as the digits.
constexpr std::array<std::string_view, 3> kSuperscripts = {"\u00b9", "\u00b2", "\u00b3"};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameLetters(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lowerWord[i]) return false;
  }
  return true;
}

}  // namespace

bool IsDeviceName(std::string_view element) {
  // The system ignores what follows the first dot, and trailing blanks before it.
  std::string_view stem = element.substr(0, element.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (const std::string_view word : kPlain) {
    if (sameLetters(stem, word)) return true;
  }
  if (stem.size() < 4) return false;
  const std::string_view number = stem.substr(3);
  const bool digit = number.size() == 1 && number[0] >= '1' && number[0] <= '9';
  if (!digit && std::find(kSuperscripts.begin(), kSuperscripts.end(), number) == kSuperscripts.end())
    return false;
  for (const std::string_view word : kNumbered) {
    if (sameLetters(stem.substr(0, 3), word)) return true;
  }
  return false;
}

bool NamesDevice(std::string_view name) {
  size_t at = 0;
  while (at <= name.size()) {
    size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    if (IsDeviceName(name.substr(at, end - at))) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace tarvik::files
