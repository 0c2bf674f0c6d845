// A content pack: graphics taken from the asset library, with their terrain rules, prefabs,
// records and number tables, carried as one plain tar archive (`.skarnpack`). This module reads
// packs: the whole archive with every check (Open), its manifest alone (ReadManifest, for
// listings), its thumbnail (ReadThumb), and its sheets once more when a game copies them (Sheets).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"
#include "foundation/json/codec.h"
#include "model/biblioteca/records.h"
#include "model/terreno/rules.h"

namespace tarvik::packs {

// Every entry other than a sheet is read whole, so it is bounded; sheets are only streamed.
inline constexpr int64_t kMaxEntryBytes = int64_t{256} << 20;
inline constexpr int64_t kMaxThumbBytes = int64_t{4} << 20;
inline constexpr int kFormat = 1;

struct Conteos {
  int64_t Fichas = 0;
  int64_t Graficos = 0;
  int64_t Animaciones = 0;
  int64_t Partes = 0;
  int64_t Cuadros = 0;
  int64_t Bytes = 0;
  static constexpr auto Fields(auto& f) {
    return f("fichas", &Conteos::Fichas), f("graficos", &Conteos::Graficos),
           f("animaciones", &Conteos::Animaciones), f("partes", &Conteos::Partes),
           f("cuadros", &Conteos::Cuadros), f("bytes", &Conteos::Bytes);
  }
  bool operator==(const Conteos&) const = default;
};

// A ground the pack brings, by which the user picks a first map's ground.
struct Suelo {
  std::string Categoria;
  std::string Grupo;
  std::string Nombre;
  static constexpr auto Fields(auto& f) {
    return f("categoria", &Suelo::Categoria), f("grupo", &Suelo::Grupo), f("nombre", &Suelo::Nombre);
  }
  bool operator==(const Suelo&) const = default;
};

struct Manifest {
  int64_t Format = 0;
  std::string ID;
  std::string Version;
  std::string Nombre;
  std::string Resumen;
  std::vector<std::string> Autores;
  std::vector<std::string> Origen;
  std::vector<std::string> Usa;
  bool Completo = false;
  std::string Licencia;
  bool Comercial = false;
  packs::Conteos Conteos;
  std::vector<std::string> Terrenos;
  std::vector<Suelo> Suelos;
  std::vector<std::string> Prefabs;
  int64_t Hojas = 0;
  std::string Contenido;
  int64_t Biblioteca = 0;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty;
    return f("formato", &Manifest::Format), f("id", &Manifest::ID), f("version", &Manifest::Version),
           f("nombre", &Manifest::Nombre), f("resumen", &Manifest::Resumen), f("autores", &Manifest::Autores),
           f("origen", &Manifest::Origen), f("usa", &Manifest::Usa, kOmitEmpty),
           f("completo", &Manifest::Completo, fields::kOmitZero), f("licencia", &Manifest::Licencia),
           f("comercial", &Manifest::Comercial), f("conteos", &Manifest::Conteos),
           f("terrenos", &Manifest::Terrenos, kOmitEmpty), f("suelos", &Manifest::Suelos, kOmitEmpty),
           f("prefabs", &Manifest::Prefabs, kOmitEmpty), f("hojas", &Manifest::Hojas),
           f("contenido", &Manifest::Contenido), f("biblioteca", &Manifest::Biblioteca);
  }
  bool operator==(const Manifest&) const = default;
};

// A piece that characters are drawn from: one graphic per direction ("" for none) and, for a
// body or an effect, its offsets.
struct Parte {
  std::string Tipo;
  std::vector<std::string> Direcciones;
  std::vector<int64_t> Desplazamiento;
  static constexpr auto Fields(auto& f) {
    return f("tipo", &Parte::Tipo), f("direcciones", &Parte::Direcciones),
           f("desplazamiento", &Parte::Desplazamiento, fields::kOmitEmpty);
  }
  bool operator==(const Parte&) const = default;
};

// The pack's graphics by library id. A still frame is {sheet within the pack, x, y, w, h}.
struct Assets {
  std::vector<std::string> Orden;
  std::map<std::string, std::array<int64_t, 5>> Cuadros;
  std::map<std::string, biblioteca::Anim> Animaciones;
  std::map<std::string, Parte> Partes;
  std::vector<std::string> PartesOrden;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty;
    return f("orden", &Assets::Orden), f("cuadros", &Assets::Cuadros),
           f("animaciones", &Assets::Animaciones, kOmitEmpty), f("partes", &Assets::Partes, kOmitEmpty),
           f("partesOrden", &Assets::PartesOrden, kOmitEmpty);
  }
};

// The pack's terrain graphics and its rule sets, in which a graphic is its 1-based position in
// IDs.
struct TerrainSet {
  std::vector<std::string> IDs;
  std::vector<terreno::Rules> Reglas;
  static constexpr auto Fields(auto& f) {
    return f("ids", &TerrainSet::IDs), f("reglas", &TerrainSet::Reglas);
  }
};

// The graphic numbers of one data set (decimal text) to library ids.
using Numbers = std::map<std::string, std::string>;

struct Pack {
  files::Path Path;
  packs::Manifest Manifest;
  packs::Assets Assets;
  std::map<std::string, packs::Numbers> Numbers;
  TerrainSet Terrain;
  std::vector<json::Raw> Fichas;
  std::string Thumb;
  std::optional<std::map<std::string, std::string>> Prefabs;
  std::vector<std::string> SheetSums;  // lower-case hexadecimal SHA-256 of sheet 1, 2, ...

  // Reads the archive once more and hands each sheet, numbered from 1, to `visit`. The first
  // error of reading or of `visit` ends it.
  Result<void> Sheets(const std::function<Result<void>(int64_t, files::Reader&)>& visit) const;
};

Result<Pack> Open(const files::Path& path);
Result<Manifest> ReadManifest(const files::Path& path);
Result<std::string> ReadThumb(const files::Path& path);

// The content hash over (name, size, hexadecimal SHA-256) lines in archive order.
struct EntrySum {
  std::string Name;
  int64_t Size = 0;
  std::string Hex;
};
std::string ContentHash(const std::vector<EntrySum>& sums);

}  // namespace tarvik::packs
