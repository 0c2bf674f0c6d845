// The prefab tools: searching the catalogue the program carries, and laying stamps, lines and
// fillings on a map, each laid by the server with the base's own pieces.
#include <fmt/format.h>

#include <algorithm>

#include "creator/studio/maptools.h"
#include "foundation/text/quote.h"
#include "foundation/text/unicode.h"
#include "foundation/text/words.h"
#include "model/prefabs/catalog.h"

namespace tarvik::studio {

namespace {

// Most prefabs a search writes out. With 42 found, 30 get a line and the end says "…y 12 más".
constexpr size_t kListed = 30;
constexpr size_t kClashes = 12;

// The tools named here must match the names given in GamePrefabTools, and the four kinds must
// match the enum of "tipo" in kSearchSchema. The adjacent literals are joined as they stand, so
// each piece needs its own blank at the end.
constexpr std::string_view kSearchText =
    "Busca en el catálogo de prefabs: piezas armadas de los mapas de las bases, listas para poner sin pintar "
    "tile por tile. Hay cuatro tipos: estampa (casas, edificios, tiendas, fuentes, puestos, tumbas, carpas: "
    "un "
    "bloque fijo con sus capas, bloqueos, techo y puerta; va con mapa_prefab), trazo (calles de tierra, "
    "empedrado, ríos, cercos, empalizadas, murallas, puentes: de punta a punta; va con mapa_trazo), relleno "
    "(bosques, flores, rocas, hongos, arbustos: sembrados en un área; va con mapa_relleno) y terreno (lago, "
    "estanque, playa, claro; va con mapa_prefab). Dice de cada uno su id, su tamaño, dónde tiene la puerta y "
    "en "
    "qué bases sirve tal cual. Sin texto, lista todo lo que sirve en esta base.";

// Speaks of cerca, forzar, probar, variante, ancho and alto by their schema names, so renaming one
// means changing this text, kStampSchema and StampInput::Fields together. stamp() does none of the
// checks on the ground described here; it passes the flags on and words the reply.
constexpr std::string_view kStampText =
    "Pone una estampa (una casa, un edificio, una fuente, un puesto, una tumba, una carpa) o un terreno "
    "(lago, "
    "estanque, playa, claro) del catálogo en un mapa del borrador, con su esquina de arriba a la izquierda "
    "en x, "
    "y. Las casas y las fuentes van SIEMPRE con esto, nunca pintadas a mano: la estampa trae sus capas, "
    "bloquea "
    "las paredes y no el piso, pone el techo que se oculta al entrar y deja la puerta abierta. Antes de "
    "poner, "
    "revisa que entre: tiles libres, el suelo que pide (no sobre agua, no sobre el camino), que no tape "
    "puertas, "
    "salidas, criaturas ni al GM, y que quede un tile libre alrededor; si no entra, dice qué choca y dónde. "
    "Con "
    "cerca (por ejemplo 8) busca el lugar libre más cercano a x, y; con cerca y forzar, si no hay ninguno "
    "libre, elige el más cercano donde solo estorben árboles, arbustos o rocas. Con forzar saca árboles y "
    "rocas "
    "que estorben (también los árboles que son objetos del mapa) y lo dice; nunca casas, muros ni agua. Con "
    "probar no escribe nada: dice tile por tile qué entra y qué choca. variante elige otra forma del mismo "
    "(si "
    "tiene). La respuesta dice dónde quedó la puerta y el tile de enfrente: llevá el camino hasta ahí con "
    "mapa_trazo. Para un terreno, ancho y alto son su tamaño. Queda en el historial (un cambio por prefab) y "
    "se "
    "ve al instante. Después mirá con mapa_ver.";

// Offers two ways to give the route, puntos or desde with hasta; line() turns both into a list of
// points. The advice to start from the tile in front of a door relies on LaidText printing that
// tile after a stamp.
constexpr std::string_view kLineText =
    "Dibuja un trazo del catálogo en un mapa del borrador: una calle (calle-tierra; empedrado en los datos "
    "de "
    "Quessel), un río (rio), un cerco (cerco-madera, empalizada, muralla) o un puente (puente-madera, "
    "derecho, "
    "sobre el agua). Por puntos en orden, o desde y hasta: entonces elige el camino solo, esquivando agua, "
    "casas y lo bloqueado, y se une a los caminos que ya hay sin rulos. Una calle que cruza agua pone un "
    "puente "
    "sola; un río que corta un camino deja un puente. Un cerco pone sus piezas cada tanto como en los mapas, "
    "bloquea su línea y deja aberturas donde le digas (y frente a las puertas y sobre los caminos); con "
    "cerrado "
    "vuelve al primer punto (un corral alrededor de una casa: los cuatro vértices a un tile de ella). Para "
    "unir "
    "una casa, desde = el tile de enfrente de su puerta que dijo mapa_prefab. Queda en el historial (un "
    "cambio) "
    "y se ve al instante. Después mirá con mapa_ver.";

constexpr std::string_view kFillText =
    "Siembra un relleno del catálogo en un área de un mapa del borrador: bosque, bosque-seco, arbustos, "
    "flores, "
    "hongos, rocas (cada base tiene los suyos: con el id del nombre se elige el de esta base). Pone piezas "
    "separadas (distancia) en una parte de los tiles libres (densidad, en %), sin tapar caminos, puertas, "
    "salidas, agua ni lo que ya hay; los árboles bloquean su tronco, las flores no. El área: un rectángulo "
    "(x, "
    "y, ancho, alto), un polígono (area: sus esquinas en orden) o una lista de tiles. Queda en el historial "
    "(un "
    "cambio) y se ve al instante. Después mirá con mapa_ver.";

// The j delimiter is needed: a description ends in a parenthesis followed by a quote, which would
// close a raw string without one. Property names here must equal the names in SearchInput::Fields.
// Nothing is required, so an empty object is a valid search.
constexpr std::string_view kSearchSchema = R"j({"type":"object","properties":{
"texto":{"type":"string","description":"palabras: casa, fuente, cerco, bosque, río… (vacío: todos)"},
"tipo":{"type":"string","enum":["estampa","trazo","relleno","terreno"]},
"todas_las_bases":{"type":"boolean","description":"true lista también los que no sirven en esta base"}},
"required":[]})j";

