/*
 * Turns the graphics catalogue into Spanish text for one assistant tool. A call's JSON is decoded
 * strictly into a SearchInput, the catalogue is fetched, and Answer chooses between a summary of
 * categories, a list of matching groups and the detail of one group. The most specific argument
 * wins: a group id, then a graphic number, then the search filters. The small text helpers are
 * shared by list lines and details, so both word a group's layer, size and blocking alike.
 */
#include "creator/graficos/search_tool.h"

#include <fmt/format.h>

#include "creator/studio/maptools.h"
#include "foundation/json/json.h"
#include "foundation/text/quote.h"
#include "foundation/text/words.h"

namespace tarvik::graficos {
namespace {

// Three paragraphs: the test counts exactly two line breaks, so the breaks between the literals
// here carry none.
constexpr std::string_view kDescription =
    "Busca gráficos para pintar mapas en el catálogo de esta base: cada gráfico que usan sus mapas, "
    "clasificado (pasto, agua, costa, árbol, muro, techo...), en grupos de variantes intercambiables, con su "
    "capa, su tamaño en tiles, cuánto se usa, si suele estar bloqueado y qué suele tener al lado.\n"
    "Sin argumentos lista las categorías que hay. Con \"categoria\", \"capa\" o \"texto\" lista los grupos "
    "que "
    "coinciden (los más usados primero). Con \"grupo\" (h6000) o \"grafico\" (un número) da el detalle de un "
    "grupo: todos sus gráficos y cómo se ordenan en su hoja, para pintar texturas y piezas de varios tiles.\n"
    "Usalo antes de pintar con mapa_pintar: elegí el grupo y pintá con sus gráficos, nunca con números "
    "inventados.";

// Canonical encoding, because the schema is put together from these pieces by hand and must equal
// what json::Write gives for the whole.
std::string quoted(std::string_view s) { return *json::Encode(std::string(s), json::kCanonical); }

// The input schema, compact, every object's keys in ascending order.
std::string schema() {
  // The enum is built from Categories(), so a category added there reaches the schema with no
  // change here.
  std::vector<std::string> keys;
  for (const auto& c : Categories()) keys.push_back(quoted(c.Key));
  // The rest must start with its own comma and hold only keys that sort after "description", such
  // as enum, maximum, minimum and type. Doubled braces are fmt's escape for literal ones.
  const auto prop = [](std::string_view description, std::string_view rest) {
    return fmt::format(R"({{"description":{}{}}})", quoted(description), rest);
  };
  // The placeholders are filled by position, so the prop calls below must stay in the order capa,
  // categoria, grafico, grupo, limite, texto.
  return fmt::format(
      R"({{"additionalProperties":false,"properties":{{"capa":{},"categoria":{},"grafico":{},"grupo":{},"limite":{},"texto":{}}},"type":"object"}})",
      prop("la capa: 1 es el suelo, 2 lo que va sobre el suelo (costas, flores), 3 los objetos (árboles, "
           "casas), 4 los techos",
           R"(,"maximum":6,"minimum":1,"type":"integer")"),
      prop("la categoría: pasto, agua, costa, arbol, muro, techo...",
           fmt::format(R"(,"enum":[{}],"type":"string")", fmt::join(keys, ","))),
      prop("un número de gráfico: dice de qué grupo es y lo detalla", R"(,"minimum":1,"type":"integer")"),
      prop("el id de un grupo (h6000): lo detalla", R"(,"type":"string")"),
      prop("cuántos grupos como mucho (12 si no se dice)", R"(,"maximum":60,"minimum":1,"type":"integer")"),
      prop("palabras a buscar en el nombre y la nota, por ejemplo \"camino tierra\" o \"orilla\"",
           R"(,"type":"string")"));
}

std::string joinInts(std::span<const int64_t> numbers) { return fmt::format("{}", fmt::join(numbers, " ")); }

// The first of Layers is skipped as being the main layer again: Layer 2 with Layers {2, 3} gives
// "2 (a veces 3)".
std::string layersText(const Group& g) {
  // Also keeps subspan(1) from being taken of an empty list.
  if (g.Layers.size() < 2) return fmt::format("{}", g.Layer);
  return fmt::format("{} (a veces {})", g.Layer, fmt::join(std::span(g.Layers).subspan(1), ", "));
}

std::string size(const Group& g) {
  // A width or height of zero reads as one tile too.
  if (g.W <= 1 && g.H <= 1) return "1×1";
  return fmt::format("{}×{} tiles", g.W, g.H);
}

// With n = 8, the twenty numbers 100 to 119 print as 100 to 107 and then "… (20 en total)".
std::string graphicsText(const Group& g, size_t n) {
  if (g.Graphics.size() == 1) return fmt::format("gráfico {}", g.Graphics.front());
  std::string out = fmt::format("{} variantes: {}", g.Graphics.size(),
                                joinInts(std::span(g.Graphics).first(std::min(n, g.Graphics.size()))));
  if (g.Graphics.size() > n) out += fmt::format(" … ({} en total)", g.Graphics.size());
  return out;
}

// Both limits are inclusive: 90 blocks, 10 does not, and 11 is given as a percentage.
std::string blocked(const Group& g) {
  if (g.Blocked >= 90) return "bloquea";
  if (g.Blocked <= 10) return "no bloquea";
  return fmt::format("bloqueado el {} %", g.Blocked);
}

std::string nearText(const Catalog& c, const Group& g, size_t n) {
  std::vector<std::string> out;
  // The index counts ids looked at, not names written, so an id the catalogue lacks uses up a
  // place: {h2, h404, h5} with n = 3 names just h2 and h5.
  for (size_t i = 0; i < g.Near.size() && i < n; ++i)
    if (const Group* other = c.Group(g.Near[i]))
      out.push_back(fmt::format("{} {}", other->ID, other->Category));
  return fmt::format("{}", fmt::join(out, ", "));
}

// Ends with a line break, and a note adds a second, indented line, so a list can have more lines
// than groups.
std::string line(const Catalog& c, const Group& g) {
  std::string out = fmt::format("- {} {}", g.ID, g.Category);
  if (!g.Name.empty()) out += fmt::format(" «{}»", g.Name);
  // Numbers are cut at eight and neighbours at three to keep lists short; detail gives them in
  // full.
  out += fmt::format(" · capa {} · {} · {} · {} usos en {} mapas · {}", layersText(g), size(g),
                     graphicsText(g, 8), g.Uses, g.Maps, blocked(g));
  if (!g.Near.empty()) out += fmt::format(" · junto a {}", nearText(c, g, 3));
  out += "\n";
  if (!g.Note.empty()) out += fmt::format("  {}\n", g.Note);
  return out;
}

std::string detail(const Catalog& c, const Group& g) {
  std::string out = fmt::format("{} {}", g.ID, g.Category);
  if (!g.Name.empty()) out += fmt::format(" «{}»", g.Name);
  out += fmt::format(" (hoja {} de {})\n", g.Sheet, c.Base);
  out += fmt::format("capa {} · {} · {} usos en {} mapas · {}", layersText(g), size(g), g.Uses, g.Maps,
                     blocked(g));
  if (!g.Water.empty()) out += fmt::format(" · agua al {}", SideNames(g.Water));
  if (g.Animated) out += " · animado";
  out += "\n";
  if (!g.Note.empty()) out += fmt::format("nota: {}\n", g.Note);
  // Printed in stored order, so the promise of most used first rests on how the catalogue sorted
  // Graphics.
  out += fmt::format("{} gráficos, los más usados primero: {}\n", g.Graphics.size(), joinInts(g.Graphics));
  if (!g.Rows.empty()) {
    out += "cómo están en su hoja (pintados así, el dibujo sigue de un tile al otro; 0 = ninguno):\n";
    for (const auto& row : g.Rows) out += fmt::format("  {}\n", joinInts(row));
  }
  if (!g.Near.empty())
    out += fmt::format("suele estar junto a (o encima de): {}\n", nearText(c, g, g.Near.size()));
  return out;
}

std::string summary(const Catalog& c) {
  std::string out = fmt::format(
      "Categorías de los gráficos de los mapas de {} (grupos, tiles pintados, el grupo más usado):\n",
      c.Base);
  for (const Count& n : c.Counts())
    out += fmt::format("- {}: {} grupos, {} tiles; {} en capa {}. {}\n", n.Category, n.Groups, n.Uses, n.Top,
                       n.Layer, What(n.Category));
  out += "Pedí una categoría (y capa) para ver sus grupos, o un grupo para su detalle.\n";
  return out;
}

}  // namespace

// Arguments of lower rank are ignored, not combined: with grupo h2 and grafico 37 the answer is
// about h2 alone.
Result<std::string> Answer(const Catalog& c, const SearchInput& in) {
  // Tested before trimming, so a group of only spaces is an unknown group and not a missing
  // argument.
  if (!in.Grupo.empty()) {
    if (const Group* g = c.Group(text::TrimSpace(in.Grupo))) return detail(c, *g);
    return Fail("no hay un grupo {} en {}", text::Quote(in.Grupo), c.Base);
  }
  // Zero stands for not given, and a negative number falls through to the search as well.
  if (in.Grafico > 0) {
    if (const Group* g = c.Of(in.Grafico)) return detail(c, *g);
    return Fail("el gráfico {} no está en ningún mapa de {}", in.Grafico, c.Base);
  }
  // Limite is not looked at, so a limit alone still gets the summary. Text of only spaces counts
  // as none.
  if (in.Categoria.empty() && in.Capa == 0 && text::TrimSpace(in.Texto).empty()) return summary(c);
  // Fold accepts "Pasto" for pasto, but nothing is trimmed, so " agua" is refused.
  if (!in.Categoria.empty() && !IsCategory(Fold(in.Categoria)))
    return Fail("categoría desconocida: {}", in.Categoria);
  const auto found = c.Search({.Category = in.Categoria, .Layer = in.Capa, .Text = in.Texto});
  // A search without matches is a successful answer with advice on what to try next; a known
  // category that has no groups here, such as lava, ends up in it too.
  if (found.empty())
    return std::string(
        "Ningún grupo coincide. Probá sin \"texto\" o con otra categoría (graficos_buscar sin argumentos las "
        "lista).");
  // Zero or less means 12. The schema's maximum is not applied here, so 100 is taken as it is.
  const size_t limit = in.Limite > 0 ? size_t(in.Limite) : 12;
  // Counts all matches, even those cut off: 17 found with a limit of 12 reads "17 grupos en prueba
  // (los 12 más usados):".
  std::string out = fmt::format("{} grupos en {}", found.size(), c.Base);
  if (limit < found.size()) out += fmt::format(" (los {} más usados)", limit);
  out += ":\n";
  for (size_t i = 0; i < found.size() && i < limit; ++i) out += line(c, *found[i]);
  return out;
}

std::vector<studio::Tool> ToolsOf(std::function<Result<const Catalog*>()> catalog) {
  studio::Tool tool{.Name = "graficos_buscar", .Description = std::string(kDescription), .Input = schema()};
  tool.Run = [catalog = std::move(catalog)](const tasks::StopToken&,
                                            std::string_view input) -> Result<std::string> {
    // Input is decoded before the catalogue is asked for, so a malformed call is reported without
    // loading anything. Empty input reads as no arguments.
    TRY(const SearchInput in, studio::ReadStrict<SearchInput>(input));
    // The pointer is borrowed: whoever supplies the function must keep the catalogue alive until
    // Answer returns.
    TRY(const Catalog* c, catalog());
    return Answer(*c, in);
  };
  return {std::move(tool)};
}

std::vector<studio::Tool> Tools(std::string_view base) {
  // The reference is reduced to its id now, while Load runs inside each call, so a base without a
  // catalogue shows up as a failed call and not when the tool is made.
  return ToolsOf([id = BaseID(base)] { return Load(id); });
}

}  // namespace tarvik::graficos
