/*
 * Range checks for the survival and trade numbers. Each check returns the message of the first
 * broken rule, and records left at their zero defaults fail, so the required keys must be given.
 */
#include "model/rules/survival.h"

#include <type_traits>

#include "foundation/fields/fields.h"

namespace tarvik::rules {

Result<void> Survival::Check() const {
  std::string_view low;
  // Once low holds a key the remaining fields are skipped, so with several periods below 1 only
  // the first one visited is reported.
  fields::ForEachField<rules::Ticks>([&](std::string_view key, auto member, fields::Flags) {
    if (low.empty() && Ticks.*member < 1) low = key;
  });
  if (!low.empty()) return Fail("survival.ticks.{} must be at least 1", low);
  const rules::Amounts& a = Amounts;
  if (a.HungerStep < 1 || a.ColdPercent < 0 || a.RainPercent < 0 || a.RegenPercent < 0)
    return Fail("survival.amounts: hunger_step must be positive and percents not negative");
  if (a.Poison.Min < 0 || a.Poison.Max < a.Poison.Min)
    return Fail("survival.amounts.poison: want 0 <= min <= max");
  if (a.RegenHealthLeast < 0 || a.RegenStaminaLeast < 0)
    return Fail("survival.amounts: the least regeneration cannot be negative");
  return {};
}

Result<void> Trade::Check() const {
  if (SellDivisor < 1 || MaxBet < 0 || WinPercent < 0 || WinPercent > 100)
    return Fail("trade: want a sell_divisor of at least 1, a max_bet not negative and win_percent in 0..100");
  return {};
}

std::string Trade::CurrencyName(std::string_view id) const {
  // The map compares std::string keys, so the view is copied into one for the lookup; an id that
  // is not declared comes back unchanged.
  const auto found = Currencies.find(std::string(id));
  if (found == Currencies.end() || found->second.Name.empty()) return std::string(id);
  return found->second.Name;
}

}  // namespace tarvik::rules
