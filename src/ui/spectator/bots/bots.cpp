/*
 * Turns the last snapshot of the notes, together with the list's and the ranking's own state, into
 * the record the kit screen draws, and changes that state from keys and "bots:" actions. State is
 * the step that refreshes the snapshot; the key and action handlers work on whatever was read
 * last. Both kinds of input end in the same private methods, which keep the list and the ranking
 * from being open together. Camera moves are appended to the caller's requests. Positions and
 * scroll amounts are added with saturation, so extreme values stop at the integer limits.
 */
#include "ui/spectator/bots/bots.h"

#include <algorithm>

#include "foundation/text/numbers.h"
#include "foundation/text/utf8.h"
#include "ui/spectator/bots/mind.h"
#include "ui/spectator/bots/texts.h"
#include "ui/widgets/field.h"
#include "ui/widgets/pointer.h"

namespace tarvik::bots {
namespace {

using namespace std::chrono_literals;
using gfx::Key;

// The 24 is the same amount ListState takes off the box before sharing the width among the
// columns.
constexpr int64_t kNaturalWidth = kColumnsWidth + 24;
constexpr int64_t kRowH = 17;
constexpr std::string_view kPrefix = "bots:";

}  // namespace

// A view of 1300 x 850 at 0, 0 leaves 1252 inside its margins; the window takes 1002 of them and
// starts at 24 + 125 = 149. It runs from y 44 to 786, so it is 742 high.
exchange::Box ListBox(const exchange::Box& view) {
  const int64_t ix = text::SatAdd(view[0], 24), iy = text::SatAdd(view[1], 24);
  const int64_t iw = text::SatSub(view[2], 48), ih = text::SatSub(view[3], 48);
  int64_t left = ix, width = iw;
  if (iw > kNaturalWidth) {
    width = kNaturalWidth;
    left = text::SatAdd(ix, (iw - kNaturalWidth) / 2);
  }
  const int64_t top = text::SatAdd(iy, 20);
  const int64_t bottom = text::SatSub(text::SatAdd(iy, ih), 40);
  return {left, top, width, text::SatSub(bottom, top)};
}

// A window 492 high fits (492 - 112) / 17 = 22 rows; one 42 high gives a negative number, which
// becomes 1.
int64_t ListFit(const exchange::Box& view) {
  return std::max<int64_t>(1, text::SatSub(ListBox(view)[3], 112) / kRowH);
}

BotsView::BotsView(botmind::Notes notes, WallClock now) : notes_(std::move(notes)), now_(std::move(now)) {
  // Goes through notes_ because the parameter has already been moved from.
  for (const botmind::Ground& g : notes_.Grounds()) grounds_[g.Place] = g;  // a later one replaces
}

std::optional<BotsView> NewBotsView(std::optional<botmind::Notes> notes) {
  if (!notes) return std::nullopt;
  return BotsView(std::move(*notes));
}

void BotsView::Refresh(recording::Span t) {
  const auto w = now_();
  // Both waits count from the last real read, not from the last call, so short steps add up: after
  // a read at 10 s, calls every 0.1 s read again at 10.5 s if 200 ms of wall time have passed.
  if (read_ && t >= at_ &&
      (text::SatSub(t.count(), at_.count()) < recording::Span(500ms).count() || w - readAt_ < 200ms))
    return;
  snap_ = notes_.At(t);
  at_ = t;
  read_ = true;
  readAt_ = w;
  // The text is replaced in the snapshot itself, so the list, its filter and the mind panel all
  // work with the same wording.
  for (auto& [id, m] : snap_.Minds) m.Goal.Text = GoalText(grounds_, m.Goal);
}

// The pointer leads into the snapshot and must not be kept across a Refresh, which replaces it.
const botmind::Mind* BotsView::Watched(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& [id, m] : snap_.Minds)  // by id: the lowest id of a name comes first
    if (m.Name == name) return &m;
  return nullptr;
}

int64_t BotsView::FollowedLevel(const Seen& seen) const {
  if (seen.Watched.empty()) return 0;
  // What counts is whether the mind is found, not its level: a mind at level 0 answers 0 and not
  // OwnLevel.
  if (const botmind::Mind* m = Watched(seen.Watched)) return m->Level;
  return seen.OwnLevel;
}

