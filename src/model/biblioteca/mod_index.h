// Mod graphic indexes: which library id each graphic number of one data set shows, and the
// Resolver interface that translates both ways (also served by a game's pack table).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "model/biblioteca/ids.h"

namespace tarvik::biblioteca {

class Resolver {
 public:
  virtual ~Resolver() = default;
  // The data set's graphic number for a library id.
  virtual std::optional<int64_t> Graphic(std::string_view mod, std::string_view id) const = 0;
  // The library id of one of the data set's graphic numbers.
  virtual std::optional<ID> IDOf(std::string_view mod, int64_t graphic) const = 0;
};

// One data set's index. The reverse map is built on the first reverse lookup under a guard of
// its own; a copy carries the plain record and starts a guard of its own.
class ModIndex {
 public:
  std::string Base;
  std::map<int64_t, ID> Graphics;

  ModIndex() = default;
  ModIndex(std::string base, std::map<int64_t, ID> graphics)
      : Base(std::move(base)), Graphics(std::move(graphics)) {}
  ModIndex(const ModIndex& other) : Base(other.Base), Graphics(other.Graphics) {}
  ModIndex& operator=(const ModIndex& other) {
    if (this != &other) *this = ModIndex(other);
    return *this;
  }
  ModIndex(ModIndex&&) = default;
  ModIndex& operator=(ModIndex&&) = default;

  // The smallest graphic number that shows the id.
  std::optional<int64_t> Graphic(std::string_view id) const;
  std::optional<ID> IDOf(int64_t graphic) const;

  // Compact JSON, keys in the order of their decimal text; folders made as needed, the file
  // written where it stands.
  Result<void> Save(const files::Path& path) const;

  static constexpr auto Fields(auto& f) {
    return f("base", &ModIndex::Base), f("graphics", &ModIndex::Graphics);
  }

 private:
  struct Reverse {
    std::once_flag once;
    std::map<ID, std::vector<int64_t>, std::less<>> numbers;
  };
  std::unique_ptr<Reverse> reverse_ = std::make_unique<Reverse>();
};

Result<ModIndex> LoadModIndex(const files::Path& path);
// The index `name` beneath the folder `root`, opened as content is (files/confined.h).
Result<ModIndex> LoadModIndex(const files::Path& root, std::string_view name);

// Indexes already loaded, by data-set name; read-only once filled.
class Mods final : public Resolver {
 public:
  std::map<std::string, ModIndex, std::less<>> Indexes;
  std::optional<int64_t> Graphic(std::string_view mod, std::string_view id) const override;
  std::optional<ID> IDOf(std::string_view mod, int64_t graphic) const override;
};

}  // namespace tarvik::biblioteca
