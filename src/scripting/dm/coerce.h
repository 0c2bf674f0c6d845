// A value assigned to a property, made into that property's kind: what a script's assignment,
// a tween goal and an action binding accept. The runtime converts the script value to a host
// Value first; this decides whether the property takes it.
#pragma once

#include "foundation/error/error.h"
#include "scripting/dm/class.h"
#include "scripting/dm/value.h"

namespace tarvik::dm {

// Texts and contents take strings and numbers (as number text); integers take numbers,
// truncated and saturated; enum properties take an item of their enum, an item position or an
// item name; instance properties take an instance or nothing. Anything else fails with
// "invalid value for %s (%s expected, got %s)".
Result<Value> Coerce(const Prop& prop, const Value& value);

}  // namespace tarvik::dm