exchange::WatchList BotsView::ListState(const exchange::Box& view, std::string_view watched) {
  const std::vector<const botmind::Mind*> rows = list_.Rows(snap_.Minds);
  const int64_t fit = ListFit(view);
  // Must run before First is copied below, since a filter or a new snapshot may have left fewer
  // rows than the old scroll position needs.
  list_.Scroll(static_cast<int64_t>(rows.size()), fit);
  exchange::WatchList out{
      .Box = ListBox(view),
      .RowH = kRowH,
      .First = list_.First,
      .Fit = fit,
      .Shown = static_cast<int64_t>(rows.size()),
      .Total = static_cast<int64_t>(snap_.Minds.size()),
      .Filter = list_.Filter,
      .Group = list_.Group,
      .Focus = list_.Focus,
  };
  out.RowsY = text::SatAdd(out.Box[1], 86);
  // The goal column takes what the fixed columns leave. They add up to 742, so a box 902 wide
  // gives it 902 - 24 - 742 = 136.
  int64_t others = 0;
  for (const Column& c : Columns())
    if (c.Key != "goal") others += c.Width;
  for (const Column& c : Columns()) {
    const int64_t width =
        c.Key == "goal" ? std::max<int64_t>(100, text::SatSub(out.Box[2], 24 + others)) : c.Width;
    const int64_t sorted = c.Key == list_.Sort ? (list_.Desc ? -1 : 1) : 0;
    out.Columns.push_back({std::string(c.Key), std::string(c.Title), width, sorted});
  }
  // Cells are built for the visible rows only: with 60 rows, First 23 and a fit of 37, those are
  // indexes 23 to 59.
  for (size_t i = static_cast<size_t>(list_.First);
       i < rows.size() && out.Rows.size() < static_cast<size_t>(fit); ++i) {
    const botmind::Mind& m = *rows[i];
    // Followed goes by name, so bots that share the watched name are all marked, while Watched
    // picks one of them.
    exchange::WatchRow row{.Name = m.Name, .Followed = !watched.empty() && m.Name == watched, .Dead = m.Dead};
    for (const Column& c : Columns()) row.Cells.push_back(c.Cell(m));
    out.Rows.push_back(std::move(row));
  }
  return out;
}

exchange::WatchBots BotsView::State(const Seen& seen) {
  // Comes first because everything below reads the snapshot; without a playback time the last one
  // stays in use.
  if (seen.Playback) Refresh(*seen.Playback);
  exchange::WatchBots out{.MindOn = mind_, .Zones = zones_, .Listed = list_.Open, .Ranked = rank_.Open};
  // Built even with the panel closed, because goToGround sets the target and closes the panel in
  // one step.
  out.Target = TargetState(rank_, snap_, grounds_);
  if (mind_)
    if (const botmind::Mind* m = Watched(seen.Watched)) out.Mind = MindState(grounds_, at_, *m);
  if (list_.Open) out.List = ListState(seen.View, seen.Watched);
  if (rank_.Open) out.Ranking = RankingState(rank_, snap_, grounds_, FollowedLevel(seen));
  return out;
}

void BotsView::toggleList() {
  list_.Open = !list_.Open;
  // Cleared in both directions, so a reopened list does not start with the keyboard in its filter.
  list_.Focus = false;
  if (list_.Open) rank_.Open = false;
}

void BotsView::scrollList(int64_t n, const exchange::Box& view) {
  list_.First = text::SatAdd(list_.First, n);
  list_.Scroll(static_cast<int64_t>(list_.Rows(snap_.Minds).size()), ListFit(view));
}

void BotsView::toggleRanking(const Seen& seen) {
  if (rank_.Open) {
    rank_.Open = false;
    return;
  }
  rank_.Open = true;
  list_.Open = false;
  list_.Focus = false;
  // Chosen anew at each opening from the followed level; the band shown last time is not
  // remembered.
  rank_.Band = StartBand(snap_, FollowedLevel(seen));
}

void BotsView::TypeIn(const Keys& keys) {
  std::string filter = list_.Filter;
  const bool erased = widgets::TypeInto(filter, keys.Input, kFilterMax, true);
  // On a tick where the typing erased something, Return and Escape do not drop the focus.
  if (!erased && (keys.Pressed(Key::Return) || keys.Pressed(Key::KeypadEnter) || keys.Pressed(Key::Escape)))
    list_.Focus = false;
  if (filter != list_.Filter) {
    list_.Filter = std::move(filter);
    // The old position counted rows of the previous filter.
    list_.First = 0;
  }
}

