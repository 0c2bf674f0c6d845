/*
 * Registers three closures that ask for the art and the game at every paint, so a game that
 * appears or goes away later is noticed without registering again. Each closure holds its own copy
 * of the sources, but the map objects behind the pointers are shared with the caller.
 */
#include "ui/worldview/views.h"

namespace tarvik::worldview {

namespace {

// Calling an empty std::function throws, so an unset source gives no marks instead.
std::span<const exchange::Marker> marksOf(const std::function<std::span<const exchange::Marker>()>& source) {
  return source ? source() : std::span<const exchange::Marker>();
}

}  // namespace

void AddViews(painter::Views& views, const ViewSources& sources) {
  // Gives two nulls when either source is unset, which the views' own tests turn into drawing
  // nothing.
  const auto ready = [sources]() -> std::pair<const Art*, const clientcore::Game*> {
    if (!sources.Pictures || !sources.Game) return {};
    return {sources.Pictures(), sources.Game()};
  };
  views["minimap"] = [sources, ready](const render::Canvas& canvas, const gfx::Rect& rect) {
    const auto [art, game] = ready();
    if (!art || !game || !sources.Mini) return;
    sources.Mini->DrawIn(canvas, *art, *game, rect, marksOf(sources.CoreMarks), marksOf(sources.ScriptMarks));
  };
  views["worldmap"] = [sources, ready](const render::Canvas& canvas, const gfx::Rect& rect) {
    const auto [art, game] = ready();
    if (!art || !game || !sources.World) return;
    sources.World->DrawIn(canvas, *art, *game, rect);
  };
  views["worldmap-marks"] = [sources, ready](const render::Canvas& canvas, const gfx::Rect& rect) {
    const auto [art, game] = ready();
    if (!art || !game || !sources.World) return;
    sources.World->DrawMarks(canvas, *art, *game, rect, sources.Cursor ? sources.Cursor() : world::Point{});
  };
}

}  // namespace tarvik::worldview
