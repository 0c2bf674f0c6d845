/*
 * Decodes an embedded JSON catalogue on the first successful load, keeps it for the life of the
 * process and hands out pointers to that single copy. Lookups and searches walk its groups in
 * stored order and return pointers into it, so a result lives no longer than the catalogue it came
 * from. The category table gives the counts their order and lends its descriptions to the search.
 * Folding both sides of a comparison is what lets a search ignore case and Spanish accents.
 */
#include "creator/graficos/catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/files/embedded.h"
#include "foundation/json/json.h"
#include "foundation/text/quote.h"
#include "foundation/text/words.h"
#include "model/biblioteca/words.h"

TARVIK_EMBEDDED(Graficos)

namespace tarvik::graficos {
namespace {

// Keys are lower-case and unaccented because Search compares them with a folded query: "montaña"
// arrives as "montana". Groups hold the same keys, compared exactly. Moving a row changes the
// order of Counts.
const std::vector<Category> kCategories = {
    {"pasto", "suelo de pasto o hierba"},
    {"tierra", "suelo de tierra, barro seco o campo arado"},
    {"camino", "caminos, senderos, calles empedradas, plazas"},
    {"arena", "arena de playa o desierto"},
    {"agua", "agua que se navega (mar, lago, río); no se camina"},
    {"costa", "orilla: tierra o arena que toca el agua; tiene la dirección del agua"},
    {"borde", "transición entre dos suelos que no son agua (pasto a tierra, a nieve...)"},
    {"roca", "suelo de roca o piedra natural"},
    {"montana", "montaña, acantilado o pared de roca: bloquea"},
    {"nieve", "nieve o hielo"},
    {"lava", "lava o fuego del suelo"},
    {"pantano", "pantano, ciénaga, barro"},
    {"cueva", "piso y paredes de cuevas y mazmorras"},
    {"piso", "piso de interior: madera, baldosas, mármol"},
    {"alfombra", "alfombras"},
    {"muro", "paredes de casas, murallas, rejas de piedra: bloquea"},
    {"techo", "techos de casas (capa de techo: se ocultan al entrar)"},
    {"puerta", "puertas y portones"},
    {"ventana", "ventanas"},
    {"escalera", "escaleras y escalones"},
    {"edificio", "edificios enteros en un solo gráfico"},
    {"arbol", "árboles: grandes, bloquean el tile del tronco"},
    {"arbusto", "arbustos y plantas medianas"},
    {"flores", "flores, pasto alto, hongos: decoración del suelo"},
    {"piedras", "piedras y rocas sueltas sobre el suelo"},
    {"valla", "vallas, cercas y rejas"},
    {"puente", "puentes y muelles sobre el agua"},
    {"barco", "barcos y botes decorativos"},
    {"cartel", "carteles"},
    {"mueble", "muebles: mesas, sillas, camas, estantes, barriles, cajas"},
    {"cofre", "cofres"},
    {"fuente", "fuentes y pozos"},
    {"tumba", "tumbas, lápidas, huesos"},
    {"estatua", "estatuas, columnas, monumentos, altares"},
    {"luz", "antorchas, faroles, fogatas"},
    {"decoracion", "otra decoración: carros, armas colgadas, telas, objetos sueltos"},
    {"vacio", "negro o vacío: fuera del mapa"},
    {"sin-clasificar", "todavía sin clasificar"},
};

// The accented letters that folded input may hold, after lower-casing.
constexpr std::pair<char32_t, char> kPlain[] = {{U'á', 'a'}, {U'é', 'e'}, {U'í', 'i'}, {U'ó', 'o'},
                                                {U'ú', 'u'}, {U'ü', 'u'}, {U'ñ', 'n'}};

constexpr std::string_view kSuffix = ".json";

// The category's description is part of the text, so "hierba" finds a group of category "pasto"
// that never uses the word itself. A category outside the table adds nothing.
std::string searchText(const Group& g) {
  return Fold(fmt::format("{} {} {} {} {}", g.ID, g.Category, g.Name, g.Note, What(g.Category)));
}

// The mutex guards the map alone: a stored catalogue is const, so its readers need no lock. The
// transparent comparison lets find take a string_view without building a string.
struct Cache {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<const Catalog>, std::less<>> loaded;
};

Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

// An empty list falls back on the main layer; otherwise the list alone decides, which is why it
// has to include Layer as well.
bool Group::InLayer(int64_t layer) const {
  if (Layers.empty()) return layer == Layer;
  return std::ranges::find(Layers, layer) != Layers.end();
}

// The comparison is exact, case included: "H9.2" does not find "h9.2". The pointer goes into
// Groups and dangles if that vector is changed.
const Group* Catalog::Group(std::string_view id) const {
  const auto it = std::ranges::find(Groups, id, &graficos::Group::ID);
  return it == Groups.end() ? nullptr : &*it;
}

const Group* Catalog::Of(int64_t graphic) const {
  for (const auto& g : Groups)
    if (std::ranges::find(g.Graphics, graphic) != g.Graphics.end()) return &g;
  return nullptr;
}

// The category must match whole after trimming and folding, while the words of the text may stand
// anywhere, in any order, even inside longer words: "ori" finds "orilla". The filters add up, and
// an empty one lets everything through.
std::vector<const Group*> Catalog::Search(const Query& query) const {
  const std::string wanted = Fold(text::TrimSpace(query.Category));
  const std::string folded = Fold(query.Text);
  const std::vector<std::string_view> words = text::SplitWords(folded);
  std::vector<const graficos::Group*> out;
  for (const auto& g : Groups) {
    if (query.Limit > 0 && std::ssize(out) >= query.Limit) break;
    if (!wanted.empty() && wanted != g.Category) continue;
    if (query.Layer > 0 && !g.InLayer(query.Layer)) continue;
    // The text is put together and folded for each group, so this costliest filter comes last,
    // after category and layer have thrown out what they can.
    if (!words.empty()) {
      const std::string haystack = searchText(g);
      if (!std::ranges::all_of(words,
                               [&](std::string_view w) { return haystack.find(w) != std::string::npos; }))
        continue;
    }
    out.push_back(&g);
  }
  return out;
}

// The map's keys are views of the groups' own category strings, which stay put while this const
// method runs.
std::vector<Count> Catalog::Counts() const {
  std::map<std::string_view, Count> by;
  for (const auto& g : Groups) {
    auto [it, fresh] = by.try_emplace(g.Category, Count{.Category = g.Category});
    // The first group met is the most used one only because Groups is sorted by uses. Layer is
    // that group's layer, not a total over the category.
    if (fresh) {
      it->second.Top = g.ID;
      it->second.Layer = g.Layer;
    }
    ++it->second.Groups;
    it->second.Uses += g.Uses;
  }
  std::vector<Count> out;
  // Walking the table instead of the map gives the table's order and drops categories that it does
  // not hold.
  for (const auto& c : kCategories)
    if (const auto it = by.find(c.Key); it != by.end()) out.push_back(it->second);
  return out;
}

std::vector<std::string> Bases() {
  std::vector<std::string> out;
  for (const auto& file : embedded::Graficos().Files()) {
    const std::string_view path = file.path;
    // Only files at the top level count: "ferrow.json" gives "ferrow", while a path with a slash
    // is passed over.
    if (path.ends_with(kSuffix) && path.find('/') == std::string_view::npos)
      out.emplace_back(path.substr(0, path.size() - kSuffix.size()));
  }
  std::ranges::sort(out);
  return out;
}

// The lock is held through the decoding, so two first calls at once cannot both decode. A failure
// is not stored, and the next call tries again.
Result<const Catalog*> Load(std::string_view base) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  if (const auto it = c.loaded.find(base); it != c.loaded.end()) return it->second.get();
  const std::vector<std::string> bases = Bases();
  if (std::ranges::find(bases, base) == bases.end())
    return Fail("no hay catálogo de gráficos para la base {} (hay: {})", text::Quote(base),
                fmt::join(bases, ", "));
  const auto tree = embedded::Graficos();
  TRY(const auto bytes, tree.Bytes(fmt::format("{}{}", base, kSuffix)));
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto decoded = json::Decode<Catalog>(text, {.Strict = true});
  if (!decoded) return Fail(decoded.error().Wrap(fmt::format("catálogo de {}", base)));
  auto made = std::make_unique<const Catalog>(std::move(*decoded));
  // Taken before the move, which leaves made empty; the catalogue itself stays where it is on the
  // heap.
  const Catalog* out = made.get();
  c.loaded.emplace(std::string(base), std::move(made));
  return out;
}

// Without an "@", find gives npos and substr keeps the whole text; "@3" gives an empty id.
std::string BaseID(std::string_view reference) {
  const std::string_view trimmed = text::TrimSpace(reference);
  return std::string(trimmed.substr(0, trimmed.find('@')));
}

const std::vector<Category>& Categories() { return kCategories; }

std::string_view What(std::string_view key) {
  const auto it = std::ranges::find(kCategories, key, &Category::Key);
  return it == kCategories.end() ? std::string_view() : it->What;
}

bool IsCategory(std::string_view key) {
  return std::ranges::find(kCategories, key, &Category::Key) != kCategories.end();
}

// A 0 from the lambda means that the letter has no plain form and stays: "Ñandú" becomes "nandu",
// but "à" is kept.
std::string Fold(std::string_view text) {
  return biblioteca::FoldWith(text, [](char32_t cp) {
    const auto row = std::ranges::find(kPlain, cp, &std::pair<char32_t, char>::first);
    return row == std::end(kPlain) ? char(0) : row->second;
  });
}

// Sides come out in the order of the letters, so "SE" gives "sur y este". An unknown letter still
// takes its place as an empty word, and no letters give an empty text.
std::string SideNames(std::string_view water) {
  std::vector<std::string_view> words;
  for (const char c : water) {
    switch (c) {
      case 'N':
        words.push_back("norte");
        break;
      case 'E':
        words.push_back("este");
        break;
      case 'S':
        words.push_back("sur");
        break;
      case 'O':
        words.push_back("oeste");
        break;
      default:
        words.push_back("");
        break;
    }
  }
  return fmt::format("{}", fmt::join(words, " y "));
}

}  // namespace tarvik::graficos
