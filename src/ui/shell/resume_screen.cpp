/*
 * Starts a come-back job on the shell's crew and shows how far it has got. The job sends its
 * stages through a channel; each tick, Update takes the waiting stages, then the job's result,
 * then a wish to quit, and gives either end to the shell. Draw remembers the screen size and
 * Update the pointer, so the button is hit-tested where it was last drawn. Screens are made
 * through Start, which gives them their job.
 */
#include "ui/shell/resume_screen.h"

#include <algorithm>
#include <utility>

#include "game/render/pens.h"
#include "platform/gfx/input.h"
#include "ui/home/view.h"
#include "ui/launcherkit/kit.h"

namespace tarvik::shell {

using launcherkit::Type;

namespace {

constexpr int kPanelHeight = 232;
constexpr int64_t kDefaultWindow = 300;

struct Panel {
  int X0, Y0, X1, Y1, Cx;
};

// Centres the panel, 460 wide at most and with 20 free at each side on a narrow screen. On 1000 by
// 700 it spans x 270 to 730 and y 234 to 466; on a width of 400 it spans x 20 to 380.
Panel panelOn(gfx::Size screen) {
  const int w = std::min(screen.Width - 40, 460);
  return {.X0 = (screen.Width - w) / 2,
          .Y0 = (screen.Height - kPanelHeight) / 2,
          .X1 = (screen.Width + w) / 2,
          .Y1 = (screen.Height + kPanelHeight) / 2,
          .Cx = screen.Width / 2};
}

}  // namespace

std::unique_ptr<ResumeScreen> ResumeScreen::New(Shell& shell, std::shared_ptr<app::Opened> opened,
                                                const protocol::Restarting& notice, std::string character,
                                                Server server) {
  const int64_t window = notice.Window == 0 ? kDefaultWindow : int64_t{notice.Window};
  const text::Time until =
      text::Time::FromUnixNanos(shell.Wall().Now().UnixNanos).Add(std::chrono::seconds(window));
  // The range goes by the token's length, so a zero byte inside the token does not cut it short.
  const auto* bytes = reinterpret_cast<const std::byte*>(notice.Token.data());
  return Start(shell, std::move(opened), fields::Bytes(bytes, bytes + notice.Token.size()),
               std::move(character), std::move(server), until);
}

ResumeScreen::ResumeScreen(Shell& shell, fields::Bytes token, std::string character, Server server,
                           text::Time until)
    : sh_(shell),
      server_(std::move(server)),
      character_(std::move(character)),
      token_(std::move(token)),
      until_(until) {}

ResumeScreen::~ResumeScreen() = default;

std::unique_ptr<ResumeScreen> ResumeScreen::Start(Shell& shell, std::shared_ptr<app::Opened> opened,
                                                  fields::Bytes token, std::string character, Server server,
                                                  text::Time until) {
  // The screen takes copies first, because the same server, token and character are moved into the
  // procedure below; the other order would leave the screen with emptied values.
  std::unique_ptr<ResumeScreen> screen(new ResumeScreen(shell, token, character, server, until));
  const ShellConfig& cfg = shell.Config();
  ComeBack procedure{
      .server = std::move(server),
      .token = std::move(token),
      .character = std::move(character),
      .until = until,
      .opened = std::move(opened),
      .visit = cfg.Visit,
      .open = cfg.Open,
      .originals = shell.Originals(),
      .update = cfg.Update,
      .join = shell.JoinerFactory(),
      .say = [stages = screen->stages_](ResumeStage stage) mutable { stages.TrySend(std::move(stage)); },
      .now = &shell.Wall(),
      .moved = cfg.Moved};
  // The job reaches the screen only through its copy of the stage channel, but it does hold
  // pointers into the shell, which therefore has to outlive it.
  screen->work_ = tasks::Job<Ended>::Start(
      shell.Crew(),
      [procedure = std::move(procedure)](const tasks::StopToken& stop) mutable -> Result<Ended> {
        return RunComeBack(std::move(procedure), stop);
      });
  return screen;
}

std::string ResumeScreen::Words() const {
  // The attempt is named from the second one on, and only while no progress is measured: attempt 3
  // with a total of 0 adds " (intento 3)".
  if (shown_.Attempt < 2 || shown_.Progress.Total > 0) return shown_.Words;
  return shown_.Words + " (intento " + std::to_string(shown_.Attempt) + ")";
}

gfx::Rect ResumeScreen::QuitButton(gfx::Size screen) {
  const Panel p = panelOn(screen);
  return {p.Cx + kResumeQuit.X0, p.Y1 + kResumeQuit.Y0, p.Cx + kResumeQuit.X1, p.Y1 + kResumeQuit.Y1};
}

Result<> ResumeScreen::Update(const gfx::Input& input, const widgets::Pointer& pointer) {
  pointer_ = pointer;
  ++frames_;
  while (auto stage = stages_.TryReceive()) shown_ = std::move(*stage);
  // The result is looked at before the button, so a come-back that ends on the tick of a click
  // still counts. Resumed parks this screen until the tick is over, which keeps it alive through
  // the return.
  if (auto done = work_.Poll()) {
    work_.Cancel();
    // A job that failed as a whole is turned into an Ended with an error outcome, so the shell has
    // one path for both kinds of failure.
    if (!*done) return sh_.Resumed(*this, Ended{.Outcome = Unexpected(done->error())});
    return sh_.Resumed(*this, std::move(**done));
  }
  if (widgets::Clicked(pointer, QuitButton(size_)) || input.JustPressed(gfx::Key::Escape)) Quit();
  return {};
}

void ResumeScreen::Quit() {
  // The job is asked to stop; a link it still brings closes when its result arrives.
  work_.Abandon();
  sh_.QuitComingBack(*this);
}

void ResumeScreen::Draw(const render::Canvas& dst, gfx::Size screen) {
  size_ = screen;
  launcherkit::Kit& kit = sh_.Kit();
  render::FillRect(dst, 0, 0, float(screen.Width), float(screen.Height), {0, 0, 0, 150});
  const Panel p = panelOn(screen);
  kit.Glass(dst, {p.X0, p.Y0}, {p.X1, p.Y1}, 18);
  kit.Tracked(dst, "El servidor se está reiniciando", p.Cx, p.Y0 + 26, Type::Display, launcherkit::kGold,
              gfx::Align::Center, 20, 800, 1);
  kit.Letter(dst, "Vas a volver solo, donde estabas.", p.Cx, p.Y0 + 60, Type::Text, launcherkit::kBright,
             gfx::Align::Center, 13, 400);
  kit.Letter(dst, Words(), p.Cx, p.Y0 + 88, Type::Text, launcherkit::kDim, gfx::Align::Center, 13, 500);
  // A known total gets the taller bar, 10 high; otherwise a bar 6 high gets empty progress, and
  // only the frame count changes between its draws.
  if (shown_.Progress.Total > 0) {
    home::ProgressBar(kit, dst, {p.X0 + 32, p.Y0 + 112}, {p.X1 - 32, p.Y0 + 122}, uint64_t(frames_),
                      shown_.Progress);
  } else {
    home::ProgressBar(kit, dst, {p.X0 + 60, p.Y0 + 116}, {p.X1 - 60, p.Y0 + 122}, uint64_t(frames_), {});
  }
  const gfx::Rect quit = QuitButton(screen);
  kit.Knob(dst, {quit.X0, quit.Y0}, {quit.X1, quit.Y1}, "Salir al launcher", launcherkit::Style::Secondary,
           true, pointer_);
}

}  // namespace tarvik::shell
