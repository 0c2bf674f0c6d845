/*
 * Reads, checks and writes single prefab files. Parse finds the end of the JSON object, decodes it
 * into File, checks the common head, moves the one part present into the Def variant and runs the
 * check of its kind. Prefab::Check applies the same rules to a prefab already in memory, and
 * Encode goes back through File to text. The order of the kinds in kKinds, Part and kMissing is
 * shared by position, so the three must change together.
 */
#include "model/prefabs/prefab.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/words.h"
#include "model/biblioteca/licences.h"

namespace tarvik::prefabs {
namespace {

// The file as written: the four parts as keys, exactly one of them present.
struct File : Head {
  std::optional<StampDef> Estampa;
  std::optional<StrokeDef> Trazo;
  std::optional<FillDef> Relleno;
  std::optional<TerrainDef> Terreno;
  static constexpr auto Fields(auto& f) {
    return HeadFields<File>(f), f("estampa", &File::Estampa, kOmitEmpty),
           f("trazo", &File::Trazo, kOmitEmpty), f("relleno", &File::Relleno, kOmitEmpty),
           f("terreno", &File::Terreno, kOmitEmpty);
  }
};

constexpr std::array<std::string_view, 4> kMissing{"falta la estampa", "falta el trazo", "falta el relleno",
                                                   "falta el terreno"};
constexpr std::array<std::string_view, 3> kPasses{"suelo", "objetos", "techo"};

struct Side {
  std::string_view Name;
  int Dx, Dy;
};
// Steps in tiles, with y growing downwards as the rows of a body do; checkBody adds them to a
// door's position.
constexpr std::array<Side, 4> kSides{{{"norte", 0, -1}, {"sur", 0, 1}, {"este", 1, 0}, {"oeste", -1, 0}}};

// One or more groups of a to z and 0 to 9 joined by single hyphens.
bool slug(std::string_view text) {
  if (text.empty() || text.front() == '-' || text.back() == '-') return false;
  char last = 0;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    // A hyphen passes only after a character that is not one, so "casa--madera" stops at its
    // second hyphen. Outer hyphens need the test above, as last starts at 0 and would let a
    // leading one through.
    if (!plain && !(c == '-' && last != '-')) return false;
    last = c;
  }
  return true;
}

bool blank(std::string_view text) { return text::TrimSpace(text).empty(); }

// The result doubles as the index of the kind's type in Part and of its text in kMissing; -1 means
// unknown, so checkCommon must refuse that before anyone indexes with it.
int kindIndex(std::string_view tipo) {
  const auto it = std::find(kKinds.begin(), kKinds.end(), tipo);
  return it == kKinds.end() ? -1 : int(it - kKinds.begin());
}

std::string kindList() {
  std::string out;
  for (const auto kind : kKinds) out += (out.empty() ? "" : ", ") + std::string(kind);
  return out;
}

// Steps 1 to 6, common to every kind.
Result<void> checkCommon(const Head& p) {
  if (!slug(p.Id)) return Fail("el id {} no es de minúsculas, números y guiones", text::Q(p.Id));
  if (kindIndex(p.Tipo) < 0) return Fail("el tipo {} no es {}", text::Q(p.Tipo), kindList());
  if (blank(p.Nombre) || blank(p.Descripcion)) return Fail("le faltan el nombre o la descripción");
  if (p.Palabras.empty() || p.Palabras.size() > size_t(kMaxWords))
    return Fail("lleva de 1 a {} palabras para buscarlo", kMaxWords);
  // A slug holds no slash, so the path carpeta/id.json that the catalogue expects is exactly one
  // folder deep.
  if (!slug(p.Carpeta)) return Fail("la carpeta {} no es de minúsculas y guiones", text::Q(p.Carpeta));
  if (biblioteca::FindLicence(p.Licencia) == nullptr)
    return Fail("la licencia {} no es una que la biblioteca conozca", text::Q(p.Licencia));
  return {};
}

Result<void> checkPart(const Part& def) {
  return std::visit(
      [](const auto& part) -> Result<void> {
        using T = std::decay_t<decltype(part)>;
        // Each type keeps one of these branches at compile time; a new type in Part needs its own,
        // or the lambda would end without returning a result.
        if constexpr (std::is_same_v<T, StampDef>) return CheckStamp(part);
        if constexpr (std::is_same_v<T, StrokeDef>) return CheckStroke(part);
        if constexpr (std::is_same_v<T, FillDef>) return CheckFill(part);
        if constexpr (std::is_same_v<T, TerrainDef>) return CheckTerrain(part);
      },
      def);
}

// Widths count bytes, which equal characters here because the allowed signs are ASCII. Passing
// means h texts of w, so checkBody can index them by y and x.
Result<void> checkMask(const std::vector<std::string>& rows, int64_t w, int64_t h, std::string_view allowed) {
  if (int64_t(rows.size()) != h) return Fail("{} filas, no {}", rows.size(), h);
  for (const auto& row : rows)
    if (int64_t(row.size()) != w || row.find_first_not_of(allowed) != std::string::npos)
      return Fail("la fila {} no es de {} de {}", text::Q(row), w, text::Q(allowed));
  return {};
}

// Shapes come first: each grid must be proven h by w before the cell loop indexes it. The
// footprint is then compared with the contents, and the door is tested after that, because it
// reads the blocked mask.
Result<void> checkBody(const Body& b) {
  const int64_t w = b.W(), h = b.H();
  if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide)
    return Fail("el tamaño {}×{} no va de 1 a {}", w, h, kMaxSide);
  if (b.Pasadas.empty() || b.Pasadas.size() > size_t(kMaxLayers))
    return Fail("faltan las pasadas de sus capas");
  for (const auto& pass : b.Pasadas)
    if (std::find(kPasses.begin(), kPasses.end(), pass) == kPasses.end())
      return Fail("la pasada {} no es suelo, objetos ni techo", text::Q(pass));
  if (b.Capas.empty()) return Fail("no tiene capas");
  for (const auto& [key, rows] : b.Capas) {
    const auto layer = LayerKey(key);
    if (!layer || *layer > int(b.Pasadas.size()))
      return Fail("la capa {} no es un número de 1 a {}", text::Q(key), b.Pasadas.size());
    if (auto rowsOk = CheckRows(rows, w, h); !rowsOk)
      return Fail(rowsOk.error().Wrap(fmt::format("capa {}", key)));
  }
  if (auto ok = checkMask(b.Bloquea, w, h, "#."); !ok) return Fail(ok.error().Wrap("bloquea"));
  if (auto ok = checkMask(b.Huella, w, h, "x."); !ok) return Fail(ok.error().Wrap("huella"));
  if (b.Triggers) {
    if (int64_t(b.Triggers->size()) != h)
      return Fail("triggers tiene {} filas, no {}", b.Triggers->size(), h);
    for (const auto& row : *b.Triggers) {
      if (int64_t(row.size()) != w) return Fail("una fila de triggers tiene {}, no {}", row.size(), w);
      for (const int64_t t : row)
        if (t < 0 || t > 255) return Fail("el trigger {} no existe", t);
    }
  }
  const auto blocked = [&](int64_t x, int64_t y) { return b.Bloquea[size_t(y)][size_t(x)] == '#'; };
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      // A tile holds something if it is blocked, has a non-zero trigger or has a graphic in some
      // layer, and the footprint must match that exactly. With bloquea "#." and nothing else,
      // huella "x." passes and "xx" fails at 1,0.
      bool holds = blocked(x, y) || (b.Triggers && (*b.Triggers)[size_t(y)][size_t(x)] != 0);
      for (const auto& [key, rows] : b.Capas) holds = holds || !rows[size_t(y)][size_t(x)].empty();
      const bool inside = b.Huella[size_t(y)][size_t(x)] == 'x';
      if (!inside && holds) return Fail("{},{} tiene algo y no está en la huella", x, y);
      if (inside && !holds) return Fail("{},{} está en la huella y no tiene nada", x, y);
    }
  for (const int64_t c : b.Cubre)
    if (c < 0 || c > kMaxSide)
      return Fail("cubre [{} {} {} {}]: de 0 a {} por lado", b.Cubre[0], b.Cubre[1], b.Cubre[2], b.Cubre[3],
                  kMaxSide);
  if (b.Puerta) {
    const Door& d = *b.Puerta;
    if (d.X < 0 || d.X >= w || d.Y < 0 || d.Y >= h) return Fail("la puerta {},{} está fuera", d.X, d.Y);
    const auto side =
        std::find_if(kSides.begin(), kSides.end(), [&](const Side& s) { return s.Name == d.SaleA; });
    if (side == kSides.end()) return Fail("la puerta sale a {}: norte, sur, este u oeste", text::Q(d.SaleA));
    if (blocked(d.X, d.Y)) return Fail("la puerta {},{} está bloqueada", d.X, d.Y);
    const int64_t nx = d.X + side->Dx, ny = d.Y + side->Dy;
    // The exit tile may lie outside the body, where there is no mask to read. In a body 5 by 4, a
    // door at 2,3 going sur leads to 2,4 and passes; going norte it needs 2,2 unblocked.
    if (nx >= 0 && nx < w && ny >= 0 && ny < h && blocked(nx, ny))
      return Fail("la puerta sale a un tile bloqueado ({},{})", nx, ny);
  }
  if (b.Necesita.Libre < 0 || b.Necesita.Libre > 4) return Fail("libre va de 0 a 4 tiles");
  return {};
}

