/*
 * Works the bots out from the clock whenever they are asked for, so nothing runs between requests.
 * Op replaces the plan or the speed, and now() derives who has joined, and where each one walks,
 * from the time passed. Joining goes by real time since the plan was set, walking by the bots'
 * world time, which world() adds up at the speed in force. There is no lock here: calls must come
 * one at a time, as the editor's mutex makes them.
 */
#include "sample/standin/studio_bots.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include <fmt/format.h>

namespace tarvik::standin {
namespace {

using studio::BotPlan;
using studio::Bots;

constexpr int64_t kMaxCount = 100, kMaxLevel = 40, kKept = 3;
constexpr std::string_view kNames[] = {"Alma", "Brin", "Ceda", "Duro", "Enia", "Fael", "Gora", "Huma",
                                       "Iber", "Joca", "Kira", "Lume", "Mora", "Nilo", "Osa",  "Pira"};

int64_t steadyMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Serves both as the frame of each answer and as the yardstick for a new plan, so what the studio
// is offered and what Op accepts cannot drift apart.
Bots limits(bool draft) {
  return Bots{.Draft = draft,
              .Defaults = {.Count = 10,
                           .LevelLow = 1,
                           .LevelHigh = 15,
                           .Classes = {{"guerrero", 2}, {"mago", 1}, {"cazador", 1}},
                           .Workers = 20,
                           .Trades = {"herreria"},
                           .Pvp = "low",
                           .ArenaLevel = 1,
                           .Breaks = true},
              .MaxCount = kMaxCount,
              .MaxLevel = kMaxLevel,
              .Classes = {{"guerrero", "Guerrero"}, {"mago", "Mago"}, {"cazador", "Cazador"}},
              .Trades = {{"herreria", "Herrería"}, {"carpinteria", "Carpintería"}},
              .Kept = kKept};
}

// Bot i's class: the classes take their shares of the count in order.
std::string classOf(const BotPlan& plan, const Bots& info, int64_t i) {
  // Shares are percentages, added up class by class and compared without dividing. With 50 and 50
  // for 4 bots the bounds are 200 and 400: bots 0 and 1 (0, 100) take the first class, 2 and 3
  // (200, 300) the second.
  int64_t upTo = 0;
  for (const studio::BotClass& c : info.Classes) {
    const auto share = plan.Classes.find(c.ID);
    upTo += share == plan.Classes.end() ? 0 : std::max<int64_t>(share->second, 0);
    if (i * 100 < upTo * plan.Count) return c.Name;
  }
  // Bots beyond the sum of the shares take the first class.
  return info.Classes.front().Name;
}

}  // namespace

// millis_ is declared first, so since_ can call it; real_ takes the same reading, so world time
// starts at 0.
BotsDesk::BotsDesk(std::function<int64_t()> millis)
    : millis_(millis ? std::move(millis) : steadyMillis),
      plan_{.LevelLow = 1, .LevelHigh = 1, .Pvp = "off", .ArenaLevel = 1},
      since_(millis_()),
      real_(since_) {}

int64_t BotsDesk::world() {
  const int64_t at = millis_();
  // Time already counted keeps its old speed: 10 s at speed 1 and then 2 s at speed 5 make 20 s.
  world_ += (at - real_) * speed_;
  real_ = at;
  return world_;
}

Bots BotsDesk::now(bool draft) {
  Bots bots = limits(draft);
  bots.Plan = plan_;
  bots.Speed = speed_;
  const int64_t walked = world() / 1000;
  // The first bot is there at once: 1500 ms after the plan, 1 + 1 = 2 have joined.
  const int64_t joined = std::min(plan_.Count, (millis_() - since_) / 1000 + 1);
  const int64_t workers = plan_.Count * plan_.Workers / 100;
  for (int64_t i = 0; i < joined; ++i) {
    // Each walks six tiles east and back along its street, a tile a second of its world.
    const int64_t step = (walked + i) % 12, along = step < 6 ? step : 12 - step;
    // Levels go through the range in steps of 7: from 1 to 15 the first bots get 1, 8, 15 and 7.
    const int64_t span = plan_.LevelHigh - plan_.LevelLow + 1;
    const bool working = i < workers && !plan_.Trades.empty();
    std::string doing;
    if (working) {
      const std::string& trade = plan_.Trades[size_t(i) % plan_.Trades.size()];
      for (const studio::BotTrade& t : bots.Trades)
        if (t.ID == trade) doing = "trabaja de " + t.Name;
    }
    bots.Playing.push_back(
        {.Name = i < std::ssize(kNames) ? std::string(kNames[i]) : fmt::format("Bot {}", i + 1),
         .Class = classOf(plan_, bots, i),
         .Level = plan_.LevelLow + (i * 7) % std::max<int64_t>(span, 1),
         .Map = 1,
         .MapName = i % 4 == 3 ? "" : "Ferrow",
         .X = 20 + (i % 8) * 3 + along,
         .Y = 20 + (i / 8) * 3,
         .Doing = doing});
  }
  return bots;
}

Result<studio::Reply> BotsDesk::Op(const studio::Request& r, bool draft) {
  if (r.Op == "bots_set") {
    if (!r.Plan) return Fail("bots_set: falta el plan");
    // Checked before anything is assigned, so a refused plan leaves the one in force and its
    // joining time alone.
    TRY_VOID(studio::Check(*r.Plan, limits(draft)));
    plan_ = *r.Plan;
    since_ = millis_();
  } else if (r.Op == "bots_speed") {
    if (r.Speed != 1 && r.Speed != 2 && r.Speed != 5 && r.Speed != 10)
      return Fail("velocidad {}: 1, 2, 5 o 10", r.Speed);
    // Books the time passed at the old speed; without this call it would be counted at the new
    // one.
    world();
    speed_ = r.Speed;
  } else if (r.Op != "bots") {
    return Fail("studio: {} no es una operación de este servidor", r.Op);
  }
  return studio::Reply{.OK = true, .Bots = now(draft)};
}

}  // namespace tarvik::standin
