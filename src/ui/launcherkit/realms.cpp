// The realms that a server's stack id names: the family's games, each with its look on the cards.
#include <array>

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "ui/launcherkit/kit.h"

namespace tarvik::launcherkit {
namespace {

// The views point at string literals, so a Realm made from a row can keep its name and description
// for the whole run.
struct Row {
  std::string_view prefix, name, description, monogram;
  Color first, second;
};

// The first matching prefix wins, so one that extends another must come before it. Keep the count
// equal to the rows: a spare row would have an empty prefix, which matches every id.
constexpr std::array<Row, 6> kRealms{{
    {"ferrow",
     "Orvane Clásico",
     "El clásico de la familia, como se jugó siempre.",
     "OC",
     {29, 74, 40, 255},
     {61, 138, 76, 255}},
    {"hollin",
     "Hollin",
     "Retos, torneos y facciones, con las reglas de Hollin Legacy.",
     "HL",
     {92, 28, 24, 255},
     {194, 70, 58, 255}},
    {"mirrak",
     "Mirrak",
     "Muchas clases y monturas, sobre Corvath.",
     "MK",
     {53, 42, 122, 255},
     {122, 107, 224, 255}},
    {"corvath",
     "Corvath Clásico",
     "Monturas, familiares y tiempo de casteo.",
     "CC",
     {60, 40, 100, 255},
     {140, 100, 200, 255}},
    {"quessel",
     "Quessel",
     "Un mundo grande, con luces y misiones.",
     "QS",
     {122, 90, 24, 255},
     {226, 176, 72, 255}},
    {"doltane",
     "Doltane",
     "Pocos mapas enormes, partidos en zonas.",
     "DT",
     {24, 84, 104, 255},
     {64, 168, 196, 255}},
}};

bool separator(char32_t c) { return c == ' ' || c == '-' || c == '.' || c == '@' || c == '_' || c == '\t'; }

}  // namespace

// Matching is by prefix and case-sensitive, so whatever follows, such as "-public@2", is ignored.
Realm RealmOf(std::string_view stackId) {
  for (const Row& row : kRealms) {
    if (stackId.starts_with(row.prefix))
      return {row.name, row.description, std::string(row.monogram), row.first, row.second};
  }
  // Here the name is a view of the caller's own text, which must outlive the Realm.
  return {stackId, "Un servidor de la comunidad.", Initials(stackId), {30, 50, 80, 255}, {90, 130, 190, 255}};
}

std::string Initials(std::string_view text) {
  std::string out;
  int taken = 0;
  bool start = true;
  for (const auto [cp, size, valid] : text::CodePoints(text)) {
    if (separator(cp)) {
      start = true;
      continue;
    }
    // In "villa-nueva@1" this takes V and N; the 1 also starts a word, but two are already taken.
    if (start && taken < 2) {
      text::AppendUtf8(out, text::ToUpper(cp));
      ++taken;
    }
    start = false;
  }
  return out;
}

}  // namespace tarvik::launcherkit
