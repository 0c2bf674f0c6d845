// The watched bot's mind panel: its goal, where it goes and why, its sheet, its wood account,
// the deals it made by word and its last choice of a training ground, as the kit draws them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/botmind/notes.h"
#include "game/recording/recording.h"
#include "scripting/exchange/states.h"

namespace tarvik::bots {

exchange::WatchMind MindState(const std::map<int64_t, botmind::Ground>& grounds, recording::Span now,
                              const botmind::Mind& mind);
// The goal's text with "el mapa N" replaced by its ground's name, for hunting goals.
std::string GoalText(const std::map<int64_t, botmind::Ground>& grounds, const botmind::Goal& goal);
std::vector<std::string> Sheet(const botmind::Mind& mind);
exchange::WatchPick PickState(const std::map<int64_t, botmind::Ground>& grounds, recording::Span now,
                              const botmind::Pick& pick);
exchange::WatchDeal DealState(recording::Span now, const botmind::Deal& deal);
std::string ShareWords(int64_t percent);
std::string Ordinal(int64_t n);

struct Wood {
  std::vector<std::string> Lines;
  std::string Partners;
  std::vector<std::string> With;
};
Wood WoodState(const botmind::Mind& mind);

}  // namespace tarvik::bots