// The four required properties are those stamp() tests again. Maps and coordinates start at 1,
// which leaves 0 free to mean that a number was not given.
constexpr std::string_view kStampSchema = R"j({"type":"object","properties":{
"prefab":{"type":"string","description":"el id que dio prefab_buscar, por ejemplo casa-madera (una casa de madera), fuente-aldea (una fuente) o lago (un lago)"},
"mapa":{"type":"integer","minimum":1},
"x":{"type":"integer","minimum":1,"description":"columna de la esquina de arriba a la izquierda"},
"y":{"type":"integer","minimum":1,"description":"fila de la esquina de arriba a la izquierda"},
"cerca":{"type":"integer","minimum":0,"maximum":20,"description":"si no entra en x, y: buscá el lugar libre más cercano a esta distancia"},
"variante":{"type":"integer","minimum":0},
"forzar":{"type":"boolean","description":"saca árboles y rocas que estorben"},
"probar":{"type":"boolean","description":"no escribe nada: dice si entra en x, y y, si no, qué choca en cada tile"},
"ancho":{"type":"integer","minimum":1,"description":"solo terrenos: su ancho"},
"alto":{"type":"integer","minimum":1,"description":"solo terrenos: su alto"}},
"required":["prefab","mapa","x","y"]})j";

// Requires only prefab and mapa, because the route may come as puntos or as desde and hasta;
// line() checks that one of the two is there.
constexpr std::string_view kLineSchema = R"j({"type":"object","properties":{
"prefab":{"type":"string","description":"calle-tierra, empedrado, rio, cerco-madera, empalizada, muralla, puente-madera…"},
"mapa":{"type":"integer","minimum":1},
"puntos":{"type":"array","minItems":2,"maxItems":256,"items":{"type":"array","items":{"type":"integer"},"minItems":2,"maxItems":2},"description":"los puntos [x, y] por donde pasa, en orden"},
"desde":{"type":"array","items":{"type":"integer"},"minItems":2,"maxItems":2,"description":"en vez de puntos: de dónde sale [x, y]; el camino lo elige solo"},
"hasta":{"type":"array","items":{"type":"integer"},"minItems":2,"maxItems":2,"description":"y adónde llega [x, y]"},
"ancho":{"type":"integer","minimum":1,"maximum":8,"description":"calles de 1 a 3, ríos hasta 6 (el del prefab si no se dice)"},
"cerrado":{"type":"boolean","description":"vuelve al primer punto (un cerco alrededor)"},
"aberturas":{"type":"array","maxItems":64,"items":{"type":"array","items":{"type":"integer"},"minItems":2,"maxItems":2},"description":"tiles [x, y] que un cerco deja abiertos (una tranquera)"},
"forzar":{"type":"boolean","description":"saca árboles y rocas que estorben"}},
"required":["prefab","mapa"]})j";

