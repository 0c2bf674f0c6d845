/*
 * Turns the assistant's JSON calls about a map into server requests, and the server's replies into
 * Spanish sentences. MapTools pairs each tool's description and schema with a runner that holds
 * its own copy of the Caller. A run decodes the input through readMap, fills a MapRequest, sends
 * it with AskMap and words the reply. Reading, painting and blocking have a function each, while
 * creatures, objects, exits and map info share place, which takes what differs from a Placing.
 * Missing fields are caught before AskMap, so an input refused here sends no request and changes
 * nothing on the server.
 */
#include "creator/studio/maptools.h"

#include <fmt/format.h>

#include <optional>

namespace tarvik::studio {

// The extern declaration in the header gives this constant external linkage; without that include,
// a const at namespace scope would be visible in this source file only. MapTools appends the
// paragraph to the descriptions of mapa_leer and mapa_pintar, the two tools in its list that deal
// in layer numbers.
const std::string_view kLayersText =
    "Cada tile tiene capas de gráficos, de abajo hacia arriba; cuáles son depende de la base (mapa_leer "
    "las dice). En las bases clásicas (los datos de ferrow, Hollin, Mirrak y Doltane): 1 es el suelo "
    "(pasto, agua, piedra: se dibuja debajo de todo), 2 el suelo centrado (bordes, transiciones y "
    "caminos sobre el suelo), 3 los objetos (árboles, casas, carteles, rocas: se dibujan con los "
    "personajes y tapan a quien pasa detrás) y 4 los techos (se ocultan cuando alguien está debajo). "
    "Los datos de Quessel tienen dos capas de objetos (3 y 4) y el techo en la 5. El gráfico 0 deja la "
    "capa vacía. Los números de gráfico se buscan con graficos_buscar; un gráfico que la base no tiene "
    "se rechaza. Lo que es agua lo decide el gráfico de la capa 1: sobre el agua se navega, no se "
    "camina.";

// Appended to the descriptions of mapa_pintar and mapa_bloquear, whose schemas both accept a
// trigger. Those schemas stop at 255, so the closing range means 128 to 255.
const std::string_view kTriggersText =
    "Triggers (uno por tile): 0 ninguno, 1 techo, 2 bajo techo sin dibujarlo (interiores), 3 no aparecen "
    "criaturas, 4 zona segura (no se pelea), 5 no se puede quedar, 6 arena (pelear no es crimen), 7 revive "
    "a los muertos, 8 techo que revive, 9 se puede invocar, 10 borde de agua, 11 no se pesca, 12 agua para "
    "nadar, 13 escaleras, 14 solo trabajadores, 15 solo muertos, 16 agua bajo techo, 17 puente, 18 nadar "
    "combinado, 19 cárcel, 20 solo mecenas, 21 entrada de castillo, 22 oculta techos; de 128 en adelante, "
    "un techo propio cada número.";

namespace {

constexpr std::string_view kReadText =
    "Lee un área de un mapa del borrador: los gráficos de cada capa como una grilla de números (fila "
    "por fila, con las x arriba y las y a la izquierda), los tiles bloqueados, los triggers, las "
    "criaturas, los objetos y las salidas que hay ahí, y la info del mapa. Usala antes de cambiar algo. "
    "Leé de a 30×30 como mucho, así se lee bien (llega hasta 100×100).";

// The limit of 256 changes is repeated as maxItems in kPaintSchema, so the two have to be edited
// together.
constexpr std::string_view kPaintText =
    "Pinta tiles de un mapa del borrador: una lista de cambios, cada uno un tile o un rectángulo (x, y, "
    "ancho, alto), con el gráfico de una capa y, si querés, si bloquea y su trigger. Se ve al instante en "
    "el mundo del borrador y queda en el historial (se deshace desde Cambios); llega a los jugadores al "
    "publicar, y lo que se dibuja, al reiniciar el servidor. Hasta 256 cambios y 10000 tiles por llamada.";

constexpr std::string_view kBlockText =
    "Bloquea o desbloquea un tile o un rectángulo de un mapa del borrador (nadie camina por un tile "
    "bloqueado: paredes, árboles, agua sin barca), y opcionalmente le pone un trigger.";

constexpr std::string_view kNPCText =
    "Pone una criatura en un tile de un mapa del borrador (aparece ahí al instante y cada vez que arranca "
    "el mundo), o con criatura 0 saca la que el mapa pone en ese tile. La criatura es su número de "
    "server/data.json (npcs); el tile no puede estar bloqueado. Si no sabés dónde, mirá con mapa_leer o "
    "pedile al GM que elija con pedir_seleccion.";

// The range 1 to 10000 is repeated in kObjectSchema under cantidad; keep them equal.
constexpr std::string_view kObjectText =
    "Pone una pila de un objeto en el piso de un tile de un mapa del borrador (está ahí cada vez que "
    "arranca el mundo: carteles, árboles, puertas, yunques, fogatas…), o con objeto 0 saca la que hay. El "
    "objeto es su número de server/data.json (items); la cantidad, de 1 a 10000.";

constexpr std::string_view kExitText =
    "Pone una salida en un tile de un mapa del borrador: quien lo pisa aparece en el destino (otro mapa o "
    "el mismo), con un radio opcional para repartir a los que llegan. Sin destino, o con destino mapa 0, "
    "saca la salida del tile.";

constexpr std::string_view kInfoText =
    "Cambia la info de un mapa del borrador: los campos que digas, el resto queda. Campos: name (nombre), "
    "music (número de música), pvp (true/false), terrain (\"bosque\", \"nieve\", \"desierto\"…), zone "
    "(\"field\", \"city\", \"dungeon\"…), newbiesOnly, minLevel, maxLevel, magicDisabled, start ({map, x, "
    "y}).";

// The raw string needs its own delimiter j, because descriptions such as "(20 si no se dice)"
// contain a parenthesis followed by a quote, which would end a plain raw string early. A missing
// ancho or alto is not replaced by 20 here: it stays 0 and travels that way.
constexpr std::string_view kReadSchema = R"j({"type":"object","properties":{
"mapa":{"type":"integer","minimum":1,"description":"número del mapa"},
"x":{"type":"integer","minimum":1,"description":"columna de la esquina de arriba a la izquierda"},
"y":{"type":"integer","minimum":1,"description":"fila de la esquina de arriba a la izquierda"},
"ancho":{"type":"integer","minimum":1,"maximum":100,"description":"tiles de ancho (20 si no se dice)"},
"alto":{"type":"integer","minimum":1,"maximum":100,"description":"tiles de alto (20 si no se dice)"}},
"required":["mapa","x","y"]})j";

