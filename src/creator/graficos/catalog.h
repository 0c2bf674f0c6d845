// The graphics catalogues of the known data sets: every graphic that a data set's own maps use,
// sorted into groups of interchangeable variants with their category, layer, size, how much and
// where they are used, the side where water lies and their neighbours. The catalogues are made
// outside the program from the maps and carried inside it as JSON; here they are only read,
// searched and counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"

namespace tarvik::graficos {

struct Group {
  std::string ID;  // "h" and the sheet, or "h", the sheet, "." and a counter from 2
  std::string Category;
  std::string Name, Note;
  int64_t Sheet = 0;
  int64_t Layer = 0;              // where the graphics are used most
  std::vector<int64_t> Layers;    // every layer they are used in, Layer first
  std::vector<int64_t> Graphics;  // most used first
  int64_t W = 0, H = 0;           // one graphic's size in tiles
  int64_t Uses = 0, Maps = 0;
  int64_t Blocked = 0;  // percentage of the tiles used that are blocked
  std::string Water;    // shores: the sides where the water lies, of N, E, S, O
  bool Animated = false;
  std::vector<std::vector<int64_t>> Rows;  // the graphics as they stand in their sheet; 0 none
  std::vector<std::string> Near;
  bool Manual = false;

  bool InLayer(int64_t layer) const;

  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty, fields::kOmitZero;
    using G = Group;
    return f("id", &G::ID), f("category", &G::Category), f("name", &G::Name, kOmitZero),
           f("note", &G::Note, kOmitZero), f("sheet", &G::Sheet), f("layer", &G::Layer),
           f("layers", &G::Layers, kOmitEmpty), f("graphics", &G::Graphics), f("w", &G::W), f("h", &G::H),
           f("uses", &G::Uses), f("maps", &G::Maps), f("blocked", &G::Blocked),
           f("water", &G::Water, kOmitZero), f("animated", &G::Animated, kOmitZero),
           f("rows", &G::Rows, kOmitEmpty), f("near", &G::Near, kOmitEmpty),
           f("manual", &G::Manual, kOmitZero);
  }
};

struct Query {
  std::string Category;
  int64_t Layer = 0;  // 0 or below: any
  std::string Text;
  int64_t Limit = 0;  // 0 or below: every match
};

struct Count {
  std::string Category;
  int64_t Groups = 0, Uses = 0;
  std::string Top;  // the category's most used group
  int64_t Layer = 0;
};

struct Catalog {
  std::string Base;
  std::vector<graficos::Group> Groups;  // by uses, most used first

  // The first group of that id, or of those holding that graphic.
  const graficos::Group* Group(std::string_view id) const;
  const graficos::Group* Of(int64_t graphic) const;
  std::vector<const graficos::Group*> Search(const Query& query) const;
  // One count per category present, in the order of the category table.
  std::vector<Count> Counts() const;

  static constexpr auto Fields(auto& f) { return f("base", &Catalog::Base), f("groups", &Catalog::Groups); }
};

// The data sets that have a catalogue, sorted.
std::vector<std::string> Bases();
// The catalogue of a data set, decoded on its first successful load and the same one after.
Result<const Catalog*> Load(std::string_view base);
// A base reference ("id@version" or "id") reduced to the data-set id.
std::string BaseID(std::string_view reference);

struct Category {
  std::string_view Key, What;
};
// The 38 categories in their order: the order of every list of categories.
const std::vector<Category>& Categories();
std::string_view What(std::string_view key);
bool IsCategory(std::string_view key);

// Lower-cased by the Unicode rules, then á é í ó ú ü ñ made plain.
std::string Fold(std::string_view text);
// "NO" as "norte y oeste".
std::string SideNames(std::string_view water);

}  // namespace tarvik::graficos
