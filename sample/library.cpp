#include "sample/library.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "model/biblioteca/folders.h"
#include "model/biblioteca/mod_index.h"
#include "model/biblioteca/records.h"
#include "model/biblioteca/words.h"
#include "model/content/anim.h"
#include "platform/image/codec.h"
#include "platform/image/compose.h"

namespace tarvik::sample {
namespace {

namespace bib = biblioteca;

constexpr int kSheetSide = 1024;  // well inside the decoder's limits
// The name of the base's own data set: its key in a record's Mods and in LibraryMade, and its file
// name under mods/.
constexpr std::string_view kData = "ferrow";
constexpr std::string_view kLicence = "CC BY 4.0";

// What the generator drew at one graphic number.
struct Filed {
  std::string folder, name, group;  // group: the key its variants share
  std::vector<std::string> words;
  // 1 for ground up to 4 for roofs; 0 for figures, effects and icons.
  int64_t layer = 0;
  std::string tipo = "grafico", terrain, role;
  uint8_t mask = 0;   // an edge piece's shape
  std::string other;  // the ground across its edge
};

// Collects one entry per graphic number, and the first entry for a number stays. Callers therefore
// add the precise descriptions first and the catch-all last. It holds the Anim by reference, so
// that must outlive it.
class Filing {
 public:
  explicit Filing(const content::Anim& anim) : anim_(anim) {}
  // An animation files its frames too, before itself, in the same folder but in a group of their
  // own: frames of the group agua go to agua-cuadros, each named Agua (cuadro). Numbers of 0 or
  // less are dropped, so the caller need not test for an unset graphic.
  void Add(int64_t n, Filed f) {
    if (n <= 0 || filed_.contains(n)) return;
    if (const auto it = anim_.Graphics.find(n); it != anim_.Graphics.end() && !it->second.Frames.empty()) {
      Filed frame = f;
      frame.tipo = "grafico";
      frame.group = f.group + "-cuadros";
      frame.name = f.name + " (cuadro)";
      for (const int64_t fr : it->second.Frames) Add(fr, frame);
      // Only the plain type becomes animacion; a walking body stays cuerpo.
      f.tipo = f.tipo == "grafico" ? "animacion" : f.tipo;
    }
    filed_.emplace(n, std::move(f));
  }
  // Numbers the names from 1, as in Pasto 1 and Pasto 2, but leaves the group alone, which is how
  // the variants end up in one group later.
  template <size_t N>
  void Variants(const std::array<int64_t, N>& numbers, const Filed& f) {
    for (size_t i = 0; i < N; ++i) {
      Filed one = f;
      one.name = fmt::format("{} {}", f.name, i + 1);
      Add(numbers[i], one);
    }
  }
  const std::map<int64_t, Filed>& Filed_() const { return filed_; }

