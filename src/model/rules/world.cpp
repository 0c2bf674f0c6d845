/*
 * Answers questions the world rules settle at run time (how dark it is, how far a priest attends,
 * which word frees a stuck player) and validates the whole record. World::Check also runs the
 * checks of Priests and Unstuck, so one call covers them, and it stops at the first failure.
 */
#include "model/rules/world.h"

#include <type_traits>

#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/unicode.h"

namespace tarvik::rules {
namespace {

// The key of the first resource number below its least (1, or 0 where the field allows it).
template <class Record>
void firstUnnamed(const Record& record, std::string_view& key) {
  // A key that is already set is kept, so one view can be passed through several records in turn
  // and still name the first fault.
  fields::ForEachField<Record>([&](std::string_view name, auto member, fields::Flags flags) {
    using M = std::remove_cvref_t<decltype(record.*member)>;
    // Decided at compile time, so members of other types are never compared with an integer.
    if constexpr (std::is_same_v<M, int64_t>) {
      const int64_t least = fields::Has(flags, kMayBeZero) ? 0 : 1;
      if (key.empty() && record.*member < least) key = name;
    }
  });
}

bool isPlace(const world::Position& p) {
  return p.Map >= 1 && p.X >= 1 && p.X <= 4096 && p.Y >= 1 && p.Y <= 4096;
}

}  // namespace

// Returns Darkness inside the night and 0 outside it. With From 20, To 6 and an offset of -3, the
// time 3600 becomes -7200 local, hour -2, then 22 after adding 24, which is dark.
int64_t Night::Dark(int64_t unixSeconds) const {
  if (Darkness == 0) return 0;
  // Wide arithmetic: the offset comes from a file and the time from the caller.
  const __int128 local = static_cast<__int128>(unixSeconds) + static_cast<__int128>(UTCOffset) * 3600;
  int64_t hour = static_cast<int64_t>((local / 3600) % 24);
  if (hour < 0) hour += 24;
  bool dark = false;
  // To is exclusive. When From equals To neither branch runs, and it is never dark.
  if (From < To) {
    dark = From <= hour && hour < To;
  } else if (From > To) {
    // The night crosses midnight, so an hour needs to meet only one of the two bounds.
    dark = hour >= From || hour < To;
  }
  return dark ? Darkness : 0;
}

// A creature's own entry wins even over a click: with 42 set to 3 and Click at 5, clicking
// creature 42 gives 3. After that comes Click if set, then Reach, then 10.
int64_t Priests::Attends(int64_t npc, bool byClick) const {
  if (const auto found = ByNPC.find(std::to_string(npc)); found != ByNPC.end()) return found->second;
  if (byClick && Click > 0) return Click;
  return Reach > 0 ? Reach : 10;
}

Result<void> Priests::Check() const {
  if (Reach < 0 || Click < 0) return Fail("world.priests: want no negative reach");
  for (const auto& [key, reach] : ByNPC) {
    // Keys are text in the file, so each must parse as a number of at least 1.
    const auto npc = text::ParseInt(key);
    if (!npc || *npc < 1 || reach < 1)
      return Fail("world.priests.by_npc: {} = {} is not a creature number and a reach", text::Q(key), reach);
  }
  return {};
}

// Lowercased, so whatever is compared with it must be lowercase too.
std::string Unstuck::Name() const {
  return text::ToLower(Command.empty() ? std::string_view("destrabar") : Command);
}

Result<void> Unstuck::Check() const {
  if (Cooldown < 0 || Held < 0 || Peace < 0)
    return Fail("world.unstuck: want no negative cooldown, held nor peace");
  // An empty command passes, and Name then falls back to its default word.
  if (Command.find_first_of("/ \t") != std::string::npos)
    return Fail("world.unstuck.command: {} is not one word typed after the slash", text::Q(Command));
  return {};
}

Result<void> World::Check() const {
  const rules::Night& n = Night;
  if (n.Darkness < 0 || n.Darkness > 255 || n.From < 0 || n.From > 23 || n.To < 0 || n.To > 23 ||
      n.UTCOffset < -12 || n.UTCOffset > 14)
    return Fail("world.night: hours from 0 to 23, an offset from -12 to 14 and darkness up to 255");
  std::string_view unnamed;
  firstUnnamed(Sounds, unnamed);
  firstUnnamed(Effects, unnamed);
  firstUnnamed(Creatures, unnamed);
  firstUnnamed(Ghost, unnamed);
  if (!unnamed.empty()) return Fail("world: {} must name a resource", unnamed);
  // Phrased as a negated range so that a value which compares false with everything, such as a
  // NaN, is refused too.
  if (!(Ghost.Speed >= 0 && Ghost.Speed <= 4))
    return Fail("world.ghost.speed: want a factor from 0 (the pace of the living) to 4");
  const WorldItems& i = Items;
  // Portal, magic lute and gods' ring may be 0; the other four may not.
  if (i.Gold < 1 || i.Teleport < 1 || i.Firewood < 1 || i.Campfire < 1 || i.Portal < 0 || i.MagicLute < 0 ||
      i.GodsRing < 0)
    return Fail("world.items: every item must be named");
  std::string_view notPlace;
  fields::ForEachField<WorldPlaces>([&](std::string_view key, auto member, fields::Flags) {
    if (notPlace.empty() && !isPlace(Places.*member)) notPlace = key;
  });
  if (!notPlace.empty()) return Fail("world.places.{} is not a place", notPlace);
  const PartyRules& p = Party;
  // A max_percent of 0 skips the comparison with min_percent: 30 and 0 pass, while 30 and 20 are
  // refused.
  if (p.Gap() < 0 || p.JoinReach < 0 || p.Power < 0 || p.MinPercent < 0 || p.MaxPercent < 0 ||
      p.MaxPercent > 100 || (p.MaxPercent > 0 && p.MaxPercent < p.MinPercent))
    return Fail(
        "world.party: want no negative numbers and shares from min_percent to max_percent, at most 100");
  TRY_VOID(Priests.Check());
  TRY_VOID(Unstuck.Check());
  // Odds of 0 are accepted, but the list of sounds must still have an entry.
  if (Ambient.OutOf < 1 || Ambient.Odds < 0 || Ambient.Sounds.empty())
    return Fail("world.ambient: want odds out of a positive number and some sounds");
  return {};
}

}  // namespace tarvik::rules
