// The explore and characters tabs' input, and the rectangles and words the tabs share.
#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/core.h>

#include "foundation/text/unicode.h"
#include "ui/home/home.h"
#include "ui/home/layout.h"
#include "ui/launcherkit/kit.h"

namespace tarvik::home {
namespace {

bool any(const Server&) { return true; }
bool ferrow(const Server& s) { return s.Base.starts_with("ferrow"); }
bool hollin(const Server& s) { return s.Base.starts_with("hollin"); }
// Two stack families share one chip: a base starting with "mirrak" or with "corvath" passes.
bool mirrak(const Server& s) { return s.Base.starts_with("mirrak") || s.Base.starts_with("corvath"); }
bool quessel(const Server& s) { return s.Base.starts_with("quessel"); }
bool doltane(const Server& s) { return s.Base.starts_with("doltane"); }
bool online(const Server& s) { return s.Online; }

// The order is part of the contract: explore.Filter is an index into this array, ChipRects returns
// its rectangles in the same order, and the view pairs Chips()[i] with them by position.
constexpr std::array<Chip, 7> kChips{{{"Todos", any},
                                      {"Ferrow", ferrow},
                                      {"Hollin", hollin},
                                      {"Mirrak e Corvath", mirrak},
                                      {"Quessel", quessel},
                                      {"Doltane", doltane},
                                      {"En línea", online}}};

// Strips spaces and tabs from both ends and lowers the case. A text of nothing but blanks comes
// out empty, which Found takes as no search.
std::string trimmedLower(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return text::ToLower(s);
}

// Wholly visible in a grid whose cards show from `top` to the screen's bottom.
bool wholly(const gfx::Rect& r, int top) { return r.Y0 >= top && r.Y1 <= 600; }

}  // namespace

std::span<const Chip> Chips() { return kChips; }

// Division by three rounded up: 0 gives 0, 3 gives 1 and 4 gives 2.
int RowsOf(size_t count) { return int((count + 2) / 3); }

// Scrolls by whole rows. Index 7 with one row scrolled, top 168 and height 196 is column 1, row 1,
// so {419, 380, 698, 576}. Rows scrolled away land above top, and callers have to skip them.
gfx::Rect GridRect(int index, int rowsScrolled, int top, int height) {
  const int column = index % 3, row = index / 3 - rowsScrolled;
  const int y = top + (height + 16) * row;
  return {124 + 295 * column, y, 403 + 295 * column, y + height};
}

// Divisions round down, so 7199 seconds is "hace 1 h"; 86400 is already "ayer" and 172800 is "hace
// 2 días".
std::string Ago(int64_t seconds) {
  if (seconds < 60) return "recién";
  if (seconds < 3600) return fmt::format("hace {} min", seconds / 60);
  if (seconds < 86400) return fmt::format("hace {} h", seconds / 3600);
  if (seconds < 2 * 86400) return "ayer";
  return fmt::format("hace {} días", seconds / 86400);
}

// The result points into servers, so it holds only until that list changes.
std::vector<const Server*> Home::Found() const {
  const std::string wanted = trimmedLower(explore.Search.Value);
  const Chip& chip = kChips[size_t(std::clamp(explore.Filter, 0, int(kChips.size()) - 1))];
  std::vector<const Server*> out;
  for (const Server& s : servers) {
    if (!chip.Passes(s)) continue;
    if (!wanted.empty()) {
      const std::string hay = text::ToLower(s.Name + " " + std::string(launcherkit::RealmOf(s.Base).Name));
      if (hay.find(wanted) == std::string::npos) continue;
    }
    out.push_back(&s);
  }
  return out;
}

// Walks the titles up to t, adding each width and a gap of 34. The 2 per byte matches the letter
// spacing nav draws with. An index past the last title gives an empty rectangle.
gfx::Rect Home::TabRect(int t) const {
  int x = 124;
  for (int i = 0; i <= t && i < int(kTabTitles.size()); ++i) {
    const std::string_view title = kTabTitles[size_t(i)];
    const int w = int((services_.Measure ? services_.Measure(title, 13, 600) : 0) + 2 * double(title.size()));
    if (i == t) return {x, 18, x + w, 48};
    x += w + 34;
  }
  return {};
}

gfx::Rect Home::AccountRect() const {
  const double w = services_.Measure ? services_.Measure(Prefs().Account, 13, 500) : 0;
  return {958 - int(w), 14, 1000, 52};
}

gfx::Rect Home::GearRect() const {
  const gfx::Rect a = AccountRect();
  return {a.X0 - 50, a.Y0, a.X0 - 12, a.Y1};
}

gfx::Rect Home::AddRect() const { return AddRectFor(Rail().size()); }

// The slot below the last icon shown, capped at kRailShown: two entries give y from 202 to 254.
gfx::Rect Home::AddRectFor(size_t railSize) {
  const int k = std::min<int>(int(railSize), kRailShown);
  return {16, 74 + 64 * k, 68, 126 + 64 * k};
}

std::vector<gfx::Rect> Home::ChipRects() const {
  std::vector<gfx::Rect> out;
  int x = 124;
  for (const Chip& chip : kChips) {
    const int w = int(services_.Measure ? services_.Measure(chip.Label, 12, 500) : 0) + 24;
    out.push_back({x, 124, x + w, 152});
    x += w + 8;
  }
  return out;
}

void Home::updateExplore(const gfx::Input& input, const widgets::Pointer& pointer) {
  explore.Search.Update(input);
  const std::vector<const Server*> found = Found();
  if (input.JustPressed(gfx::Key::Return) && found.empty()) LookUp();
  const std::vector<gfx::Rect> chips = ChipRects();
  for (size_t i = 0; i < chips.size(); ++i) {
    if (widgets::Clicked(pointer, chips[i])) {
      explore.Filter = int(i);
      // The old scroll belongs to another list. The return matters too, as found was built with
      // the former filter.
      explore.Scroll = 0;
      return;
    }
  }
  if (input.WheelY != 0) {
    const int rows = RowsOf(found.size());
    // Two rows of cards fit (168 + 2 * 196 + 16 = 576), so five rows scroll by 3 at most.
    explore.Scroll = std::clamp(explore.Scroll - int(input.WheelY), 0, rows < 3 ? 0 : rows - 2);
  }
  for (size_t i = 0; i < found.size(); ++i) {
    const gfx::Rect r = GridRect(int(i), explore.Scroll, 168, 196);
    // A card cut by the screen's bottom is drawn but takes no click.
    if (wholly(r, 168) && widgets::Clicked(pointer, r)) {
      const std::string id = found[i]->ID;
      automatic = false;
      Choose(id);
      tab = kPlay;
      return;
    }
  }
}

void Home::updateCharacters(const gfx::Input& input, const widgets::Pointer& pointer) {
  if (input.WheelY != 0) {
    const int rows = RowsOf(characters.size());
    // Four rows fit here, the fourth ending at 546.
    charsScroll = std::clamp(charsScroll - int(input.WheelY), 0, rows < 5 ? 0 : rows - 4);
  }
  for (size_t i = 0; i < characters.size(); ++i) {
    const gfx::Rect r = GridRect(int(i), charsScroll, 130, 92);
    if (!wholly(r, 130) || !widgets::Clicked(pointer, r)) continue;
    const Character& c = characters[i];
    if (!ServerById(c.Server)) return Say("Ese servidor ya no está en el directorio.", true);
    want = c.Server;
    wantCharacter = c.Name;
    automatic = false;
    // Copied first, so the id stays valid whatever Choose does to the characters.
    const std::string id = c.Server;
    Choose(id);
    tab = kPlay;
    return;
  }
}

}  // namespace tarvik::home
