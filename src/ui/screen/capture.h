// A one-frame capture: wraps the window's game, lets it run until it has drawn the chosen
// frame, writes that frame as a PNG and ends the loop on the next update. The screenshot mode
// of the program runs its game through one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "platform/gfx/window.h"

namespace tarvik::screen {

class Capture : public gfx::Game {
 public:
  // `frame` counts from 1; 0 or 1 captures the first drawn frame. The game must outlive the
  // capture.
  Capture(gfx::Game& game, files::Path path, int64_t frame)
      : game_(game), path_(std::move(path)), frame_(frame) {}

  // The wrapped game's update until the capture was attempted; then the normal end, or the
  // write's error.
  Result<> Update(const gfx::Input& input) override;
  // The wrapped game's frame; the chosen one is read back (device pixels, so a scaled screen
  // gives a larger picture) and written.
  void Draw(gfx::Image& screen) override;
  gfx::Size Layout(int outsideWidth, int outsideHeight) override {
    return game_.Layout(outsideWidth, outsideHeight);
  }

  bool Done() const { return done_; }

 private:
  gfx::Game& game_;
  files::Path path_;
  int64_t frame_;  // as the command line gave it, however large
  int64_t drawn_ = 0;
  bool done_ = false;
  std::optional<Error> failed_;
};

// Writes the picture as a PNG, making the missing folders first. The file appears whole or not
// at all: it is written under another name and renamed into place. A path that names anything
// but a regular file (a folder, a device, a pipe, a socket, or a link to one) is refused.
Result<> WritePng(const files::Path& path, const gfx::Image& screen);

}  // namespace tarvik::screen