// The area may come in three forms, so none is required here and fill() makes the check. A polygon
// needs at least three corners, hence the minItems of area.
constexpr std::string_view kFillSchema = R"j({"type":"object","properties":{
"prefab":{"type":"string","description":"bosque, bosque-seco, arbustos, flores, hongos, rocas…"},
"mapa":{"type":"integer","minimum":1},"x":{"type":"integer","minimum":1},"y":{"type":"integer","minimum":1},
"ancho":{"type":"integer","minimum":1},"alto":{"type":"integer","minimum":1},
"area":{"type":"array","minItems":3,"maxItems":64,"items":{"type":"array","items":{"type":"integer"},"minItems":2,"maxItems":2},"description":"en vez del rectángulo: las esquinas [x, y] de un polígono, en orden"},
"tiles":{"type":"array","maxItems":20000,"items":{"type":"array","items":{"type":"integer"},"minItems":2,"maxItems":2}},
"densidad":{"type":"integer","minimum":1,"maximum":100,"description":"% de los tiles libres que llevan algo (la del prefab si no se dice)"},
"distancia":{"type":"integer","minimum":0,"maximum":8,"description":"tiles entre una pieza y otra, como mínimo"},
"semilla":{"type":"integer","description":"otra semilla, otro reparto"}},
"required":["prefab","mapa"]})j";

// The initial values stand for properties left out: no text, no kind, and only what serves in this
// base.
struct SearchInput {
  std::string Texto, Tipo;
  bool TodasLasBases = false;
  static constexpr auto Fields(auto& f) {
    return f("texto", &SearchInput::Texto), f("tipo", &SearchInput::Tipo),
           f("todas_las_bases", &SearchInput::TodasLasBases);
  }
};

// Zero stands for a number left out. stamp() refuses it for Mapa, X and Y and hands it on
// unchanged for the others.
struct StampInput {
  std::string Prefab;
  int64_t Mapa = 0, X = 0, Y = 0, Cerca = 0, Variante = 0;
  bool Forzar = false, Probar = false;
  int64_t Ancho = 0, Alto = 0;
  static constexpr auto Fields(auto& f) {
    using S = StampInput;
    return f("prefab", &S::Prefab), f("mapa", &S::Mapa), f("x", &S::X), f("y", &S::Y), f("cerca", &S::Cerca),
           f("variante", &S::Variante), f("forzar", &S::Forzar), f("probar", &S::Probar),
           f("ancho", &S::Ancho), f("alto", &S::Alto);
  }
};

// A point arrives as a JSON array, so its type does not fix its length; line() checks Desde and
// Hasta for two numbers before it indexes them.
struct LineInput {
  std::string Prefab;
  int64_t Mapa = 0;
  std::vector<std::vector<int64_t>> Puntos;
  std::vector<int64_t> Desde, Hasta;
  int64_t Ancho = 0;
  bool Cerrado = false;
  std::vector<std::vector<int64_t>> Aberturas;
  bool Forzar = false;
  static constexpr auto Fields(auto& f) {
    using L = LineInput;
    return f("prefab", &L::Prefab), f("mapa", &L::Mapa), f("puntos", &L::Puntos), f("desde", &L::Desde),
           f("hasta", &L::Hasta), f("ancho", &L::Ancho), f("cerrado", &L::Cerrado),
           f("aberturas", &L::Aberturas), f("forzar", &L::Forzar);
  }
};

// Area and Tiles hold points as inner lists, which fill() turns with Pairs into the form a
// MapRequest takes. A Densidad of 0 lies below the schema's minimum of 1, so 0 is free to mean
// that none was given.
struct FillInput {
  std::string Prefab;
  int64_t Mapa = 0, X = 0, Y = 0, Ancho = 0, Alto = 0;
  std::vector<std::vector<int64_t>> Area, Tiles;
  int64_t Densidad = 0, Distancia = 0, Semilla = 0;
  static constexpr auto Fields(auto& f) {
    using F = FillInput;
    return f("prefab", &F::Prefab), f("mapa", &F::Mapa), f("x", &F::X), f("y", &F::Y), f("ancho", &F::Ancho),
           f("alto", &F::Alto), f("area", &F::Area), f("tiles", &F::Tiles), f("densidad", &F::Densidad),
           f("distancia", &F::Distancia), f("semilla", &F::Semilla);
  }
};

