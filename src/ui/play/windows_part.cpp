// The game windows' part of the play screen: what is open, their presses and their keys.
#include "ui/play/play_screen.h"

namespace tarvik::play {

std::string PlayScreen::windowState() { return ""; }
bool PlayScreen::windowPress(std::string_view) { return false; }
bool PlayScreen::WindowOpen() const {
  return !tip_.empty() || game_->Dialog.Open() || game_->Shop.has_value();
}
bool PlayScreen::promptKeys() { return false; }
bool PlayScreen::dialogKeys() { return false; }
bool PlayScreen::optionsKeys() { return false; }
bool PlayScreen::sheetKeys() { return false; }
bool PlayScreen::worldMapKeys() { return false; }
bool PlayScreen::windowKeys() { return false; }
bool PlayScreen::shopKeys() { return false; }
void PlayScreen::openSheet(std::string_view) {}
void PlayScreen::openOptions() {}
void PlayScreen::openSkills() {}
void PlayScreen::askAmount(int64_t, int64_t, std::string) {}
void PlayScreen::toggleWorldMap() {}

}  // namespace tarvik::play
