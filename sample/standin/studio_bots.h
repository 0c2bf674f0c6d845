// The stand-in's bots: the plan in force, the speed of the bots' world and a few bots that join
// one a second and walk up and down the town's streets, for the studio's "bots", "bots_set" and
// "bots_speed". The classes and trades are the sample world's.
#pragma once

#include <cstdint>
#include <functional>

#include "creator/studio/request.h"
#include "foundation/error/error.h"

namespace tarvik::standin {

class BotsDesk {
 public:
  // `millis` is the time in milliseconds; the steady clock's when absent.
  explicit BotsDesk(std::function<int64_t()> millis = nullptr);
  // One of the three requests; `draft` says the server has a draft world.
  Result<studio::Reply> Op(const studio::Request& request, bool draft);

 private:
  studio::Bots now(bool draft);
  int64_t world();  // the bots' world time, which runs `speed_` times faster

  std::function<int64_t()> millis_;
  studio::BotPlan plan_;
  int64_t speed_ = 1;
  int64_t since_ = 0;  // when the plan was applied
  int64_t real_ = 0, world_ = 0;
};

}  // namespace tarvik::standin
