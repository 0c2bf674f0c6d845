// The game screen's engine-drawn views by the names an interface's draw list gives them: the
// minimap and the world map's two views. The play screen, the studio and the spectator views
// hand them to the painter with the interface kit's own views.
#pragma once

#include <functional>
#include <span>

#include "scripting/exchange/output.h"
#include "ui/painter/painter.h"
#include "ui/worldview/minimap.h"
#include "ui/worldview/worldmap.h"

namespace tarvik::worldview {

// Where the views find what they draw; everything must outlive the views. A view of a game not
// yet there draws nothing.
struct ViewSources {
  std::function<const worldview::Art*()> Pictures;
  std::function<const clientcore::Game*()> Game;
  worldview::Minimap* Mini = nullptr;
  worldview::WorldMap* World = nullptr;
  std::function<std::span<const exchange::Marker>()> CoreMarks;    // the base interface's
  std::function<std::span<const exchange::Marker>()> ScriptMarks;  // the server scripts'
  std::function<world::Point()> Cursor;                            // on the logical screen
};

// Adds "minimap", "worldmap" and "worldmap-marks" to the views.
void AddViews(painter::Views& views, const ViewSources& sources);

}  // namespace tarvik::worldview
