#include "ui/shell/update_screen.h"

#include "ui/home/view.h"
#include "ui/launcherkit/scenery.h"

namespace tarvik::shell {

using launcherkit::Type;

UpdateScreen::UpdateScreen(Shell& shell, After after) : sh_(shell), after_(std::move(after)) {
  auto update = sh_.Config().Update;
  work_ = tasks::Job<bool>::Start(
      sh_.Crew(),
      [update, report = tasks::Reporter(progress_)](const tasks::StopToken& stop) -> Result<bool> {
        if (!update) return false;
        auto updated = update(stop, report);
        // A failed update is the updater's to log: the screen goes on as if there were none.
        return updated && *updated;
      });
}

bool UpdateScreen::Shown() const { return frames_ > 20 || totalSeen_; }

Result<> UpdateScreen::Update(const gfx::Input& input, const widgets::Pointer& pointer) {
  pointer_ = pointer;
  ++frames_;
  if (auto last = tasks::Drain(progress_)) {
    shown_ = std::move(*last);
    if (shown_.Total > 0) totalSeen_ = true;
  }
  if (auto done = work_.Poll()) {
    const bool updated = *done && **done;
    if (after_) return after_(updated);
    if (updated) {
      sh_.SetRestart();
      return Fail(gfx::End());
    }
    sh_.Begin();
    return {};
  }
  if (Shown() && (widgets::Clicked(pointer, kUpdateSkip) || input.JustPressed(gfx::Key::Escape)))
    work_.Cancel();
  return {};
}

void UpdateScreen::Draw(const render::Canvas& dst) {
  sh_.Backdrop().Scenery(dst, sh_.Frame());
  if (!Shown()) return;
  launcherkit::Kit& kit = sh_.Kit();
  kit.Glass(dst, {322, 190}, {702, 390}, 18);
  kit.Tracked(dst, "ORVANE", 512, 216, Type::Display, launcherkit::kGold, gfx::Align::Center, 30, 900, 3);
  kit.Letter(dst, shown_.Stage.empty() ? "Buscando una versión nueva del cliente..." : shown_.Stage, 512, 266,
             Type::Text, launcherkit::kDim, gfx::Align::Center, 13, 500);
  home::ProgressBar(kit, dst, {354, 296}, {670, 306}, sh_.Frame(), shown_);
  kit.Knob(dst, {kUpdateSkip.X0, kUpdateSkip.Y0}, {kUpdateSkip.X1, kUpdateSkip.Y1}, "Saltear",
           launcherkit::Style::Link, true, pointer_);
}

void UpdateScreen::Stop() {
  if (!work_.Pending()) return;
  work_.Cancel();
  (void)work_.Wait();
}

}  // namespace tarvik::shell
