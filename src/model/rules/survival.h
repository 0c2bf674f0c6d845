// Survival (rules/survival.toml: the periods and sizes of the server's periodic effects) and
// trade (rules/trade.toml: selling, betting, the bank and the currencies a game declares).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "model/world/place.h"

namespace tarvik::rules {

// Periods in game ticks, each at least 1.
struct Ticks {
  // The zero defaults lie below the least period, so a key that is left out fails Survival::Check
  // instead of giving a period of 0.
  int64_t Health = 0, RestingHealth = 0, Stamina = 0, RestingStamina = 0, Thirst = 0, Hunger = 0, Cold = 0,
          Poison = 0, Invisible = 0, Paralysis = 0, Summon = 0, Buff = 0, Debuff = 0, Stupid = 0, Blind = 0;
  // Pairs each file key with its member. The comma operator runs the calls from left to right; a
  // member without a pair here is invisible to code that walks the fields, including the loop in
  // Survival::Check.
  static constexpr auto Fields(auto& f) {
    using T = Ticks;
    return f("health", &T::Health), f("resting_health", &T::RestingHealth), f("stamina", &T::Stamina),
           f("resting_stamina", &T::RestingStamina), f("thirst", &T::Thirst), f("hunger", &T::Hunger),
           f("cold", &T::Cold), f("poison", &T::Poison), f("invisible", &T::Invisible),
           f("paralysis", &T::Paralysis), f("summon", &T::Summon), f("buff", &T::Buff),
           f("debuff", &T::Debuff), f("stupid", &T::Stupid), f("blind", &T::Blind);
  }
};

struct Amounts {
  // Must be at least 1, so unlike the percents it cannot be left at its default.
  int64_t HungerStep = 0;
  int64_t ColdPercent = 0;
  world::Range ColdDressed;
  world::Range ColdNaked;
  int64_t RainPercent = 0;
  // Checked as 0 <= min <= max: 0 to 0 passes, 5 to 5 passes, 5 to 3 is refused.
  world::Range Poison;
  world::Range Burn;
  world::Range BurnTicks;
  int64_t BurnSound = 0;
  int64_t BurnEvery = 0;
  int64_t RegenPercent = 0;
  // This and the stamina least may be 0 but not negative.
  int64_t RegenHealthLeast = 0;
  int64_t RegenStaminaLeast = 0;
  static constexpr auto Fields(auto& f) {
    using A = Amounts;
    return f("hunger_step", &A::HungerStep), f("cold_percent", &A::ColdPercent),
           f("cold_dressed", &A::ColdDressed), f("cold_naked", &A::ColdNaked),
           f("rain_percent", &A::RainPercent), f("poison", &A::Poison), f("burn", &A::Burn),
           f("burn_ticks", &A::BurnTicks), f("burn_sound", &A::BurnSound), f("burn_every", &A::BurnEvery),
           f("regen_percent", &A::RegenPercent), f("regen_health_least", &A::RegenHealthLeast),
           f("regen_stamina_least", &A::RegenStaminaLeast);
  }
};

struct Survival {
  // The member hides the type of the same name inside this struct, so code in its methods has to
  // write rules::Ticks and rules::Amounts when it means the types.
  rules::Ticks Ticks;
  rules::Amounts Amounts;
  Result<void> Check() const;
  static constexpr auto Fields(auto& f) {
    return f("ticks", &Survival::Ticks), f("amounts", &Survival::Amounts);
  }
};

struct Currency {
  std::string Name;  // may be empty
  static constexpr auto Fields(auto& f) { return f("name", &Currency::Name); }
};

struct Trade {
  // Has to be at least 1, which keeps a division by it defined; the default 0 is refused by Check.
  int64_t SellDivisor = 0;
  int64_t MaxBet = 0;
  // Both ends of 0..100 are accepted.
  int64_t WinPercent = 0;
  bool BankOnDoubleClick = false;
  bool NewbieSells = false;
  std::map<std::string, Currency> Currencies;  // by id; gold is not among them

  Result<void> Check() const;
  // How shops word a currency: its name, else its id.
  std::string CurrencyName(std::string_view id) const;

  static constexpr auto Fields(auto& f) {
    using T = Trade;
    return f("sell_divisor", &T::SellDivisor), f("max_bet", &T::MaxBet), f("win_percent", &T::WinPercent),
           f("bank_on_double_click", &T::BankOnDoubleClick), f("newbie_sells", &T::NewbieSells),
           f("currencies", &T::Currencies);
  }
};

}  // namespace tarvik::rules
