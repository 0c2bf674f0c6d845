/*
 * Builds the sample prefabs in memory and returns them as JSON files, with one more file per data
 * set that indexes the graphics they use. Pieces start as base graphic numbers from the world's
 * terrain and fronts, and Kit turns each into the library id that a chosen data set shows for it.
 * The helpers lay out the bodies and the common fields, and the lambdas of MakePrefabs gather the
 * finished prefabs in one list. Only then are origins set and each prefab checked, encoded and
 * stored. The site counter and Kit's cursors run on from one building to the next, so the order of
 * the calls decides how buildings look. The first error ends the work and is returned.
 */
#include "sample/prefab_set.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "foundation/json/json.h"
#include "foundation/text/words.h"
#include "model/prefabs/prefab.h"

namespace tarvik::sample {
namespace {

namespace pf = prefabs;
using pf::Body, pf::Prefab, pf::Row;

constexpr std::string_view kF = "ferrow", kH = "hollin-legacy", kM = "mirrak", kD = "doltane",
                           kQ = "quessel-public";
constexpr std::string_view kLicence = "CC BY-NC-ND 4.0";

// How much of the run of building fronts and roofs each data set's buildings go round: every
// piece of its share shows up somewhere on its streets.
struct Share {
  std::string_view data;
  // Both count from the start of the run, and a run shorter than the share is used whole.
  size_t walls, roofs;
};
constexpr Share kShares[] = {{kF, 70, 92}, {kH, 72, 94}, {kM, 110, 139}, {kD, 60, 73}, {kQ, 20, 26}};

// Keeps references to the world and the library, so both must outlive it. Its methods are const,
// yet Front and Roof move a cursor and give another piece on each call.
class Kit {
 public:
  Kit(const World& world, const LibraryMade& library)
      : t_(world.Ground), fronts_(world.Fronts), library_(library) {}
  const Terrain& T() const { return t_; }
  // The next piece of a data set's share of the fronts (or of the roofs), round and round.
  Result<pf::ID> Front(std::string_view d) const { return next(d, fronts_.Walls, &Share::walls, wallAt_); }
  Result<pf::ID> Roof(std::string_view d) const { return next(d, fronts_.Roofs, &Share::roofs, roofAt_); }
  // The library id that data set `d` shows for the base's graphic n (its recoloured copy).
  Result<pf::ID> Id(std::string_view d, int64_t n) const {
    // An unknown data set or a graphic it lacks is an error that names both, so no prefab is made
    // with an empty id in place of a piece.
    const auto set = library_.ByData.find(std::string(d));
    if (set == library_.ByData.end()) return Fail("no data set {}", d);
    const auto it = set->second.find(n);
    if (it == set->second.end()) return Fail("{} has no graphic for {}", d, n);
    return it->second;
  }

 private:
  Result<pf::ID> next(std::string_view d, const std::vector<int64_t>& run, size_t Share::* share,
                      std::map<std::string, size_t, std::less<>>& at) const {
    const auto found = std::ranges::find(kShares, d, &Share::data);
    if (found == std::end(kShares)) return Fail("no share of fronts for {}", d);
    const size_t n = std::min(run.size(), (*found).*share);
    // A data set asked for the first time gets a cursor at 0. The cursor is kept across buildings,
    // so adding a building shifts the pieces of the later ones that use the same data set.
    size_t& cursor = at[std::string(d)];
    // With a share of 20, the calls 1 to 20 take entries 0 to 19 and call 21 takes entry 0 again.
    const int64_t piece = run[cursor++ % n];
    return Id(d, piece);
  }

