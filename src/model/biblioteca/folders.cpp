/*
 * Holds the fixed table of library folders, each row with its path, a Spanish description and a
 * list of related words, and answers questions about paths against it. The table is constant and
 * nothing is allocated, so the functions share no changing state and hand out views or pointers
 * into it. Paths are compared as text only, with '/' between parts; no disk is touched.
 * FindKnownFolder wants the exact path of a row, IsFolder also accepts a parent of rows, and
 * InFolder compares two paths without looking at the table.
 */
#include "model/biblioteca/folders.h"

#include <array>
#include <string_view>

namespace tarvik::biblioteca {
namespace {

// The number in each name is the index of its row in kFolders: kWords0 belongs to the first row
// and kWords70 to the last. A row inserted in the middle therefore breaks the numbering unless the
// later lists are renamed. The array size must match the words: one word too many does not
// compile, but one too few leaves an empty word at the end without any message.
constexpr std::array<std::string_view, 4> kWords0{"cesped", "campo", "hierba", "suelo"};
constexpr std::array<std::string_view, 4> kWords1{"tierra", "barro", "suelo", "campo"};
constexpr std::array<std::string_view, 5> kWords2{"arena", "playa", "desierto", "duna", "suelo"};
// The words are written without accents or ñ, as "frio" here and "montana" in the next list, while
// the descriptions in kFolders keep some of theirs. A new word should follow the same spelling.
constexpr std::array<std::string_view, 5> kWords3{"nieve", "hielo", "invierno", "frio", "suelo"};
constexpr std::array<std::string_view, 4> kWords4{"roca", "piedra", "suelo", "montana"};
// Words are not unique to a folder: "agua" also stands in the lists for the coast, the fountains
// and the wells, and "suelo" in six of the ground lists. A word alone therefore does not decide a
// folder.
constexpr std::array<std::string_view, 5> kWords5{"agua", "mar", "lago", "rio", "estanque"};
constexpr std::array<std::string_view, 5> kWords6{"costa", "orilla", "playa", "borde", "agua"};
constexpr std::array<std::string_view, 4> kWords7{"pantano", "cienaga", "barro", "lodo"};
constexpr std::array<std::string_view, 4> kWords8{"lava", "fuego", "volcan", "magma"};
constexpr std::array<std::string_view, 4> kWords9{"camino", "sendero", "ruta", "calle"};
constexpr std::array<std::string_view, 5> kWords10{"empedrado", "adoquin", "calle", "piedra", "baldosa"};
constexpr std::array<std::string_view, 5> kWords11{"interior", "piso", "madera", "baldosa", "alfombra"};
// The last two ground lists, 12 and 13, are for the edges between grounds and for the empty area
// outside the map.
constexpr std::array<std::string_view, 4> kWords12{"borde", "transicion", "suelo", "esquina"};
constexpr std::array<std::string_view, 4> kWords13{"vacio", "negro", "fuera", "nada"};
// Lists 14 to 20 belong to the "naturaleza" rows.
constexpr std::array<std::string_view, 4> kWords14{"arbol", "bosque", "roble", "pino"};
constexpr std::array<std::string_view, 4> kWords15{"arbusto", "mata", "seto", "planta"};
constexpr std::array<std::string_view, 3> kWords16{"flor", "planta", "jardin"};
constexpr std::array<std::string_view, 3> kWords17{"hongo", "seta", "champinon"};
// Shares "piedra" and "roca" with kWords4, which is for rock as ground; this list is for loose
// stones and veins.
constexpr std::array<std::string_view, 4> kWords18{"piedra", "roca", "mineral", "veta"};
constexpr std::array<std::string_view, 4> kWords19{"tronco", "tocon", "madera", "lena"};
constexpr std::array<std::string_view, 4> kWords20{"montana", "acantilado", "cerro", "pared"};
// Lists 21 to 30 belong to the "construcciones" rows. "casa" appears in four of them: walls,
// roofs, windows and whole buildings.
constexpr std::array<std::string_view, 4> kWords21{"muro", "pared", "casa", "piedra"};
constexpr std::array<std::string_view, 3> kWords22{"techo", "tejado", "casa"};
constexpr std::array<std::string_view, 3> kWords23{"puerta", "porton", "entrada"};
constexpr std::array<std::string_view, 3> kWords24{"ventana", "vidrio", "casa"};
constexpr std::array<std::string_view, 4> kWords25{"cerco", "valla", "empalizada", "reja"};
constexpr std::array<std::string_view, 3> kWords26{"puente", "madera", "rio"};
constexpr std::array<std::string_view, 3> kWords27{"escalera", "escalon", "subida"};
constexpr std::array<std::string_view, 3> kWords28{"muelle", "embarcadero", "puerto"};
constexpr std::array<std::string_view, 4> kWords29{"barco", "nave", "velero", "puerto"};
constexpr std::array<std::string_view, 3> kWords30{"edificio", "casa", "construccion"};
// Lists 31 to 39 belong to the "pueblo" rows. "fuente" is a fountain here and a typeface in
// kWords67, so the same word leads to two unrelated folders.
constexpr std::array<std::string_view, 3> kWords31{"fuente", "agua", "plaza"};
constexpr std::array<std::string_view, 3> kWords32{"pozo", "agua", "balde"};
constexpr std::array<std::string_view, 3> kWords33{"cartel", "letrero", "senal"};
constexpr std::array<std::string_view, 3> kWords34{"farol", "luz", "poste"};
constexpr std::array<std::string_view, 4> kWords35{"mercado", "puesto", "tienda", "venta"};
constexpr std::array<std::string_view, 5> kWords36{"mueble", "mesa", "silla", "cama", "estante"};
constexpr std::array<std::string_view, 3> kWords37{"barril", "caja", "tonel"};
constexpr std::array<std::string_view, 3> kWords38{"estatua", "monumento", "piedra"};
constexpr std::array<std::string_view, 3> kWords39{"decoracion", "adorno", "pueblo"};
// Lists 40 to 43 belong to the "mazmorra" rows.
constexpr std::array<std::string_view, 4> kWords40{"cueva", "mazmorra", "roca", "gruta"};
// "reja" is also in kWords25, the list for fences outside.
constexpr std::array<std::string_view, 3> kWords41{"reja", "barrote", "celda"};
constexpr std::array<std::string_view, 3> kWords42{"hueso", "calavera", "esqueleto"};
constexpr std::array<std::string_view, 3> kWords43{"antorcha", "fuego", "luz"};
// Lists 44 to 48 belong to the "personajes" rows, the pieces drawn on a character.
constexpr std::array<std::string_view, 4> kWords44{"cuerpo", "personaje", "criatura", "ropa"};
constexpr std::array<std::string_view, 3> kWords45{"cabeza", "cara", "pelo"};
constexpr std::array<std::string_view, 3> kWords46{"casco", "yelmo", "sombrero"};
// Differs from kWords49 in one word only, "baston" against "hacha". This one is for weapons in a
// character's hand, the other for their icons.
constexpr std::array<std::string_view, 4> kWords47{"arma", "espada", "baston", "arco"};
constexpr std::array<std::string_view, 2> kWords48{"escudo", "defensa"};
// Lists 49 to 62 belong to the "objetos" rows, which are mostly icons. Helmets and shields have a
// list here and another among the characters, with "casco" and "escudo" in both.
constexpr std::array<std::string_view, 4> kWords49{"arma", "espada", "hacha", "arco"};
constexpr std::array<std::string_view, 3> kWords50{"armadura", "ropa", "tunica"};
constexpr std::array<std::string_view, 2> kWords51{"casco", "yelmo"};
constexpr std::array<std::string_view, 1> kWords52{"escudo"};
constexpr std::array<std::string_view, 3> kWords53{"anillo", "amuleto", "collar"};
constexpr std::array<std::string_view, 3> kWords54{"pocion", "frasco", "botella"};
constexpr std::array<std::string_view, 4> kWords55{"comida", "pan", "carne", "bebida"};
constexpr std::array<std::string_view, 3> kWords56{"pergamino", "libro", "mapa"};
constexpr std::array<std::string_view, 4> kWords57{"herramienta", "pico", "hacha", "cana"};
constexpr std::array<std::string_view, 4> kWords58{"material", "madera", "mineral", "lingote"};
constexpr std::array<std::string_view, 1> kWords59{"llave"};
constexpr std::array<std::string_view, 3> kWords60{"oro", "moneda", "dinero"};
constexpr std::array<std::string_view, 2> kWords61{"barca", "bote"};
constexpr std::array<std::string_view, 2> kWords62{"objeto", "icono"};
// Lists 63 to 66 belong to the "efectos" rows.
constexpr std::array<std::string_view, 3> kWords63{"hechizo", "magia", "efecto"};
constexpr std::array<std::string_view, 3> kWords64{"luz", "brillo", "resplandor"};
constexpr std::array<std::string_view, 2> kWords65{"portal", "teletransporte"};
constexpr std::array<std::string_view, 4> kWords66{"clima", "lluvia", "nieve", "niebla"};
constexpr std::array<std::string_view, 3> kWords67{"letra", "numero", "fuente"};
// "ventana" is a window of the interface here and one of a house in kWords24.
constexpr std::array<std::string_view, 3> kWords68{"interfaz", "boton", "ventana"};
constexpr std::array<std::string_view, 2> kWords69{"prefab", "estampa"};
// Belongs to the row for what has not been classified yet.
constexpr std::array<std::string_view, 1> kWords70{"revisar"};

// Each row is path, description and words, and the size must grow with a new row. Paths are
// written without outer slashes, because the comparisons below run against trimmed text. A parent
// such as "terreno" has no row of its own and exists only through its children; "prefabs" and
// "por-revisar" are the two rows of a single part. Each path occurs once, so a search by path has
// one answer.
const std::array<KnownFolder, 71> kFolders{{
    {"terreno/pasto", "suelo de pasto o hierba", kWords0},
    {"terreno/tierra", "suelo de tierra suelta o apisonada", kWords1},
    {"terreno/arena", "suelo de arena de playa o desierto", kWords2},
    {"terreno/nieve", "suelo cubierto de nieve o hielo", kWords3},
    {"terreno/roca", "suelo de roca viva o piedra", kWords4},
    {"terreno/agua", "agua quieta o en movimiento: mar, lago, rio", kWords5},
    {"terreno/costa", "orilla entre el agua y la tierra", kWords6},
    {"terreno/pantano", "suelo de pantano o cienaga", kWords7},
    {"terreno/lava", "lava y suelo volcanico", kWords8},
    {"terreno/camino", "caminos y senderos de tierra", kWords9},
    {"terreno/empedrado", "calles y suelos de piedra o adoquin", kWords10},
    {"terreno/interior", "suelos de interiores: madera, baldosa, alfombra", kWords11},
    {"terreno/bordes", "transición entre dos suelos que no son agua", kWords12},
    {"terreno/vacio", "negro o vacío: fuera del mapa", kWords13},
    {"naturaleza/arboles", "árboles sueltos o en grupo", kWords14},
    {"naturaleza/arbustos", "arbustos, matas y setos", kWords15},
    {"naturaleza/flores", "flores y plantas pequeñas", kWords16},
    {"naturaleza/hongos", "hongos y setas", kWords17},
    {"naturaleza/piedras", "piedras, rocas sueltas y vetas", kWords18},
    {"naturaleza/troncos", "troncos caídos y tocones", kWords19},
    {"naturaleza/montanas", "montañas, acantilados y desniveles", kWords20},
    {"construcciones/muros", "muros y paredes de edificios", kWords21},
    {"construcciones/techos", "techos y tejados", kWords22},
    {"construcciones/puertas", "puertas y portones", kWords23},
    {"construcciones/ventanas", "ventanas", kWords24},
    {"construcciones/cercos", "cercos, vallas y empalizadas", kWords25},
    {"construcciones/puentes", "puentes sobre agua o abismos", kWords26},
    {"construcciones/escaleras", "escaleras y escalones", kWords27},
    {"construcciones/muelles", "muelles y embarcaderos", kWords28},
    {"construcciones/barcos", "barcos grandes vistos en el mapa", kWords29},
    {"construcciones/edificios", "edificios en un solo gráfico", kWords30},
    {"pueblo/fuentes", "fuentes de plaza", kWords31},
    {"pueblo/pozos", "pozos de agua", kWords32},
    {"pueblo/carteles", "carteles y letreros", kWords33},
    {"pueblo/faroles", "faroles y postes de luz", kWords34},
    {"pueblo/mercado", "puestos y cosas de mercado", kWords35},
    {"pueblo/mobiliario", "muebles: mesas, sillas, camas, estantes", kWords36},
    {"pueblo/barriles", "barriles, cajas y toneles", kWords37},
    {"pueblo/estatuas", "estatuas y monumentos", kWords38},
    {"pueblo/decoracion", "adornos y detalles del pueblo", kWords39},
    {"mazmorra/cueva", "paredes y suelos de cuevas y mazmorras", kWords40},
    {"mazmorra/rejas", "rejas y barrotes", kWords41},
    {"mazmorra/huesos", "huesos, calaveras y restos", kWords42},
    {"mazmorra/antorchas", "antorchas y braseros", kWords43},
    {"personajes/cuerpos", "cuerpos de personajes y criaturas", kWords44},
    {"personajes/cabezas", "cabezas de personajes", kWords45},
    {"personajes/cascos", "cascos puestos sobre la cabeza", kWords46},
    {"personajes/armas", "armas en la mano del personaje", kWords47},
    {"personajes/escudos", "escudos en el brazo del personaje", kWords48},
    {"objetos/armas", "iconos de armas", kWords49},
    {"objetos/armaduras", "iconos de armaduras y ropa", kWords50},
    {"objetos/cascos", "iconos de cascos", kWords51},
    {"objetos/escudos", "iconos de escudos", kWords52},
    {"objetos/accesorios", "iconos de anillos, amuletos y adornos", kWords53},
    {"objetos/pociones", "iconos de pociones y frascos", kWords54},
    {"objetos/comida", "iconos de comida y bebida", kWords55},
    {"objetos/pergaminos", "iconos de pergaminos, libros y mapas", kWords56},
    {"objetos/herramientas", "iconos de herramientas", kWords57},
    {"objetos/materiales", "iconos de materiales: madera, mineral, tela", kWords58},
    {"objetos/llaves", "iconos de llaves", kWords59},
    {"objetos/oro", "monedas y oro", kWords60},
    {"objetos/barcas", "iconos de barcas", kWords61},
    {"objetos/otros", "otros iconos de objetos", kWords62},
    {"efectos/hechizos", "efectos de hechizos", kWords63},
    {"efectos/luces", "luces y brillos", kWords64},
    {"efectos/portales", "portales y teletransportes", kWords65},
    {"efectos/clima", "lluvia, nieve y niebla", kWords66},
    {"interfaz/letras", "letras y numeros dibujados", kWords67},
    {"interfaz/otros", "otras piezas de la interfaz", kWords68},
    {"prefabs", "prefabs: casas, calles, agua, bosques, plazas (los arma el agente prefabs)", kWords69},
    {"por-revisar", "lo que todavía no se pudo clasificar", kWords70},
}};

}  // namespace

// The span looks into the static table in its written order; the caller neither owns nor frees it.
std::span<const KnownFolder> KnownFolders() { return kFolders; }

// Compares the path as given: "terreno/agua" is found, while "terreno/agua/" and the parent
// "terreno" give nullptr. The pointer leads into the static table and is not to be freed.
const KnownFolder* FindKnownFolder(std::string_view ruta) {
  for (const auto& row : kFolders)
    if (row.Ruta == ruta) return &row;
  return nullptr;
}

// Strips every outer slash but no inner one: "//terreno/agua/" becomes "terreno/agua", "a//b"
// stays as it is, and "///" becomes empty. The result is a view into the caller's text and must
// not outlive it.
std::string_view TrimSlashes(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

namespace {

// Equal, or a prefix followed by "/".
bool atOrUnder(std::string_view path, std::string_view folder) {
  // The length is tested first, so that the index stays inside the path. "terreno/agua" is under
  // "terreno" because character 7 is '/', while "terrenos" is not, as it has an 's' there. An
  // empty folder would match only an empty path or one that starts with '/', so InFolder handles
  // that case itself.
  return path == folder ||
         (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

}  // namespace

// True for the path of a row and for any parent of one.
bool IsFolder(std::string_view path) {
  path = TrimSlashes(path);
  // An empty path, or one made of slashes alone, names no folder.
  if (path.empty()) return false;
  // The row is the path and the argument the folder, so the test climbs upwards: "terreno" passes
  // because rows lie under it, but "terreno/agua/x" fails because no row does.
  for (const auto& row : kFolders)
    if (atOrUnder(row.Ruta, path)) return true;
  return false;
}

// Neither argument has to be in the table, so this also works for paths deeper than the known
// folders.
bool InFolder(std::string_view path, std::string_view folder) {
  // Only the folder is trimmed. A path with a leading slash, such as "/terreno/agua", is not in
  // "terreno".
  folder = TrimSlashes(folder);
  // An empty folder, or "/" once trimmed, sets no limit and holds every path.
  return folder.empty() || atOrUnder(path, folder);
}

}  // namespace tarvik::biblioteca