// Each change requires only x and y, so one entry can set a graphic, the blocking, the trigger or
// several of them at once.
constexpr std::string_view kPaintSchema = R"j({"type":"object","properties":{
"mapa":{"type":"integer","minimum":1},
"cambios":{"type":"array","minItems":1,"maxItems":256,"items":{"type":"object","properties":{
"x":{"type":"integer","minimum":1},"y":{"type":"integer","minimum":1},
"ancho":{"type":"integer","minimum":1,"description":"1 si no se dice"},
"alto":{"type":"integer","minimum":1,"description":"1 si no se dice"},
"capa":{"type":"integer","minimum":1,"description":"la capa del gráfico (1 suelo…)"},
"grafico":{"type":"integer","minimum":0,"description":"número de gráfico; 0 deja la capa vacía"},
"bloqueado":{"type":"boolean"},"trigger":{"type":"integer","minimum":0,"maximum":255}},
"required":["x","y"]}}},"required":["mapa","cambios"]})j";

constexpr std::string_view kBlockSchema = R"j({"type":"object","properties":{
"mapa":{"type":"integer","minimum":1},"x":{"type":"integer","minimum":1},"y":{"type":"integer","minimum":1},
"ancho":{"type":"integer","minimum":1},"alto":{"type":"integer","minimum":1},
"bloqueado":{"type":"boolean","description":"true bloquea, false desbloquea"},
"trigger":{"type":"integer","minimum":0,"maximum":255}},"required":["mapa","x","y","bloqueado"]})j";

