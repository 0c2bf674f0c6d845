// The free camera's view of the world: its grid, the recorded games on its map, what it shows
// and counts, its scene, and the character under a point of the map view.
#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/text/numbers.h"
#include "ui/spectator/spectator.h"
#include "ui/spectator/texts.h"

namespace tarvik::spectator {

namespace {

// Finds a map's grid in the host's shared assets, or null for a number they do not hold, so
// callers test the result. The pointer leads into that table and is borrowed, not owned.
const grid::Grid* sharedGrid(play::PlayHost& host, int64_t map) {
  const auto& maps = host.Assets().Shared.Maps;
  const auto at = maps.find(map);
  return at == maps.end() ? nullptr : &at->second;
}

}  // namespace

// Both freeKeys and freeState use this list. Its ascending order is a precondition of NextMap,
// which searches it by halves. The cast is there because Assets() is reached through a non-const
// host.
std::vector<int64_t> Spectator::mapIDs(const play::PlayHost& host) const {
  std::vector<int64_t> ids;
  for (const auto& [id, grid] : const_cast<play::PlayHost&>(host).Assets().Shared.Maps) ids.push_back(id);
  return ids;  // a std::map walks in ascending order
}

// On the followed game's map its own grid wins; on another map, or when that game has no grid yet,
// the shared one stands in. Null is possible, and callers then draw no chart and move nothing.
const grid::Grid* Spectator::freeGrid(play::PlayHost& host) const {
  const clientcore::Game& game = host.Game();
  if (cam_.Map == game.MapID) {
    if (const grid::Grid* own = game.Grid()) return own;
  }
  return sharedGrid(host, cam_.Map);
}

// The followed game counts when it has its own character and stands on the camera's map. With a
// world it joins the recorded games as an extra; without one it is the whole answer, or the list
// is empty.
std::vector<const clientcore::Game*> Spectator::freeGames(play::PlayHost& host) const {
  const clientcore::Game& game = host.Game();
  const bool here = game.Self() != nullptr && game.MapID == cam_.Map;
  if (world_) {
    std::vector<const clientcore::Game*> extras;
    if (here) extras.push_back(&game);
    return world_->On(cam_.Map, extras, cam_.X, cam_.Y);
  }
  if (here) return {&game};
  return {};
}

// ActorUnder walks this list and takes the first match, so its order decides between characters on
// one tile. With the camera off, ids in the order list that no longer resolve are skipped.
std::vector<playback::SeenActor> Spectator::shownActors(play::PlayHost& host) const {
  if (cam_.On) return playback::ActorsOf(freeGames(host));
  const clientcore::Game& game = host.Game();
  std::vector<playback::SeenActor> out;
  for (const uint32_t id : game.Actors.Order()) {
    if (const clientcore::Actor* a = game.Actors.Find(id)) out.push_back({.Actor = a, .Game = &game});
  }
  return out;
}

void Spectator::startFree(play::PlayHost& host) {
  const clientcore::Game& game = host.Game();
  const clientcore::Actor* self = game.Self();
  // The camera starts at the followed character, so without one, or outside a playback, cam_ is
  // left untouched.
  if (!self || !game.Watch.Playback) return;
  cam_.Enter(game.MapID, static_cast<double>(self->Mover.X), static_cast<double>(self->Mover.Y));
  if (world_) world_->Sync(game.Watch.Playback->At);
}

void Spectator::showMap(play::PlayHost& host, int64_t map) {
  const grid::Grid* grid = sharedGrid(host, map);
  // An unknown map changes nothing: the centre stays and an open picker stays open, because this
  // comes before the reset below.
  if (!grid) return;
  cam_.Picking = false;
  // The fallback is the middle tile in 1-based numbers: a width of 100 gives 101 / 2 = 50. A
  // recorded character on the map replaces it below.
  double x = static_cast<double>((grid->Width() + 1) / 2), y = static_cast<double>((grid->Height() + 1) / 2);
  if (world_) {
    const auto games = world_->On(map, {}, x, y);
    if (!games.empty()) {
      if (const clientcore::Actor* self = games.front()->Self()) {
        x = static_cast<double>(self->Mover.X);
        y = static_cast<double>(self->Mover.Y);
      }
    }
  }
  cam_.GoTo(map, x, y, grid->Width(), grid->Height());
}

gfx::Rect Spectator::chartBox(play::PlayHost& host, const gfx::Rect& view) const {
  const grid::Grid* grid = freeGrid(host);
  if (!grid) return {};
  return ChartBox(view, grid->Width(), grid->Height());
}

bool Spectator::overPicker(play::PlayHost& host, const gfx::Rect& view) const {
  if (!cam_.On || !cam_.Picking) return false;
  // The same cap as in freeState, so the area tested here matches the box reported there: 3 maps
  // make 3 rows, 40 maps make 14.
  const int64_t rows = std::min<int64_t>(static_cast<int64_t>(mapIDs(host).size()), kPickerRows);
  return PickerBox(view, rows).Contains(host.Cursor());
}

// Gives nothing outside a playback, and just the On flag while the camera is off. It is not const
// because it corrects cam_.First below.
std::optional<exchange::WatchFree> Spectator::freeState(play::PlayHost& host, const gfx::Rect& view) {
  if (!host.Game().Watch.Playback) return std::nullopt;
  exchange::WatchFree f{.On = cam_.On};
  if (!cam_.On) return f;
  const CentreTile centre = cam_.Tile();
  f.Map = cam_.Map;
  f.X = centre.X;
  f.Y = centre.Y;
  const std::vector<const clientcore::Game*> games = freeGames(host);
  const double scale = ZoomScale(zoom_);
  // Half the view measured in tiles: 1280 pixels at scale 1 are 40 tiles of 32, so a character up
  // to 20 columns either side of the centre counts as seen.
  const double halfW = view.Width() / (kTile * scale) / 2, halfH = view.Height() / (kTile * scale) / 2;
  for (const playback::SeenActor& seen : playback::ActorsOf(games)) {
    const double dx = std::abs(static_cast<double>(seen.Actor->Mover.X) - cam_.X);
    const double dy = std::abs(static_cast<double>(seen.Actor->Mover.Y) - cam_.Y);
    if (dx <= halfW && dy <= halfH) ++f.Seen;
  }
  f.Kept = playback::Keeps(games, centre.X, centre.Y);
  f.Chart = BoxOf(chartBox(host, view));
  f.MapName = playback::PlaceName(games, centre.X, centre.Y);
  if (cam_.Picking) {
    const playback::Census census = world_ ? world_->Census() : playback::Census{};
    const std::vector<int64_t> ids = mapIDs(host);
    const std::vector<MapChoice> rows = MapChoices(ids, census.Counts, census.Names);
    const int64_t total = static_cast<int64_t>(rows.size());
    const int64_t fit = std::min<int64_t>(total, kPickerRows);
    // Keeps the last page full: with 20 maps and 14 rows the first row lies in 0 to 6. With fewer
    // maps than rows it is 0.
    cam_.First = std::clamp<int64_t>(cam_.First, 0, std::max<int64_t>(total - fit, 0));
    const gfx::Rect box = PickerBox(view, fit);
    exchange::WatchMaps maps{.Box = BoxOf(box),
                             .RowsY = box.Y0 + 34,
                             .RowH = kPickerRowH,
                             .First = cam_.First,
                             .Fit = fit,
                             .Total = total};
    for (int64_t i = cam_.First; i < cam_.First + fit && i < total; ++i) {
      const MapChoice& row = rows[static_cast<size_t>(i)];
      maps.Rows.push_back({.ID = row.ID, .Name = row.Name, .Bots = row.Bots, .Shown = row.ID == cam_.Map});
    }
    f.Maps = std::move(maps);
  }
  return f;
}

scene::View Spectator::freeScene(play::PlayHost& host) {
  const clientcore::Game& game = host.Game();
  // The followed game's scene first: the actors made below keep their auras in the same storage.
  const scene::View followed = host.Scene(game);
  scene::View v;
  v.Shared = &host.Assets().Shared;
  v.Grid = freeGrid(host);
  const CentreTile centre = cam_.Tile();
  v.X = centre.X;
  v.Y = centre.Y;
  v.OffX = centre.OffX;
  v.OffY = centre.OffY;
  // The multiplication has to come first, since 18 / 60 alone is 0 in integers. Tick 100 gives 30.
  v.Tick = host.Tick() * 18 / 60;
  const std::vector<const clientcore::Game*> games = freeGames(host);
  std::map<std::pair<int64_t, int64_t>, int64_t> lying;  // by row, then column
  for (const clientcore::Game* g : games) {
    // Several games may have recorded an item on the same tile. try_emplace keeps the first, so
    // the order of freeGames decides which graphic is shown and no tile gets two.
    for (const auto& [tile, item] : g->Ground) lying.try_emplace({tile.Y, tile.X}, item.Graphic);
  }
  camItems_.clear();
  // The key holds the row first, so items come out row by row; here it is turned back into column
  // and row.
  for (const auto& [at, graphic] : lying)
    camItems_.push_back({.X = at.second, .Y = at.first, .Graphic = graphic});
  camActors_.clear();
  for (const playback::SeenActor& seen : playback::ActorsOf(games)) {
    // Each character is built with the game that recorded it, which need not be the followed one.
    camActors_.push_back(host.SceneActor(*seen.Game, *seen.Actor));
  }
  v.Items = camItems_;
  v.Actors = camActors_;
  // Auras and weather come from the followed game, so on another map they stay at the view's
  // defaults.
  if (cam_.Map == game.MapID) {
    v.Auras = followed.Auras;
    v.Weather = followed.Weather;
    v.WeatherAt = followed.WeatherAt;
  }
  return v;
}

std::optional<playback::SeenActor> Spectator::ActorUnder(play::PlayHost& host, gfx::Point p) {
  const clientcore::Game& game = host.Game();
  const gfx::Rect view = MapView(host);
  if (!game.Ready() || !view.Contains(p)) return std::nullopt;
  const double scale = ZoomScale(zoom_);
  const Tiles tiles = ViewTiles(view, scale);
  const gfx::PointF origin = MapOrigin(view, scale, tiles);
  int64_t cx = 0, cy = 0, offX = 0, offY = 0;
  // The centre must come from the same source as the picture: the camera's while it is on,
  // otherwise the followed game's scene.
  if (cam_.On) {
    const CentreTile c = cam_.Tile();
    cx = c.X, cy = c.Y, offX = c.OffX, offY = c.OffY;
  } else {
    const scene::View at = host.SceneAt(game);
    cx = at.X, cy = at.Y, offX = at.OffX, offY = at.OffY;
  }
  const double ix = (p.X - origin.X) / scale, iy = (p.Y - origin.Y) / scale;
  // Undoes the drawing: pixels from the origin become tiles, then shift so that the middle column
  // is the centre's. A 1300 wide view at scale 0.4 has 103 columns and its origin at -9.2; x = 650
  // gives 1648 / 32 = 51.5, floored to 51, and 51 + cx - 51 is cx.
  const int64_t col = FloorSat((static_cast<double>(offX) + ix) / kTile) + cx - tiles.Cols / 2;
  const int64_t row = FloorSat((static_cast<double>(offY) + iy) / kTile) + cy - tiles.Rows / 2;
  for (const playback::SeenActor& seen : shownActors(host)) {
    const clientcore::Mover& m = seen.Actor->Mover;
    // A character answers on its own tile and on the one above it: one standing on row 10 is hit
    // at rows 10 and 9.
    if (m.X == col && (m.Y == row || m.Y == row + 1)) return seen;
  }
  return std::nullopt;
}

}  // namespace tarvik::spectator
