/*
 * Reads a rectangle of a map through the editor caller and answers with a picture of it and a line
 * of text. The look function checks the request, asks for a slightly larger area, cuts the visible
 * part to the map's edges and hands tiles and marks to DrawArea. The visible rectangle is kept as
 * a start and an exclusive end, shared by the drawing and by lookText. Both the caller and the
 * graphics are held by the tool's handler for as long as it exists.
 */
#include "creator/gametools/look_tool.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "platform/image/codec.h"

namespace tarvik::gametools {
namespace {

using studio::Content;

// Zero stands for "not given" in each number: look rejects it for the map and the corner and
// replaces it with the default for the sizes.
struct LookInput {
  int64_t Mapa = 0, X = 0, Y = 0, Ancho = 0, Alto = 0;
  bool Bloqueos = false;
  static constexpr auto Fields(auto& f) {
    return f("mapa", &LookInput::Mapa), f("x", &LookInput::X), f("y", &LookInput::Y),
           f("ancho", &LookInput::Ancho), f("alto", &LookInput::Alto), f("bloqueos", &LookInput::Bloqueos);
  }
};

// Formatted from the same constants that look checks against, so the limits told to the assistant
// can't drift from the enforced ones.
const std::string kDescription = fmt::format(
    "Muestra una imagen de un área de un mapa del borrador, dibujada con los gráficos reales de la base, "
    "como se "
    "ve en el juego (sin personajes): para mirar cómo quedó lo que pintaste y corregirlo, o ver un lugar "
    "antes de "
    "cambiarlo. Tiene una grilla tenue con los números de columna arriba y de fila a la izquierda (más "
    "marcada "
    "cada 5), un anillo rojo donde hay una criatura, un cuadrado amarillo donde hay un objeto en el piso y "
    "un "
    "marco azul en las salidas; los tiles bloqueados, con un punto rojo si pedís bloqueos. Hasta {}×{} tiles "
    "({}×{} si no decís el tamaño). Usala siempre después de mapa_terreno o mapa_pintar: si un borde se ve "
    "cortado, algo quedó tapado o sobre el agua, corregilo antes de contestarle al GM.",
    kLookMaxW, kLookMaxH, kLookW, kLookH);

// The doubled braces are fmt's escape for a literal brace; a single pair is a slot for a number.
// The keys must match LookInput::Fields.
const std::string kSchema = fmt::format(R"({{"type":"object","properties":{{
"mapa":{{"type":"integer","minimum":1}},
"x":{{"type":"integer","minimum":1,"description":"columna de la esquina de arriba a la izquierda"}},
"y":{{"type":"integer","minimum":1,"description":"fila de la esquina de arriba a la izquierda"}},
"ancho":{{"type":"integer","minimum":1,"maximum":{}}},
"alto":{{"type":"integer","minimum":1,"maximum":{}}},
"bloqueos":{{"type":"boolean","description":"marcar con un punto rojo los tiles bloqueados"}}}},
"required":["mapa","x","y"]}})",
                                        kLookMaxW, kLookMaxH);

// Applies to creatures and objects separately, so the text names up to 20 of each.
constexpr size_t kListed = 20;

