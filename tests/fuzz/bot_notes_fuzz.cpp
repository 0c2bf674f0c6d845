// Bots' note lines from hostile bytes (lines ended by zero bytes), folded into a snapshot; then
// the ranking's questions, every record written back as JSON, and the spectator's state record
// built from the minds and encoded: errors are values, nothing throws or crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/json/json.h"
#include "game/botmind/notes.h"
#include "input_parts.h"
#include "scripting/exchange/states.h"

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
  return 0;
}
