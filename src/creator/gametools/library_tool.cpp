/*
 * Turns one JSON request into a Spanish text and, when there are records to show, a sheet of their
 * pictures. The handler made by BibliotecaGameTool parses the input and picks a path by whether a
 * pack table was given: searchGame with one, searchLibrary without. Both decide in the same order:
 * an id leads to assetDetail, a request without criteria gets the folder list, and the rest
 * becomes a Find whose results turn into lines. Answers with records end in WithSheet, which puts
 * the text before the PNG. Problems travel back as a failed Result with a message in Spanish.
 */
#include "creator/gametools/library_tool.h"

#include <fmt/format.h>

#include <algorithm>

#include "creator/graficos/catalog.h"
#include "creator/studio/maptools.h"
#include "foundation/json/json.h"
#include "foundation/text/quote.h"
#include "foundation/text/words.h"
#include "model/biblioteca/folders.h"
#include "model/biblioteca/ids.h"
#include "model/biblioteca/pictures.h"
#include "platform/image/codec.h"

namespace tarvik::gametools {
namespace {

namespace bib = biblioteca;
using studio::Content;

constexpr std::string_view kDescription =
    "Busca en la biblioteca de gráficos de todos los mods (Ferrow, Hollin, Mirrak, Doltane, Quessel): cada "
    "dibujo una vez, en carpetas por lo que es (terreno/costa, naturaleza/arboles, construcciones/techos, "
    "pueblo/fuentes, personajes/cuerpos, objetos/armas...), con nombre, descripción y el número que le da "
    "cada "
    "mod.\n"
    "Con \"texto\" busca por palabras (sin importar tildes: \"árbol grande\", \"orilla\", \"farol\"); con "
    "\"carpeta\" se queda con lo de una carpeta o lo de abajo (terreno); los más usados en los mapas "
    "primero, "
    "uno por grupo de variantes. Por defecto solo lo que tiene esta base, con su número para pintar con "
    "mapa_pintar; \"todos_los_mods\" busca en todos. Con \"id\" (g-..., a-..., p-...) da la ficha entera y "
    "sus "
    "variantes. Muestra además una hoja con las imágenes de lo que encontró.\n"
    "Sin argumentos lista las carpetas y cuántos assets tiene cada una.";

// The keys here must match those in Input::Fields. The bounds of "limite" and its default of 12
// are written out again in Input::Limit, so change both together.
constexpr std::string_view kSchema = R"json({"type":"object","properties":{
"texto":{"type":"string","description":"palabras a buscar: \"pasto\", \"orilla arena\", \"techo de paja\""},
"carpeta":{"type":"string","description":"una carpeta o una de arriba: terreno, terreno/costa, naturaleza/arboles, pueblo..."},
"mod":{"type":"string","description":"solo lo de un mod, por su id (ferrow, hollin-legacy, mirrak, doltane, quessel-public); por defecto el de esta base"},
"todos_los_mods":{"type":"boolean","description":"buscar en todos los mods, no solo en el de esta base"},
"capa":{"type":"integer","minimum":1,"maximum":6,"description":"solo lo que los mapas ponen más en esta capa: 1 el suelo, 2 lo de encima, 3 objetos, 4 techos"},
"id":{"type":"string","description":"el id de un asset (g-…, a-…, p-…): su ficha entera"},
"limite":{"type":"integer","minimum":1,"maximum":40,"description":"cuántos resultados como mucho (12 si no se dice)"}},
"additionalProperties":false})json";

constexpr std::string_view kAskID = "Pedí un id para su ficha entera y sus variantes.";

