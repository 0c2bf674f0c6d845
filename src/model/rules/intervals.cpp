/*
 * Checks that the intervals lie in range, from 1 for the basic ones and from 0 for the finer pace.
 * The field lists are walked by a visitor that remembers the first offender, so the error can name
 * its key and value.
 */
#include "model/rules/intervals.h"

#include <string_view>
#include <type_traits>

#include "foundation/fields/fields.h"

namespace tarvik::rules {
namespace {

// Walks int64 fields of a field list and returns the first outside [least, 60000].
template <class Owner>
struct FirstOutside {
  const Owner& record;
  int64_t least;
  std::string_view key;
  int64_t value = 0;
  template <class M>
  int operator()(std::string_view name, M Owner::* member, fields::Flags = fields::kNone) {
    if constexpr (std::is_same_v<M, int64_t>) {
      const int64_t v = record.*member;
      // An empty key means nothing has been found yet; later offenders do not overwrite the first.
      if (key.empty() && (v < least || v > 60000)) key = name, value = v;
    }
    return 0;
  }
};

}  // namespace

Result<void> Pace::Check() const {
  FirstOutside<Pace> walk{*this, 0, {}};
  Pace::Fields(walk);
  if (!walk.key.empty()) return Fail("intervals.{} = {}: want between 0 and 60000", walk.key, walk.value);
  // A least time alone, such as ComboAttackLeast 500 with ComboAttackAfterSpell 0, would belong to
  // a combo that is off.
  if ((ComboAttackLeast > 0 && ComboAttackAfterSpell == 0) ||
      (ComboSpellLeast > 0 && ComboSpellAfterAttack == 0))
    return Fail("intervals: a combo's least_ms needs its combo");
  return {};
}

Result<void> Intervals::Check() const {
  FirstOutside<Intervals> walk{*this, 1, {}};
  Intervals::Own(walk);
  if (!walk.key.empty()) return Fail("intervals.{} = {}: want between 1 and 60000", walk.key, walk.value);
  // Qualified, because a plain Check() would call this method again without end.
  return Pace::Check();
}

}  // namespace tarvik::rules
