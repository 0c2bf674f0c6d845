// The two terrain tools: painting a terrain with the base's own edges, and putting an area back
// as the published game has it.
#include <fmt/format.h>

#include "creator/studio/maptools.h"
#include "foundation/text/words.h"

namespace tarvik::studio {

namespace {

// Tells the caller when to pick the tool and what to do after an error. It names other tools and
// quotes the start of the server's error as plain text, so renaming a tool or rewording that error
// means changing this text too; the compiler will not notice.
constexpr std::string_view kTerrainText =
    "Pinta un terreno con sus bordes como los ponen los mapas de esta base: agua (un lago, un río, una "
    "fuente de agua, con su orilla y sus esquinas), arena (una playa), camino (de tierra, con sus curvas) "
    "y lo que la base tenga (tierra, nieve, piso, roca, pantano, lava…; si no lo tiene, el error dice qué "
    "terrenos tiene). Usala SIEMPRE para agua, arena y caminos: no pongas piezas de borde a mano con "
    "mapa_pintar. Rehace los bordes del área y de alrededor (esquinas de adentro y de afuera incluidas), "
    "bloquea y deja navegar como hace la base, y elige las variantes del suelo en orden; respeta la capa 3 "
    "(árboles, casas) y avisa cuando algo queda sobre el agua, para que lo saques. El área es un "
    "rectángulo, una lista de tiles o un recorrido de puntos (un camino o un río: de cada punto al "
    "siguiente, primero a lo largo de x y después de y, con el ancho que les da la base). Con sacar en "
    "true quita ese terreno del área y deja el suelo de alrededor (para achicar un lago, borrar un tramo "
    "de camino o abrir la franja de un puente: sacá el agua ahí y pintá encima el piso del puente, así la "
    "orilla queda bien). La base pinta en bloques (los caminos de los datos de ferrow, en bloques de 4×4), "
    "así que el área pintada puede ser un poco más grande; la respuesta dice cuál fue. Una playa llega "
    "hasta el agua: una franja de uno o dos tiles que quede entre la arena y la orilla se vuelve arena. "
    "Cuando la base no tiene bordes de ese terreno contra el suelo de ahí (sus mapas nunca los juntan, o "
    "quedarían cortes), o no tiene esa forma de agua (una punta de un tile, un lago de un tile), no pinta "
    "nada y el error empieza con \"la base no tiene esos bordes\" y dice qué hacer: otro suelo, otro "
    "lugar, o un área más grande y más redonda. No lo fuerces con mapa_pintar. Después mirá cómo quedó con "
    "mapa_ver. Queda en el historial y se ve al instante en el borrador.";

// Offers the exact way back, so that nobody repaints the ground by hand. TerrainText points to
// this tool when painting has covered another ground.
constexpr std::string_view kRestoreText =
    "Deja un área de un mapa del borrador como está en el juego publicado: sus tiles (todas las capas, "
    "bloqueos y triggers) y las criaturas, objetos y salidas que hay ahí. Para \"dejalo como estaba\", "
    "\"sacá lo que pusiste\" o deshacer lo que hiciste en un lugar: es exacto, mejor que pintar el suelo "
    "de nuevo. Un rectángulo (x, y, ancho, alto) o una lista de tiles; tomá un tile de más alrededor de lo "
    "que cambiaste, por los bordes.";

// The raw string needs its j delimiter because the description of "terreno" contains a closing
// parenthesis followed by a quote, which would end a plain raw string. Property names have to
// match the keys in TerrainInput::Fields. That one of the three area forms must be given is not
// expressed here; readTerrain checks it.
constexpr std::string_view kTerrainSchema = R"j({"type":"object","properties":{
"mapa":{"type":"integer","minimum":1},
"terreno":{"type":"string","description":"agua, arena, camino… (o un grupo de graficos_buscar, como h20, para esa textura)"},
"x":{"type":"integer","minimum":1,"description":"esquina de arriba a la izquierda del rectángulo"},
"y":{"type":"integer","minimum":1},"ancho":{"type":"integer","minimum":1},"alto":{"type":"integer","minimum":1},
"tiles":{"type":"array","maxItems":20000,"items":{"type":"array","items":{"type":"integer"},"minItems":2,"maxItems":2},
"description":"en vez del rectángulo: los tiles [x, y] del área"},
"recorrido":{"type":"array","minItems":1,"maxItems":256,"items":{"type":"array","items":{"type":"integer"},"minItems":2,"maxItems":2},
"description":"en vez del rectángulo: los puntos [x, y] de un camino o un río, en orden"},
"sacar":{"type":"boolean","description":"true quita el terreno del área en vez de ponerlo"}},
"required":["mapa","terreno"]})j";