// Narrows by base in one of two ways. With a drawable it searches the whole catalogue and keeps
// the prefabs whose IDs the drawable accepts; without one it lets Search filter by base.
// todas_las_bases turns both off.
Result<std::string> search(std::string_view base, const Drawable& drawable, std::string_view input) {
  TRY(const SearchInput in, ReadInput<SearchInput>(input));
  const Result<prefabs::Catalog>& catalog = prefabs::Load();
  if (!catalog) return Fail(catalog.error());
  // An empty base passed to Search stands for no filter by base.
  const bool filter = !in.TodasLasBases && !drawable;
  auto found = catalog->Search(in.Texto, in.Tipo, filter ? base : "");
  if (drawable && !in.TodasLasBases)
    std::erase_if(found, [&](const auto& prefab) { return !drawable(prefab->IDs()); });
  // Finding nothing is an ordinary answer with advice, not an error, so the caller can try other
  // words.
  if (found.empty())
    return fmt::format(
        "No hay prefabs con {} que sirvan en esta base. Probá con otras palabras, sin tipo, o con "
        "todas_las_bases.",
        text::Quote(in.Texto));
  std::string out = fmt::format("{} prefabs:\n", found.size());
  for (size_t i = 0; i < std::min(found.size(), kListed); ++i) out += PrefabLine(*found[i]) + "\n";
  if (found.size() > kListed) out += fmt::format("…y {} más: afiná la búsqueda.\n", found.size() - kListed);
  return out;
}

Result<std::string> stamp(const Caller& call, std::string_view input) {
  TRY(const StampInput in, ReadInput<StampInput>(input));
  if (in.Prefab.empty() || in.Mapa < 1 || in.X < 1 || in.Y < 1)
    return Fail("falta el prefab, el mapa o x, y");
  // The Spanish input names map to the request's own: Cerca to Near, Probar to Try, Ancho and Alto
  // to W and H. A failed request leaves through TRY, so LaidText sees only a reply that came back.
  TRY(const Reply reply, AskMap(call, "map_prefab",
                                {.Map = in.Mapa,
                                 .X = in.X,
                                 .Y = in.Y,
                                 .W = in.Ancho,
                                 .H = in.Alto,
                                 .Prefab = in.Prefab,
                                 .Variant = in.Variante,
                                 .Force = in.Forzar,
                                 .Near = in.Cerca,
                                 .Try = in.Probar}));
  return LaidText(in.Mapa, reply);
}

Result<std::string> line(const Caller& call, std::string_view input) {
  TRY(const LineInput in, ReadInput<LineInput>(input));
  if (in.Prefab.empty() || in.Mapa < 1) return Fail("falta el prefab o el mapa");
  MapRequest area{.Map = in.Mapa,
                  .Prefab = in.Prefab,
                  .Points = Pairs(in.Puntos),
                  .Width = in.Ancho,
                  .Closed = in.Cerrado,
                  .Gaps = Pairs(in.Aberturas)};
  area.Force = in.Forzar;
  // puntos win: desde and hasta are read only without them. From [3,4] to [10,4], Points holds
  // those two ends, and Auto marks them as ends to join, not as a finished route.
  if (in.Puntos.empty()) {
    // Both ends need exactly two numbers, or the indexing below could run past the vector.
    if (in.Desde.size() != 2 || in.Hasta.size() != 2) return Fail("falta por dónde: puntos, o desde y hasta");
    area.Points = {{in.Desde[0], in.Desde[1]}, {in.Hasta[0], in.Hasta[1]}};
    area.Auto = true;
  }
  // The request is moved away here, so the map number for the answer comes from in.
  TRY(const Reply reply, AskMap(call, "map_stroke", std::move(area)));
  return LaidText(in.Mapa, reply);
}

Result<std::string> fill(const Caller& call, std::string_view input) {
  TRY(const FillInput in, ReadInput<FillInput>(input));
  if (in.Prefab.empty() || in.Mapa < 1) return Fail("falta el prefab o el mapa");
  // A rectangle counts only with both sides above 0: ancho 5 without alto is refused unless area
  // or tiles is given.
  if (in.Area.empty() && in.Tiles.empty() && !(in.Ancho > 0 && in.Alto > 0))
    return Fail("falta dónde: x, y, ancho y alto; o area; o tiles");
  // All the forms given are passed on together; nothing here picks one over another.
  TRY(const Reply reply, AskMap(call, "map_fill",
                                {.Map = in.Mapa,
                                 .X = in.X,
                                 .Y = in.Y,
                                 .W = in.Ancho,
                                 .H = in.Alto,
                                 .Tiles = Pairs(in.Tiles),
                                 .Prefab = in.Prefab,
                                 .Polygon = Pairs(in.Area),
                                 .Density = in.Densidad,
                                 .Spacing = in.Distancia,
                                 .Seed = in.Semilla}));
  return LaidText(in.Mapa, reply);
}

