// Drawing shared by the shell's own screens: the centred notice under a panel and the
// centred title of a panel.
#pragma once

#include <string_view>

#include "game/render/canvas.h"
#include "ui/launcherkit/kit.h"

namespace tarvik::shell {

// A rounded notice centred on x 512 with its top at y.
void Notice(launcherkit::Kit& kit, const render::Canvas& dst, std::string_view text, double y,
            gfx::Color color);

}  // namespace tarvik::shell
