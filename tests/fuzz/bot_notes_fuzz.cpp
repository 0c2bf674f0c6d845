// Bots' note lines from hostile bytes (lines ended by zero bytes), folded into a snapshot; then
// the ranking's questions, every record written back as JSON, and the spectator's state record
// built from the minds and encoded; then the bots view over the same notes: its list, mind panel,
// ranking and target card for every bot and ground, with typing and presses, encoded in the state
// record: errors are values, nothing throws or crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/json/json.h"
#include "foundation/text/utf8.h"
#include "game/botmind/notes.h"
#include "input_parts.h"
#include "scripting/exchange/states.h"
#include "ui/spectator/bots/bots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  std::span<const uint8_t> input(data, size);
  auto texts = std::make_shared<std::vector<std::string>>();
  const std::string_view catalog = fuzz::NextPart(input);
  while (!input.empty() && texts->size() < 512) texts->emplace_back(fuzz::NextPart(input));
  std::vector<recording::Bytes> lines;
  for (const auto& t : *texts)
    lines.emplace_back(texts, std::span(reinterpret_cast<const uint8_t*>(t.data()), t.size()));

  const auto grounds = botmind::DecodeCatalog(catalog);
  botmind::Notes notes(grounds && grounds->Grounds ? *grounds->Grounds : std::vector<botmind::Ground>{},
                       [&](recording::Span) { return lines; });
  const botmind::Snapshot snap = notes.At(recording::Span{});
  if (snap.Empty() != (snap.Minds.empty() && !snap.Board && !snap.Ranking)) std::abort();

  if (snap.Ranking) {
    const auto& ranking = *snap.Ranking;
    const int64_t last = ranking.Last();
    for (int64_t i = -1; i <= last + 1 && i < 64; ++i)
      if (const auto* band = ranking.Band(i);
          band && band->Good(ranking.GoodShare).size() != band->Ranking.size())
        std::abort();
    (void)json::Encode(ranking);
  }
  if (snap.Board) (void)json::Encode(*snap.Board);

  exchange::WatchState state;
  for (const auto& [id, mind] : snap.Minds) {
    if (mind.ID != id) std::abort();
    (void)json::Encode(mind);
    (void)botmind::WhyText(mind.Pick ? mind.Pick->Why : mind.Goal.Why);
    (void)botmind::BandOf(mind.Level);
    if (mind.Pick) (void)json::Encode(*mind.Pick);
    state.Name = mind.Name;
    state.About = mind.Class;
    state.Doing = mind.Goal.Text;
    state.Level = mind.Level;
    state.Gold = mind.Gold;
    state.Bank = mind.Bank;
    state.Spells = mind.Spells;
    if (mind.Vault) {
      state.Vault.emplace();
      for (const auto& stack : *mind.Vault)
        state.Vault->push_back({.Name = stack.Name, .Amount = stack.Amount});
    }
  }
  (void)json::Encode(state);

  // The bots view as the spectator screen drives it, on a map view whose size the catalogue's
  // length picks, so that small windows are reached too.
  bots::BotsView view(notes, [] { return std::chrono::steady_clock::time_point{}; });
  bots::Seen seen{.Playback = recording::Span{},
                  .View = {0, 0, int64_t(catalog.size() % 1700), int64_t(catalog.size() % 1000)},
                  .Grid = [](int64_t map) -> std::optional<bots::MapSize> {
                    if (map % 2 == 0) return std::nullopt;
                    return bots::MapSize{.Width = map % 300, .Height = map % 7};
                  }};
  bots::Requests out;
  const auto frame = [&] {
    state.Bots = view.State(seen);
    if (state.Bots->List &&
        state.Bots->List->Rows.size() > size_t(std::max<int64_t>(state.Bots->List->Fit, 0)))
      std::abort();
    (void)json::Encode(state);
  };
  frame();
  view.Press("bots:list", seen, out);
  view.Press("bots:filter", seen, out);
  gfx::Input typed;
  typed.Typed = texts->empty() ? "" : texts->front();
  const bots::Keys keys{.Input = typed, .Pressed = [](gfx::Key) { return false; }};
  view.TypeIn(keys);
  if (text::CountCodePoints(view.List().Filter) > bots::kFilterMax) std::abort();
  frame();
  for (const auto& c : bots::Columns()) {
    view.Press("bots:sort:" + std::string(c.Key), seen, out);
    view.Press("bots:group", seen, out);
    frame();
  }
  for (const auto& t : *texts) {
    view.Press("bots:scroll:" + t, seen, out);
    view.Press("bots:band:" + t, seen, out);
  }
  frame();
  for (const auto& [id, mind] : snap.Minds) {
    seen.Watched = mind.Name;
    view.Press("bots:rank", seen, out);
    frame();
    view.Press("bots:go:" + std::to_string(mind.Goal.Place), seen, out);
    view.Press("bots:hunt:" + std::to_string(mind.Goal.Place), seen, out);
    frame();
    view.Press("bots:rank", seen, out);
    frame();
  }
  for (const auto& g : notes.Grounds()) {
    view.Press("bots:go:" + std::to_string(g.Place), seen, out);
    view.Press("bots:hunt:" + std::to_string(g.Place), seen, out);
    frame();
  }
  for (const auto& r : out)
    if (const auto* go = std::get_if<bots::GoToGround>(&r);
        go && (go->X < 1 || go->Y < 1 || go->Zoom < 0 || go->Zoom > 4))
      std::abort();
  return 0;
}
