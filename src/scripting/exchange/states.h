// The records the interface kit draws the spectator screen and the studio panel from. The
// client fills one every frame, writes it as JSON (each field under its own name) and hands it
// over as the panel's State; the kit treats null, a missing key and an empty list alike.
// Optional fields tell "not known" from empty where the kit shows the difference (a bank of 0,
// a vault known to be empty).
#pragma once

#include "scripting/exchange/box.h"
#include "scripting/exchange/studio_state.h"
#include "scripting/exchange/watch_state.h"
