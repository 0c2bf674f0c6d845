// Placing a prefab of the catalogue into the draft world: after "Poner", the pointer over the
// world chooses where it goes and one editor request lays it. A stamp follows the pointer and
// the server is asked first whether it fits there; a stroke takes clicked points; a fill and
// the other area kinds take a dragged area (a fill also a density). The placer belongs to the
// frame loop; its requests run on background steps, and their answers find it again by its
// generation number, never by its address, so an answer for a placer that ended, or for a map
// the game has left, touches nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "creator/studio/request.h"
#include "platform/gfx/geometry.h"
#include "ui/play/play_host.h"
#include "ui/studio/session.h"
#include "ui/studio/tab.h"

namespace tarvik::studiomode {

class Panel;

// A map tile; (0, 0) is none, as map tiles start at 1.
struct Spot {
  int64_t X = 0, Y = 0;
  bool None() const { return X == 0 && Y == 0; }
  friend bool operator==(const Spot&, const Spot&) = default;
};

// The server's answer on whether a stamp fits at a spot of a map.
struct Probe {
  Spot At;
  int64_t Variant = 0;
  int64_t Map = 0;
  std::vector<studio::PrefabClash> Clashes;
  std::string Failed;  // why the question could not be answered; empty otherwise
};

// The state of one placing, read by the overlay.
struct Placing {
  StudioPrefab Prefab;
  int64_t Variant = 0;
  int64_t Map = 0;
  Spot At;
  std::optional<Probe> Answer;
  std::optional<Spot> Asked;  // the fit question in flight, with AskedVariant and AskedMap
  int64_t AskedVariant = 0, AskedMap = 0;
  std::vector<Spot> Points;
  Spot From, To;
  bool Marking = false, Marked = false;
  int64_t Density = 0;
  bool Laying = false;
  // Where the overlay drew the banner and its buttons in the last frame; empty when not drawn.
  gfx::Rect Banner, Ok, No, Force, Less, More;

  // The stamp's variant in use (none for a stamp without variants).
  const PrefabBody* Body() const;
  // The stored answer when it is about this spot, variant and map; none otherwise.
  const Probe* Current() const;
  bool IsStamp() const { return Prefab.Kind == "estampa"; }
  bool IsStroke() const { return Prefab.Kind == "trazo"; }
  bool IsFill() const { return Prefab.Kind == "relleno"; }
  // Every clash of the current answer can be cleared by forcing, and there is at least one.
  bool Forceable() const;
  // The one-line help of the banner and the tab.
  std::string Hint() const;
};

// One frame of what the placer reads.
struct PlaceFrame {
  bool InWorld = false;  // studio mode on and the game in the world
  int64_t Map = 0;
  play::WorldView View;
  gfx::Point Pointer;
  bool Held = false, Down = false;  // the left button
  bool ClickTaken = false;          // the panel or a script's interface took the click
  bool ViewKeyed = false;           // the world-view key took the frame's keys
  bool Escape = false, R = false, Backspace = false, Enter = false;
};

class Placer final : public PointerTool {
 public:
  Placer(Panel& panel, StudioPrefab prefab, int64_t map, uint64_t generation);

  // Leaves silently.
  void End(Studio&) override {}
  bool Input(play::PlayHost& host, Studio& studio) override;
  void Draw(play::PlayHost& host, const Studio& studio, const render::Canvas& canvas) override;

  uint64_t Generation() const { return generation_; }
  const Placing& State() const { return state_; }
  Placing& State() { return state_; }

  // One frame: true when it got as far as walking (nothing ended the placing).
  bool Step(Studio& studio, const PlaceFrame& frame);
  void NextVariant(Studio& studio);
  void Finish(Studio& studio);
  void AskFit(Studio& studio);
  void Lay(Studio& studio, bool force);

  // The placer the panel holds now when it is the one of that generation.
  static Placer* Of(Panel& panel, uint64_t generation);

 private:
  // False when the placer ended (it is gone: nothing of it may be touched).
  bool point(Studio& studio, const PlaceFrame& frame);
  void drop();

  Panel& panel_;
  uint64_t generation_;
  Placing state_;
  bool chatClosed_ = false;  // the chat line was closed on the first frame
};

// The notices.
std::string NotFit(const std::string& name, const Probe& probe);
std::string LaidText(const studio::Reply& reply, const StudioPrefab& prefab);
std::string SowedNothing(const std::string& name, const studio::PrefabReply& laid);

}  // namespace tarvik::studiomode
