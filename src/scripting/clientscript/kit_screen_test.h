// A running interface kit for the tests of its screens and for its bench: the embedded kit (or
// a copy of it with a probe beside its start) over a layout, fed frames like the play screen
// feeds them, with clicks and wheel turns at points of the screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/clientscript/game.h"

namespace tarvik::clientscript::testing {

// The client's built-in layout written as the play screen hands it to the kit, with a minimap,
// a clock, the shop, bank, skills, amount and options sections added.
std::string KitLayout();
// The built-in creation section as the creation screen hands it to the kit.
std::string CreationLayout();

class KitScreen {
 public:
  // probe: Luau run after the kit's start, in the same engine.
  KitScreen(const std::string& layout, std::string screen, const std::string& probe = "");

  exchange::Input& Next() { return next_; }
  // One frame with the input as it stands; its GUI events are used once.
  exchange::Output Frame();
  // Frames until the kit has drawn what the input asks (at most a few).
  exchange::Output Settle();
  void Click(double x, double y, int64_t button = 1);
  void Wheel(double x, double y, double amount);

  // The last draw list the kit gave, and every text in it.
  const std::vector<dmgui::Draw>& Drawn() const { return drawn_; }
  std::vector<std::string> Texts() const;
  bool Shows(std::string_view text) const;
  // The centre of the topmost item that writes the text; nothing when none does.
  std::optional<dm::Vector2> Where(std::string_view text) const;
  // The presses of a click at the centre of the text.
  std::vector<std::string> ClickText(std::string_view text);
  std::vector<std::string> ClickAt(double x, double y);
  // The engine's heap after a full collection, in bytes.
  int64_t Heap() { return game_ ? game_->Heap() : 0; }
  int64_t HeapObjects() { return game_ ? game_->HeapObjects() : 0; }
  // What the tree keeps for the kit outside that heap, in bytes.
  int64_t HostHeap() { return game_ ? game_->HostHeap() : 0; }

  std::vector<std::string> Reports;  // every report line so far
  std::vector<std::string> Log;
  int SizeAsks = 0;  // how often the kit asked for a picture's size

 private:
  std::unique_ptr<Game> game_;
  exchange::Input next_;
  std::vector<dmgui::Draw> drawn_;
  int64_t tick_ = 0;
};

}  // namespace tarvik::clientscript::testing