constexpr std::string_view kNPCSchema = R"j({"type":"object","properties":{
"mapa":{"type":"integer","minimum":1},"x":{"type":"integer","minimum":1},"y":{"type":"integer","minimum":1},
"criatura":{"type":"integer","minimum":0,"description":"número de la criatura; 0 la saca"}},
"required":["mapa","x","y","criatura"]})j";

constexpr std::string_view kObjectSchema = R"j({"type":"object","properties":{
"mapa":{"type":"integer","minimum":1},"x":{"type":"integer","minimum":1},"y":{"type":"integer","minimum":1},
"objeto":{"type":"integer","minimum":0,"description":"número del objeto; 0 saca la pila"},
"cantidad":{"type":"integer","minimum":1,"maximum":10000}},"required":["mapa","x","y","objeto"]})j";

// The destination's mapa may be 0, unlike the outer mapa, because a destination on map 0 is one of
// the two ways to remove an exit; the other is to leave destino out.
constexpr std::string_view kExitSchema = R"j({"type":"object","properties":{
"mapa":{"type":"integer","minimum":1},"x":{"type":"integer","minimum":1},"y":{"type":"integer","minimum":1},
"destino":{"type":"object","properties":{"mapa":{"type":"integer","minimum":0},
"x":{"type":"integer","minimum":1},"y":{"type":"integer","minimum":1}},"required":["mapa","x","y"]},
"radio":{"type":"integer","minimum":0,"maximum":10}},"required":["mapa","x","y"]})j";

// Backslashes are not processed in a raw string, so the \" sequences reach the JSON text as they
// stand and are valid escapes inside the description.
constexpr std::string_view kInfoSchema = R"j({"type":"object","properties":{
"mapa":{"type":"integer","minimum":1},
"info":{"type":"object","description":"los campos a cambiar, por ejemplo {\"name\": \"Bosque Oscuro\", \"pvp\": true}"}},
"required":["mapa","info"]})j";

// One entry of mapa_pintar's cambios list. Plain integers use 0 for "not given", which is free
// because the schema starts them at 1. The optional members are those whose zero or false is a
// real order: graphic 0 empties a layer, false unblocks, trigger 0 clears.
struct Change {
  int64_t X = 0, Y = 0, Ancho = 0, Alto = 0, Capa = 0;
  std::optional<int64_t> Grafico;
  std::optional<bool> Bloqueado;
  std::optional<int64_t> Trigger;
  // Binds the JSON keys to the members for the decoder. The keys have to match the property names
  // in kPaintSchema. The comma operator calls f once per member, in this order.
  static constexpr auto Fields(auto& f) {
    return f("x", &Change::X), f("y", &Change::Y), f("ancho", &Change::Ancho), f("alto", &Change::Alto),
           f("capa", &Change::Capa), f("grafico", &Change::Grafico), f("bloqueado", &Change::Bloqueado),
           f("trigger", &Change::Trigger);
  }
};

// An exit's destination as the assistant names it.
struct Place {
  int64_t Mapa = 0, X = 0, Y = 0;
  static constexpr auto Fields(auto& f) {
    return f("mapa", &Place::Mapa), f("x", &Place::X), f("y", &Place::Y);
  }
};

// One input type for all the tools that readMap serves; each tool reads the members it needs. A
// key that belongs to another tool, such as cantidad sent to mapa_bloquear, therefore decodes
// without an error and has no effect.
struct MapInput {
  int64_t Mapa = 0, X = 0, Y = 0, Ancho = 0, Alto = 0;
  std::optional<bool> Bloqueado;
  // Optional so that 0 and absence stay apart: criatura 0 and objeto 0 remove what is there, while
  // a missing one is an error.
  std::optional<int64_t> Trigger, Criatura, Objeto;
  int64_t Cantidad = 0;
  std::optional<Place> Destino;
  int64_t Radio = 0;
  // Kept as raw JSON so that the info fields are handed on without this code knowing their names.
  json::Raw Info;
  std::vector<Change> Cambios;
  static constexpr auto Fields(auto& f) {
    using M = MapInput;
    return f("mapa", &M::Mapa), f("x", &M::X), f("y", &M::Y), f("ancho", &M::Ancho), f("alto", &M::Alto),
           f("bloqueado", &M::Bloqueado), f("trigger", &M::Trigger), f("criatura", &M::Criatura),
           f("objeto", &M::Objeto), f("cantidad", &M::Cantidad), f("destino", &M::Destino),
           f("radio", &M::Radio), f("info", &M::Info), f("cambios", &M::Cambios);
  }
};

