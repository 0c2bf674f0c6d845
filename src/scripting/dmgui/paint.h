// Painting one laid-out object into its draw item: colours, corners, strokes, text, images and
// the shading of buttons under the pointer. Layout calls it once per object it places.
#pragma once
#include "scripting/dmgui/gui.h"

namespace tarvik::dmgui {

// Fills the item of an object at its final box; writes TextBounds of a text object.
Draw Paint(dm::Instance& in, dm::Vector2 pos, dm::Vector2 size, const dm::Rect& clip, const Gui& gui);

}  // namespace tarvik::dmgui
