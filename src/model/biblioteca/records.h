// The records of the library folder's files: the root record (biblioteca.json), a folder's
// index (indice.json) with its asset and group records, and the search list (buscar.json).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/fields/fields.h"
#include "model/biblioteca/ids.h"

namespace tarvik::biblioteca {

using fields::kOmitEmpty, fields::kOmitZero, fields::kOmitAllZero;

// One folder's line in the root record. Ruta is its path below the library root with forward
// slashes, as in terreno/pasto, where that folder's indice.json and hojas lie.
struct FolderInfo {
  std::string Ruta;
  int64_t Fichas = 0, Grupos = 0, Hojas = 0;
  std::string Hash;
  // The calls are joined by commas and so run from left to right, which fixes the order of the
  // keys. A member without a call here has no key in the file.
  static constexpr auto Fields(auto& f) {
    return f("ruta", &FolderInfo::Ruta), f("fichas", &FolderInfo::Fichas), f("grupos", &FolderInfo::Grupos),
           f("hojas", &FolderInfo::Hojas), f("hash", &FolderInfo::Hash);
  }
};

// The first file needed: a library whose root record cannot be read does not open. Carpetas lists
// the folders, while the records themselves stay in each folder's index.
struct Root {
  int64_t Version = 0;
  std::vector<std::string> Mods;
  std::vector<FolderInfo> Carpetas;
  std::map<std::string, int64_t> Conteos;
  static constexpr auto Fields(auto& f) {
    return f("version", &Root::Version), f("mods", &Root::Mods), f("carpetas", &Root::Carpetas),
           f("conteos", &Root::Conteos);
  }
};

struct Size {
  int64_t W = 0, H = 0;
  std::array<int64_t, 2> Tiles{};
  static constexpr auto Fields(auto& f) {
    return f("w", &Size::W), f("h", &Size::H), f("tiles", &Size::Tiles);
  }
};

// An asset without a terrain role keeps this record at its defaults, and Ficha passes it with
// kOmitAllZero instead of a flag for each member.
struct TerrainRole {
  std::string De, Papel;
  uint8_t Mascara = 0;
  std::string Otro;
  static constexpr auto Fields(auto& f) {
    return f("de", &TerrainRole::De), f("papel", &TerrainRole::Papel),
           f("mascara", &TerrainRole::Mascara, kOmitZero), f("otro", &TerrainRole::Otro, kOmitZero);
  }
};

// What one data set holds for an asset. Each key has an omit flag, so a zero number and an absent
// one look the same in the file.
struct ModRef {
  int64_t Grafico = 0, Numero = 0, Hoja = 0, Usos = 0;
  std::vector<int64_t> Objetos, Criaturas, Hechizos;
  static constexpr auto Fields(auto& f) {
    return f("grafico", &ModRef::Grafico, kOmitZero), f("numero", &ModRef::Numero, kOmitZero),
           f("hoja", &ModRef::Hoja, kOmitZero), f("usos", &ModRef::Usos, kOmitZero),
           f("objetos", &ModRef::Objetos, kOmitEmpty), f("criaturas", &ModRef::Criaturas, kOmitEmpty),
           f("hechizos", &ModRef::Hechizos, kOmitEmpty);
  }
};

// An asset gets its picture either from frames of its own in Cuadros or from other assets through
// Direcciones. With both empty the record is still valid, but drawing it fails with kNoPicture.
struct Ficha {
  ID Id;
  std::string Nombre, Descripcion, Carpeta;
  std::vector<std::string> Palabras;
  std::string Tipo;
  Size Tamano;
  int64_t Capa = 0;
  std::string Bloquea;
  ID Variantes;
  TerrainRole Terreno;
  // Keyed by data-set name. It has no omit flag, unlike most of the lists here.
  std::map<std::string, ModRef> Mods;
  int64_t Usos = 0;
  std::vector<ID> Parecidos, Recoloreados;
  std::string Licencia;
  std::vector<std::string> Autores;
  std::string Fuente;
  // These are keys of Index::Cuadros in the same folder. An id without an entry there leaves the
  // record readable and only drawing fails.
  std::vector<ID> Cuadros;
  int64_t Velocidad = 0;
  // Places matter: an empty id marks a direction without a picture and must not be dropped, or the
  // later ones would move. Of four entries the third is drawn, and the first non-empty one serves
  // when there is no such entry.
  std::vector<ID> Direcciones;
  std::vector<int64_t> Desplazamiento;
  static constexpr auto Fields(auto& f) {
    return f("id", &Ficha::Id), f("nombre", &Ficha::Nombre), f("descripcion", &Ficha::Descripcion, kOmitZero),
           f("carpeta", &Ficha::Carpeta), f("palabras", &Ficha::Palabras, kOmitEmpty),
           f("tipo", &Ficha::Tipo), f("tamano", &Ficha::Tamano), f("capa", &Ficha::Capa, kOmitZero),
           f("bloquea", &Ficha::Bloquea, kOmitZero), f("variantes", &Ficha::Variantes),
           f("terreno", &Ficha::Terreno, kOmitAllZero), f("mods", &Ficha::Mods), f("usos", &Ficha::Usos),
           f("parecidos", &Ficha::Parecidos, kOmitEmpty), f("recoloreados", &Ficha::Recoloreados, kOmitEmpty),
           f("licencia", &Ficha::Licencia), f("autores", &Ficha::Autores), f("fuente", &Ficha::Fuente),
           f("cuadros", &Ficha::Cuadros, kOmitEmpty), f("velocidad", &Ficha::Velocidad, kOmitZero),
           f("direcciones", &Ficha::Direcciones, kOmitEmpty),
           f("desplazamiento", &Ficha::Desplazamiento, kOmitEmpty);
  }
};

// Members are named by id alone and their records are not nested here. A group can also have a
// picture, through a frame stored under its own id.
struct Grupo {
  ID Id;
  std::string Nombre, Descripcion, Carpeta;
  std::vector<std::string> Palabras;
  std::vector<ID> Miembros;
  int64_t Usos = 0, Capa = 0;
  std::string Fuente;
  static constexpr auto Fields(auto& f) {
    return f("id", &Grupo::Id), f("nombre", &Grupo::Nombre), f("descripcion", &Grupo::Descripcion, kOmitZero),
           f("carpeta", &Grupo::Carpeta), f("palabras", &Grupo::Palabras, kOmitEmpty),
           f("miembros", &Grupo::Miembros), f("usos", &Grupo::Usos), f("capa", &Grupo::Capa, kOmitZero),
           f("fuente", &Grupo::Fuente);
  }
};

// Stored apart from the assets, under an id of its own in Index::Animaciones. Drawn as a still
// picture it shows the first of its frames.
struct Anim {
  std::vector<ID> Cuadros;
  int64_t Velocidad = 0;
  static constexpr auto Fields(auto& f) {
    return f("cuadros", &Anim::Cuadros), f("velocidad", &Anim::Velocidad, kOmitZero);
  }
};

// A frame: sheet number, x, y, width and height in pixels of that sheet.
using Frame = std::array<int64_t, 5>;

struct Index {
  std::string Carpeta;
  std::vector<Grupo> Grupos;
  std::vector<Ficha> Fichas;
  int64_t Hojas = 0;
  // Sheet 7 means hojas/0007.png: the number is padded to four digits, and longer ones stay whole,
  // as in 12345.png. Width and height may be negative and then run back from x and y, so 64, 32,
  // -32, -16 covers 32, 16 to 64, 32.
  std::map<ID, Frame> Cuadros;
  std::map<ID, Anim> Animaciones;
  static constexpr auto Fields(auto& f) {
    return f("carpeta", &Index::Carpeta), f("grupos", &Index::Grupos), f("fichas", &Index::Fichas),
           f("hojas", &Index::Hojas), f("cuadros", &Index::Cuadros),
           f("animaciones", &Index::Animaciones, kOmitEmpty);
  }
};

// One search-list entry, one per group.
struct Hit {
  ID G;
  std::string C, N;
  std::vector<std::string> P;
  int64_t U = 0, L = 0;
  std::vector<std::string> M;
  ID F;
  int64_t V = 0;
  // Only u and l may be left out, when they are zero. The other seven keys have no omit flag.
  static constexpr auto Fields(auto& f) {
    return f("g", &Hit::G), f("c", &Hit::C), f("n", &Hit::N), f("p", &Hit::P), f("u", &Hit::U, kOmitZero),
           f("l", &Hit::L, kOmitZero), f("m", &Hit::M), f("f", &Hit::F), f("v", &Hit::V);
  }
};

}  // namespace tarvik::biblioteca
