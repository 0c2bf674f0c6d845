/*
 * Carries one play in the game process from the hand-off request to its result. The constructor
 * either resumes with the handed token or shows PrepareScreen, whose job installs and opens the
 * game in the background and reports stages over a channel. The screen's Update takes the job's
 * outcome on the frame loop and either enters the game or ends with an error. PrepareScreen and
 * EndComingBack both end through Finish, which closes the app and stores the result that
 * PlayOutcome gives back.
 */
#include "ui/shell/game_shell.h"

#include <cmath>
#include <utility>

#include "platform/gfx/input.h"
#include "ui/home/view.h"
#include "ui/launcherkit/kit.h"
#include "ui/launcherkit/scenery.h"
#include "ui/shell/resume_screen.h"
#include "ui/widgets/problem.h"

namespace tarvik::shell {

using launcherkit::Type;

Server ServerOf(const entry::Entrega& request) {
  Server server;
  server.ID = request.Server.ID;
  server.Name = request.Server.Name;
  server.Address = request.Server.Address;
  server.Key = request.Server.Key;
  server.Base = request.Server.Base;
  server.Hash = request.Server.Hash;
  return server;
}

Result<bool> AnotherEngine(const Context&, const tasks::ReportProgress&) { return true; }

// Matches by error kind, so a wrapped error still gets its own text. For the originals the answer
// is the bare name of the kind, not a sentence for the player.
std::string PreparedProblem(const Error& error) {
  if (error.Is(kNeedsOriginals)) return std::string(kNeedsOriginals.name);
  if (error.Is(kCancelled)) return "Cancelaste la entrada al servidor.";
  return widgets::DownloadProblem(error);
}

std::unique_ptr<Shell> NewGameShell(ShellConfig config, entry::Entrega request, font::Typefaces faces,
                                    log::Logger& log, std::unique_ptr<WindowControl> window,
                                    const clock::Wall* wall) {
  config.Launch = nullptr;
  config.Update = AnotherEngine;
  // A folder in the configuration wins over the one in the request. It has to be read here, before
  // the request is moved into the shell.
  if (config.Originals.empty()) config.Originals = request.Originals;
  return std::make_unique<Shell>(Shell::Handed{std::move(request)}, std::move(config), std::move(faces), log,
                                 std::move(window), wall);
}

// Delegating first means the shell's members are complete when the body runs, which the screen
// made by Prepare needs: its constructor already uses the configuration and the crew. The body
// reads handed_ because handed.Request has been moved from.
Shell::Shell(Handed handed, ShellConfig config, font::Typefaces faces, log::Logger& log,
             std::unique_ptr<WindowControl> window, const clock::Wall* wall)
    : Shell(std::move(handed.Request), std::move(config), std::move(faces), log, std::move(window), wall) {
  if (const auto& resume = handed_->Resume) {
    StartResume(resume->Token, handed_->Character, ServerOf(*handed_), resume->Until);
  } else {
    Prepare();
  }
}

void Shell::Prepare() { Show(std::make_unique<PrepareScreen>(*this)); }

void Shell::Finish(entry::PlayResult result) {
  result.Version = entry::kHandoffVersion;
  // Whatever window the caller filled in is dropped: the result carries the geometry of the real
  // window or, without one, none.
  result.Window.reset();
  if (window_) {
    const gfx::Point at = window_->Position();
    const gfx::Size size = window_->GetSize();
    result.Window = entry::HandedWindow{.X = at.X,
                                        .Y = at.Y,
                                        .Width = size.Width,
                                        .Height = size.Height,
                                        .Fullscreen = window_->Fullscreen()};
  }
  CloseApp();
  // Stored last, so this result stands whatever closing the app does.
  result_ = std::move(result);
}

// Can be asked at any time. Until a result is stored it reads as kSalir, with the character of the
// running app or an empty name when there is none.
entry::PlayResult Shell::PlayOutcome() const {
  if (result_) return *result_;
  return {.Kind = std::string(entry::kSalir), .Character = app_ ? app_->Played() : ""};
}

Result<> Shell::EndComingBack(ResumeScreen& screen, const Result<Back>& outcome) {
  entry::PlayResult result{.Character = screen.Character(), .Played = true};
  // Has to come before the general error below. A spent ticket cannot be used again, so the
  // relaunch carries no Resume and the next process enters anew.
  if (!outcome && outcome.error().Is(enter::kTicketSpentKind)) {
    result.Kind = entry::kRelanzar;
    result.Relaunch = entry::Relaunch{.Reason = "entrar"};
    Finish(std::move(result));
    return {};
  }
  if (!outcome) {
    result.Kind = entry::kError;
    result.Message = GaveUp(screen.ServerRecord().Name, outcome.error());
    Finish(std::move(result));
    return {};
  }
  // The come-back succeeded in finding an engine to change to: the token and its deadline travel
  // along, so that the next process can resume with them. This is the one ending that returns
  // gfx::End itself; the other two return success.
  result.Kind = entry::kRelanzar;
  result.Relaunch =
      entry::Relaunch{.Reason = "motor",
                      .Engine = outcome->Engine,
                      .Resume = entry::HandedResume{.Token = screen.Token(), .Until = screen.Until()}};
  Finish(std::move(result));
  return Fail(gfx::End());
}

void Shell::SoundAsHanded(app::App& app) const {
  if (!handed_) return;
  app.Adjust([&sound = handed_->Sound](clientcore::Prefs& p) {
    p.MuteMusic = sound.MuteMusic;
    p.MuteSound = sound.MuteSounds;
    // The request holds loudness while the preferences hold how much is taken away, so the scale
    // is turned round: full volume becomes 0.
    p.QuietMusic = entry::QuietOf(sound.Music);
    p.QuietSound = entry::QuietOf(sound.Sounds);
  });
}

PrepareScreen::PrepareScreen(Shell& shell) : sh_(shell) {
  const ShellConfig& cfg = shell.Config();
  // Borrows the come-back procedure for its Install step. The job owns the procedure and its own
  // handle on the channel, not a pointer to the screen, so a job abandoned by Escape can go on
  // after the screen is gone.
  ComeBack procedure{
      .server = ServerOf(*shell.HandedRequest()),
      .visit = cfg.Visit,
      .open = cfg.Open,
      .originals = shell.Originals(),
      .say = [stages = stages_](ResumeStage stage) mutable { stages.TrySend(std::move(stage)); }};
  work_ = tasks::Job<Ended>::Start(
      shell.Crew(),
      [procedure = std::move(procedure)](const tasks::StopToken& stop) mutable -> Result<Ended> {
        Ended out;
        auto installed = procedure.Install(stop, 1);
        // Taken on success and failure alike, so that consent met before an install failed still
        // reaches the shell.
        out.Trust = procedure.trust;
        if (installed) {
          out.Outcome = Back{.Opened = std::move(procedure.opened)};
        } else {
          out.Outcome = Unexpected(installed.error());
        }
        return out;
      });
}

Result<> PrepareScreen::Update(const gfx::Input& input, const widgets::Pointer&) {
  ++frames_;
  while (auto stage = stages_.TryReceive()) shown_ = std::move(*stage);
  // A finished job is handled before the keys are looked at, so an Escape on that same frame has
  // no effect.
  if (auto done = work_.Poll()) {
    // Folds two kinds of failure into one: the job itself failing, and an install error that the
    // job returned inside Outcome.
    Ended ended = *done ? std::move(**done) : Ended{.Outcome = Unexpected(done->error())};
    // Recorded here rather than in the job, so the preferences change on the frame loop, and
    // before the outcome is judged.
    sh_.Record(ended.Trust);
    if (!ended.Outcome) {
      sh_.Finish({.Kind = std::string(entry::kError), .Message = PreparedProblem(ended.Outcome.error())});
      return {};
    }
    const entry::Entrega& handed = *sh_.HandedRequest();
    sh_.PlayHere(std::move(ended.Outcome->Opened), handed.Character, handed.Create, ServerOf(handed));
    return {};
  }
  // Escape ends the connecting at once: the job is told to stop and left to end on its own (a
  // dial may take its full time), the way out waits for it only briefly.
  if (input.JustPressed(gfx::Key::Escape)) {
    work_.Abandon();
    sh_.Finish(
        {.Kind = std::string(entry::kError), .Message = PreparedProblem(Error(kCancelled, "cancelled"))});
  }
  return {};
}

void PrepareScreen::Draw(const render::Canvas& dst) {
  sh_.Backdrop().Scenery(dst, sh_.Frame());
  // The panel waits for 30 frames unless a download with a known total has begun, so a quick
  // connection shows the scenery alone.
  if (!PanelShown()) return;
  launcherkit::Kit& kit = sh_.Kit();
  kit.Glass(dst, {322, 190}, {702, 390}, 18);
  kit.Tracked(dst, sh_.HandedRequest()->Server.Name, 512, 216, Type::Display, launcherkit::kGold,
              gfx::Align::Center, 24, 800, 2);
  kit.Letter(dst, shown_.Words.empty() ? "Conectando..." : shown_.Words, 512, 266, Type::Text,
             launcherkit::kDim, gfx::Align::Center, 13, 500);
  home::ProgressBar(kit, dst, {354, 296}, {670, 306}, sh_.Frame(), shown_.Progress);
}

}  // namespace tarvik::shell
