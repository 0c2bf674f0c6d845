#include "creator/localgame/names.h"

#include <fmt/format.h>

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"

namespace tarvik::localgame {
namespace {

// The accented letters that fold to their plain one; no others do.
struct Fold {
  char32_t letter;
  char plain;
};
constexpr Fold kFolds[] = {
    {U'á', 'a'}, {U'à', 'a'}, {U'â', 'a'}, {U'ã', 'a'}, {U'ä', 'a'}, {U'é', 'e'}, {U'è', 'e'}, {U'ê', 'e'},
    {U'ë', 'e'}, {U'í', 'i'}, {U'ì', 'i'}, {U'î', 'i'}, {U'ï', 'i'}, {U'ó', 'o'}, {U'ò', 'o'}, {U'ô', 'o'},
    {U'õ', 'o'}, {U'ö', 'o'}, {U'ú', 'u'}, {U'ù', 'u'}, {U'û', 'u'}, {U'ü', 'u'}, {U'ñ', 'n'}, {U'ç', 'c'},
};

char32_t folded(char32_t letter) {
  for (const Fold& fold : kFolds) {
    if (fold.letter == letter) return static_cast<char32_t>(fold.plain);
  }
  return letter;
}

bool kept(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'); }

}  // namespace

std::string Slug(std::string_view name) {
  const std::string lower = text::ToLower(name);
  std::string out;
  bool separated = false;
  for (size_t at = 0; at < lower.size();) {
    const text::Decoded decoded = text::DecodeAt(lower, at);
    at += decoded.Size > 0 ? decoded.Size : 1;
    const char32_t c = folded(decoded.CodePoint);
    if (!kept(c)) {
      separated = true;
      continue;
    }
    if (separated && !out.empty()) out += '-';
    separated = false;
    out += static_cast<char>(c);
  }
  if (out.size() > kSlugBytes) {
    out.resize(kSlugBytes);
    while (!out.empty() && out.back() == '-') out.pop_back();
  }
  return out.empty() ? "juego" : out;
}

std::string CollapseSpace(std::string_view text) {
  std::string out;
  for (const std::string_view word : text::SplitWords(text)) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

Author AuthorOf(std::string_view displayName) {
  std::string name = CollapseSpace(displayName);
  if (name.empty()) name = "dueño";
  std::string email = fmt::format("{}@{}", Slug(name), kAuthorDomain);
  return Author{std::move(name), std::move(email)};
}

}  // namespace tarvik::localgame
