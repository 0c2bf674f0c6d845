// The engine's extension payloads that a spectator's server sends, and the replay commands, from
// arbitrary bytes: a playback state, a replay command, a watched bank and a recipe's needs, one
// after another, each ended by a zero byte. Whatever reads writes back, through the builders the
// other side uses, to a text that reads back the same; an accepted bank is a bare number in
// range, and accepted needs, written as the server writes them, read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "input_parts.h"
#include "wire/protocol/extensions.h"

namespace {

using namespace tarvik;

bool same(const protocol::Playback& a, const protocol::Playback& b) {
  return a.At == b.At && a.Total == b.Total && a.Speed == b.Speed && a.Paused == b.Paused;
}

bool same(const protocol::PlaybackLine& a, const protocol::PlaybackLine& b) {
  return a.Pause == b.Pause && a.Speed == b.Speed && a.GoTo == b.GoTo;
}

void checkPlayback(std::string_view payload) {
  const auto playback = protocol::ParsePlayback(payload);
  if (!playback) return;
  if (playback->At < playback->At.zero() || playback->Total < playback->At || playback->Speed <= 0)
    std::abort();
  const protocol::Ext ext = protocol::PlaybackExt(*playback);
  if (ext.Name != protocol::kPlaybackExt) std::abort();
  const auto again = protocol::ParsePlayback(ext.Payload);
  if (!again || !same(*playback, *again)) std::abort();
}

// The command that asks for what the line asks for.
protocol::Command commandOf(const protocol::PlaybackLine& line) {
  if (line.Pause != 0) return protocol::PlaybackPause(/*paused=*/line.Pause < 0);
  if (line.GoTo) return protocol::PlaybackGo(*line.GoTo);
  return protocol::PlaybackSpeed(line.Speed);
}

void checkLine(std::string_view text) {
  const auto line = protocol::ParsePlaybackLine(text);
  if (!line) return;
  // One request at a time: a pause or continue, a speed, or a position.
  const int asks = (line->Pause != 0) + (line->Speed != 0) + line->GoTo.has_value();
  if (asks != 1 || line->Pause < -1 || line->Pause > 1 || line->Speed < 0) std::abort();
  const auto again = protocol::ParsePlaybackLine(commandOf(*line).Text);
  if (!again || !same(*line, *again)) std::abort();
}

void checkBank(std::string_view payload) {
  const auto gold = protocol::ParseWatchedBank(payload);
  if (!gold) return;
  if (*gold < 0 || payload.empty() || payload.find_first_of(" \t\r\n\v\f") != std::string_view::npos)
    std::abort();
  const auto again = protocol::ParseWatchedBank(std::to_string(*gold));
  if (again != gold) std::abort();
}

void checkCraftNeeds(std::string_view payload) {
  const auto needs = protocol::ParseCraftNeeds(payload);
  if (!needs) return;
  nlohmann::json written = nlohmann::json::object();
  for (const auto& [item, list] : *needs) {
    nlohmann::json& entries = written[std::to_string(item)] = nlohmann::json::array();
    for (const protocol::CraftNeed& need : list) {
      if (need.Amount < 0) std::abort();
      entries.push_back({{"name", need.Name}, {"amount", need.Amount}, {"icon", need.Icon}});
    }
  }
  const auto again = protocol::ParseCraftNeeds(written.dump());
  if (!again || again->size() != needs->size()) std::abort();
  for (const auto& [item, list] : *needs) {
    const auto found = again->find(item);
    if (found == again->end() || found->second.size() != list.size()) std::abort();
    for (size_t i = 0; i < list.size(); ++i) {
      const protocol::CraftNeed& a = list[i];
      const protocol::CraftNeed& b = found->second[i];
      if (a.Name != b.Name || a.Amount != b.Amount || a.Icon != b.Icon) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  checkPlayback(fuzz::NextPart(input));
  checkLine(fuzz::NextPart(input));
  checkBank(fuzz::NextPart(input));
  checkCraftNeeds(fuzz::NextPart(input));
  return 0;
}
