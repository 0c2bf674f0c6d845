// Search words: folding a text to lower-case letters without accents, cutting it into distinct
// words without stop words, and taking a plural ending off a word.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::biblioteca {

// Lower-cased by the Unicode rules, then the accented letters of the folding table made plain.
std::string Fold(std::string_view text);
// The plain letter of one character of the folding table (after lower-casing), or 0.
char FoldedLetter(char32_t cp);
// Lower-cased by the Unicode rules, then every character that `plain` gives a letter for (not 0)
// replaced by that letter: the folding of a smaller or larger table.
std::string FoldWith(std::string_view text, char (*plain)(char32_t));
// The distinct words of all the texts, folded, without one-byte words and stop words, sorted.
std::vector<std::string> Words(std::initializer_list<std::string_view> texts);
std::vector<std::string> Words(const std::vector<std::string>& texts);
// The word without a plural ending; counts bytes.
std::string_view Singular(std::string_view word);

}  // namespace tarvik::biblioteca