  const Terrain& t_;
  const Facades& fronts_;
  const LibraryMade& library_;
  mutable std::map<std::string, size_t, std::less<>> wallAt_, roofAt_;
};

std::string nota(const std::vector<std::string>& mods) {
  // No data sets means that the prefab uses terrain names alone and isn't tied to certain bases.
  if (mods.empty()) return "se puede usar en cualquier base que tenga sus terrenos";
  std::string out = "se usa tal cual en las bases";
  // One name follows a space, two are joined by "y", and three read "a, b y c". The test for the
  // first name comes before the one for the last, so a single name gets no "y".
  for (size_t i = 0; i < mods.size(); ++i)
    out += (i == 0 ? " " : i + 1 == mods.size() ? " y " : ", ") + mods[i];
  return out;
}

Prefab head(std::string id, std::string tipo, std::string carpeta, std::string nombre,
            std::string descripcion, std::vector<std::string> palabras, std::vector<std::string> mods) {
  // Fills what all kinds of prefab share. The definition is left to the caller, and the origin is
  // set at the end of MakePrefabs.
  Prefab p;
  p.Id = std::move(id), p.Tipo = std::move(tipo), p.Carpeta = std::move(carpeta);
  p.Nombre = std::move(nombre), p.Descripcion = std::move(descripcion), p.Palabras = std::move(palabras);
  p.Licencia = std::string(kLicence);
  // The note must be made before the next line moves the list away.
  p.Nota = nota(mods);
  p.Mods = std::move(mods);
  return p;
}

// The layout of a stamp: its size, what the roof and walls are made of, where its door is.
struct Shape {
  int w = 1, h = 1;
  int wallRows = 0;  // rows of wall at the bottom; the rows above are roof
  // A negative doorX means no door. The coordinates count from the top left tile, so a door in the
  // bottom row has doorY = h - 1.
  int doorX = -1, doorY = -1;
  std::string doorSide = "sur";
};

// A roofed building of one data set on the ground of another: ground everywhere, walls with
// windows and a door below, a roof of left, middle and right pieces above, all blocked but the door.
Result<Body> building(const Kit& k, std::string_view walls, std::string_view ground, const Shape& s,
                      int64_t site, bool fronts = false) {
  // For a shape of 6 by 7 with 3 wall rows and its door at (3, 6), rows 0 to 3 are roof, rows 4 to
  // 6 are wall, and the door is in the bottom row.
  Body b;
  b.Tamano = {s.w, s.h};
  // The layer keys used below count from 1 into this list: "1" is ground, "3" objects and "4"
  // roof. Nothing is put on layer 2.
  b.Pasadas = {"suelo", "suelo", "objetos", "techo"};
  // Grids are indexed by row first, then column. An empty id leaves a cell without a piece, which
  // is how roof cells stay out of the object layer and wall cells out of the roof.
  std::vector<Row> floor(size_t(s.h), Row(size_t(s.w), ""));
  std::vector<Row> objects = floor, roof = floor;
  std::vector<std::vector<int64_t>> triggers(size_t(s.h), std::vector<int64_t>(size_t(s.w)));
  b.Bloquea.assign(size_t(s.h), std::string(size_t(s.w), '#'));
  b.Huella.assign(size_t(s.h), std::string(size_t(s.w), 'x'));
  const int roofRows = s.h - s.wallRows;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      // The four grass pieces shift by two on each row to avoid plain columns: for site 0, row 0
      // runs 0, 1, 2, 3 and row 1 runs 2, 3, 0, 1. Another site starts at another piece.
      TRY(floor[size_t(y)][size_t(x)], k.Id(ground, k.T().Grass[size_t((x + 2 * y + site) % 4)]));
      if (y < roofRows) {
        // Picks from a 3 by 3 set of corners, edges and centre. In a roof 6 wide and 4 high, the
        // cell (5, 3) is row 2, column 2, thus piece 8. The top is tested first, so a roof of one
        // row uses the top pieces.
        const int row = y == 0 ? 0 : y + 1 == roofRows ? 2 : 1, col = x == 0 ? 0 : x + 1 == s.w ? 2 : 1;
        if (fronts) {
          TRY(roof[size_t(y)][size_t(x)], k.Roof(walls));
        } else {
          TRY(roof[size_t(y)][size_t(x)], k.Id(walls, k.T().Roof[size_t(row * 3 + col)]));
        }
        // The lowest roof row, next to the wall, gets a trigger of its own. Wall rows and the door
        // keep 0.
        triggers[size_t(y)][size_t(x)] = y + 1 == roofRows ? 22 : 1;
      } else {
        const bool door = x == s.doorX && y == s.doorY;
        // Windows go only in the top wall row, at columns 1, 4, 7 and so on, but never in the last
        // column: a house 5 wide has one at 1 and none at 4. A door in the same cell wins.
        const bool window = !door && y == roofRows && x % 3 == 1 && x + 1 < s.w;
        const int64_t piece = door                       ? k.T().Door
                              : window                   ? k.T().Window
                              : (x == 0 || x + 1 == s.w) ? k.T().WallSide
                                                         : k.T().Wall;
        // The door keeps its own piece even when the walls come from the fronts. It takes nothing
        // from the run, so the cursor doesn't move for it.
        if (fronts && !door) {
          TRY(objects[size_t(y)][size_t(x)], k.Front(walls));
        } else {
          TRY(objects[size_t(y)][size_t(x)], k.Id(walls, piece));
        }
        if (door) b.Bloquea[size_t(y)][size_t(x)] = '.';
      }
    }
  b.Capas = {{"1", floor}, {"3", objects}, {"4", roof}};
  b.Triggers = triggers;
  // Without a door there is nothing for a path to reach, so both fields stay unset.
  if (s.doorX >= 0) {
    b.Puerta = pf::Door{s.doorX, s.doorY, s.doorSide};
    b.Conecta = "un camino desde la puerta";
  }
  b.Necesita = {{"pasto", "tierra"}, site % 2, false};
  // The origin names the data set of the walls, not of the ground. The products are reduced before
  // the offset is added: site 15 gives 20 + 45 % 40 = 25 and 15 + 75 % 30 = 30.
  b.De = pf::Origin{std::string(walls), 1, 20 + site * 3 % 40, 15 + site * 5 % 30, std::nullopt};
  return b;
}

// A small thing standing on the ground: a block of one piece (or a row of pieces), all blocked.
Result<Body> thing(const Kit& k, std::string_view d, std::vector<int64_t> pieces, int w, int h,
                   int64_t groundPiece) {
  Body b;
  b.Tamano = {w, h};
  b.Pasadas = {"suelo", "suelo", "objetos", "techo"};
  std::vector<Row> floor(size_t(h), Row(size_t(w), ""));
  std::vector<Row> objects = floor;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TRY(floor[size_t(y)][size_t(x)], k.Id(d, groundPiece));
      // The pieces are dealt out row by row and repeat when they run out: two pieces on 2 by 2
      // tiles make two equal rows, and four pieces take one tile each.
      TRY(objects[size_t(y)][size_t(x)], k.Id(d, pieces[size_t(y * w + x) % pieces.size()]));
    }
  b.Capas = {{"1", floor}, {"3", objects}};
  b.Bloquea.assign(size_t(h), std::string(size_t(w), '#'));
  b.Huella.assign(size_t(h), std::string(size_t(w), 'x'));
  b.Necesita = {{"pasto"}, 0, false};
  b.De = pf::Origin{std::string(d), 2, 10 + w, 10 + h, std::nullopt};
  return b;
}

