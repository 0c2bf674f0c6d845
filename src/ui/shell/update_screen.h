// The first screen when updates are on: it looks for a new version of the client and installs
// it, showing the progress once the check takes longer than a glance; the player may skip it.
// A new version ends the loop so that start-up runs it; otherwise the shell begins. An engine
// switch uses the same screen with its own ending.
#pragma once

#include <functional>
#include <optional>

#include "foundation/tasks/channel.h"
#include "foundation/tasks/job.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {

inline constexpr gfx::Rect kUpdateSkip{452, 344, 572, 372};

class UpdateScreen final : public Screen {
 public:
  using After = std::function<Result<>(bool updated)>;
  explicit UpdateScreen(Shell& shell, After after = {});

  Result<> Update(const gfx::Input& input, const widgets::Pointer& pointer) override;
  void Draw(const render::Canvas& dst) override;

  // Cancels a running update and waits for it: only after the frame loop.
  void Stop();
  // The panel and the skip button are up.
  bool Shown() const;
  bool Running() const { return work_.Pending(); }
  const tasks::Progress& Report() const { return shown_; }

 private:
  Shell& sh_;
  tasks::Job<bool> work_;
  tasks::Channel<tasks::Progress> progress_{tasks::kProgressRoom};
  tasks::Progress shown_;
  bool totalSeen_ = false;
  int frames_ = 0;
  After after_;
  widgets::Pointer pointer_;
};

}  // namespace tarvik::shell