// First step of each tool function here. A missing mapa leaves the member at 0, so the one test
// covers absent, zero and negative numbers, and also an empty input, which ReadInput treats as an
// empty object.
Result<MapInput> readMap(std::string_view input) {
  TRY(MapInput in, ReadInput<MapInput>(input));
  if (in.Mapa < 1) return Fail("falta el número de mapa (mapa)");
  return in;
}

// Wording for both mapa_pintar and mapa_bloquear. The tile count decides: 0 means the request was
// accepted but the map already looked that way.
std::string paintedText(const Reply& reply, int64_t map) {
  if (reply.Tiles > 0)
    return fmt::format(
        "Listo: cambiaron {} tiles del mapa {} (cambio {} del historial, se deshace desde Cambios). Ya se ve "
        "en "
        "el borrador; llega a los jugadores al publicar y al reiniciar el servidor.",
        reply.Tiles, map, reply.Change_);
  return fmt::format("El mapa {} ya estaba así: no cambió nada.", map);
}

// Decides by the history number rather than by tiles, with 0 meaning that no change was recorded.
// The done text is dropped into the middle of the sentence after "tiene", so it must be a phrase
// without a capital or a final period.
std::string placedText(const Reply& reply, int64_t map, std::string_view done) {
  if (reply.Change_ != 0)
    return fmt::format(
        "Listo: el mapa {} tiene {} (cambio {} del historial, se deshace desde Cambios). Ya está en el mundo "
        "del borrador.",
        map, done, reply.Change_);
  return fmt::format("El mapa {} ya estaba así: no cambió nada.", map);
}

Result<std::string> read(const Caller& call, std::string_view input) {
  TRY(const MapInput in, readMap(input));
  TRY(const Reply reply,
      AskMap(call, "map_read", {.Map = in.Mapa, .X = in.X, .Y = in.Y, .W = in.Ancho, .H = in.Alto}));
  // An accepted reply may still carry no area, so the optional is tested before it is
  // dereferenced.
  if (!reply.MapArea) return Fail("el servidor no mandó el área");
  return AreaText(*reply.MapArea);
}

Result<std::string> paint(const Caller& call, std::string_view input) {
  TRY(const MapInput in, readMap(input));
  if (in.Cambios.empty()) return Fail("falta la lista de cambios (cambios)");
  MapRequest area{.Map = in.Mapa};
  // Sizes and layer are copied as given, a missing one as 0. The optionals are copied whole, so a
  // graphic left out stays distinct from graphic 0. For example, {"x":4,"y":5,"bloqueado":false}
  // becomes an entry that unblocks the tile and names no graphic.
  for (const Change& c : in.Cambios)
    area.Paint.push_back({.X = c.X,
                          .Y = c.Y,
                          .W = c.Ancho,
                          .H = c.Alto,
                          .Layer = c.Capa,
                          .Graphic = c.Grafico,
                          .Blocked = c.Bloqueado,
                          .Trigger = c.Trigger});
  // The whole list travels in one request, so the reply's tile count and history number cover all
  // the changes together.
  TRY(const Reply reply, AskMap(call, "map_paint", std::move(area)));
  return paintedText(reply, in.Mapa);
}

Result<std::string> block(const Caller& call, std::string_view input) {
  TRY(const MapInput in, readMap(input));
  // The flag is optional so that forgetting it is an error; a plain bool would turn a missing
  // bloqueado into an unblock.
  if (!in.Bloqueado) return Fail("falta si se bloquea o desbloquea (bloqueado)");
  MapRequest area{.Map = in.Mapa};
  // Blocking is a paint request with a single entry and no graphic, sent under the same operation
  // as mapa_pintar.
  area.Paint.push_back(
      {.X = in.X, .Y = in.Y, .W = in.Ancho, .H = in.Alto, .Blocked = in.Bloqueado, .Trigger = in.Trigger});
  TRY(const Reply reply, AskMap(call, "map_paint", std::move(area)));
  return paintedText(reply, in.Mapa);
}