// The end is exclusive: with x0 = 10 and x1 = 40, columns 10 to 39 are inside and 40 is not.
bool shown(int64_t x, int64_t y, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// The area was read with a border, so creatures and objects outside the visible rectangle are
// filtered out here. The corners are printed inclusive, hence the -1: from 10 with an end of 40
// reads "a 39".
std::string lookText(const studio::MapArea& a, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  std::string out = fmt::format(
      "Mapa {}{}, de {},{} a {},{}. Anillo rojo: criatura; cuadrado amarillo: objeto en "
      "el piso; marco azul: salida.",
      a.Map, a.Name.empty() ? "" : fmt::format(" ({})", a.Name), x0, y0, x1 - 1, y1 - 1);
  std::vector<std::string> creatures, objects;
  for (const auto& n : a.NPCs)
    if (creatures.size() < kListed && shown(n.X, n.Y, x0, y0, x1, y1))
      creatures.push_back(fmt::format("{} {} en {},{}", n.NPC, n.Name, n.X, n.Y));
  for (const auto& o : a.Objects)
    if (objects.size() < kListed && shown(o.X, o.Y, x0, y0, x1, y1))
      objects.push_back(fmt::format("{} {} en {},{}", o.Item, o.Name, o.X, o.Y));
  if (!creatures.empty()) out += fmt::format(" Criaturas: {}.", fmt::join(creatures, "; "));
  if (!objects.empty()) out += fmt::format(" Objetos: {}.", fmt::join(objects, "; "));
  return out;
}

Result<std::vector<Content>> look(const studio::Caller& call, graficos::Art& art, std::string_view input) {
  auto decoded = json::Decode<LookInput>(input);
  if (!decoded)
    return Fail(
        Error::Caused(fmt::format("entrada mal formada: {}", decoded.error().Text()), {decoded.error()}));
  const LookInput& in = *decoded;
  if (in.Mapa <= 0 || in.X <= 0 || in.Y <= 0) return Fail("faltan el mapa y la esquina (mapa, x, y)");
  // Only an exact 0 picks the default size; a negative one goes on to the range check and is
  // refused.
  const int64_t w = in.Ancho == 0 ? kLookW : in.Ancho, h = in.Alto == 0 ? kLookH : in.Alto;
  if (w < 1 || h < 1 || w > kLookMaxW || h > kLookMaxH)
    return Fail("se ve un área de hasta {}×{} tiles", kLookMaxW, kLookMaxH);

  // Two more columns on each side, two more rows above and six below: what stands outside and
  // reaches in is drawn too.
  studio::MapRequest area{
      .Map = in.Mapa, .X = std::max<int64_t>(1, in.X - 2), .Y = std::max<int64_t>(1, in.Y - 2)};
  // The size is counted from the start after it was held at 1, so the far side stays put. X = 10
  // with w = 30 starts at 8 and gives W = 34, columns 8 to 41; X = 1 starts at 1 and gives 32. The
  // sums saturate because X and Y have no upper bound yet, and signed overflow is undefined.
  area.W = text::SatSub(text::SatAdd(in.X, w + 2), area.X);
  area.H = text::SatSub(text::SatAdd(in.Y, h + 6), area.Y);
  TRY(studio::Reply reply, call(studio::Request{.Op = "map_read", .Area = std::move(area)}));
  // A call can fail by itself, which TRY passes on, or come back with a refusal, whose message is
  // handed over as it is.
  if (!reply.OK) return Fail("{}", reply.Error);
  if (!reply.MapArea) return Fail("el servidor no mandó el área");
  studio::MapArea& a = *reply.MapArea;

  // Cuts the view at the map's edge. On a map 100 wide, X = 90 with w = 30 leaves 100 - 90 + 1 =
  // 11 columns, 90 to 100. X = 101 leaves 0, which the next check reports as outside the map.
  const int64_t sw = std::min(w, text::SatAdd(text::SatSub(a.Width, in.X), 1));
  const int64_t sh = std::min(h, text::SatAdd(text::SatSub(a.Height, in.Y), 1));
  if (sw <= 0 || sh <= 0)
    return Fail("{},{} está fuera del mapa {} ({} por {})", in.X, in.Y, a.Map, a.Width, a.Height);

  // Layers, Graphics and Blocked are moved out of the reply here. What is read from it afterwards,
  // including by lookText at the end, must keep to the other members.
  graficos::AreaTiles tiles{.X = a.X,
                            .Y = a.Y,
                            .W = a.W,
                            .H = a.H,
                            .Layers = std::move(a.Layers),
                            .Graphics = std::move(a.Graphics),
                            .Blocked = std::move(a.Blocked)};
  for (const auto& n : a.NPCs) tiles.Marks.push_back({n.X, n.Y, "npc"});
  for (const auto& o : a.Objects) tiles.Marks.push_back({o.X, o.Y, "item"});
  for (const auto& e : a.Exits) tiles.Marks.push_back({e.X, e.Y, "exit"});
  const int64_t x1 = text::SatAdd(in.X, sw), y1 = text::SatAdd(in.Y, sh);
  const image::Picture picture = graficos::DrawArea(
      art, in.X, in.Y, x1, y1, {.Grid = true, .Blocked = in.Bloqueos, .Roofs = true}, tiles);
  TRY(const auto png, image::EncodePng(picture, image::Compression::Best));
  const auto* bytes = reinterpret_cast<const uint8_t*>(png.data());
  return std::vector<Content>{{.Text = lookText(a, in.X, in.Y, x1, y1)},
                              {.Image = {bytes, bytes + png.size()}, .MIME = "image/png"}};
}

}  // namespace

// The graphics pointer is dereferenced on each call without a check, so it must not be null.
studio::Tool LookTool(studio::Caller call, std::shared_ptr<graficos::Art> art) {
  studio::Tool tool{.Name = "mapa_ver", .Description = kDescription, .Input = kSchema};
  tool.Show = [call = std::move(call), art = std::move(art)](
                  const tasks::StopToken&, std::string_view input) { return look(call, *art, input); };
  tool.Run = [show = tool.Show](const tasks::StopToken& stop, std::string_view input) -> Result<std::string> {
    TRY(const auto pieces, show(stop, input));
    return studio::ShownText(pieces);
  };
  return tool;
}

}  // namespace tarvik::gametools