// An absent key leaves its member at the default, so empty strings and zeros stand for "not given"
// in the checks below.
struct Input {
  std::string Texto, Carpeta, Mod;
  bool TodosLosMods = false;
  int64_t Capa = 0;
  std::string ID;
  int64_t Limite = 0;
  // Ties each JSON key to its member. The calls are chained with commas, so they run in the order
  // written; a new key needs an entry here as well as in kSchema.
  static constexpr auto Fields(auto& f) {
    return f("texto", &Input::Texto), f("carpeta", &Input::Carpeta), f("mod", &Input::Mod),
           f("todos_los_mods", &Input::TodosLosMods), f("capa", &Input::Capa), f("id", &Input::ID),
           f("limite", &Input::Limite);
  }
  bool Asks() const {
    return !text::TrimSpace(Texto).empty() || !Carpeta.empty() || !Mod.empty() || Capa != 0;
  }
  // The result is always from 1 to 40, whatever was sent: 0 or -3 gives 12, 25 stays 25, 100 gives
  // 40. searchGame relies on that when it casts the value to size_t.
  int64_t Limit() const { return Limite <= 0 ? 12 : std::min<int64_t>(Limite, 40); }
};

std::string sizeText(const bib::Ficha& f) {
  return fmt::format("{}×{} px ({}×{} tiles)", f.Tamano.W, f.Tamano.H, f.Tamano.Tiles[0], f.Tamano.Tiles[1]);
}

// A positive Numero takes precedence; Grafico is shown, under a different word, only when there is
// none.
std::string refText(const bib::ModRef& r) {
  return r.Numero > 0 ? fmt::format("número {}", r.Numero) : fmt::format("gráfico {}", r.Grafico);
}

// Shows the first n mods in the map's order and sums up the rest: with five mods and n = 3 it
// gives three entries and "y 2 más". With exactly n there is no tail.
std::string modsText(const bib::Ficha& f, size_t n) {
  std::vector<std::string> out;
  for (const auto& [mod, ref] : f.Mods) {
    if (out.size() == n) break;
    out.push_back(fmt::format("{} {}", mod, refText(ref)));
  }
  if (f.Mods.size() > n) out.push_back(fmt::format("y {} más", f.Mods.size() - n));
  return fmt::format("{}", fmt::join(out, ", "));
}

// Each part brings its own leading separator, so the result can be glued to a line as it is and is
// empty when neither part applies.
std::string place(const bib::Ficha& f) {
  std::string out;
  if (f.Capa > 0) out += fmt::format(" · capa {}", f.Capa);
  if (!f.Bloquea.empty()) out += fmt::format(" · bloquea: {}", f.Bloquea);
  return out;
}

// The caller supplies the reference text because the two searches show different numbers: a mod's
// in one, the game's in the other. The line ends with its own newline, so callers just append.
std::string fichaLineWith(int64_t variants, std::string_view ref, const bib::Ficha& f) {
  std::string out = fmt::format("- {} «{}» {} · {}", f.Id, f.Nombre, f.Carpeta, sizeText(f)) + place(f);
  if (variants > 1) out += fmt::format(" · {} variantes", variants);
  return out + fmt::format(" · {} · {} usos\n", ref, f.Usos);
}

std::string fichaLine(const bib::SearchResult& r, std::string_view mod) {
  // Without a mod the iterator is set to end, the same as a mod the record lacks, and both then
  // fall back to listing up to three mods.
  const auto it = mod.empty() ? r.Ficha.Mods.end() : r.Ficha.Mods.find(std::string(mod));
  return fichaLineWith(r.Variantes, it != r.Ficha.Mods.end() ? refText(it->second) : modsText(r.Ficha, 3),
                       r.Ficha);
}

std::string gameRef(const packs::Table& table, std::string_view id) {
  const auto n = table.AnyGraphic(id);
  return n ? fmt::format("en este juego: número {}", *n) : "no está en los packs del juego";
}