// Where the first JSON value of the text ends, when it is an object or list whose brackets close.
std::optional<size_t> valueEnd(std::string_view text) {
  size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string_view::npos || (text[at] != '{' && text[at] != '[')) return std::nullopt;
  int depth = 0;
  bool inString = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      // Skips the escaped character, so a quote written as \" does not end the string.
      if (c == '\\') {
        ++at;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      // Depth counts both bracket kinds together and leaves mismatches to the decoder. In {"a":
      // "}"} x the brace inside the string is ignored and the result is 10.
      return at + 1;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> LayerKey(std::string_view key) {
  const auto n = text::ParseInt(key);
  // Printing the number back refuses "01", so one layer cannot appear under two keys of the map.
  if (!n || *n < 1 || *n > kMaxLayers || fmt::format("{}", *n) != key) return std::nullopt;
  return int(*n);
}

Result<void> CheckRows(const std::vector<Row>& rows, int64_t w, int64_t h) {
  if (int64_t(rows.size()) != h) return Fail("{} filas, no {}", rows.size(), h);
  for (const auto& row : rows) {
    if (int64_t(row.size()) != w) return Fail("una fila de {}, no de {}", row.size(), w);
    for (const auto& cell : row)
      if (!cell.empty() && !biblioteca::Valid(cell))
        return Fail("{} no es un id de la biblioteca", text::Q(cell));
  }
  return {};
}

std::vector<const Body*> StampDef::Bodies() const {
  // The pointers lead into this stamp and hold only while it lives and Variantes is not changed.
  std::vector<const Body*> bodies{this};
  for (const auto& variant : Variantes) bodies.push_back(&variant);
  return bodies;
}

std::pair<const Body*, int> StampDef::Variant(int64_t n) const {
  const int64_t k = int64_t(Variantes.size()) + 1;
  // In C++ the remainder keeps the sign of n, hence the second step. With two variants k is 3: n =
  // -1 gives -1, then 2, the second variant; n = 3 gives 0, the main body.
  const int64_t i = ((n % k) + k) % k;
  return {i == 0 ? static_cast<const Body*>(this) : &Variantes[size_t(i - 1)], int(i)};
}

Result<void> CheckStamp(const StampDef& stamp) {
  if (stamp.Variantes.size() > size_t(kMaxVariants)) return Fail("tiene hasta {} variantes", kMaxVariants);
  TRY_VOID(checkBody(stamp));
  // Messages number the variants from 1, as Variant does; an error in the main body gets no such
  // prefix.
  for (size_t i = 0; i < stamp.Variantes.size(); ++i)
    if (auto ok = checkBody(stamp.Variantes[i]); !ok)
      return Fail(ok.error().Wrap(fmt::format("variante {}", i + 1)));
  return {};
}

Result<void> Prefab::Check() const {
  TRY_VOID(checkCommon(*this));
  const int kind = kindIndex(Tipo);
  // Catches a prefab built or changed in code whose Tipo and Def disagree: tipo trazo holding a
  // FillDef gives 1 against 2.
  if (int(Def.index()) != kind) return Fail("{}", kMissing[size_t(kind)]);
  return checkPart(Def);
}

Result<Prefab> Parse(std::string_view bytes) {
  const auto end = valueEnd(bytes);
  const std::string_view object = end ? bytes.substr(0, *end) : bytes;
  TRY(File file,
      json::Decode<File>(object, {.Strict = true, .MaxDepth = 64, .MaxDecoded = json::kFileBudget}));
  // Comes after decoding, so a malformed object is reported before any text that follows it.
  if (end && !blank(bytes.substr(*end))) return Fail("hay algo después del prefab");
  // A copy, because the head is moved out of file below while failed still needs the id.
  const std::string id = file.Id;
  const auto failed = [&](const Error& e) { return Fail(e.Wrap(id)); };
  if (auto ok = checkCommon(file); !ok) return failed(ok.error());
  const int present = int(file.Estampa.has_value()) + int(file.Trazo.has_value()) +
                      int(file.Relleno.has_value()) + int(file.Terreno.has_value());
  // Two parts or none end here. A single part of the wrong kind goes on to the check below, so
  // tipo trazo with only a relleno gives "falta el trazo".
  if (present != 1)
    return failed(Errorf("un prefab de tipo {} trae solo su parte, {}", file.Tipo, text::Q(file.Tipo)));
  Prefab p{std::move(static_cast<Head&>(file)), {}};
  const int kind = kindIndex(p.Tipo);
  const bool own[] = {file.Estampa.has_value(), file.Trazo.has_value(), file.Relleno.has_value(),
                      file.Terreno.has_value()};
  if (!own[kind]) return failed(Error(std::string(kMissing[size_t(kind)])));
  // Exactly one is present by now, so a single assignment sets the variant, which began as an
  // empty StampDef.
  if (file.Estampa) p.Def = std::move(*file.Estampa);
  if (file.Trazo) p.Def = std::move(*file.Trazo);
  if (file.Relleno) p.Def = std::move(*file.Relleno);
  if (file.Terreno) p.Def = std::move(*file.Terreno);
  if (auto ok = checkPart(p.Def); !ok) return failed(ok.error());
  return p;
}

Result<std::string> Encode(const Prefab& p) {
  File file{static_cast<const Head&>(p), {}, {}, {}, {}};
  // The getters give null for the kinds Def does not hold, so just one of the four parts is
  // filled.
  if (const auto* stamp = p.Stamp()) file.Estampa = *stamp;
  if (const auto* stroke = p.Stroke()) file.Trazo = *stroke;
  if (const auto* fill = p.Fill()) file.Relleno = *fill;
  if (const auto* terrain = p.Terrain()) file.Terreno = *terrain;
  return json::Encode(file, {.Indent = 1, .FinalNewline = true, .EscapeHtml = false});
}

std::vector<ID> Prefab::IDs() const {
  std::set<ID> ids;
  const auto addRows = [&](const std::vector<Row>& rows) {
    for (const auto& row : rows)
      for (const auto& cell : row)
        if (!cell.empty()) ids.insert(cell);
  };
  const auto add = [&](const ID& id) {
    if (!id.empty()) ids.insert(id);
  };
  if (const auto* stamp = Stamp())
    for (const Body* body : stamp->Bodies())
      for (const auto& [key, rows] : body->Capas) addRows(rows);
  if (const auto* stroke = Stroke()) {
    // The ids in Puente are not collected, since they name prefabs and not library graphics; a
    // terrain patch adds nothing to the set.
    add(stroke->Textura);
    for (const auto* piece : {&stroke->Horizontal, &stroke->Vertical, &stroke->Poste})
      if (*piece) add((*piece)->Grafico);
    addRows(stroke->Piso);
  }
  if (const auto* fill = Fill())
    for (const auto& piece : fill->Piezas) add(piece.Grafico);
  return {ids.begin(), ids.end()};
}

}  // namespace tarvik::prefabs