// An info member that changes nothing: absent, null, or an object with no members, however it is
// spaced.
bool emptyInfo(const json::Raw& info) {
  // Whitespace inside strings is dropped as well, which does no harm because this copy is only
  // compared; the request carries the original text. "{ \n }" becomes "{}" and counts as empty,
  // while {"pvp": true} does not.
  std::string bare;
  for (const char c : info.Text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') bare += c;
  return bare.empty() || bare == "null" || bare == "{}";
}

// The four placing tools: what to send and what the change reads as.
struct Placing {
  std::string_view Op;
  // Checks the tool's own fields, writes them into the request and returns the phrase that
  // placedText will insert. An error returned here stops place before anything is sent.
  Result<std::string> (*Prepare)(const MapInput&, MapRequest&);
};

// With criatura 5 at 2,3 the phrase is "la criatura 5 en 2,3"; with 0 it is "sin criatura en 2,3",
// and the request's NPC is 0.
const Placing kNPC{"map_npc", [](const MapInput& in, MapRequest& area) -> Result<std::string> {
                     if (!in.Criatura) return Fail("falta la criatura (0 para sacarla)");
                     area.NPC = *in.Criatura;
                     if (*in.Criatura == 0) return fmt::format("sin criatura en {},{}", in.X, in.Y);
                     return fmt::format("la criatura {} en {},{}", *in.Criatura, in.X, in.Y);
                   }};

const Placing kObject{"map_object", [](const MapInput& in, MapRequest& area) -> Result<std::string> {
                        if (!in.Objeto) return Fail("falta el objeto (0 para sacarlo)");
                        area.Item = *in.Objeto;
                        area.Amount = in.Cantidad;
                        if (*in.Objeto == 0) return fmt::format("sin objeto en {},{}", in.X, in.Y);
                        // The phrase says 1 when no amount was given, while the request keeps the
                        // 0. So objeto 9 without cantidad reads "1 del objeto 9", yet the sent
                        // JSON has no amount.
                        return fmt::format("{} del objeto {} en {},{}", in.Cantidad > 0 ? in.Cantidad : 1,
                                           *in.Objeto, in.X, in.Y);
                      }};

// No field is mandatory, because a missing destination is itself an order. Without destino, To is
// left unset; with destino on map 0, To is sent with map 0. Both read as "sin salida".
const Placing kExit{"map_exit", [](const MapInput& in, MapRequest& area) -> Result<std::string> {
                      if (in.Destino)
                        area.To = world::Position{in.Destino->Mapa, in.Destino->X, in.Destino->Y};
                      area.Radius = in.Radio;
                      if (in.Destino && in.Destino->Mapa != 0)
                        return fmt::format("una salida en {},{} al mapa {} ({},{})", in.X, in.Y,
                                           in.Destino->Mapa, in.Destino->X, in.Destino->Y);
                      return fmt::format("sin salida en {},{}", in.X, in.Y);
                    }};

// An info that would change nothing is refused here, since forwarding it would only spend a
// request.
const Placing kInfo{"map_info", [](const MapInput& in, MapRequest& area) -> Result<std::string> {
                      if (emptyInfo(in.Info)) return Fail("falta la info a cambiar (info)");
                      area.Info = in.Info;
                      return std::string("la info nueva");
                    }};

// Runs the shared sequence for the four Placing constants. The x and y are copied for all of them;
// mapa_info has neither in its schema, so they normally stay 0 there.
Result<std::string> place(const Caller& call, const Placing& how, std::string_view input) {
  TRY(const MapInput in, readMap(input));
  MapRequest area{.Map = in.Mapa, .X = in.X, .Y = in.Y};
  // Must come before the request is moved into AskMap, because Prepare still writes to area.
  TRY(const std::string done, how.Prepare(in, area));
  TRY(const Reply reply, AskMap(call, how.Op, std::move(area)));
  return placedText(reply, in.Mapa, done);
}

}  // namespace

