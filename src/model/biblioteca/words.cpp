/*
 * Turns free text into comparable search words. Fold lower-cases and strips accents, addWords cuts
 * the folded text at whatever is not a letter or digit, and sortedUnique removes repeats. Singular
 * is a separate step that Words does not apply, so callers compare both forms themselves.
 */
#include "model/biblioteca/words.h"

#include <algorithm>
#include <array>

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"

namespace tarvik::biblioteca {
namespace {

struct Folding {
  char32_t From;
  char To;
};

// Needs lower-case rows only, because FoldWith lowers the text before looking letters up;
// characters without a row stay as they are.
constexpr std::array<Folding, 24> kFolding{{
    {U'á', 'a'}, {U'à', 'a'}, {U'â', 'a'}, {U'ä', 'a'}, {U'ã', 'a'}, {U'é', 'e'}, {U'è', 'e'}, {U'ê', 'e'},
    {U'ë', 'e'}, {U'í', 'i'}, {U'ì', 'i'}, {U'î', 'i'}, {U'ï', 'i'}, {U'ó', 'o'}, {U'ò', 'o'}, {U'ô', 'o'},
    {U'ö', 'o'}, {U'õ', 'o'}, {U'ú', 'u'}, {U'ù', 'u'}, {U'û', 'u'}, {U'ü', 'u'}, {U'ñ', 'n'}, {U'ç', 'c'},
}};

// Compared after folding, so entries must be written without accents: "mas" also covers "más".
constexpr std::array<std::string_view, 24> kStopWords{"de",   "del", "la", "el", "los", "las", "un",  "una",
                                                      "y",    "o",   "a",  "al", "en",  "con", "sin", "por",
                                                      "para", "que", "se", "su", "sus", "lo",  "es",  "mas"};

void addWords(std::string_view text, std::vector<std::string>& out) {
  const std::string folded = Fold(text);
  std::string word;
  // Runs at every separator; an empty word fails the size test, so "a ... b" adds nothing between
  // its letters.
  const auto flush = [&] {
    if (word.size() > 1 && std::find(kStopWords.begin(), kStopWords.end(), word) == kStopWords.end())
      out.push_back(word);
    word.clear();
  };
  for (size_t at = 0; at < folded.size();) {
    const auto d = text::DecodeAt(folded, at);
    if (text::IsLetter(d.CodePoint) || text::IsDigit(d.CodePoint)) {
      // Copies all bytes of the character, keeping letters outside ASCII whole.
      word.append(folded, at, d.Size);
    } else {
      flush();
    }
    at += d.Size;
  }
  // Text ending in a letter or digit has no separator to finish its last word.
  flush();
}

std::vector<std::string> sortedUnique(std::vector<std::string> words) {
  // std::unique drops only neighbouring repeats, so sorting comes first.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

}  // namespace

char FoldedLetter(char32_t cp) {
  for (const auto& row : kFolding)
    if (row.From == cp) return row.To;
  return 0;
}

std::string Fold(std::string_view text) { return FoldWith(text, FoldedLetter); }

std::string FoldWith(std::string_view text, char (*letter)(char32_t)) {
  // Lower-casing comes first, so Á folds like á.
  const std::string lower = text::ToLower(text);
  std::string out;
  out.reserve(lower.size());
  for (size_t at = 0; at < lower.size();) {
    const auto d = text::DecodeAt(lower, at);
    if (const char plain = letter(d.CodePoint); plain != 0) {
      out += plain;
    } else {
      out.append(lower, at, d.Size);
    }
    at += d.Size;
  }
  return out;
}

std::vector<std::string> Words(std::initializer_list<std::string_view> texts) {
  std::vector<std::string> out;
  for (const auto text : texts) addWords(text, out);
  return sortedUnique(std::move(out));
}

std::vector<std::string> Words(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& text : texts) addWords(text, out);
  return sortedUnique(std::move(out));
}

// The result is a view into the argument, which must outlive it.
std::string_view Singular(std::string_view word) {
  if (word.size() >= 5 && word.ends_with("es") && !word.ends_with("ees"))
    return word.substr(0, word.size() - 2);
  if (word.size() > 3 && word.ends_with("s")) return word.substr(0, word.size() - 1);
  return word;
}

}  // namespace tarvik::biblioteca
