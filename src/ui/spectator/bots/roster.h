// The list of bots apart from its window: its settings, the fixed table of its thirteen columns
// (each cell's text and the order it sorts by), the groups it can be narrowed to, the filter and
// the order of the rows. Groups and rows are worked out again from the minds on every call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/botmind/notes.h"

namespace tarvik::bots {

using Minds = std::map<uint32_t, botmind::Mind>;

inline constexpr size_t kFilterMax = 30;  // characters, not bytes

struct Column {
  std::string_view Key;
  std::string_view Title;
  int64_t Width = 0;
  std::string (*Cell)(const botmind::Mind&);
  int (*Compare)(const botmind::Mind&, const botmind::Mind&);  // -1, 0 or 1
};
// The columns in display order; their widths add up to kColumnsWidth.
std::span<const Column> Columns();
inline constexpr int64_t kColumnsWidth = 978;

struct Group {
  std::string Label;
  std::function<bool(const botmind::Mind&)> Holds;
};
// "todos", each class, each trade, "PK", "con barca", "con tratos".
std::vector<Group> RosterGroups(const Minds& minds);

// The list's settings; they last while the recording is watched.
struct Roster {
  bool Open = false;
  std::string Sort = "level";
  bool Desc = true;
  std::string Filter;
  bool Focus = false;
  std::string Group = "todos";
  int64_t First = 0;

  // The minds to show, in order: the group's, through the filter, by the sort column, ties by
  // name and then id, both ascending whatever the direction.
  std::vector<const botmind::Mind*> Rows(const Minds& minds) const;
  bool Matches(const botmind::Mind& mind) const;
  // The sort column; "level" when the key names none.
  const bots::Column& SortColumn() const;

  void SortBy(std::string_view key);
  void NextGroup(const Minds& minds);
  // Keeps First within 0 and rows - fit.
  void Scroll(int64_t rows, int64_t fit);
};

// Cells and keys that need more than one field.
int64_t Wealth(const botmind::Mind& m);
std::string Boats(const botmind::Mind& m);
int64_t WoodHeld(const botmind::Mind& m);  // -1 without a wood account
std::string WoodCell(const botmind::Mind& m);
std::string DealsCell(const botmind::Mind& m);
// The label of a trade, or the trade itself when it has none.
std::string_view TradeName(std::string_view trade);

// Texts compared in Unicode lower case, byte by byte; -1, 0 or 1.
int ByText(std::string_view a, std::string_view b);
int ByInt(int64_t a, int64_t b);

}  // namespace tarvik::bots
