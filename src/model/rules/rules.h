// A game's rules: the numbers and switches its game server plays by, one TOML file per section
// under rules/ in the content folder. Here they are read whole, checked, and bound to the
// character schema so that every per-class question becomes a lookup by class number.
//
//   TRY(schema::Schema schema, schema::LoadSchema(folder));
//   TRY(rules::Rules rules, rules::LoadRules(folder));
//   TRY_VOID(rules.Resolve(schema).transform_error(Wrap("rules")));
//   TRY_VOID(rules::Check(rules));
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/json/value.h"
#include "model/rules/bots.h"
#include "model/rules/combat.h"
#include "model/rules/faction.h"
#include "model/rules/intervals.h"
#include "model/rules/survival.h"
#include "model/rules/work.h"
#include "model/rules/world.h"
#include "model/schema/schema.h"

namespace tarvik::rules {

class Rules {
 public:
  rules::Intervals Intervals;
  rules::Combat Combat;
  rules::Progress Progress;
  rules::Work Work;
  rules::Survival Survival;
  rules::Trade Trade;
  rules::Faction Faction;
  rules::Reputation Reputation;
  rules::Magic Magic;
  rules::World World;
  rules::Bots Bots;  // optional: zero when the file is missing
  rules::AI AI;      // optional
  // rules/custom.toml as a free table, for a game's own tables; absent without the file.
  std::optional<json::Value> Custom;

  // Every section's check, in a fixed order; the first problem. Binding is not looked at.
  Result<void> Check() const;

  // Binds every class name of the rules to the schema's classes and copies its roles and
  // limits, in place. On failure what earlier steps wrote stays written and Resolved() keeps its
  // value; binding again recomputes everything.
  Result<void> Resolve(const schema::Schema& schema);
  bool Resolved() const { return resolved_; }

 private:
  bool resolved_ = false;
};

// Reads a section's file by section name ("combat"); a missing file fails with kNotFound.
using SectionReader = std::function<Result<std::string>(std::string_view section)>;

// Reads every section through `read`, then checks the whole. Failures are "rules: ...", with
// the zero rules.
Result<Rules> ReadRules(const SectionReader& read);
// The same from the folder rules/ of a content folder.
Result<Rules> LoadRules(const files::Path& folder);

// The rules' own check, or "the rules were never matched with the schema" when they are unbound.
Result<void> Check(const Rules& rules);

}  // namespace tarvik::rules
