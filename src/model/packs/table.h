// The pack table of a game made of packs (shared/packs.json): which packs, with which contents,
// the game was composed from, where each pack's sheets start among the game's sheets, and the
// number the game gives each library graphic and each character part. Composing extends it and
// writes it back, so numbers stay stable from one composition to the next.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "model/biblioteca/mod_index.h"

namespace tarvik::packs {

inline constexpr ErrorKind kNotPacks{"el juego no está hecho de packs"};
inline constexpr std::string_view kTableFile = "shared/packs.json";
// Part numbers travel as 16-bit numbers in the animation record.
inline constexpr int64_t kMaxPartNumber = 65535;

struct TablePack {
  std::string ID;
  std::string Version;
  std::string Contenido;
  std::string Licencia;
  int64_t Hoja = 0;   // the game's number of the pack's first sheet
  int64_t Hojas = 0;  // the pack's sheets
  std::string Ref() const { return ID + "@" + Version; }
  static constexpr auto Fields(auto& f) {
    return f("id", &TablePack::ID), f("version", &TablePack::Version), f("contenido", &TablePack::Contenido),
           f("licencia", &TablePack::Licencia), f("hoja", &TablePack::Hoja), f("hojas", &TablePack::Hojas);
  }
  bool operator==(const TablePack&) const = default;
};

class Table;

// The table as the library's resolver, whatever data set a lookup names. It borrows the table.
class AnyBaseResolver final : public biblioteca::Resolver {
 public:
  explicit AnyBaseResolver(const Table& table) : table_(table) {}
  std::optional<int64_t> Graphic(std::string_view mod, std::string_view id) const override;
  std::optional<biblioteca::ID> IDOf(std::string_view mod, int64_t graphic) const override;

 private:
  const Table& table_;
};

class Table {
 public:
  int64_t Formato = 1;
  std::string Juego;
  std::string Kit;
  std::string Licencia;
  bool Comercial = false;
  std::vector<TablePack> Packs;
  std::map<std::string, int64_t> Graficos;                           // library id to graphic number
  std::map<std::string, std::map<std::string, std::string>> Partes;  // kind to (number text to id)

  static constexpr auto Fields(auto& f) {
    return f("formato", &Table::Formato), f("juego", &Table::Juego), f("kit", &Table::Kit, fields::kOmitZero),
           f("licencia", &Table::Licencia), f("comercial", &Table::Comercial), f("packs", &Table::Packs),
           f("graficos", &Table::Graficos), f("partes", &Table::Partes);
  }

  Table() = default;
  // A copy carries the plain record; its reverse index starts anew.
  Table(const Table& other);
  Table& operator=(const Table& other);
  Table(Table&&) = default;
  Table& operator=(Table&&) = default;

  // Whether a reference names this game: its id part is empty or the game's id.
  bool Mine(std::string_view ref) const;
  std::optional<int64_t> Graphic(std::string_view ref, std::string_view id) const;
  // The reverse index is built on the first call, once, and reflects Graficos as it was then.
  std::optional<std::string> ID(std::string_view ref, int64_t graphic) const;
  std::optional<int64_t> Part(std::string_view kind, std::string_view id) const;
  // Whether every id is numbered.
  bool Draws(std::span<const std::string> ids) const;
  // The lookups that ignore the reference.
  std::optional<int64_t> AnyGraphic(std::string_view id) const;
  std::optional<std::string> AnyID(int64_t graphic) const;
  AnyBaseResolver AnyBase() const { return AnyBaseResolver(*this); }

  // Writes shared/packs.json under the game folder through a new file renamed over it.
  Result<void> Save(const files::Path& game) const;
  // The file's bytes.
  Result<std::string> Encode() const;

 private:
  struct Reverse {
    std::once_flag once;
    std::unordered_map<int64_t, std::string> ids;
  };
  std::unique_ptr<Reverse> reverse_ = std::make_unique<Reverse>();
};

// The table of a game, or kNotPacks when the game has none. Part numbers must be decimal 0 to
// 65535.
Result<Table> LoadTable(const files::Path& game);
Result<Table> DecodeTable(std::string_view bytes);

}  // namespace tarvik::packs