std::string folders(const bib::Library& library) {
  const bib::Root& root = library.Root();
  const auto count = [&](const char* key) {
    // A count that the root record lacks is shown as 0; looking it up with find leaves the record
    // untouched.
    const auto it = root.Conteos.find(key);
    return it == root.Conteos.end() ? int64_t{0} : it->second;
  };
  std::string out = fmt::format("Biblioteca de {}: {} assets en {} grupos.\nCarpetas (assets, grupos):\n",
                                fmt::join(root.Mods, ", "), count("fichas"), count("grupos"));
  for (const auto& c : root.Carpetas) {
    if (c.Fichas < 1) continue;
    // A folder that isn't among the known ones is still listed, with an empty description.
    const bib::KnownFolder* known = bib::FindKnownFolder(c.Ruta);
    out += fmt::format("- {}: {}, {} · {}\n", c.Ruta, c.Fichas, c.Grupos,
                       known ? known->Descripcion : std::string_view());
  }
  return out;
}

bool hasMod(const bib::Library& library, std::string_view mod) {
  return std::ranges::find(library.Root().Mods, mod) != library.Root().Mods.end();
}

// WithSheet needs Ficha objects side by side for its span, while the results wrap each in a
// SearchResult, so they are copied out here. The temporary vector lives until the WithSheet call
// ends.
std::vector<bib::Ficha> records(const std::vector<bib::SearchResult>& results) {
  std::vector<bib::Ficha> out;
  for (const auto& r : results) out.push_back(r.Ficha);
  return out;
}

// Serves both searches: searchLibrary passes its base and no table, searchGame an empty base and
// its table. The table, when present, decides which numbers the variants get.
Result<std::vector<Content>> assetDetail(bib::Library& library, std::string_view id, std::string_view base,
                                         const packs::Table* table) {
  // The form is checked before the look-up so that a malformed id gets an answer that explains the
  // expected shape.
  if (!bib::Valid(id))
    return Fail("{} no es un id de la biblioteca (g-, a- o p- y 12 cifras)", text::Quote(id));
  TRY(const bib::Ficha f, library.Asset(id));
  std::string out = fmt::format("{} «{}» ({}, {})\n{}\n", f.Id, f.Nombre, f.Tipo, f.Carpeta, f.Descripcion);
  out += fmt::format("tamaño {}{} · {} usos · clasificado: {}\n", sizeText(f), place(f), f.Usos, f.Fuente);
  // An empty Papel leaves the terrain line out. The mask and the terrain on the other side are
  // given only for a "borde".
  if (!f.Terreno.Papel.empty()) {
    out += fmt::format("terreno: {} de {}", f.Terreno.Papel, f.Terreno.De);
    if (f.Terreno.Papel == "borde") {
      out += fmt::format(" (máscara {}", f.Terreno.Mascara);
      if (!f.Terreno.Otro.empty()) out += fmt::format(", del otro lado {}", f.Terreno.Otro);
      out += ")";
    }
    out += ". Para pintar un terreno con sus bordes usá mapa_terreno.\n";
  }
  out += "en cada mod:";
  for (const auto& [mod, ref] : f.Mods) {
    out += fmt::format(" {} {}", mod, refText(ref));
    if (ref.Usos > 0) out += fmt::format(" ({} tiles)", ref.Usos);
    if (mod == base) out += " ← esta base";
    out += ";";
  }
  out += "\n";
  if (table) out += gameRef(*table, f.Id) + "\n";
  // A still picture lists itself as its one frame.
  if (f.Tipo == "animacion" || f.Cuadros.size() > 1)
    out += fmt::format("animación de {} cuadros, velocidad {}\n", f.Cuadros.size(), f.Velocidad);
  if (!f.Parecidos.empty())
    out += fmt::format("parecidos (no fusionados): {}\n", fmt::join(f.Parecidos, " "));
  out += fmt::format("licencia {}; autores: {}\n", f.Licencia, fmt::join(f.Autores, ", "));

  std::vector<bib::Ficha> pictures{f};
  // A group that can't be read is not an error: the record is then shown alone. A group of one is
  // left out too, since it would only repeat the record. The asked record is already first in the
  // pictures.
  if (auto group = library.Group(f.Variantes); group && group->Miembros.size() >= 2) {
    out += fmt::format("grupo {}: {} variantes, en el orden de su hoja:", group->Id, group->Miembros.size());
    for (size_t i = 0; i < group->Miembros.size(); ++i) {
      // Index 16 is the seventeenth member, so a group of 16 is listed whole, while one of 20
      // shows up to 16 ids and then "… (20 en total)".
      if (i == 16) {
        out += fmt::format(" … ({} en total)", group->Miembros.size());
        break;
      }
      auto member = library.Asset(group->Miembros[i]);
      // An unreadable member is passed over without failing the answer, but it still takes up one
      // of the 16 places and counts in the total.
      if (!member) continue;
      out += " " + member->Id;
      if (table) {
        if (const auto n = table->AnyGraphic(member->Id)) out += fmt::format("={}", *n);
      } else if (const auto it = member->Mods.find(std::string(base)); it != member->Mods.end()) {
        out += fmt::format("={}", std::max(it->second.Grafico, it->second.Numero));
      }
    }
    out += "\n";
    // A second pass from the start, because the sheet has its own limit: in a group of 30 the text
    // stops after 16 members, while the sheet can hold the asked record and 23 others. The asked
    // record is skipped here so it doesn't appear twice.
    for (const auto& m : group->Miembros) {
      if (pictures.size() >= kSheetPictures) break;
      if (m == f.Id) continue;
      if (auto member = library.Asset(m)) pictures.push_back(std::move(*member));
    }
  }
  return WithSheet(library, std::move(out), f.Id + " " + f.Nombre, pictures);
}