Result<void> put(Output& out, Prefab p) {
  // The check comes before encoding, so a prefab that breaks a rule stops the whole set, with its
  // id in the error.
  TRY_VOID(p.Check().transform_error(Wrap(p.Id)));
  TRY(const std::string text, pf::Encode(p));
  // The path is made of folder and id, for example data/casas/casa-madera.json, so an id must be
  // unique within its folder.
  out.Put(fmt::format("data/{}/{}.json", p.Carpeta, p.Id), text);
  return {};
}

// The number is still the base's. It becomes a library id only when a fill is made, which lets
// several data sets share one list.
struct Scatter {
  int64_t n;
  const char* pass;
  int64_t weight;
  bool blocks;
  std::string_view from = {};  // another data set than the fill's own
};

struct Building {
  const char* id;
  const char* name;
  // The first data set gives the walls and the last gives the ground. With a single entry both are
  // the same.
  std::vector<std::string> mods;
  const char* words;
};

}  // namespace

Result<Output> MakePrefabs(const World& world, const LibraryMade& library) {
  const Kit k(world, library);
  const Terrain& t = world.Ground;
  Output out;
  // Prefabs are held back until all are made, because their origins and the indexes are worked out
  // in one pass at the end.
  std::vector<Prefab> all;
  const auto stamp = [&](Prefab p, Body main, std::vector<Body> variants = {}) {
    pf::StampDef def;
    // A stamp's definition extends Body, so this assigns only that part. The variants are separate
    // bodies and are set on their own.
    static_cast<Body&>(def) = std::move(main);
    def.Variantes = std::move(variants);
    p.Def = std::move(def);
    all.push_back(std::move(p));
  };
  const auto ground = [](const std::vector<std::string>& mods) { return mods.back(); };

  // Houses and buildings.
  const Building houses[] = {
      {"cabana-doltane", "Cabaña", {std::string(kD)}, "cabana"},
      {"cabana-techo-rojo-doltane", "Cabaña de techo rojo", {std::string(kD)}, "cabana"},
      {"casa-techo-rojo", "Casa de techo rojo", {std::string(kF)}, "casa"},
      {"casa-techo-rojo-hollin", "Casa de techo rojo", {std::string(kH)}, "casa"},
  };
  // Numbers the buildings in the order they are made. It varies the sizes of the houses, the grass
  // pattern and the origin, so inserting a building changes those after it.
  int site = 0;
  for (const auto& h : houses) {
    // The shape is worked out before the call raises the counter, so both use the same value.
    // Height and door row depend on the same remainder, which keeps the door in the bottom row:
    // site 1 gives 6 by 7 with the door at (2, 6).
    const Shape s{5 + site % 3, 6 + site % 2, 3, 2, 5 + site % 2, "sur"};
    TRY(Body body, building(k, h.mods.front(), ground(h.mods), s, site++));
    stamp(head(h.id, "estampa", "casas", h.name, "una casa pequeña con su puerta al sur",
               {h.words, "techo", "puerta"}, h.mods),
          std::move(body));
  }
  {
    TRY(Body main, building(k, kF, kF, {6, 7, 3, 3, 6, "sur"}, site++));
    // The variant is a full body with its own site number, not a change to the main one.
    TRY(Body wide, building(k, kF, kF, {8, 7, 3, 4, 6, "sur"}, site++));
    stamp(head("casa-madera", "estampa", "casas", "Casa de madera",
               "una casa de madera; la variante es más ancha", {"casa", "madera"}, {std::string(kF)}),
          std::move(main), {std::move(wide)});
  }
  const Building buildings[] = {
      {"casa-desierto", "Casa del desierto", {std::string(kQ), std::string(kF)}, "casa desierto"},
      {"casa-escalones-azules", "Casa de escalones azules", {std::string(kM)}, "casa escalones"},
      {"casa-piedra-mirrak", "Casa de piedra", {std::string(kM)}, "casa piedra"},
      {"edificio-frente-piedra",
       "Edificio de frente de piedra",
       {std::string(kH), std::string(kM)},
       "edificio piedra"},
      {"edificio-piedra-oscura", "Edificio de piedra oscura", {std::string(kF)}, "edificio piedra"},
      {"edificio-piedra-oscura-hollin", "Edificio de piedra oscura", {std::string(kH)}, "edificio piedra"},
      {"edificio-porton", "Edificio con portón", {std::string(kF), std::string(kM)}, "edificio porton"},
      {"edificio-puerta-roja-doltane", "Edificio de puerta roja", {std::string(kD)}, "edificio puerta"},
      {"edificio-toneles", "Depósito de toneles", {std::string(kF)}, "deposito toneles"},
      {"edificio-toneles-hollin", "Depósito de toneles", {std::string(kH)}, "deposito toneles"},
      {"taberna", "Taberna", {std::string(kF)}, "taberna posada"},
      {"taberna-hollin", "Taberna", {std::string(kH)}, "taberna posada"},
      {"templo-angosto", "Templo angosto", {std::string(kM), std::string(kD)}, "templo"},
      {"templo-angosto-hollin", "Templo angosto", {std::string(kH)}, "templo"},
      {"templo-vitral", "Templo del vitral", {std::string(kF)}, "templo vitral"},
      {"templo-vitral-hollin", "Templo del vitral", {std::string(kH)}, "templo vitral"},
      {"tienda-mostrador", "Tienda con mostrador", {std::string(kF)}, "tienda mostrador"},
      {"tienda-piedra", "Tienda de piedra", {std::string(kF), std::string(kH)}, "tienda piedra"},
      {"tienda-piedra-doltane", "Tienda de piedra", {std::string(kD)}, "tienda piedra"},
      {"tienda-piedra-hollin", "Tienda de piedra", {std::string(kH)}, "tienda piedra"},
  };
  for (size_t i = 0; i < std::size(buildings); ++i) {
    const auto& b = buildings[i];
    // Widths run from 10 to 16 and heights from 12 to 17. For i = 4 that is 10 + 12 % 7 = 15 by 12
    // + 20 % 6 = 14, with 5 wall rows and the door at (7, 13).
    const int w = 10 + int(i * 3 % 7), h = 12 + int(i * 5 % 6);
    Shape s{w, h, 4 + int(i % 3), w / 2, h - 1, "sur"};
    // Only this exact id gets a door in the west wall, one row above the bottom. The tavern whose
    // id has a suffix keeps its door to the south.
    if (std::string_view(b.id) == "taberna") s.doorX = 0, s.doorY = h - 2, s.doorSide = "oeste";
    TRY(Body body, building(k, b.mods.front(), ground(b.mods), s, site++, true));
    const std::string_view id = b.id;
    // The body comes with the general ground needs of a building, so these are replaced
    // afterwards. Matching by prefix covers the shops and taverns of the other data sets too.
    if (id.starts_with("casa-desierto")) body.Necesita.Suelo = {"arena"};
    if (id.starts_with("tienda") || id.starts_with("taberna"))
      body.Necesita.Suelo = {"pasto", "tierra", "camino"};
    std::vector<std::string> words = {"edificio"};
    for (const auto& w : text::SplitWords(b.words)) words.emplace_back(w);
    stamp(head(b.id, "estampa", "edificios", b.name, fmt::format("{} de {} por {} tiles", b.name, w, h),
               words, b.mods),
          std::move(body));
  }
  // Tents, tombs, fountains and stalls.
  {
    // The door falls on column 1, where a window would otherwise go. The two roof rows use the top
    // and bottom pieces, with no middle.
    TRY(Body carpa, building(k, kF, kF, {3, 3, 1, 1, 2, "sur"}, site++));
    stamp(head("carpa", "estampa", "campamento", "Carpa", "una carpa de campamento", {"carpa", "campamento"},
               {std::string(kF)}),
          std::move(carpa));
    // Walls and ground come from different data sets, so both must be listed for the prefab to
    // have all its graphics.
    TRY(Body alta, building(k, kF, kH, {3, 4, 1, 1, 3, "sur"}, site++));
    stamp(head("carpa-alta", "estampa", "campamento", "Carpa alta", "una carpa alta de campamento",
               {"carpa", "campamento", "alta"}, {std::string(kF), std::string(kH)}),
          std::move(alta));
    TRY(Body tumba, thing(k, kF, {t.Rock}, 1, 1, t.Grass[2]));
    stamp(head("tumba", "estampa", "cementerio", "Tumba", "una lápida sobre el pasto", {"tumba", "lapida"},
               {std::string(kF)}),
          std::move(tumba));
    TRY(Body par, thing(k, kM, {t.Rock, t.Stump}, 2, 1, t.Grass[1]));
    stamp(head("tumbas-par", "estampa", "cementerio", "Par de tumbas", "dos lápidas juntas",
               {"tumba", "cementerio"}, {std::string(kM)}),
          std::move(par));
    TRY(Body aldea, thing(k, kF, {t.Well, t.Barrel, t.Sign, t.Well}, 2, 2, t.Cobble[1]));
    stamp(head("fuente-aldea", "estampa", "pueblo", "Fuente de aldea", "una fuente de agua con sus barriles",
               {"fuente", "agua", "aldea"}, {std::string(kF)}),
          std::move(aldea));
    // Used for its size and brick floor only: the object pieces passed here are all cleared below
    // before the fountain is set.
    TRY(Body plaza, thing(k, kH, {t.Cobble[0], t.Well, t.Cobble[1]}, 3, 3, t.Cobble[1]));
    // Only the fountain in the middle stands and blocks; the brick floor around it is free.
    for (auto& row : plaza.Capas.at("3")) std::fill(row.begin(), row.end(), "");
    // Must agree with the object layer: the one blocked tile is the centre, where the next line
    // puts the fountain. The footprint still covers all nine tiles.
    plaza.Bloquea = {"...", ".#.", "..."};
    TRY(plaza.Capas.at("3")[1][1], k.Id(kM, t.Well));
    stamp(head("fuente-plaza-ladrillo", "estampa", "pueblo", "Fuente de plaza",
               "una fuente en una plaza de ladrillo", {"fuente", "plaza", "ladrillo"},
               {std::string(kH), std::string(kM)}),
          std::move(plaza));
    TRY(Body puesto, thing(k, kD, {t.Barrel, t.Sign}, 2, 2, t.Path[0]));
    stamp(head("puesto-madera", "estampa", "pueblo", "Puesto de madera", "un puesto de mercado con barriles",
               {"puesto", "mercado", "madera"}, {std::string(kD)}),
          std::move(puesto));
    // With two wall rows of three, the roof is a single row, which is both the top one and the one
    // next to the wall.
    TRY(Body mostrador, building(k, kF, kF, {3, 3, 2, 1, 2, "sur"}, site++));
    stamp(head("puesto-mostrador", "estampa", "pueblo", "Puesto con mostrador",
               "un puesto techado con mostrador", {"puesto", "mercado", "mostrador"}, {std::string(kF)}),
          std::move(mostrador));
  }

  // Strokes.
  const auto stroke = [&](Prefab p, pf::StrokeDef def) {
    p.Def = std::move(def);
    all.push_back(std::move(p));
  };
  // Rivers and dirt streets paint terrain by name and carry no graphics, so their list of data
  // sets is empty. The bridge is named by the id of a prefab made below, and a change of that id
  // must be made here as well.
  stroke(head("rio", "trazo", "agua", "Río", "un río de agua que cruza los caminos con puentes de madera",
              {"rio", "agua"}, {}),
         {.Clase = "terreno", .Terreno = {"agua"}, .Ancho = 3, .AnchoMax = 6, .Puente = {"puente-madera"}});
  stroke(head("calle-tierra", "trazo", "calles", "Calle de tierra", "un camino de tierra",
              {"calle", "camino", "tierra"}, {}),
         {.Clase = "terreno",
          .Terreno = {"camino", "tierra"},
          .Ancho = 2,
          .AnchoMax = 3,
          .Puente = {"puente-madera"}});
  TRY(const auto cobble, k.Id(kF, t.Cobble[0]));
  stroke(head("empedrado", "trazo", "calles", "Calle empedrada", "una calle de adoquines",
              {"calle", "empedrado"}, {std::string(kF)}),
         {.Clase = "terreno",
          .Terreno = {"camino"},
          .Textura = cobble,
          .Ancho = 2,
          .AnchoMax = 3,
          .Puente = {"puente-madera"}});
  TRY(const auto floorId, k.Id(kF, t.Floor));
  stroke(head("puente-madera", "trazo", "calles", "Puente de madera", "un puente de tablas sobre el agua",
              {"puente", "madera"}, {std::string(kF)}),
         {.Clase = "puente", .Ancho = 3, .AnchoMax = 5, .Piso = {{floorId}}});
  const auto line = [&](const char* id, const char* name, std::string_view d, int64_t h, int64_t v,
                        std::optional<int64_t> post, std::vector<std::string> words,
                        std::string_view postFrom = {}) -> Result<void> {
    // The data set of the rails comes first, because the first entry becomes the prefab's origin.
    // A post from elsewhere adds its data set second.
    std::vector<std::string> mods{std::string(d)};
    if (!postFrom.empty()) mods.emplace_back(postFrom);
    pf::StrokeDef def{.Clase = "linea", .Ancho = 1};
    TRY(const auto hid, k.Id(d, h));
    TRY(const auto vid, k.Id(d, v));
    def.Horizontal = pf::Piece{hid, 1, 0, "objetos"};
    def.Vertical = pf::Piece{vid, 1, 0, "objetos"};
    // Posts are optional: the wooden fence passes none, and its definition then has no post piece.
    if (post) {
      TRY(const auto pid, k.Id(postFrom.empty() ? d : postFrom, *post));
      def.Poste = pf::Piece{pid, 4, 0, "objetos"};
    }
    stroke(head(id, "trazo", "cercos", name, fmt::format("{} a lo largo de un recorrido", name),
                std::move(words), mods),
           std::move(def));
    return {};
  };
  TRY_VOID(line("cerco-madera", "Cerco de madera", kF, t.Fence, t.Fence, std::nullopt, {"cerco", "madera"}));
  TRY_VOID(line("empalizada", "Empalizada", kH, t.Fence, t.Stump, t.Stump, {"empalizada", "cerco"}));
  TRY_VOID(line("muralla", "Muralla de piedra", kM, t.Wall, t.WallSide, t.Rock, {"muralla", "muro", "piedra"},
                kH));

  // Fills and terrain patches.
  const auto fill = [&](const char* id, const char* name, std::string_view d,
                        const std::vector<Scatter>& pieces, int64_t density, int64_t distance,
                        std::vector<std::string> words) -> Result<void> {
    pf::FillDef def{.Densidad = density, .Distancia = distance, .Suelo = {"pasto", "tierra"}};
    std::vector<std::string> mods{std::string(d)};
    for (const auto& piece : pieces) {
      const std::string_view from = piece.from.empty() ? d : piece.from;
      // The lookup uses the piece's own data set when it names one, and the fill's otherwise.
      TRY(const auto gid, k.Id(from, piece.n));
      def.Piezas.push_back({gid, piece.pass, piece.weight, piece.blocks});
      // Each data set is listed once, in the order it is met: the dry forest takes only its pine
      // from another one and ends with two entries.
      if (std::find(mods.begin(), mods.end(), from) == mods.end()) mods.emplace_back(from);
    }
    Prefab p = head(id, "relleno", "naturaleza", name, fmt::format("{} repartidos por el área", name),
                    std::move(words), mods);
    p.Def = std::move(def);
    all.push_back(std::move(p));
    return {};
  };
  // Shared by five forests. The same base numbers are looked up in each data set, so the forests
  // differ in their ids, density and distance.
  const std::vector<Scatter> forest = {{t.Oak, "objetos", 4, true},
                                       {t.Pine, "objetos", 3, true},
                                       {t.Bush, "objetos", 2, true},
                                       {t.Stump, "objetos", 1, true},
                                       {t.Tuft, "suelo", 2, false}};
  TRY_VOID(fill("arbustos", "Arbustos", kF,
                {{t.Bush, "objetos", 3, true}, {t.Tuft, "suelo", 2, false}, {t.Flowers, "suelo", 1, false}},
                12, 1, {"arbusto", "mata"}));
  TRY_VOID(fill("bosque", "Bosque", kF, forest, 20, 1, {"bosque", "arbol"}));
  TRY_VOID(fill("bosque-doltane", "Bosque", kD, forest, 18, 1, {"bosque", "arbol"}));
  TRY_VOID(fill("bosque-hollin", "Bosque", kH, forest, 16, 2, {"bosque", "arbol"}));
  TRY_VOID(fill("bosque-mirrak", "Bosque", kM, forest, 15, 1, {"bosque", "arbol"}));
  TRY_VOID(fill("bosque-quessel", "Bosque", kQ, forest, 14, 2, {"bosque", "arbol"}));
  TRY_VOID(fill("bosque-seco", "Bosque seco", kH,
                {{t.Stump, "objetos", 3, true},
                 {t.Rock, "objetos", 1, true},
                 {t.Bush, "objetos", 1, true},
                 {t.Pine, "objetos", 1, true, kM}},
                8, 2, {"bosque", "seco", "tocon"}));
  TRY_VOID(
      fill("flores", "Flores", kF,
           {{t.Flowers, "suelo", 4, false}, {t.Tuft, "suelo", 2, false}, {t.Grass[3], "suelo", 1, false}}, 10,
           1, {"flor", "jardin"}));
  TRY_VOID(
      fill("flores-doltane", "Flores", kD,
           {{t.Flowers, "suelo", 4, false}, {t.Tuft, "suelo", 2, false}, {t.Grass[3], "suelo", 1, false}}, 9,
           1, {"flor", "jardin"}));
  TRY_VOID(
      fill("hongos", "Hongos", kM,
           {{t.Stump, "suelo", 2, false}, {t.Tuft, "suelo", 1, false, kH}, {t.Flowers, "suelo", 1, false}}, 5,
           3, {"hongo", "seta"}));
  TRY_VOID(
      fill("rocas", "Rocas", kF,
           {{t.Rock, "objetos", 4, true}, {t.Ore, "objetos", 1, true, kQ}, {t.Stump, "objetos", 1, true}}, 7,
           2, {"roca", "piedra"}));
  TRY_VOID(fill("rocas-doltane", "Rocas", kD,
                {{t.Rock, "objetos", 4, true}, {t.Ore, "objetos", 1, true}, {t.Stump, "objetos", 1, true}}, 6,
                3, {"roca", "piedra"}));
  const auto patch = [&](const char* id, const char* carpeta, const char* name,
                         std::vector<std::string> terrain, const char* shape, int64_t w, int64_t h,
                         int64_t min, int64_t max, std::vector<std::string> words) {
    // A patch has no data sets and no graphics, so the last pass gives it no origin and it adds
    // nothing to the indexes.
    Prefab p = head(id, "terreno", carpeta, name, fmt::format("{} pintado con los terrenos del juego", name),
                    std::move(words), {});
    p.Def = pf::TerrainDef{std::move(terrain), shape, {w, h}, min, max};
    all.push_back(std::move(p));
  };
  patch("estanque", "agua", "Estanque", {"agua"}, "elipse", 5, 4, 3, 8, {"estanque", "agua"});
  patch("lago", "agua", "Lago", {"agua"}, "elipse", 10, 7, 4, 40, {"lago", "agua"});
  patch("playa", "agua", "Playa", {"arena"}, "rectangulo", 8, 4, 2, 40, {"playa", "arena"});
  patch("claro", "naturaleza", "Claro", {"tierra", "camino"}, "elipse", 8, 6, 3, 30,
        {"claro", "bosque", "tierra"});

  // The origins: every prefab with graphics says which data set it was taken from, but one.
  std::map<std::string, std::set<pf::ID>> used;
  for (auto& p : all) {
    if (!p.Mods.empty() && p.Id != "empalizada")
      p.De = pf::Origin{p.Mods.front(), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    // Runs after the general origin and replaces it, since the one kept in a stamp's body is more
    // exact.
    if (const auto* stamp = p.Stamp(); stamp && stamp->De) p.De = stamp->De;  // the map and tile too
    // Each id is noted under every data set of the prefab, even if only one supplies it. The
    // filter on the library's index below sorts this out: the wall's post, for instance, is noted
    // under both of its data sets.
    for (const auto& id : p.IDs())
      for (const auto& d : p.Mods) used[d].insert(id);
    // Comes last in the loop because the encoded text must already contain the origin.
    TRY_VOID(put(out, p));
  }
  for (const auto& [d, ids] : used) {
    biblioteca::ModIndex index;
    index.Base = d;
    // Keeps the library's own numbers and drops the graphics that no prefab uses, so each index
    // holds just what this set needs from that data set.
    for (const auto& [n, id] : library.Indexes.at(d).Graphics)
      if (ids.contains(id)) index.Graphics[n] = id;
    TRY(const std::string text, json::Encode(index, json::kCompact));
    out.Put(fmt::format("data/mods/{}.json", d), text);
  }
  return out;
}

}  // namespace tarvik::sample
