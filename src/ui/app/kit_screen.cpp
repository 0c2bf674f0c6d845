/*
 * Decides what a kit screen shows once its engine no longer runs.
 */
#include "ui/app/kit_screen.h"

namespace tarvik::app {

KitScreen KitScreen::Failed(std::string failure) {
  KitScreen kit;
  kit.failure_ = std::move(failure);
  return kit;
}

std::string KitScreen::Failure() const {
  if (Running() || (!engine_ && failure_.empty())) return "";
  return failure_.empty() ? std::string(kKitStopped) : failure_;
}

void KitScreen::Stop(const std::vector<std::string>& lines) {
  if (engine_) engine_->SwitchOff();
  // Cleared first, so a later Stop replaces the reason; without lines, an engine switched off
  // shows kKitStopped.
  failure_.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) failure_ += '\n';
    failure_ += lines[i];
  }
}

void KitScreen::Close() {
  if (engine_) engine_->Close();
}

}  // namespace tarvik::app