// A server's note as a sentence: trimmed, its first letter (accented or not) in capitals, a
// final point.
std::string sentence(std::string_view note) {
  std::string_view t = text::TrimSpace(note);
  if (t.empty()) return ".";
  size_t first = 1;
  // The first byte of a UTF-8 character tells its length, and ToUpper needs the whole character.
  // "á" starts with 0xC3, so two bytes are taken. The tests go from the highest bound down because
  // 0xF0 would pass the lower ones too.
  const auto lead = uint8_t(t[0]);
  if (lead >= 0xf0) {
    first = 4;
  } else if (lead >= 0xe0) {
    first = 3;
  } else if (lead >= 0xc0) {
    first = 2;
  }
  // A note cut off inside its first character has fewer bytes than its lead byte promises, and
  // substr throws when it starts past the end.
  first = std::min(first, t.size());
  std::string out = text::ToUpper(t.substr(0, first)) + std::string(t.substr(first));
  if (!out.ends_with('.')) out += '.';
  return out;
}

// Words the reply to a trial for LaidText: the rectangle, then the clashes if it does not fit,
// then where the door would be.
std::string trial(int64_t map, const PrefabReply& l) {
  std::string out;
  if (l.Fits) {
    out = fmt::format("«{}» entra en el mapa {}, de {},{} a {},{}.", l.Name, map, l.X1, l.Y1, l.X2, l.Y2);
  } else {
    out = fmt::format("«{}» no entra en el mapa {} de {},{} a {},{}. Choca:", l.Name, map, l.X1, l.Y1, l.X2,
                      l.Y2);
    // Each clash brings its own leading blank, and a semicolon from the second on: "Choca: 3,4:
    // agua; 5,4: muro." Beyond kClashes the rest are only counted, so 15 clashes end in " y 3
    // más".
    for (size_t i = 0; i < std::min(l.Clashes.size(), kClashes); ++i) {
      const PrefabClash& c = l.Clashes[i];
      out += fmt::format("{} {},{}: {}", i == 0 ? "" : ";", c.X, c.Y, c.What);
      if (c.Force) out += " (forzar lo saca)";
    }
    if (l.Clashes.size() > kClashes) out += fmt::format(" y {} más", l.Clashes.size() - kClashes);
    out += ".";
  }
  // Both tiles are optional and are dereferenced below, so the sentence needs both.
  if (l.Door && l.Front)
    out += fmt::format(" La puerta quedaría en {},{} y el tile de enfrente en {},{}.", (*l.Door)[0],
                       (*l.Door)[1], (*l.Front)[0], (*l.Front)[1]);
  return out + " No cambié nada: era una prueba.";
}

}  // namespace

// Builds the line from facts that depend on the prefab's kind. The kind is found by asking for
// each form in turn; a null pointer means it is another one, and the chain stops at the first
// match.
std::string PrefabLine(const prefabs::Prefab& p) {
  std::vector<std::string> facts;
  if (const auto* s = p.Stamp()) {
    facts.push_back(fmt::format("estampa de {}×{}", s->W(), s->H()));
    if (s->Puerta)
      facts.push_back(fmt::format("puerta en {},{} de su esquina, sale al {}", s->Puerta->X, s->Puerta->Y,
                                  s->Puerta->SaleA));
    // The + 1 counts the basic form, which the list leaves out: 2 entries are told as 3 variants.
    if (!s->Variantes.empty()) facts.push_back(fmt::format("{} variantes", s->Variantes.size() + 1));
  } else if (const auto* l = p.Stroke()) {
    std::string fact = "trazo (" + l->Clase;
    // std::max keeps the range in order: with Ancho 2 and AnchoMax 0 it reads "ancho 2, hasta 2".
    if (l->Ancho > 0) fact += fmt::format(", ancho {}, hasta {}", l->Ancho, std::max(l->Ancho, l->AnchoMax));
    facts.push_back(fact + ")");
  } else if (const auto* f = p.Fill()) {
    facts.push_back(fmt::format("relleno, densidad {}%, distancia {}", f->Densidad, f->Distancia));
  } else if (const auto* t = p.Terrain()) {
    // A Min of 0 or less is shown as 1, the smallest side kStampSchema lets a caller ask for.
    facts.push_back(fmt::format("terreno, {}×{} (de {} a {})", t->Tamano[0], t->Tamano[1],
                                t->Min > 0 ? t->Min : 1, t->Max));
  }
  if (!p.Mods.empty()) facts.push_back(fmt::format("sirve en {}", fmt::join(p.Mods, ", ")));
  return fmt::format("- {} «{}» [{}]: {}", p.Id, p.Nombre, fmt::join(facts, "; "), p.Descripcion);
}

