#include <algorithm>
#include <cstdlib>

#include "game/clientcore/game.h"

namespace tarvik::clientcore {
namespace {

constexpr std::array<int64_t, 2> kPlainSteps{23, 24};
constexpr int64_t kFixedStep = 50;
// How far from the player steps are heard and a campfire warms.
constexpr int64_t kNearAcross = 8;
constexpr int64_t kNearUpDown = 6;

}  // namespace

bool Game::nearSelf(int64_t x, int64_t y, int64_t across, int64_t upDown) const {
  const Actor* self = Self();
  return self && std::abs(x - self->Mover.X) <= across && std::abs(y - self->Mover.Y) <= upDown;
}

// The loaded grid stays as it was: the edits go to the game's own copy, which a map change drops.
void Game::on(const protocol::MapTiles& m) {
  const auto loaded = Content.Maps.find(MapID);
  if (loaded == Content.Maps.end() || !loaded->second || m.Map != MapID) return;
  if (!grid_) {
    grid_.emplace(loaded->second->Clone());
    ++gridGeneration_;
  }
  for (const protocol::MapTile& t : m.Tiles) {
    if (t.X == 0 || t.Y == 0 || t.X > grid_->Width() || t.Y > grid_->Height()) continue;
    grid::Tile tile{.Blocked = t.Blocked, .Sides = t.Sides, .Trigger = t.Trigger};
    std::copy_n(t.Layers.begin(), std::min(t.Layers.size(), tile.Layers.size()), tile.Layers.begin());
    grid_->Set(t.X, t.Y, tile);
  }
}

std::array<int64_t, 2> Game::stepSounds(int64_t x, int64_t y) const {
  const grid::Grid* grid = Grid();
  const content::Anim* anim = Content.Anim.get();
  if (!grid || !anim || !grid->InBounds(x, y)) return kPlainSteps;
  const auto graphicOf = [&](int64_t n) -> const content::Graphic* {
    const auto found = anim->Graphics.find(n);
    return found == anim->Graphics.end() ? nullptr : &found->second;
  };
  const content::Graphic* graphic = graphicOf(grid->At(x, y).Layers[0]);
  if (graphic && !graphic->Frames.empty()) graphic = graphicOf(graphic->Frames.front());
  if (!graphic || graphic->Sheet <= 0) return kPlainSteps;
  const auto pair = grid->StepSounds(graphic->Sheet);
  return pair ? std::array<int64_t, 2>{pair->First, pair->Second} : kPlainSteps;
}

void Game::footstep(Actor& actor) {
  const int64_t x = actor.Mover.X, y = actor.Mover.Y;
  // A full queue first: nobody takes the sounds of a recorded character's game, and finding the
  // own character for every step it sees would cost more than the step itself.
  if (sounds_.size() >= kMaxSounds) return;
  if ((actor.Look.Flags & protocol::kLookDead) != 0 || !nearSelf(x, y, kNearAcross, kNearUpDown)) return;
  int64_t sound = kFixedStep;
  if ((actor.Look.Flags & protocol::kLookFixedStepSound) == 0) {
    sound = stepSounds(x, y)[actor.SecondFoot ? 1 : 0];
    actor.SecondFoot = !actor.SecondFoot;
  }
  if (sound < 0 || sound > UINT16_MAX) return;
  sounds_.push_back({static_cast<uint16_t>(sound), {x, y, false}, true});
}

bool Game::Campfire() const {
  return std::ranges::any_of(Ground, [&](const auto& entry) {
    return entry.second.Campfire && nearSelf(entry.first.X, entry.first.Y, kNearAcross, kNearUpDown);
  });
}

}  // namespace tarvik::clientcore