Result<std::vector<Content>> searchLibrary(bib::Library& library, const Input& in, std::string_view base) {
  if (!in.ID.empty()) return assetDetail(library, text::TrimSpace(in.ID), base, nullptr);
  if (!in.Asks()) return std::vector<Content>{{.Text = folders(library)}};
  std::string mod = in.Mod.empty() && !in.TodosLosMods ? std::string(base) : in.Mod;
  // This also covers a base that the library doesn't have, which is why the message suggests
  // searching all mods. An empty name skips the check.
  if (!mod.empty() && !hasMod(library, mod))
    return Fail("la biblioteca no tiene el mod {} (tiene {}); probá con todos_los_mods", text::Quote(mod),
                fmt::join(library.Root().Mods, ", "));
  bib::Found found = library.Find(
      {.Texto = in.Texto, .Carpeta = in.Carpeta, .Mod = mod, .Capa = in.Capa, .Limite = in.Limit()});
  if (found.Err) return Fail(*found.Err);
  if (found.Results.empty())
    return std::vector<Content>{
        {.Text = "Nada coincide. Probá con otras palabras, sin carpeta, o con todos_los_mods."}};
  std::string out = fmt::format("{} resultados", found.Results.size());
  if (!mod.empty()) out += fmt::format(" de {} (el número es el de ese mod)", mod);
  out += ", los más usados primero; uno por grupo de variantes:\n";
  for (const auto& r : found.Results) out += fichaLine(r, mod);
  out += kAskID;
  return WithSheet(library, std::move(out), fmt::format("biblioteca: {} {}", in.Texto, in.Carpeta),
                   records(found.Results));
}

