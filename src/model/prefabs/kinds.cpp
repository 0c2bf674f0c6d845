// The checks of strokes, fills and terrain patches: rules for covering a route or an area.
#include <fmt/format.h>

#include "foundation/text/quote.h"
#include "model/prefabs/prefab.h"

namespace tarvik::prefabs {
namespace {

constexpr int64_t kMaxWidth = 8, kMaxStep = 32, kMaxDensity = 100, kMaxDistance = 8, kMaxSize = 100;

// The third pass, techo, is refused for stroke and fill pieces, while the layers of a stamp may
// use it.
bool plainPass(std::string_view pass) { return pass == "suelo" || pass == "objetos"; }

// A paso of 0 passes here with any inicio from 0 up; with a paso of 4 the inicio runs from 0 to 3.
// CheckStroke adds the stricter rule for lines.
Result<void> checkPiece(const Piece& piece) {
  if (!biblioteca::Valid(piece.Grafico) || piece.Paso < 0 || piece.Paso > kMaxStep || piece.Inicio < 0 ||
      (piece.Paso > 0 && piece.Inicio >= piece.Paso))
    return Fail("la pieza {} está mal (grafico, paso de 0 a {}, inicio menor que el paso)",
                text::Q(piece.Grafico), kMaxStep);
  if (!piece.Pasada.empty() && !plainPass(piece.Pasada))
    return Fail("la pasada {} de una pieza no es suelo ni objetos", text::Q(piece.Pasada));
  return {};
}

}  // namespace

Result<void> CheckStroke(const StrokeDef& s) {
  // An ancho_max of 2 under an ancho of 3 is refused, and so is an ancho_max of 9.
  if (s.Ancho < 0 || s.AnchoMax < 0 || (s.AnchoMax > 0 && (s.AnchoMax < s.Ancho || s.AnchoMax > kMaxWidth)))
    return Fail("el ancho va de 1 al máximo, y el máximo hasta 8");
  if (!s.Textura.empty() && !biblioteca::Valid(s.Textura))
    return Fail("la textura {} no es un id de la biblioteca", text::Q(s.Textura));
  if (s.Clase == "terreno") {
    if (s.Terreno.empty()) return Fail("un trazo de terreno dice qué terreno");
    return {};
  }
  if (s.Clase == "linea") {
    // Tested first because the lines below dereference both; the post may be absent.
    if (!s.Horizontal || !s.Vertical) return Fail("una línea trae su pieza horizontal y la vertical");
    for (const auto* piece : {&s.Horizontal, &s.Vertical, &s.Poste})
      if (*piece) TRY_VOID(checkPiece(**piece));
    // checkPiece lets a paso of 0 through, and the post may keep it; the horizontal and vertical
    // pieces may not.
    if (s.Horizontal->Paso <= 0 || s.Vertical->Paso <= 0) return Fail("las piezas de una línea tienen paso");
    return {};
  }
  if (s.Clase == "puente") {
    if (s.Piso.empty()) return Fail("un puente trae su piso");
    if (s.Piso.front().empty()) return Fail("el piso del puente no tiene celdas");
    // The first row sets the width, so a floor whose later rows differ is refused: after a row of
    // 3, a row of 2 fails. Reading front() depends on the two emptiness tests above.
    if (auto rows = CheckRows(s.Piso, int64_t(s.Piso.front().size()), int64_t(s.Piso.size())); !rows)
      return Fail(Error::Caused(fmt::format("el piso del puente: {}", rows.error().Text()), {rows.error()}));
    // CheckRows takes an empty cell as nothing, so gaps need a pass of their own.
    for (const auto& row : s.Piso)
      for (const auto& cell : row)
        if (cell.empty()) return Fail("el piso de un puente no tiene huecos");
    return {};
  }
  return Fail("la clase {} no es terreno, linea ni puente", text::Q(s.Clase));
}

Result<void> CheckFill(const FillDef& f) {
  if (f.Piezas.empty() || f.Piezas.size() > size_t(kMaxPieces))
    return Fail("un relleno trae de 1 a {} piezas", kMaxPieces);
  if (f.Densidad < 1 || f.Densidad > kMaxDensity) return Fail("la densidad va de 1 a 100");
  if (f.Distancia < 0 || f.Distancia > kMaxDistance) return Fail("la distancia va de 0 a 8");
  for (const auto& piece : f.Piezas) {
    if (!biblioteca::Valid(piece.Grafico))
      return Fail("{} no es un id de la biblioteca", text::Q(piece.Grafico));
    // Unlike a stroke piece, a fill piece must name its pass, since an empty text fails plainPass.
    if (!plainPass(piece.Pasada))
      return Fail("la pasada {} de una pieza no es suelo ni objetos", text::Q(piece.Pasada));
    if (piece.Peso < 1) return Fail("cada pieza tiene un peso de 1 o más");
  }
  return {};
}

Result<void> CheckTerrain(const TerrainDef& t) {
  if (t.Terreno.empty()) return Fail("un terreno dice qué terreno");
  if (t.Forma != "rectangulo" && t.Forma != "elipse")
    return Fail("la forma {} no es rectangulo ni elipse", text::Q(t.Forma));
  // Min and max may both be left out and stay 0; a max of 10 with a min of 12 fails.
  if (t.Tamano[0] <= 0 || t.Tamano[1] <= 0 || t.Min < 0 || t.Max > kMaxSize || (t.Max > 0 && t.Max < t.Min))
    return Fail("el tamaño va de min a max (hasta 100)");
  return {};
}

}  // namespace tarvik::prefabs
