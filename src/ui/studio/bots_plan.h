// The bots form's arithmetic: a plan kept within the server's limits, class shares that add up
// to 100 by largest remainder, one share set with the others rescaled, the count's step, the
// comparison with the plan in force and the notices after a change. Pure functions over the
// editor protocol's records, so the tab and its tests share them.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "creator/studio/entries.h"

namespace tarvik::studiomode {

// The speeds the server offers, times normal.
inline constexpr int64_t kBotSpeeds[] = {1, 2, 5, 10};

// Whole percents adding up to 100 (all 0 when every weight is 0), by largest remainder: ties go to
// the lower index. Negative weights count as 0. Computed wide, so any int64 weight is safe.
std::map<size_t, int64_t> Percents(const std::map<size_t, int64_t>& weights);

// A copy of the plan within the limits of `info`: exactly the server's classes, their shares
// normalised, the numbers clamped.
studio::BotPlan NormalPlan(const studio::BotPlan& plan, const studio::Bots& info);
// The numbers of the plan clamped to the limits of `info`; the classes stay as they are.
void ClampPlan(studio::BotPlan& plan, const studio::Bots& info);
// Sets one class's share to `value` and rescales the others so the whole is 100.
void SetShare(studio::BotPlan& plan, const studio::Bots& info, std::string_view id, int64_t value);

// A form field by name ("count", "low", "high", "workers", "arena", "arenalevel", "class.<id>");
// 0 for any other name.
int64_t PlanField(const studio::BotPlan& plan, std::string_view name);
// Writes a form field by name (the level pair kept in order); other names change nothing.
void SetPlanField(studio::BotPlan& plan, const studio::Bots& info, std::string_view name, int64_t value);
// How far "+" and "−" move the bots' count from n: 1 below 20, 5 up to 99, then a tenth of
// the power of ten at or below n (10 from 100, 100 from 1000, ...).
int64_t CountStep(int64_t n);
// The step of a field up or down from its value.
int64_t NudgeStep(std::string_view name, int64_t value, bool up);

// Whether a form equals the normalised plan in force (trades in any order).
bool SamePlan(const studio::BotPlan& form, const studio::Bots& info);

// The notices after an apply and after a speed change.
std::string BotsSaid(const studio::Bots* bots, const studio::BotPlan& sent);
std::string SpeedSaid(int64_t speed, const studio::Bots* bots);

}  // namespace tarvik::studiomode
