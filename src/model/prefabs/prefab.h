// Prefabs: ready-made pieces of map laid in one step. A stamp is a fixed block of tiles (with
// variants), a stroke follows a route, a fill scatters pieces over an area, a terrain patch paints
// a shape with the game's terrain rules. Each is one JSON file, parsed strictly and checked;
// the checks stop at the first failure with one Spanish phrase, wrapped from the outside in.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "model/biblioteca/ids.h"

namespace tarvik::prefabs {

using biblioteca::ID;
using fields::kOmitEmpty, fields::kOmitZero, fields::kOmitAbsent;

inline constexpr int kMaxSide = 32, kMaxVariants = 16, kMaxWords = 24, kMaxPieces = 64, kMaxLayers = 6;

struct Origin {
  std::string Mod;
  std::optional<int64_t> Mapa, X, Y, Veces;
  static constexpr auto Fields(auto& f) {
    return f("mod", &Origin::Mod), f("mapa", &Origin::Mapa, kOmitEmpty), f("x", &Origin::X, kOmitEmpty),
           f("y", &Origin::Y, kOmitEmpty), f("veces", &Origin::Veces, kOmitEmpty);
  }
};

struct Door {
  int64_t X = 0, Y = 0;
  std::string SaleA;
  static constexpr auto Fields(auto& f) {
    return f("x", &Door::X), f("y", &Door::Y), f("sale_a", &Door::SaleA);
  }
};

struct Needs {
  std::vector<std::string> Suelo;
  int64_t Libre = 0;
  bool Agua = false;
  static constexpr auto Fields(auto& f) {
    return f("suelo", &Needs::Suelo, kOmitEmpty), f("libre", &Needs::Libre),
           f("agua", &Needs::Agua, kOmitZero);
  }
};

// One row of library ids; the empty text is nothing.
using Row = std::vector<ID>;

// A member of a base record as a member of the record that holds its fields at its top level.
template <class T, class B, class M>
constexpr M T::* asMember(M B::* member) {
  return static_cast<M T::*>(member);
}

// One block of tiles, w by h.
struct Body {
  std::array<int64_t, 2> Tamano{};
  std::map<std::string, std::vector<Row>> Capas;  // layer key ("1" to "6") to h rows of w cells
  std::vector<std::string> Pasadas;               // the pass of each layer: suelo, objetos, techo
  std::vector<std::string> Bloquea;               // h texts of w: "#" blocked, "." free
  std::optional<std::vector<std::vector<int64_t>>> Triggers;
  std::vector<std::string> Huella;  // h texts of w: "x" in the footprint, "." not
  std::array<int64_t, 4> Cubre{};
  std::optional<Door> Puerta;
  Needs Necesita;
  std::string Conecta;
  std::optional<Origin> De;

  int64_t W() const { return Tamano[0]; }
  int64_t H() const { return Tamano[1]; }