Result<std::vector<Content>> searchGame(bib::Library& library, const Input& in, const packs::Table& table) {
  if (!in.ID.empty()) return assetDetail(library, text::TrimSpace(in.ID), "", &table);
  if (!in.Asks())
    return std::vector<Content>{
        {.Text = fmt::format("{}\nEste juego está hecho de packs: tiene {} dibujos de la "
                             "biblioteca, con números propios.",
                             folders(library), table.Graficos.size())}};
  if (!in.Mod.empty() && !hasMod(library, in.Mod))
    return Fail("la biblioteca no tiene el mod {} (tiene {})", text::Quote(in.Mod),
                fmt::join(library.Root().Mods, ", "));
  const size_t n = size_t(in.Limit());
  // The packs are filtered after the search, so up to 400 candidates are asked for and the first n
  // that the game has are kept. If one match in ten were in the packs, asking for just 12 would
  // leave about one. With all mods nothing is filtered and n is enough.
  bib::Found found = library.Find({.Texto = in.Texto,
                                   .Carpeta = in.Carpeta,
                                   .Mod = in.Mod,
                                   .Capa = in.Capa,
                                   .Limite = in.TodosLosMods ? int64_t(n) : 400});
  if (found.Err) return Fail(*found.Err);
  std::vector<bib::SearchResult> shown;
  for (auto& r : found.Results) {
    if (shown.size() == n) break;
    // Results are kept in the order Find gave them, which is what the heading about the most used
    // first depends on.
    if (in.TodosLosMods || table.AnyGraphic(r.Ficha.Id)) shown.push_back(std::move(r));
  }
  if (shown.empty())
    return std::vector<Content>{
        {.Text =
             "Nada coincide entre lo que traen los packs de este juego. Probá con otras palabras, o con "
             "todos_los_mods para ver lo de los mods (lo que el juego no tiene no se puede pintar: viene con "
             "otro pack)."}};
  std::string out =
      in.TodosLosMods
          ? fmt::format(
                "{} resultados de todos los mods; los que no están en los packs del juego no se pueden "
                "pintar:\n",
                shown.size())
          : fmt::format(
                "{} resultados de los packs de este juego (el número es el del juego, para mapa_pintar), "
                "los más usados primero:\n",
                shown.size());
  for (const auto& r : shown) out += fichaLineWith(r.Variantes, gameRef(table, r.Ficha.Id), r.Ficha);
  out += kAskID;
  return WithSheet(library, std::move(out), fmt::format("biblioteca: {} {}", in.Texto, in.Carpeta),
                   records(shown));
}

}  // namespace

// Without records the answer is the text alone. If the PNG can't be encoded the whole call fails,
// text included.
Result<std::vector<Content>> WithSheet(bib::Library& library, std::string text, std::string_view title,
                                       std::span<const bib::Ficha> records) {
  std::vector<Content> out{{.Text = std::move(text)}};
  if (records.empty()) return out;
  // The searches build the title from text and folder, so a missing folder leaves a trailing space
  // to trim. Records past kSheetPictures are left off the sheet only: a search with limit 40 can
  // list 40 lines above 24 pictures.
  const image::Picture sheet = bib::ContactSheet(library, text::TrimSpace(title),
                                                 records.first(std::min(records.size(), kSheetPictures)));
  auto png = image::EncodePng(sheet, image::Compression::Best);
  if (!png) return Fail(png.error().Wrap("la hoja de imágenes"));
  const auto* bytes = reinterpret_cast<const uint8_t*>(png->data());
  out.push_back({.Image = {bytes, bytes + png->size()}, .MIME = "image/png"});
  return out;
}

studio::Tool BibliotecaGameTool(std::shared_ptr<bib::Library> library, std::string_view base,
                                std::shared_ptr<const packs::Table> table) {
  studio::Tool tool{
      .Name = "biblioteca_buscar", .Description = std::string(kDescription), .Input = std::string(kSchema)};
  // The handler holds shared ownership of the library and the table, so both live as long as the
  // tool or a copy of it. The base id is worked out once here and is used only when there is no
  // table.
  tool.Show = [library = std::move(library), id = graficos::BaseID(base), table = std::move(table)](
                  const tasks::StopToken&, std::string_view input) -> Result<std::vector<Content>> {
    TRY(const Input in, studio::ReadStrict<Input>(input));
    return table ? searchGame(*library, in, *table) : searchLibrary(*library, in, id);
  };
  // Run takes its own copy of Show, so Show has to be assigned first. It does the same work,
  // picture included, and then reduces the pieces to a string.
  tool.Run = [show = tool.Show](const tasks::StopToken& stop, std::string_view input) -> Result<std::string> {
    TRY(const auto pieces, show(stop, input));
    return studio::ShownText(pieces);
  };
  return tool;
}

}  // namespace tarvik::gametools