// Only "mapa" is required, as in the terrain schema the area itself is left to readTerrain.
constexpr std::string_view kRestoreSchema = R"j({"type":"object","properties":{
"mapa":{"type":"integer","minimum":1},"x":{"type":"integer","minimum":1},"y":{"type":"integer","minimum":1},
"ancho":{"type":"integer","minimum":1},"alto":{"type":"integer","minimum":1},
"tiles":{"type":"array","maxItems":20000,"items":{"type":"array","items":{"type":"integer"},"minItems":2,"maxItems":2}}},
"required":["mapa"]})j";

// Decoded for both tools; restore simply leaves Terreno at its default. The zero defaults stand
// for "not given", which is how readTerrain notices missing members.
struct TerrainInput {
  int64_t Mapa = 0;
  std::string Terreno;
  int64_t X = 0, Y = 0, Ancho = 0, Alto = 0;
  // Points arrive as lists of any length, and Pairs turns them into the fixed [x, y] form that
  // MapRequest holds.
  std::vector<std::vector<int64_t>> Tiles, Recorrido;
  bool Sacar = false;
  static constexpr auto Fields(auto& f) {
    using T = TerrainInput;
    return f("mapa", &T::Mapa), f("terreno", &T::Terreno), f("x", &T::X), f("y", &T::Y),
           f("ancho", &T::Ancho), f("alto", &T::Alto), f("tiles", &T::Tiles), f("recorrido", &T::Recorrido),
           f("sacar", &T::Sacar);
  }
};

// Holds the checks both tools share. The first one that fails ends the call with a message for the
// user, before anything is sent to the server.
Result<TerrainInput> readTerrain(std::string_view input) {
  TRY(TerrainInput in, ReadInput<TerrainInput>(input));
  // Catches a missing number, which stays 0, as well as a negative one.
  if (in.Mapa < 1) return Fail("falta el número de mapa (mapa)");
  // One form of area is enough. A rectangle counts only with both sides above 0: ancho 5 with alto
  // 0 and no lists is refused, while a single tile in tiles passes without any rectangle.
  if (in.Tiles.empty() && in.Recorrido.empty() && !(in.Ancho > 0 && in.Alto > 0))
    return Fail("falta dónde: x, y, ancho y alto; o tiles; o recorrido");
  return in;
}

Result<std::string> terrain(const Caller& call, std::string_view input) {
  TRY(const TerrainInput in, readTerrain(input));
  // Checked here and not in readTerrain, because restore goes through that function without a
  // terrain. Text made of blanks alone counts as missing.
  if (text::TrimSpace(in.Terreno).empty()) return Fail("falta el terreno (agua, arena, camino…)");
  // Designated initializers must follow the order in which MapRequest declares its members, or
  // this does not compile. Members not named keep their defaults and so stay out of the request.
  TRY(const Reply reply, AskMap(call, "map_terrain",
                                {.Map = in.Mapa,
                                 .X = in.X,
                                 .Y = in.Y,
                                 .W = in.Ancho,
                                 .H = in.Alto,
                                 .Terrain = in.Terreno,
                                 .Tiles = Pairs(in.Tiles),
                                 .Route = Pairs(in.Recorrido),
                                 .Remove = in.Sacar}));
  return TerrainText(in.Mapa, in.Sacar, reply);
}

// Sends just the map and the area: what the tiles go back to is known to the server, so nothing
// about the published state passes through here.
Result<std::string> restore(const Caller& call, std::string_view input) {
  TRY(const TerrainInput in, readTerrain(input));
  TRY(const Reply reply,
      AskMap(call, "map_restore",
             {.Map = in.Mapa, .X = in.X, .Y = in.Y, .W = in.Ancho, .H = in.Alto, .Tiles = Pairs(in.Tiles)}));
  // The server answers with a history id only when something changed, so 0 selects the sentence
  // that says the area already matched.
  if (reply.Change_ != 0)
    return fmt::format(
        "Listo: el área del mapa {} quedó como en el juego publicado ({} tiles; cambio {} del historial).",
        in.Mapa, reply.Tiles, reply.Change_);
  return fmt::format("El área del mapa {} ya está como en el juego publicado: no cambió nada.", in.Mapa);
}

}  // namespace

