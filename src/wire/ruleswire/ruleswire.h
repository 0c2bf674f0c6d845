// The compact forms in which a server's welcome carries its character schema and its action
// intervals, and back: the only place where the content records meet the wire records, so that
// neither the schema nor the rules need the protocol.
#pragma once

#include "model/rules/intervals.h"
#include "model/schema/schema.h"
#include "wire/protocol/session.h"

namespace tarvik::ruleswire {

// Names in schema order (a class or home kept off the creation screen travels with an empty
// name and keeps its place) and the slot numbers; each number as its lowest 16 bits.
protocol::Schema WireSchema(const schema::Schema& schema);

// attack_ms, spell_ms, use_ms and the fifteen pace values, each clamped to 0..60000.
protocol::Pace WirePace(const rules::Intervals& intervals);

// The intervals a pace carries; the ones that do not travel are 0 (and creature_clock false).
rules::Intervals IntervalsOf(const protocol::Pace& pace);

}  // namespace tarvik::ruleswire