  // The fields of a body, for a record that holds them at its top level.
  template <class T>
  static constexpr auto BodyFields(auto& f) {
    return f("tamano", asMember<T>(&Body::Tamano)), f("capas", asMember<T>(&Body::Capas)),
           f("pasadas", asMember<T>(&Body::Pasadas)), f("bloquea", asMember<T>(&Body::Bloquea)),
           f("triggers", asMember<T>(&Body::Triggers), kOmitEmpty), f("huella", asMember<T>(&Body::Huella)),
           f("cubre", asMember<T>(&Body::Cubre), kOmitZero),
           f("puerta", asMember<T>(&Body::Puerta), kOmitEmpty), f("necesita", asMember<T>(&Body::Necesita)),
           f("conecta", asMember<T>(&Body::Conecta), kOmitZero), f("de", asMember<T>(&Body::De), kOmitEmpty);
  }
  static constexpr auto Fields(auto& f) { return BodyFields<Body>(f); }
};

// The main body at the top level of the estampa object, and its variants.
struct StampDef : Body {
  std::vector<Body> Variantes;
  static constexpr auto Fields(auto& f) {
    return BodyFields<StampDef>(f), f("variantes", &StampDef::Variantes, kOmitEmpty);
  }
  // The main body, then the variants in order.
  std::vector<const Body*> Bodies() const;
  // Body ((n mod k) + k) mod k of k, and that number.
  std::pair<const Body*, int> Variant(int64_t n) const;
};

struct Piece {
  ID Grafico;
  int64_t Paso = 0, Inicio = 0;
  std::string Pasada;
  static constexpr auto Fields(auto& f) {
    return f("grafico", &Piece::Grafico), f("paso", &Piece::Paso, kOmitZero),
           f("inicio", &Piece::Inicio, kOmitZero), f("pasada", &Piece::Pasada, kOmitZero);
  }
};

struct StrokeDef {
  std::string Clase;  // terreno, linea or puente
  std::vector<std::string> Terreno;
  ID Textura;
  int64_t Ancho = 0, AnchoMax = 0;
  std::optional<Piece> Horizontal, Vertical, Poste;
  std::vector<Row> Piso;
  int64_t Trigger = 0;
  std::vector<std::string> Puente;  // bridge prefab ids
  static constexpr auto Fields(auto& f) {
    return f("clase", &StrokeDef::Clase), f("terreno", &StrokeDef::Terreno, kOmitEmpty),
           f("textura", &StrokeDef::Textura, kOmitZero), f("ancho", &StrokeDef::Ancho, kOmitZero),
           f("ancho_max", &StrokeDef::AnchoMax, kOmitZero),
           f("horizontal", &StrokeDef::Horizontal, kOmitEmpty),
           f("vertical", &StrokeDef::Vertical, kOmitEmpty), f("poste", &StrokeDef::Poste, kOmitEmpty),
           f("piso", &StrokeDef::Piso, kOmitEmpty), f("trigger", &StrokeDef::Trigger, kOmitZero),
           f("puente", &StrokeDef::Puente, kOmitEmpty);
  }
};

struct FillPiece {
  ID Grafico;
  std::string Pasada;
  int64_t Peso = 0;
  bool Bloquea = false;
  static constexpr auto Fields(auto& f) {
    return f("grafico", &FillPiece::Grafico), f("pasada", &FillPiece::Pasada), f("peso", &FillPiece::Peso),
           f("bloquea", &FillPiece::Bloquea, kOmitZero);
  }
};

struct FillDef {
  std::vector<FillPiece> Piezas;
  int64_t Densidad = 0, Distancia = 0;
  std::vector<std::string> Suelo;
  static constexpr auto Fields(auto& f) {
    return f("piezas", &FillDef::Piezas), f("densidad", &FillDef::Densidad),
           f("distancia", &FillDef::Distancia), f("suelo", &FillDef::Suelo, kOmitEmpty);
  }
};

struct TerrainDef {
  std::vector<std::string> Terreno;
  std::string Forma;  // rectangulo or elipse
  std::array<int64_t, 2> Tamano{};
  int64_t Min = 0, Max = 0;
  static constexpr auto Fields(auto& f) {
    return f("terreno", &TerrainDef::Terreno), f("forma", &TerrainDef::Forma),
           f("tamano", &TerrainDef::Tamano), f("min", &TerrainDef::Min, kOmitZero),
           f("max", &TerrainDef::Max, kOmitZero);
  }
};

// The four kinds, in the order of the message that lists them.
inline constexpr std::array<std::string_view, 4> kKinds{"estampa", "trazo", "relleno", "terreno"};
using Part = std::variant<StampDef, StrokeDef, FillDef, TerrainDef>;

// What every prefab says of itself, whatever its kind.
struct Head {
  std::string Id, Tipo, Nombre, Descripcion;
  std::vector<std::string> Palabras;
  std::string Carpeta, Licencia;
  std::vector<std::string> Mods;
  std::string Nota;
  std::optional<Origin> De;

  template <class T>
  static constexpr auto HeadFields(auto& f) {
    return f("id", asMember<T>(&Head::Id)), f("tipo", asMember<T>(&Head::Tipo)),
           f("nombre", asMember<T>(&Head::Nombre)), f("descripcion", asMember<T>(&Head::Descripcion)),
           f("palabras", asMember<T>(&Head::Palabras)), f("carpeta", asMember<T>(&Head::Carpeta)),
           f("licencia", asMember<T>(&Head::Licencia)), f("mods", asMember<T>(&Head::Mods), kOmitEmpty),
           f("nota", asMember<T>(&Head::Nota), kOmitZero), f("de", asMember<T>(&Head::De), kOmitEmpty);
  }
};

struct Prefab : Head {
  Part Def;  // the part of its kind

  Result<void> Check() const;
  // Every library id it names, once each, ascending by bytes.
  std::vector<ID> IDs() const;
  const StampDef* Stamp() const { return std::get_if<StampDef>(&Def); }
  const StrokeDef* Stroke() const { return std::get_if<StrokeDef>(&Def); }
  const FillDef* Fill() const { return std::get_if<FillDef>(&Def); }
  const TerrainDef* Terrain() const { return std::get_if<TerrainDef>(&Def); }
};

// The file's text: indented JSON, one space a level, a final line feed.
Result<std::string> Encode(const Prefab& prefab);

// Decodes one file strictly (unknown keys refused), refuses text after the object, and checks.
Result<Prefab> Parse(std::string_view bytes);

// The rows check: h rows of w cells, each non-empty cell a library id.
Result<void> CheckRows(const std::vector<Row>& rows, int64_t w, int64_t h);
// The kind checks, reached from Check of Prefab.
Result<void> CheckStamp(const StampDef& stamp);
Result<void> CheckStroke(const StrokeDef& stroke);
Result<void> CheckFill(const FillDef& fill);
Result<void> CheckTerrain(const TerrainDef& terrain);
// A layer key: plain decimal 1 to 6 that prints back exactly, or nothing.
std::optional<int> LayerKey(std::string_view key);

}  // namespace tarvik::prefabs