// Turns the reply into one paragraph: first the outcome, then a sentence for each thing that needs
// attention. The order of the warnings is fixed: odd edges, covered ground, things on the water. A
// reply without any of them ends after the outcome.
std::string TerrainText(int64_t map, bool removing, const Reply& reply) {
  // Comes before the dereference below, which would be undefined on an empty optional.
  if (!reply.Terrain) return "El servidor no dijo qué pintó.";
  const TerrainReply& t = *reply.Terrain;
  // Removing "agua" is reported as "sin agua", and the same name then fits both sentences below.
  const std::string name = (removing ? "sin " : "") + t.Terrain;
  // Reply::Tiles picks the sentence: with 0 no history number is mentioned, as there is no change
  // to point to.
  std::string out =
      reply.Tiles != 0
          ? fmt::format(
                "Listo: {} en el mapa {} de {},{} a {},{} (bloques de {}), con {} bordes como los de la "
                "base; cambiaron {} tiles (cambio {} del historial). Ya se ve en el borrador.",
                name, map, t.X1, t.Y1, t.X2, t.Y2, t.Block, t.Edges, reply.Tiles, reply.Change_)
          : fmt::format("El mapa {} ya estaba así ({} de {},{} a {},{}): no cambió nada.", map, name, t.X1,
                        t.Y1, t.X2, t.Y2);
  if (t.Nearest > 0)
    out += fmt::format(
        " {} bordes tienen una forma que los mapas de la base no tienen (un rincón muy chico o una punta de "
        "un "
        "tile): quedan sin pieza de borde o con la de sus lados, como hace la base con lo que no tiene; mirá "
        "con "
        "mapa_ver y, si se ve mal, agrandá o redondeá el área.",
        t.Nearest);
  if (!t.Replaced.empty()) {
    std::vector<std::string> grounds;  // the map keeps the names in byte order
    // A ground "pasto" with a count of 12 becomes "12 de pasto".
    for (const auto& [ground, count] : t.Replaced) grounds.push_back(fmt::format("{} de {}", count, ground));
    out += fmt::format(
        " Tapó tiles de otro suelo: {}. Si no era la idea (cortaste un camino), dejalo como estaba con "
        "mapa_restaurar y pintá más allá.",
        fmt::join(grounds, ", "));
  }
  // The three kinds of leftovers go into one list, each with the call that takes it away, so the
  // text has one closing sentence about water and not three.
  std::vector<std::string> wet;
  for (const world::Position& p : t.Covered)
    wet.push_back(fmt::format(
        "algo en la capa 3 en {},{} (sacalo con mapa_pintar, capa 3 gráfico 0, y desbloquealo)", p.X, p.Y));
  for (const MapObject& o : t.Objects)
    wet.push_back(fmt::format("el objeto {} {} en {},{} (sacalo con mapa_poner_objeto, objeto 0)", o.Item,
                              o.Name, o.X, o.Y));
  for (const MapNPC& n : t.NPCs)
    wet.push_back(fmt::format(
        "la criatura {} {} en {},{} (sacala con mapa_poner_criatura, criatura 0, o ponela en tierra)", n.NPC,
        n.Name, n.X, n.Y));
  // Joined with semicolons because the items themselves contain commas.
  if (!wet.empty()) out += fmt::format(" Quedó sobre el agua: {}.", fmt::join(wet, "; "));
  return out;
}

// Each Run captures its own copy of call, because the tools are used after this function has
// returned and a captured reference could dangle by then. The stop token is left unnamed: neither
// handler looks at it.
std::vector<Tool> TerrainTools(const Caller& call) {
  return {
      {.Name = "mapa_terreno",
       .Description = std::string(kTerrainText),
       .Input = std::string(kTerrainSchema),
       .Run = [call](const tasks::StopToken&, std::string_view input) { return terrain(call, input); }},
      {.Name = "mapa_restaurar",
       .Description = std::string(kRestoreText),
       .Input = std::string(kRestoreSchema),
       .Run = [call](const tasks::StopToken&, std::string_view input) { return restore(call, input); }},
  };
}

}  // namespace tarvik::studio