 private:
  const content::Anim& anim_;
  std::map<int64_t, Filed> filed_;
};

// The values are given by position, so their order must follow the fields of Filed. mask and other
// keep their defaults, for the edge pieces to set.
Filed f(std::string folder, std::string name, std::string group, std::vector<std::string> words,
        int64_t layer, std::string terrain = "", std::string role = "") {
  return {std::move(folder), std::move(name),    std::move(group), std::move(words), layer,
          "grafico",         std::move(terrain), std::move(role)};
}

// The order of the calls decides, as Filing keeps the first entry: terrain and buildings, then
// edges, figures, effects and icons, and last what is still without a name.
std::map<int64_t, Filed> file(const World& world, const content::Anim& anim) {
  Filing out(anim);
  const Terrain& t = world.Ground;
  out.Variants(t.Grass, f("terreno/pasto", "Pasto", "pasto", {"pasto", "hierba"}, 1, "pasto", "relleno"));
  out.Add(t.Flowers, f("naturaleza/flores", "Flores sobre pasto", "flores", {"flores"}, 2));
  out.Add(t.Tuft, f("naturaleza/arbustos", "Mata de pasto", "mata", {"mata", "pasto"}, 2));
  out.Variants(t.Path, f("terreno/camino", "Camino de tierra", "camino", {"camino", "sendero"}, 1, "camino",
                         "relleno"));
  out.Variants(t.Sand, f("terreno/arena", "Arena", "arena", {"arena", "playa"}, 1, "arena", "relleno"));
  out.Variants(t.Cobble, f("terreno/empedrado", "Empedrado", "empedrado", {"empedrado", "adoquin"}, 1,
                           "empedrado", "relleno"));
  out.Variants(t.Forest, f("terreno/tierra", "Suelo de bosque", "bosque", {"tierra", "bosque"}, 1, "tierra",
                           "relleno"));
  out.Add(t.Floor, f("terreno/interior", "Piso de madera", "piso", {"piso", "madera"}, 1));
  out.Add(t.Shore,
          f("terreno/costa", "Orilla con espuma", "orilla", {"orilla", "espuma"}, 1, "agua", "borde"));
  out.Add(t.Water, f("terreno/agua", "Agua", "agua", {"agua", "mar"}, 1, "agua", "relleno"));
  // The range includes both ends. Water was filed just above with any frames it has, so those
  // numbers keep that entry and only the others become agua-quieta.
  for (int64_t n = t.WaterFirst; n <= t.WaterLast; ++n)
    out.Add(n, f("terreno/agua", "Agua", "agua-quieta", {"agua"}, 1, "agua", "relleno"));
  out.Add(t.Wall, f("construcciones/muros", "Muro de entramado", "muro", {"muro", "pared"}, 3));
  out.Add(t.WallSide, f("construcciones/muros", "Muro lateral", "muro-lado", {"muro", "pared"}, 3));
  out.Add(t.Window, f("construcciones/ventanas", "Ventana", "ventana", {"ventana"}, 3));
  out.Add(t.Door, f("construcciones/puertas", "Puerta de madera", "puerta", {"puerta", "madera"}, 3));
  out.Variants(t.Roof, f("construcciones/techos", "Techo rojo", "techo", {"techo", "tejado", "rojo"}, 4));
  out.Add(t.Oak, f("naturaleza/arboles", "Roble", "roble", {"arbol", "roble"}, 3));
  out.Add(t.Pine, f("naturaleza/arboles", "Pino", "pino", {"arbol", "pino"}, 3));
  out.Add(t.Bush, f("naturaleza/arbustos", "Arbusto", "arbusto", {"arbusto"}, 3));
  out.Add(t.Rock, f("naturaleza/piedras", "Roca", "roca", {"roca", "piedra"}, 3));
  out.Add(t.Ore, f("naturaleza/piedras", "Veta de hierro", "veta", {"veta", "hierro", "mineral"}, 3));
  out.Add(t.Stump, f("naturaleza/troncos", "Tocón", "tocon", {"tocon", "tronco"}, 3));
  out.Add(t.Fence, f("construcciones/cercos", "Cerco de madera", "cerco", {"cerco", "valla"}, 3));
  out.Add(t.Sign, f("pueblo/carteles", "Cartel", "cartel", {"cartel", "letrero"}, 3));
  out.Add(t.Barrel, f("pueblo/barriles", "Barril", "barril", {"barril", "tonel"}, 3));
  out.Add(t.Well, f("pueblo/pozos", "Pozo", "pozo", {"pozo", "agua"}, 3));
  out.Add(t.Boat, f("construcciones/barcos", "Bote", "bote", {"bote", "barca"}, 3));
  out.Add(t.Campfire, f("mazmorra/antorchas", "Fogata", "fogata", {"fogata", "fuego"}, 3));
  out.Add(t.Spark, f("efectos/luces", "Chispa", "chispa", {"chispa", "brasa"}, 0));
  out.Add(t.Rain, f("efectos/clima", "Cortina de lluvia", "lluvia", {"lluvia", "clima"}, 0));
  // The edge pieces, one group for each meeting of two grounds and side of it.
  const Edges& e = world.Edges;
  // The In pieces go on layer 1 as ground in themselves, the Out pieces on layer 2 to lie over
  // another ground. pieces refers to the maps in world.Edges, from an edge's mask to its graphic
  // number, without copying them.
  const struct {
    const std::map<uint8_t, int64_t>& pieces;
    const char *folder, *name, *group, *terrain, *other;
    std::vector<std::string> words;
    int64_t layer;
  } edgeSets[] = {
      {e.WaterSand.In,
       "terreno/costa",
       "Orilla de agua con arena",
       "orilla-arena",
       "agua",
       "arena",
       {"orilla", "agua", "arena", "borde"},
       1},
      {e.WaterGrass.In,
       "terreno/costa",
       "Orilla de agua con pasto",
       "orilla-pasto",
       "agua",
       "pasto",
       {"orilla", "agua", "pasto", "borde"},
       1},
      {e.WaterGrass.Out,
       "terreno/costa",
       "Borde de agua sobre la tierra",
       "orilla-encima",
       "agua",
       "",
       {"orilla", "agua", "espuma", "borde"},
       2},
      {e.SandGrass.In,
       "terreno/bordes",
       "Arena con borde de pasto",
       "arena-pasto",
       "arena",
       "pasto",
       {"arena", "pasto", "borde"},
       1},
      {e.SandGrass.Out,
       "terreno/bordes",
       "Arena sobre el pasto",
       "arena-encima",
       "arena",
       "pasto",
       {"arena", "pasto", "borde"},
       2},
      {e.PathGrass.In,
       "terreno/bordes",
       "Camino con borde de pasto",
       "camino-pasto",
       "camino",
       "pasto",
       {"camino", "tierra", "pasto", "borde"},
       1},
      {e.PathGrass.Out,
       "terreno/bordes",
       "Camino sobre el pasto",
       "camino-encima",
       "camino",
       "pasto",
       {"camino", "tierra", "pasto", "borde"},
       2},
  };
  for (size_t i = 0; i < world.Fronts.Walls.size(); ++i)
    out.Add(world.Fronts.Walls[i], f("construcciones/muros", fmt::format("Frente de edificio {}", i + 1),
                                     "frente", {"muro", "pared", "frente", "edificio"}, 3));
  for (size_t i = 0; i < world.Fronts.Roofs.size(); ++i)
    out.Add(world.Fronts.Roofs[i], f("construcciones/techos", fmt::format("Techo de edificio {}", i + 1),
                                     "techo-edificio", {"techo", "tejado", "edificio"}, 4));
  for (const auto& set : edgeSets)
    for (const auto& [mask, n] : set.pieces) {
      Filed one = f(set.folder, fmt::format("{} (forma {:02x})", set.name, mask), set.group, set.words,
                    set.layer, set.terrain, "borde");
      one.mask = mask;
      one.other = set.other;
      out.Add(n, one);
    }

  // The graphics must stand in the order north, east, south, west; they share the base's group.
  const auto directional = [&](const content::Directional& d, Filed base) {
    for (size_t i = 0; i < d.size(); ++i) {
      Filed one = base;
      one.name = fmt::format("{} ({})", base.name, std::array{"norte", "este", "sur", "oeste"}[i]);
      out.Add(d[i], one);
    }
  };
  const auto figure = [&](const std::vector<content::Directional>& list, const char* folder, const char* name,
                          const char* tipo, const std::vector<std::string>& words) {
    // Entry 0 is passed over, so the first head is Cabeza 1 in the group cabeza-1. Each number
    // makes one group of its directions.
    for (size_t n = 1; n < list.size(); ++n) {
      Filed base = f(folder, fmt::format("{} {}", name, n), fmt::format("{}-{}", tipo, n), words, 0);
      base.tipo = tipo;
      directional(list[n], base);
    }
  };
  for (size_t n = 1; n < anim.Bodies.size(); ++n) {
    Filed base =
        f("personajes/cuerpos", fmt::format("Cuerpo {}", n), fmt::format("cuerpo-{}", n), {"cuerpo"}, 0);
    base.tipo = "cuerpo";
    directional(anim.Bodies[n].Walk, base);
  }
  figure(anim.Heads, "personajes/cabezas", "Cabeza", "cabeza", {"cabeza"});
  figure(anim.Helmets, "personajes/cascos", "Casco", "casco", {"casco"});
  figure(anim.Weapons, "personajes/armas", "Arma", "arma", {"arma"});
  figure(anim.Shields, "personajes/escudos", "Escudo", "escudo", {"escudo"});
  for (size_t n = 1; n < anim.FXs.size(); ++n)
    out.Add(anim.FXs[n].Graphic, f("efectos/hechizos", fmt::format("Efecto {}", n),
                                   fmt::format("efecto-{}", n), {"efecto", "hechizo"}, 0));
  for (const auto& [name, n] : world.People.Travel)
    out.Add(n, f("efectos/hechizos", name, "viaje-" + name, {name, "proyectil"}, 0));
  // An icon missing from this table goes to objetos/otros. The folders must be ones that
  // FindKnownFolder accepts, or MakeLibrary fails.
  const std::map<std::string, std::string> iconFolders{
      {"espada", "armas"},         {"hacha", "armas"},      {"baculo", "armas"},
      {"arco", "armas"},           {"flecha", "armas"},     {"escudo", "escudos"},
      {"casco", "cascos"},         {"tunica", "armaduras"}, {"pocion_roja", "pociones"},
      {"pocion_azul", "pociones"}, {"manzana", "comida"},   {"pan", "comida"},
      {"pez", "comida"},           {"lena", "materiales"},  {"mineral", "materiales"},
      {"lingote", "materiales"},   {"oro", "oro"},          {"cana", "herramientas"},
      {"pico", "herramientas"},    {"llave", "llaves"},     {"pergamino", "pergaminos"}};
  for (const auto& [name, n] : world.People.Icons) {
    const auto it = iconFolders.find(name);
    Filed one = f("objetos/" + (it == iconFolders.end() ? std::string("otros") : it->second), name,
                  "icono-" + name, {name, "icono"}, 0);
    one.tipo = "icono";
    out.Add(n, one);
  }
  // What the calls above did not name is filed here, each in a group of its own. After this, every
  // graphic in anim with a positive number has an entry.
  for (const auto& [n, g] : anim.Graphics)
    out.Add(n, f("por-revisar", fmt::format("Gráfico {}", n), fmt::format("g{}", n), {"grafico"}, 0));
  return out.Filed_();
}

// The four stand-in data sets: each recolours the base's art by exchanging two channels (or
// three in turn) and numbers it from a start of its own.
struct StandIn {
  std::string_view name, shortName;
  int swap;
  int64_t first;
};
constexpr StandIn kStandIns[] = {{"hollin-legacy", "hollin", 0, 1},
                                 {"mirrak", "mirrak", 1, 101},
                                 {"doltane", "doltane", 2, 5001},
                                 {"quessel-public", "quessel", 3, 20}};

// Alpha is kept. A pixel (200, 100, 50) becomes (50, 100, 200) with 0, (100, 50, 200) with 1,
// (200, 50, 100) with 2 and (50, 200, 100) otherwise. A grey pixel stays as it is, so an all-grey
// picture comes out unchanged.
void recolour(image::Picture& p, int swap) {
  for (int y = p.Bounds().Y0; y < p.Bounds().Y1; ++y)
    for (int x = p.Bounds().X0; x < p.Bounds().X1; ++x) {
      const image::Color c = p.At(x, y);
      image::Color out = c;
      switch (swap) {
        case 0:
          out = {c.B, c.G, c.R, c.A};
          break;
        case 1:
          out = {c.G, c.B, c.R, c.A};
          break;
        case 2:
          out = {c.R, c.B, c.G, c.A};
          break;
        default:
          out = {c.B, c.R, c.G, c.A};
          break;
      }
      p.Set(x, y, out);
    }
}

// The first 12 hex digits of a SHA-256, 48 bits: the same text gives the same id on every run.
std::string hex12(std::string_view text) { return text::Hex(crypto::Sha256Of(text)).substr(0, 12); }

// A picture's pixels as bytes, with its size, for its id.
std::string pixelText(const image::Picture& p) {
  // The size goes first, so that two pictures with the same bytes but different shapes, such as
  // 32x64 and 64x32, get different ids.
  std::string out = fmt::format("{}x{}:", p.Width(), p.Height());
  for (int y = p.Bounds().Y0; y < p.Bounds().Y1; ++y) {
    const auto row = p.Row(y);
    out.append(reinterpret_cast<const char*>(row.data()), row.size());
  }
  return out;
}

// Shelves of pictures on sheets of one folder.
struct Packer {
  std::vector<image::Picture> sheets;
  std::vector<int> heights;  // the rows used of each sheet
  // The next free place on the last sheet, and the height of the tallest picture in the current
  // row.
  int x = 0, y = 0, shelf = 0;
  // Fills the last sheet from left to right in rows, each as high as its tallest picture, and
  // opens a new sheet when the picture no longer fits below; earlier sheets are not gone back to.
  // With pictures of 32 by 32, the 33rd goes to (0, 32). A picture must be no larger than
  // kSheetSide on either side. Sheet numbers in the frame count from 1.
  bib::Frame Place(const image::Picture& p) {
    if (sheets.empty() || x + p.Width() > kSheetSide) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    if (sheets.empty() || y + p.Height() > kSheetSide) {
      sheets.emplace_back(kSheetSide, kSheetSide);
      heights.push_back(0);
      x = y = shelf = 0;
    }
    image::Draw(sheets.back(), {x, y}, p, image::Op::Copy);
    const bib::Frame frame{int64_t(sheets.size()), x, y, p.Width(), p.Height()};
    x += p.Width();
    shelf = std::max(shelf, p.Height());
    heights.back() = std::max(heights.back(), y + p.Height());
    return frame;
  }
};

// Counts places, not maps: a tile adds one for each layer that holds the graphic. An animation is
// counted under its own number, not under those of its frames.
std::map<int64_t, int64_t> usesOnMaps(const World& world) {
  std::map<int64_t, int64_t> uses;
  for (const auto& map : world.Maps)
    for (const auto& tile : map.Tiles.Tiles())
      for (const uint32_t g : tile.Layers)
        if (g != 0) ++uses[g];
  return uses;
}

}  // namespace

// Reads shared/anim.json and the graphics sheets from base, so they must have been written there
// before. made may be null; if not, it receives the tables from number to id. The first failure
// ends the work with its error.
Result<Output> MakeLibrary(const World& world, const files::Path& base, LibraryMade* made) {
  TRY(const std::string animText, files::Read(base / "shared" / "anim.json"));
  TRY(const content::Anim anim,
      json::Decode<content::Anim>(animText).transform_error(Wrap("shared/anim.json")));
  std::map<int64_t, image::Picture> sheets;
  // Cuts one graphic from its sheet, decoding each sheet once. A number that is unknown or has no
  // sheet of its own gives an empty picture, not an error. The cut is cloned, so recolour can
  // change it without touching the kept sheet.
  const auto still = [&](int64_t n) -> Result<image::Picture> {
    const auto it = anim.Graphics.find(n);
    if (it == anim.Graphics.end() || it->second.Sheet <= 0) return image::Picture();
    const auto& g = it->second;
    if (!sheets.contains(g.Sheet)) {
      TRY(const std::string png, files::Read(base / "graphics" / fmt::format("{}.png", g.Sheet)));
      TRY(auto decoded, image::Decode(text::AsBytes(png)));
      sheets.emplace(g.Sheet, std::move(decoded));
    }
    return sheets.at(g.Sheet).Sub(image::Rect::Sized(int(g.X), int(g.Y), int(g.W), int(g.H))).Clone();
  };

  const auto filed = file(world, anim);
  const auto uses = usesOnMaps(world);
  bib::ModIndex index;
  index.Base = std::string(kData);
  std::map<std::string, bib::Index> folders;
  std::map<std::string, Packer> packers;
  std::map<int64_t, bib::ID> idOf;
  // A place is kept and not a pointer, because Fichas grows and may move its records.
  std::map<bib::ID, std::pair<std::string, size_t>> records;  // id to folder and place in fichas
  std::map<std::pair<std::string, std::string>, std::vector<bib::ID>> groups;  // (folder, key) to members
  std::map<std::pair<std::string, std::string>, Filed> groupFiled;

  // Stills first, so that every animation's frames have their ids.
  for (const bool animations : {false, true})
    for (const auto& [n, what] : filed) {
      // at() throws for a number absent from anim.json, so each number filed from the World must
      // be in there too.
      const auto& g = anim.Graphics.at(n);
      if (g.Frames.empty() == animations) continue;
      bib::Ficha record;
      image::Picture picture;
      if (animations) {
        // An animation's id comes from its frames' ids in order and its speed, so the same frames
        // at another speed make another record.
        std::string key = "animacion";
        for (const int64_t fr : g.Frames) {
          if (!idOf.contains(fr)) return Fail("graphic {}: frame {} has no picture", n, fr);
          key += "," + idOf.at(fr);
          record.Cuadros.push_back(idOf.at(fr));
        }
        key += fmt::format(",{}", g.Speed);
        record.Id = "a-" + hex12(key);
        record.Velocidad = g.Speed;
        TRY(picture, still(g.Frames.front()));
      } else {
        TRY(picture, still(n));
        // No id is given here, so an animation that has this graphic as a frame fails in the
        // second pass.
        if (picture.Empty()) continue;
        record.Id = "a-" + hex12(pixelText(picture));
        record.Cuadros = {record.Id};
      }
      // Set before the test for a known id, so that a number whose pixels are already filed still
      // leads to the shared record.
      idOf[n] = record.Id;
      index.Graphics[n] = record.Id;
      const int64_t used = uses.contains(n) ? uses.at(n) : 0;
      // The record made first keeps its name, folder and number, and gains the uses. If graphics
      // 10 and 25 have the same pixels and are used 3 and 4 times, the record has 7 uses and the
      // number 10.
      if (const auto known = records.find(record.Id); known != records.end()) {
        auto& other = folders[known->second.first].Fichas[known->second.second];
        other.Usos += used;
        other.Mods[std::string(kData)].Usos += used;
        continue;  // the same pixels at another number: one record
      }
      bib::Index& folder = folders[what.folder];
      folder.Carpeta = what.folder;
      if (!animations) folder.Cuadros[record.Id] = packers[what.folder].Place(picture);
      // A folder's index must hold the frames its animations use, so one that is missing is packed
      // again onto this folder's sheets.
      if (animations)
        for (size_t i = 0; i < g.Frames.size(); ++i)
          if (!folder.Cuadros.contains(record.Cuadros[i])) {  // a frame filed in another folder
            TRY(const image::Picture frame, still(g.Frames[i]));
            folder.Cuadros[record.Cuadros[i]] = packers[what.folder].Place(frame);
          }
      record.Nombre = what.name;
      record.Carpeta = what.folder;
      record.Palabras.clear();
      for (const auto& w : what.words) record.Palabras.push_back(bib::Fold(w));
      record.Tipo = what.tipo;
      // The size in pixels, then in tiles of 32, rounded up: 33 pixels make (33 + 31) / 32 = 2
      // tiles and 32 make 1.
      record.Tamano = {
          picture.Width(), picture.Height(), {(picture.Width() + 31) / 32, (picture.Height() + 31) / 32}};
      record.Capa = what.layer;
      if (!what.terrain.empty()) record.Terreno = {what.terrain, what.role, what.mask, what.other};
      record.Mods[std::string(kData)] = {.Grafico = n, .Usos = used};
      record.Usos = used;
      record.Licencia = std::string(kLicence);
      record.Autores = {"Tarvik"};
      record.Fuente = "generador";
      // The place is the size before the push below, so it is taken first; the push comes last,
      // since it moves the record away.
      records[record.Id] = {what.folder, folder.Fichas.size()};
      groups[{what.folder, what.group}].push_back(record.Id);
      groupFiled.emplace(std::pair{what.folder, what.group}, what);
      folder.Fichas.push_back(std::move(record));
    }

  // The stand-in data sets: recoloured copies of the base's stills, numbered their own way.
  std::map<std::string, bib::ModIndex> others;
  for (const auto& standIn : kStandIns) {
    bib::ModIndex& other = others[std::string(standIn.name)];
    other.Base = std::string(standIn.name);
    int64_t number = standIn.first;
    for (const auto& [n, what] : filed) {
      // Only stills that got an id and lie in the four scenery folders are copied; figures, items,
      // effects and animations stay with the base alone.
      if (!anim.Graphics.at(n).Frames.empty() || !idOf.contains(n)) continue;
      if (!what.folder.starts_with("terreno/") && !what.folder.starts_with("naturaleza/") &&
          !what.folder.starts_with("construcciones/") && !what.folder.starts_with("pueblo/"))
        continue;
      TRY(image::Picture picture, still(n));
      recolour(picture, standIn.swap);
      const bib::ID id = "a-" + hex12(pixelText(picture));
      // A recolouring that matches a picture already filed is left out and takes no number, so the
      // numbers run on without a gap. An all-grey picture is one such case.
      if (records.contains(id)) continue;
      const int64_t own = number++;
      other.Graphics[own] = id;
      // Keyed by the base's number n, not by own, so the counterpart of a base graphic can be
      // found in each data set.
      if (made != nullptr) made->ByData[other.Base][n] = id;
      bib::Index& folder = folders[what.folder];
      folder.Cuadros[id] = packers[what.folder].Place(picture);
      bib::Ficha record = folder.Fichas[records.at(idOf.at(n)).second];
      record.Id = id;
      record.Nombre = fmt::format("{} ({})", what.name, standIn.shortName);
      record.Cuadros = {id};
      record.Mods = {{other.Base, {.Grafico = own}}};
      record.Usos = 0;
      // A key like pasto@mirrak keeps the copies apart from the base's own variants.
      const std::string group = what.group + "@" + other.Base;
      records[id] = {what.folder, folder.Fichas.size()};
      groups[{what.folder, group}].push_back(id);
      Filed groupWhat = what;
      groupWhat.name = fmt::format("{} ({})", what.name, standIn.shortName);
      groupFiled.emplace(std::pair{what.folder, group}, groupWhat);
      folder.Fichas.push_back(std::move(record));
    }
  }
  if (made != nullptr)
    for (const auto& [n, id] : idOf) made->ByData[std::string(kData)][n] = id;

  std::vector<bib::Hit> hits;
  std::vector<std::pair<bib::IDKey, uint8_t>> ids;
  bib::Root root{.Version = 1, .Mods = {std::string(kData)}};
  for (const auto& standIn : kStandIns) root.Mods.emplace_back(standIn.name);
  // Groups can be made only now, when the records are all in. The id comes from the members' ids
  // in order, so adding or dropping a member gives another id.
  for (auto& [key, members] : groups) {
    const auto& [folderPath, groupKey] = key;
    const Filed& what = groupFiled.at(key);
    bib::Index& folder = folders.at(folderPath);
    std::string text = "grupo";
    for (const auto& m : members) text += "," + m;
    const bib::ID id = "g-" + hex12(text);
    int64_t used = 0;
    std::set<std::string> mods;  // the data sets that number some member
    for (const auto& m : members) {
      const bib::Ficha& member = folder.Fichas[records.at(m).second];
      used += member.Usos;
      for (const auto& [mod, ref] : member.Mods) mods.insert(mod);
    }
    std::vector<std::string> words;
    for (const auto& w : what.words) words.push_back(bib::Fold(w));
    std::string name = what.name;
    if (members.size() > 1) name = name.substr(0, name.rfind(' '));
    for (const auto& m : members) folder.Fichas[records.at(m).second].Variantes = id;
    // A group is shown by its first member's first frame: the same place on the sheet under the
    // group's id, with no new pixels.
    folder.Cuadros[id] = folder.Cuadros.at(folder.Fichas[records.at(members.front()).second].Cuadros.front());
    folder.Grupos.push_back({.Id = id,
                             .Nombre = name,
                             .Carpeta = folderPath,
                             .Palabras = words,
                             .Miembros = members,
                             .Usos = used,
                             .Capa = what.layer,
                             .Fuente = "generador"});
    hits.push_back({.G = id,
                    .C = folderPath,
                    .N = name,
                    .P = words,
                    .U = used,
                    .L = what.layer,
                    .M = {mods.begin(), mods.end()},
                    .F = members.front(),
                    .V = int64_t(members.size())});
  }
  Output out;
  std::vector<std::string> paths;
  for (const auto& [path, folder] : folders) paths.push_back(path);
  // Nothing is filed under prefabs above, but the folder still gets an index, with no records in
  // it.
  paths.push_back("prefabs");
  // The place in this sorted list is the folder byte in ids.bin, and root.Carpetas is filled in
  // the same order, so the byte can be looked up there. One byte has room for 256 folders.
  std::sort(paths.begin(), paths.end());
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    if (bib::FindKnownFolder(path) == nullptr) return Fail("{} is no library folder", path);
    bib::Index& folder = folders[path];
    folder.Carpeta = path;
    auto& packer = packers[path];
    folder.Hojas = int64_t(packer.sheets.size());
    // The files count from 0001, like the sheet numbers in the frames, and the unused rows at the
    // bottom are cut off.
    for (size_t s = 0; s < packer.sheets.size(); ++s)
      TRY_VOID(out.PutPng(fmt::format("{}/hojas/{:04d}.png", path, s + 1),
                          packer.sheets[s].Sub({0, 0, kSheetSide, packer.heights[s]})));
    TRY(const std::string text, json::Encode(folder, json::kContent));
    out.Put(path + "/indice.json", text + "\n");
    // The hash is taken of the JSON without the line break that ends the file.
    root.Carpetas.push_back(
        {path, int64_t(folder.Fichas.size()), int64_t(folder.Grupos.size()), folder.Hojas, hex12(text)});
    for (const auto& record : folder.Fichas) ids.push_back({*bib::KeyOf(record.Id), uint8_t(i)});
    for (const auto& group : folder.Grupos) ids.push_back({*bib::KeyOf(group.Id), uint8_t(i)});
  }
  root.Conteos = {{"fichas", int64_t(records.size())}, {"grupos", int64_t(hits.size())}};
  TRY_VOID(out.PutJson("biblioteca.json", root));
  TRY_VOID(out.PutJson("buscar.json", hits));
  TRY(const std::string modText, json::Encode(index, json::kCompact));
  out.Put(fmt::format("mods/{}.json", kData), modText);
  for (const auto& [name, other] : others) {
    TRY(const std::string otherText, json::Encode(other, json::kCompact));
    out.Put(fmt::format("mods/{}.json", name), otherText);
    if (made != nullptr) made->Indexes[name] = other;
  }
  if (made != nullptr) made->Indexes[std::string(kData)] = index;
  // Sorted by key, so the table can be searched by halving.
  std::sort(ids.begin(), ids.end());
  std::string table = "BIBIDS1\n";
  // The count takes four bytes, lowest first: 300 entries give 2c 01 00 00. Each entry that
  // follows is the key's bytes and then the folder byte.
  for (int i = 0; i < 4; ++i) table += char((ids.size() >> (8 * i)) & 0xff);
  for (const auto& [key, byte] : ids) {
    table.append(reinterpret_cast<const char*>(key.data()), key.size());
    table += char(byte);
  }
  out.Put("ids.bin", table);
  return out;
}

}  // namespace tarvik::sample