// Turns the reply of any of the three laying tools into the answer text. The first sentence says
// what was laid or that nothing changed; most later ones appear only when the reply has something
// for them.
std::string LaidText(int64_t map, const Reply& reply) {
  // A reply without Laid cannot be described, and is told as text, not as a failure.
  if (!reply.Laid) return "El servidor no dijo qué puso.";
  const PrefabReply& l = *reply.Laid;
  // Has to come before the counts below: a trial changes nothing, so it would otherwise read as
  // ground that was already so.
  if (l.Tried) return trial(map, l);
  std::string out =
      reply.Tiles != 0 || l.Changed != 0
          ? fmt::format(
                "Listo: «{}» ({}) en el mapa {}, de {},{} a {},{}; cambiaron {} tiles (cambio {} del "
                "historial). Ya se ve en el borrador.",
                l.Name, l.Prefab, map, l.X1, l.Y1, l.X2, l.Y2, l.Changed, reply.Change_)
          : fmt::format("«{}» no cambió nada en el mapa {} (ya estaba así o no había lugar).", l.Name, map);
  if (l.Variant > 0) out += fmt::format(" Variante {}.", l.Variant);
  if (l.Door && l.Front)
    out += fmt::format(
        " La puerta está en {},{}; el tile de enfrente es {},{}: llevá el camino hasta ahí (mapa_trazo, "
        "desde o "
        "hasta).",
        (*l.Door)[0], (*l.Door)[1], (*l.Front)[0], (*l.Front)[1]);
  // Four numbers per bridge: one end's x and y, then the other's.
  for (const auto& b : l.Bridges)
    out += fmt::format(" Puso un puente de {},{} a {},{}.", b[0], b[1], b[2], b[3]);
  if (l.Joined) out += " Se unió a un camino que ya había.";
  // These counts are told for a filling alone. With 100 tiles, 60 free and 20 filled, it reads
  // "Del área (100 tiles), 60 estaban libres y 20 llevan algo."
  if (l.Kind == "relleno") {
    out += fmt::format(" Del área ({} tiles), {} estaban libres y {} llevan algo.", l.Area, l.Free, l.Placed);
    if (!l.Skipped.empty()) {
      std::vector<std::string> reasons;
      for (const auto& [reason, count] : l.Skipped) reasons.push_back(fmt::format("{} {}", count, reason));
      out += fmt::format(" Sin nada: {}.", fmt::join(reasons, ", "));
    }
  }
  if (!l.Removed.empty()) out += fmt::format(" Sacó para hacer lugar: {}.", fmt::join(l.Removed, "; "));
  for (const std::string& note : l.Notes) out += " " + sentence(note);
  return out + " Mirá cómo quedó con mapa_ver.";
}

// Pairs each name, description and schema with its function. The lambdas copy base, drawable and
// call, because the parameters are references and the tools live on after this returns.
// prefab_buscar gets no Caller, since search() makes no map request.
std::vector<Tool> GamePrefabTools(const Caller& call, const std::string& base, const Drawable& drawable) {
  return {
      {.Name = "prefab_buscar",
       .Description = std::string(kSearchText),
       .Input = std::string(kSearchSchema),
       .Run = [base, drawable](const tasks::StopToken&,
                               std::string_view input) { return search(base, drawable, input); }},
      {.Name = "mapa_prefab",
       .Description = std::string(kStampText),
       .Input = std::string(kStampSchema),
       .Run = [call](const tasks::StopToken&, std::string_view input) { return stamp(call, input); }},
      {.Name = "mapa_trazo",
       .Description = std::string(kLineText),
       .Input = std::string(kLineSchema),
       .Run = [call](const tasks::StopToken&, std::string_view input) { return line(call, input); }},
      {.Name = "mapa_relleno",
       .Description = std::string(kFillText),
       .Input = std::string(kFillSchema),
       .Run = [call](const tasks::StopToken&, std::string_view input) { return fill(call, input); }},
  };
}

}  // namespace tarvik::studio