bool BotsView::TakeKeys(const Keys& keys, const Seen& seen, Requests& out) {
  const auto pressed = [&](Key k) { return keys.Pressed(k); };
  const auto repeating = [&](Key k) { return widgets::Repeating(keys.Input, k); };
  // One branch runs per tick, so B wins over R when both go down together. Keys that belong to a
  // panel count only while it is open; otherwise they reach the final false and stay free for the
  // caller.
  if (pressed(Key::B)) {
    toggleList();
  } else if (pressed(Key::R)) {
    toggleRanking(seen);
  } else if (pressed(Key::Escape) && rank_.Open) {
    rank_.Open = false;
  } else if (repeating(Key::Left) && rank_.Open) {
    rankPress("band", "-1", seen, out);
  } else if (repeating(Key::Right) && rank_.Open) {
    rankPress("band", "1", seen, out);
  } else if (pressed(Key::Z)) {
    zones_ = !zones_;
  } else if (pressed(Key::I)) {
    mind_ = !mind_;
  } else if (pressed(Key::Escape) && list_.Open) {
    list_.Open = false;
    list_.Focus = false;
  } else if (repeating(Key::Down) && list_.Open) {
    scrollList(1, seen.View);
  } else if (repeating(Key::Up) && list_.Open) {
    scrollList(-1, seen.View);
  } else if (pressed(Key::PageDown) && list_.Open) {
    scrollList(ListFit(seen.View), seen.View);
  } else if (pressed(Key::PageUp) && list_.Open) {
    scrollList(-ListFit(seen.View), seen.View);
  } else {
    return false;
  }
  return true;
}

bool BotsView::Press(std::string_view action, const Seen& seen, Requests& out) {
  if (!action.starts_with(kPrefix)) return false;
  const std::string_view rest = action.substr(kPrefix.size());
  // Only the first colon after the prefix splits, so "bots:follow:Ana:x" gives the verb "follow"
  // and the argument "Ana:x". Without one, as in "bots:list", the whole rest is the verb.
  const size_t colon = rest.find(':');
  const std::string_view verb = rest.substr(0, colon);
  const std::string_view arg = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  if (verb == "list") {
    toggleList();
  } else if (verb == "close") {
    list_.Open = false;
    list_.Focus = false;
  } else if (verb == "filter") {
    list_.Focus = !list_.Focus;
  } else if (verb == "group") {
    list_.NextGroup(snap_.Minds);
  } else if (verb == "sort") {
    list_.SortBy(arg);
  } else if (verb == "scroll") {
    // An argument that is not a number leaves the position alone.
    if (const auto n = ReadInt(arg)) scrollList(*n, seen.View);
  } else if (verb == "follow") {
    list_.Open = false;
    list_.Focus = false;
    out.push_back(Follow{std::string(arg)});
  } else if (verb == "mind") {
    mind_ = !mind_;
  } else if (verb == "zones") {
    zones_ = !zones_;
  } else if (verb == "rank" || verb == "go" || verb == "band" || verb == "hunt" || verb == "untarget") {
    rankPress(verb, arg, seen, out);
  }
  return true;
}

void BotsView::rankPress(std::string_view verb, std::string_view arg, const Seen& seen, Requests& out) {
  // An unreadable number becomes 0, which leaves the band where it is and makes "go" and "hunt"
  // look for place 0.
  const int64_t n = ReadInt(arg).value_or(0);
  if (verb == "rank") {
    toggleRanking(seen);
  } else if (verb == "band") {
    rank_.Band = std::clamp<int64_t>(text::SatAdd(rank_.Band, n), 0, TopBand(snap_, FollowedLevel(seen)));
  } else if (verb == "go") {
    goToGround(n, seen, out);
  } else if (verb == "hunt") {
    followHunter(n, seen, out);
  } else if (verb == "untarget") {
    rank_.Target = 0;
  }
}

// Every check comes before the first change, so a ground that cannot be shown leaves the panel,
// the target and the requests as they were.
void BotsView::goToGround(int64_t place, const Seen& seen, Requests& out) {
  const auto it = grounds_.find(place);
  if (it == grounds_.end() || !seen.Playback || !seen.Grid) return;
  const botmind::Ground& g = it->second;
  const std::optional<MapSize> size = seen.Grid(g.Map);
  if (!size) return;
  const Tile c = GroundCenter(g);
  out.push_back(GoToGround{
      .Map = g.Map,
      .X = std::clamp<int64_t>(c.X, 1, std::max<int64_t>(1, size->Width)),
      .Y = std::clamp<int64_t>(c.Y, 1, std::max<int64_t>(1, size->Height)),
      .Zoom = FitZoom(seen.View, seen.Zoom, g),
  });
  rank_.Open = false;
  rank_.Target = place;
  // Remembered because the panel closes here and Band is chosen again when it next opens;
  // followHunter uses this copy meanwhile.
  rank_.TargetBand = rank_.Band;
}

void BotsView::followHunter(int64_t place, const Seen& seen, Requests& out) {
  const auto it = grounds_.find(place);
  if (it == grounds_.end()) return;
  const int64_t band = rank_.Open ? rank_.Band : rank_.TargetBand;
  const std::string next = NextHunter(HuntersOf(snap_.Minds, band, it->second), seen.Watched);
  // With nobody to follow, the panel stays as it is.
  if (next.empty()) return;
  rank_.Open = false;
  out.push_back(Follow{next});
}

}  // namespace tarvik::bots