// Two kinds of failure leave here as errors: the call itself failing, passed on by TRY, and a
// reply whose OK is false. Callers can therefore take a returned Reply as accepted.
Result<Reply> AskMap(const Caller& call, std::string_view op, MapRequest area) {
  TRY(Reply reply, call(Request{.Op = std::string(op), .Area = std::move(area)}));
  // The server's text is an argument to "{}" and not the format string, so braces in it are
  // printed as they are.
  if (!reply.OK) return Fail("{}", reply.Error);
  return reply;
}

// Accepts inner lists of any length: missing numbers become 0 and extra ones are dropped.
// {{4,5},{7},{},{1,2,3}} gives (4,5), (7,0), (0,0) and (1,2).
std::vector<Pair> Pairs(const std::vector<std::vector<int64_t>>& given) {
  std::vector<Pair> out;
  out.reserve(given.size());
  for (const auto& pair : given)
    out.push_back({pair.size() > 0 ? pair[0] : 0, pair.size() > 1 ? pair[1] : 0});
  return out;
}

// Declared here because the header does not offer it; MapTools needs it to complete its list.
std::vector<Tool> TerrainTools(const Caller& call);

std::vector<Tool> MapTools(Caller call) {
  // Each tool gets its own copy of the Caller, so the tools stay usable after MapTools returns.
  // The stop token is not looked at, so a stop does not interrupt a map request from here.
  const auto run = [call](auto fn) {
    return [call, fn](const tasks::StopToken&, std::string_view input) { return fn(call, input); };
  };
  // The Placing is captured by reference and must outlive the tools. The four constants above have
  // static storage, so they do; a temporary passed here would leave a dangling reference.
  const auto placing = [call](const Placing& how) {
    return [call, &how](const tasks::StopToken&, std::string_view input) { return place(call, how, input); };
  };
  std::vector<Tool> tools{
      {.Name = "mapa_leer",
       .Description = fmt::format("{} {}", kReadText, kLayersText),
       .Input = std::string(kReadSchema),
       .Run = run(read)},
      {.Name = "mapa_pintar",
       .Description = fmt::format("{} {} {}", kPaintText, kLayersText, kTriggersText),
       .Input = std::string(kPaintSchema),
       .Run = run(paint)},
      {.Name = "mapa_bloquear",
       .Description = fmt::format("{} {}", kBlockText, kTriggersText),
       .Input = std::string(kBlockSchema),
       .Run = run(block)},
      {.Name = "mapa_poner_criatura",
       .Description = std::string(kNPCText),
       .Input = std::string(kNPCSchema),
       .Run = placing(kNPC)},
      {.Name = "mapa_poner_objeto",
       .Description = std::string(kObjectText),
       .Input = std::string(kObjectSchema),
       .Run = placing(kObject)},
      {.Name = "mapa_salida",
       .Description = std::string(kExitText),
       .Input = std::string(kExitSchema),
       .Run = placing(kExit)},
      {.Name = "mapa_info",
       .Description = std::string(kInfoText),
       .Input = std::string(kInfoSchema),
       .Run = placing(kInfo)},
  };
  // Appended last, which fixes the order of the list: the seven tools above, then the terrain
  // ones.
  for (Tool& tool : TerrainTools(call)) tools.push_back(std::move(tool));
  return tools;
}

// Flattens a tool's answer into text, one piece per line with no trailing line feed. A piece that
// has image bytes is shown only as its type and size, and its text, if it has one, is left out.
// The size is divided as integers, so 2047 bytes read as 1 KB and fewer than 1024 as 0 KB.
std::string ShownText(const std::vector<Content>& pieces) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += '\n';
    const Content& piece = pieces[i];
    if (!piece.Image.empty()) {
      out += fmt::format("[imagen {} de {} KB]", piece.MIME, piece.Image.size() / 1024);
    } else {
      out += piece.Text;
    }
  }
  return out;
}

}  // namespace tarvik::studio
