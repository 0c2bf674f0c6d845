/*
 * Brings a bot plan within the limits the server reports and works out how the form's controls
 * move its numbers. Percents carries the class arithmetic: NormalPlan uses it to share out a whole
 * plan, SetShare to spread what one class leaves free, and both key the weights by position in
 * info.Classes, so ties fall in the server's order. SetPlanField stores plain numbers much as
 * given, so ClampPlan has to run after it; NormalPlan clamps by itself. Nothing is kept between
 * calls: plans are edited in place or returned as copies.
 */
#include "ui/studio/bots_plan.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "foundation/text/numbers.h"

namespace tarvik::studiomode {
namespace {

using studio::BotPlan;
using studio::Bots;

// The server's highest level, at least 1.
int64_t topLevel(const Bots& info) { return std::max<int64_t>(info.MaxLevel, 1); }

// A class the plan doesn't name has share 0, so callers can ask for whatever id the server lists.
int64_t shareOf(const BotPlan& plan, std::string_view id) {
  const auto found = plan.Classes.find(std::string(id));
  return found == plan.Classes.end() ? 0 : found->second;
}

// What follows the prefix is taken whole as the id, so an id may hold dots itself.
constexpr std::string_view kClassPrefix = "class.";

}  // namespace

std::map<size_t, int64_t> Percents(const std::map<size_t, int64_t>& weights) {
  // A weight of up to 2^63 times 100, summed over many classes, needs more than 64 bits.
  using Wide = __int128;
  // Negative weights must count as 0 here as well as in the scaling below: 3, -5, 1 has to sum to
  // 4 to give 75, 0, 25.
  Wide sum = 0;
  for (const auto& [index, weight] : weights) sum += std::max<int64_t>(weight, 0);
  std::map<size_t, int64_t> shares;
  // Leaving here keeps the division below from dividing by zero.
  if (sum == 0) {
    for (const auto& [index, weight] : weights) shares[index] = 0;
    return shares;
  }
  struct Rest {
    size_t Index;
    Wide Remainder;
  };
  std::vector<Rest> rests;
  int64_t left = 100;
  // Shares are rounded down and the remainders kept: weights 1, 1, 1 give 33 each with remainder
  // 1, which leaves one point to hand out.
  for (const auto& [index, weight] : weights) {
    const Wide scaled = Wide(std::max<int64_t>(weight, 0)) * 100;
    const auto share = int64_t(scaled / sum);
    shares[index] = share;
    left -= share;
    rests.push_back({index, scaled % sum});
  }
  // rests is filled in index order and the sort is stable, which is what settles ties.
  std::ranges::stable_sort(rests, [](const Rest& a, const Rest& b) { return a.Remainder > b.Remainder; });
  // Fewer points are left than there are nonzero remainders, so one pass is enough and a class of
  // weight 0 gets none.
  for (size_t i = 0; i < rests.size() && left > 0; ++i, --left) ++shares[rests[i].Index];
  return shares;
}

void ClampPlan(BotPlan& plan, const Bots& info) {
  const int64_t top = topLevel(info);
  // A negative MaxCount reads as 0, so the upper bound can't fall below the lower one.
  plan.Count = std::min(std::max<int64_t>(plan.Count, 0), std::max<int64_t>(info.MaxCount, 0));
  plan.LevelLow = std::min(std::max<int64_t>(plan.LevelLow, 1), top);
  // Needs LevelLow already clamped: high is raised to it, then cut to top, so 50 and 3 under a top
  // of 40 become 40 and 40.
  plan.LevelHigh = std::min(std::max(plan.LevelHigh, plan.LevelLow), top);
  plan.Workers = std::clamp<int64_t>(plan.Workers, 0, 100);
  plan.Arena = std::clamp<int64_t>(plan.Arena, 0, 20);
  plan.ArenaLevel = std::min(std::max<int64_t>(plan.ArenaLevel, 1), top);
}

BotPlan NormalPlan(const BotPlan& plan, const Bots& info) {
  BotPlan out = plan;
  std::map<size_t, int64_t> weights;
  // Classes the server doesn't list are left out before sharing: a 3, b 1 and an unlisted 9 become
  // 75 and 25.
  for (size_t i = 0; i < info.Classes.size(); ++i)
    weights[i] = std::max<int64_t>(shareOf(plan, info.Classes[i].ID), 0);
  const std::map<size_t, int64_t> shares = Percents(weights);
  out.Classes.clear();
  for (size_t i = 0; i < info.Classes.size(); ++i) out.Classes[info.Classes[i].ID] = shares.at(i);
  ClampPlan(out, info);
  return out;
}

void SetShare(BotPlan& plan, const Bots& info, std::string_view id, int64_t value) {
  int64_t v = std::clamp<int64_t>(value, 0, 100);
  // With an id the server doesn't list, all its classes land among the others.
  std::map<size_t, int64_t> others;
  for (size_t i = 0; i < info.Classes.size(); ++i)
    if (info.Classes[i].ID != id) others[i] = shareOf(plan, info.Classes[i].ID);
  // A lone class has no other to take the rest, so it stays at 100 whatever was asked.
  if (others.empty()) v = 100;
  // Others that are all at 0 have no proportion to keep and get equal weights: 100, 0, 0 with the
  // first set to 95 becomes 95, 3, 2.
  bool none = true;
  for (const auto& [index, share] : others) none = none && share <= 0;
  if (none)
    for (auto& [index, share] : others) share = 1;
  const std::map<size_t, int64_t> p = Percents(others);
  // Rounding down can fall short of 100: from 40, 40, 20 with the first set to 33, the others take
  // 67 and 33 percent of the remaining 67, that is 44 and 22, 99 in all.
  for (size_t i = 0; i < info.Classes.size(); ++i) {
    const std::string& klass = info.Classes[i].ID;
    // p has no entry for the class being set, so the comparison must come before p.at(i), which
    // would throw.
    plan.Classes[klass] = klass == id ? v : (100 - v) * p.at(i) / 100;
  }
  if (others.empty()) return;
  int64_t total = 0;
  for (const auto& [klass, share] : plan.Classes) total = text::SatAdd(total, share);
  if (total == 100) return;
  // The difference goes to the largest of the others, the first one on a tie: the 44 above becomes
  // 45.
  size_t largest = others.begin()->first;
  for (const auto& [index, share] : p)
    if (share > p.at(largest)) largest = index;
  int64_t& rest = plan.Classes[info.Classes[largest].ID];
  rest = text::SatAdd(rest, text::SatSub(100, total));
}

int64_t PlanField(const BotPlan& plan, std::string_view name) {
  if (name == "count") return plan.Count;
  if (name == "low") return plan.LevelLow;
  if (name == "high") return plan.LevelHigh;
  if (name == "workers") return plan.Workers;
  if (name == "arena") return plan.Arena;
  if (name == "arenalevel") return plan.ArenaLevel;
  if (name.starts_with(kClassPrefix)) return shareOf(plan, name.substr(kClassPrefix.size()));
  return 0;
}

void SetPlanField(BotPlan& plan, const Bots& info, std::string_view name, int64_t value) {
  if (name.size() >= kClassPrefix.size() && name.starts_with(kClassPrefix))
    return SetShare(plan, info, name.substr(kClassPrefix.size()), value);
  // The end being set wins and the other gives way: low 55 on 5 to 10 makes 55 to 55, for
  // ClampPlan to cut.
  if (name == "low") {
    plan.LevelLow = value;
    plan.LevelHigh = std::max(plan.LevelHigh, value);
  } else if (name == "high") {
    const int64_t high = std::max<int64_t>(value, 1);
    plan.LevelHigh = high;
    plan.LevelLow = std::min(plan.LevelLow, high);
  } else if (name == "arena") {
    plan.Arena = value;
  } else if (name == "count") {
    plan.Count = value;
  } else if (name == "workers") {
    plan.Workers = value;
  } else if (name == "arenalevel") {
    plan.ArenaLevel = value;
  }
}

int64_t CountStep(int64_t n) {
  if (n < 20) return 1;
  if (n < 100) return 5;
  // Comparing with n / 100 keeps step * 10 within 64 bits even for the largest n; 999 gives 10,
  // 1000 gives 100.
  int64_t step = 1;
  while (step <= n / 100) step *= 10;
  return step;
}

int64_t NudgeStep(std::string_view name, int64_t value, bool up) {
  if (name == "workers" || name.starts_with(kClassPrefix)) return 5;
  // Going down uses the step of the number just below, so it retraces the way up: 95 goes up by 5
  // to 100, and 100 goes down by CountStep(99), 5, to 95.
  if (name == "count") return up ? CountStep(value) : CountStep(std::max<int64_t>(text::SatSub(value, 1), 0));
  return 1;
}

bool SamePlan(const BotPlan& form, const Bots& info) {
  // The form is taken as it stands, so a class missing from it counts as a difference even at
  // share 0.
  const BotPlan plan = NormalPlan(info.Plan, info);
  if (form.Classes.size() != plan.Classes.size()) return false;
  for (const auto& [klass, share] : plan.Classes) {
    const auto found = form.Classes.find(klass);
    if (found == form.Classes.end() || found->second != share) return false;
  }
  // Sorted copies make the order irrelevant, while a trade listed twice still counts twice.
  std::vector<std::string> a = form.Trades, b = plan.Trades;
  std::ranges::sort(a);
  std::ranges::sort(b);
  return form.Count == plan.Count && form.LevelLow == plan.LevelLow && form.LevelHigh == plan.LevelHigh &&
         form.Reuse == plan.Reuse && form.Workers == plan.Workers && form.WorkersTrain == plan.WorkersTrain &&
         a == b && form.Pvp == plan.Pvp && form.Arena == plan.Arena && form.ArenaLevel == plan.ArenaLevel &&
         form.Breaks == plan.Breaks;
}

std::string BotsSaid(const Bots* bots, const BotPlan& sent) {
  // Without a reading the notice speaks of the draft.
  const std::string_view where = bots == nullptr || bots->Draft ? "en el borrador" : "con los jugadores";
  if (sent.Count == 0) return "Los bots se van.";
  if (sent.Count == 1) return fmt::format("Listo: un bot entra a jugar {}.", where);
  return fmt::format("Listo: {} bots entran a jugar {}, de a uno por segundo.", sent.Count, where);
}

std::string SpeedSaid(int64_t speed, const Bots* bots) {
  const std::string_view who = bots == nullptr || bots->Draft ? "El borrador" : "El servidor";
  if (speed == 1) return fmt::format("{} vuelve a la velocidad normal.", who);
  return fmt::format("{} corre x{}: todo pasa {} veces más rápido.", who, speed, speed);
}

}  // namespace tarvik::studiomode
