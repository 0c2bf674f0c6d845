/*
 * Reads the section files of a game's rules into one Rules value and checks the result. ReadRules
 * walks kSections in order, fetches each text through the caller's reader and hands it to that
 * section's decoder; LoadRules is the same with a reader over a folder. The sections are checked
 * together once all are decoded. Binding to a schema is a separate later step, which only the free
 * Check() asks about.
 */
#include "model/rules/rules.h"

#include <array>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/toml/toml.h"

namespace tarvik::rules {
namespace {

// One section file: its name, whether the game may leave it out, and how it fills the rules.
struct Section {
  std::string_view name;
  bool optional;
  Result<void> (*decode)(std::string_view text, Rules& into);
};

// Taking the member as a template argument gives each section a plain function of one signature,
// which fits the decode pointer in a constexpr table.
template <auto Member>
Result<void> decodeInto(std::string_view text, Rules& into) {
  return toml::DecodeInto(text, into.*Member);
}

Result<void> decodeCustom(std::string_view text, Rules& into) {
  TRY(json::Value table, toml::Parse(text));
  // Set only after parsing succeeded, so Custom holds a value exactly when the file was read and
  // parsed.
  into.Custom = std::move(table);
  return {};
}

constexpr std::array kSections{
    Section{"intervals", false, decodeInto<&Rules::Intervals>},
    Section{"combat", false, decodeInto<&Rules::Combat>},
    Section{"progress", false, decodeInto<&Rules::Progress>},
    Section{"work", false, decodeInto<&Rules::Work>},
    Section{"survival", false, decodeInto<&Rules::Survival>},
    Section{"trade", false, decodeInto<&Rules::Trade>},
    Section{"faction", false, decodeInto<&Rules::Faction>},
    Section{"reputation", false, decodeInto<&Rules::Reputation>},
    Section{"magic", false, decodeInto<&Rules::Magic>},
    Section{"world", false, decodeInto<&Rules::World>},
    Section{"bots", true, decodeInto<&Rules::Bots>},
    Section{"ai", true, decodeInto<&Rules::AI>},
    Section{"custom", true, decodeCustom},
};

}  // namespace

Result<Rules> ReadRules(const SectionReader& read) {
  Rules rules;
  for (const Section& section : kSections) {
    auto bytes = read(section.name);
    if (!bytes) {
      // Optional forgives absence alone: a bots file that exists but cannot be read still fails
      // the load.
      if (section.optional && bytes.error().Is(kNotFound)) continue;
      return Fail(bytes.error().Wrap("rules"));
    }
    if (auto decoded = section.decode(*bytes, rules); !decoded)
      return Fail(Wrapf(decoded.error(), "rules: rules/{}.toml", section.name));
  }
  if (auto checked = rules.Check(); !checked) return Fail(checked.error().Wrap("rules"));
  return rules;
}

Result<Rules> LoadRules(const files::Path& folder) {
  return ReadRules([&](std::string_view section) {
    // The section "combat" becomes rules/combat.toml; kDataCap is passed along as the read's size
    // cap.
    return files::ReadBeneath(folder, fmt::format("rules/{}.toml", section), files::kDataCap);
  });
}

Result<void> Rules::Check() const {
  TRY_VOID(Intervals.Check());
  TRY_VOID(Combat.Check());
  // Bots and creature behaviour are checked before progress; callers rely on which message comes first.
  TRY_VOID(Bots.Check());
  TRY_VOID(AI.Check());
  TRY_VOID(Progress.Check());
  TRY_VOID(Work.Check());
  TRY_VOID(Survival.Check());
  TRY_VOID(Trade.Check());
  TRY_VOID(Faction.Check());
  TRY_VOID(Reputation.Check());
  TRY_VOID(Magic.Check());
  return World.Check();
}

Result<void> Check(const Rules& rules) {
  // Runs first, so a bad value is reported ahead of a missing binding.
  TRY_VOID(rules.Check());
  if (!rules.Resolved()) return Fail("the rules were never matched with the schema");
  return {};
}

}  // namespace tarvik::rules
