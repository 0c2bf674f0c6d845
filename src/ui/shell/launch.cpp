/*
 * Carries one play from the press of a button to what follows it. The launch screen moves through
 * up to three background jobs, engine, ticket and game, each started when the one before has
 * answered; Update polls them and is where their results touch the shell. The game job calls the
 * configured launch function, for which GameLauncher writes the request to a folder, runs the
 * child and reads the result from the same folder. A result that asks for a relaunch starts a new
 * launch screen with a Setup built from the old one.
 */
#include "ui/shell/launch.h"

#include <cstdio>

#include "foundation/files/file.h"
#include "game/clientcore/refused.h"
#include "platform/os/process.h"
#include "ui/home/view.h"
#include "ui/launcherkit/kit.h"
#include "ui/launcherkit/scenery.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/local_games.h"
#include "ui/shell/update_screen.h"
#include "ui/widgets/problem.h"

namespace tarvik::shell {
namespace {

using launcherkit::Type;

void toStderr(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

// Works on its own copy of the request, so the fields set below do not reach the caller. The
// request file and the child's answer share one folder, which is removed only after the answer has
// been read.
Result<entry::PlayResult> GameLauncher::Launch(const Context& context, const Engine& engine,
                                               entry::Entrega request) const {
  const std::string program = engine.Program.empty() ? Exe : engine.Program;
  request.Version = entry::kHandoffVersion;
  if (request.Language.empty()) request.Language = "es";
  request.Dirs = Dirs;
  // The launcher can add silence but not lift it: a request that is already mute stays so.
  request.Sound.Mute = request.Sound.Mute || Mute;
  request.Result.clear();
  TRY(const files::Path entrega, entry::WriteEntrega(files::FromUtf8(Tmp), request));
  const files::Path folder = entrega.parent_path();

  os::Command command{.program = program, .args = {"play", "--entrega", files::ToUtf8(entrega)}};
  // The extra arguments come last, which leaves the request's path as the third argument of the
  // child.
  command.args.insert(command.args.end(), Args.begin(), Args.end());
  command.input = os::Redirect::Null();
  command.output = os::Redirect::Sink(toStderr);
  command.error = os::Redirect::Sink(toStderr);
  if (Log) Log->Printf("game: {} for {} ({})", program, request.Server.Name, request.Server.Address);

  Result<entry::PlayResult> out = Fail("start the game: not started");
  auto child = os::Child::Start(std::move(command));
  if (!child) {
    out = Fail(child.error().Wrap("start the game"));
  } else {
    // Cancelling ends the game process: nothing of ours is left running after the launcher.
    const std::stop_callback kill(context.Std(), [&child] { child->Kill(); });
    // If a stop was requested before this point, the callback has already run. It is destroyed
    // before `child`, and its destructor waits for a call in progress on another thread, so Kill
    // does not run on a dead object.
    const os::Exit exit = child->Wait();
    // The file and the exit code are judged together: a result of kind "volver" with exit code 9
    // counts as a crash.
    out = entry::Outcome(folder / "resultado.json", exit.code);
    if (out && Log) Log->Printf("game: ended with {}", out->Kind);
  }
  // Also reached when the child could not be started.
  if (Played) Played(request.Server.ID, engine.Code);
  (void)files::RemoveAll(folder);
  return out;
}

// The screen is on the heap before its work starts, so the reporter made from `progress_` is given
// a channel that does not move. Called from a running launch screen, this replaces it, and the
// caller returns at once.
void LaunchScreen::Begin(Shell& shell, Setup setup) {
  auto screen = std::make_unique<LaunchScreen>(shell, std::move(setup));
  screen->start();
  shell.Show(std::move(screen));
}

LaunchScreen::LaunchScreen(Shell& shell, Setup setup) : sh_(shell), s_(std::move(setup)) {}

// With an engine in the setup, or with no chooser to ask, it goes straight to the ticket; a
// default Engine makes the launcher run its own program. Otherwise the ticket waits until Update
// sees the engine ready.
void LaunchScreen::start() {
  if (!s_.Engine && !sh_.Config().ChooseEngine) s_.Engine = Engine{};
  if (s_.Engine) return askTicket();
  // The job gets a config that holds just the chooser, so it does not read the shell's config from
  // another thread.
  ShellConfig only;
  only.ChooseEngine = sh_.Config().ChooseEngine;
  readying_ = tasks::Job<Engine>::Start(
      sh_.Crew(),
      [only = std::move(only), server = s_.Server, hint = s_.Hint,
       report = tasks::Reporter(progress_)](const tasks::StopToken& stop) -> Result<Engine> {
        return ReadyEngine(only, stop, server, hint, report);
      });
}

// A local game supplies its own ticket; other servers go through the directory. Both fill the same
// job, so Update need not know which it was.
void LaunchScreen::askTicket() {
  if (auto local = LocalTicket(sh_.Config().Games, sh_.Prefs(), s_.Server)) {
    ticket_ = tasks::Job<std::string>::Start(
        sh_.Crew(), [ticketOf = std::move(*local)](const tasks::StopToken&) { return ticketOf(); });
    return;
  }
  // What the job needs is taken here, on the shell's side: the session and id as copies, the
  // directory as a shared pointer that keeps it alive.
  const std::shared_ptr<Directory> dir = sh_.Config().Dir;
  const clock::Monotonic* clock = &sh_.Clock();
  ticket_ =
      tasks::Job<std::string>::Start(sh_.Crew(),
                                     [dir, clock, session = sh_.Prefs().Session, id = s_.Server.ID](
                                         const tasks::StopToken& stop) -> Result<std::string> {
                                       if (!dir) return Fail("no hay un servicio de cuentas configurado");
                                       return dir->Entry(stop.WithTimeout(*clock, kIdLimit), session, id);
                                     });
}

entry::Entrega LaunchScreen::EntregaFor(const std::string& ticket) const {
  entry::Entrega e;
  e.Server = {.ID = s_.Server.ID,
              .Name = s_.Server.Name,
              .Address = s_.Server.Address,
              .Key = s_.Server.Key,
              .Base = s_.Server.Base,
              .Hash = s_.Server.Hash};
  e.Ticket = ticket;
  e.Character = s_.Character;
  e.Create = s_.Create;
  e.Originals = sh_.Originals();
  if (WindowControl* w = sh_.Window()) {
    const gfx::Point at = w->Position();
    const gfx::Size size = w->GetSize();
    e.Window = {
        .X = at.X, .Y = at.Y, .Width = size.Width, .Height = size.Height, .Fullscreen = w->Fullscreen()};
  }
  // With no window, or one of 0 by 0, the launcher's screen size is handed over: 1024 by 600. The
  // position is kept.
  if (e.Window.Width < 1 || e.Window.Height < 1) {
    e.Window.Width = kScreen.Width;
    e.Window.Height = kScreen.Height;
  }
  const clientcore::Prefs& p = sh_.Prefs();
  const clientcore::Prefs::Levels levels = p.Volumes();
  e.Sound = {
      .MuteMusic = p.MuteMusic, .MuteSounds = p.MuteSound, .Music = levels.Music, .Sounds = levels.Sound};
  e.Resume = s_.Resume;
  e.Studio = s_.Studio;
  // The entry is looked up as "server:" and the id, such as "server:s1"; without one the request
  // names no scripts.
  if (auto found = p.Scripts.find("server:" + s_.Server.ID); found != p.Scripts.end())
    e.Scripts = found->second;
  return e;
}

// Held back for 30 frames so that a quick answer shows no panel, unless progress with a total has
// already come in.
bool LaunchScreen::PanelShown() const { return readying_.Pending() && (frames_ >= 30 || shown_.Total != 0); }

void LaunchScreen::show() {
  if (WindowControl* w = sh_.Window()) w->Show();
}

void LaunchScreen::leave(bool played, std::string message, bool failed, std::string character) {
  sh_.Leave({.FromGame = played,
             .Message = std::move(message),
             .Failed = failed,
             .Character = std::move(character)},
            s_.Server);
}

// Takes at most one step per call and returns right after it, since a step may have put another
// screen in place of this one.
Result<> LaunchScreen::Update(const gfx::Input&, const widgets::Pointer&) {
  ++frames_;
  if (auto last = tasks::Drain(progress_)) shown_ = std::move(*last);
  WindowControl* window = sh_.Window();
  // After a relaunch the window is still hidden; it comes up only for a download of known size
  // that has lasted 30 frames.
  if (readying_.Pending() && shown_.Total > 0 && frames_ >= 30 && window && !window->Visible())
    window->Show();

  if (auto ready = readying_.Poll()) {
    if (!*ready) {
      show();
      leave(s_.Ran.has_value(), "No se pudo entrar a " + s_.Server.Name + ": " + ready->error().Text() + ".",
            true, s_.Character);
      return {};
    }
    // The game process asked for another engine and the chooser gave the same one. Starting it
    // could go round in circles, so this takes the updating road instead.
    if (s_.Ran && **ready == *s_.Ran) {
      show();
      return otherEngine(s_.From.value_or(entry::PlayResult{}));
    }
    s_.Engine = **ready;
    askTicket();
    return {};
  }

  if (auto ticket = ticket_.Poll()) {
    std::string handed;
    if (!*ticket) {
      // Someone coming back still has the resume token, so a missing ticket does not stop the
      // launch: it goes on with an empty one.
      if (!s_.Resume) {
        show();
        leave(false, "No se pudo entrar a " + s_.Server.Name + ". " + widgets::IdProblem(ticket->error()),
              true, "");
        return {};
      }
      sh_.Log().Printf("launch: no ticket for {}, coming back with the token only: {}", s_.Server.ID,
                       ticket->error().Text());
    } else {
      handed = std::move(**ticket);
    }
    // Formed here and not in the job, because it reads the window and the preferences.
    const entry::Entrega request = EntregaFor(handed);
    const auto launch = sh_.Config().Launch;
    game_ =
        tasks::Job<entry::PlayResult>::Start(sh_.Crew(),
                                             [launch, engine = s_.Engine.value_or(Engine{}), request](
                                                 const tasks::StopToken& stop) -> Result<entry::PlayResult> {
                                               if (!launch) return Fail("no hay con qué abrir el juego");
                                               return launch(stop, engine, request);
                                             });
    if (window) window->Hide();
    return {};
  }

  if (auto result = game_.Poll()) {
    // On a relaunch the window stays hidden, so it does not flash up between two games.
    if (!*result || (*result)->Kind != entry::kRelanzar) show();
    return ended(std::move(*result));
  }
  return {};
}

Result<> LaunchScreen::ended(Result<entry::PlayResult> result) {
  // Loaded again before the next step uses them: a new launch reads them for its request, and
  // otherEngine changes them.
  sh_.LoadPrefs();
  if (result && result->Window) {
    if (WindowControl* w = sh_.Window()) w->SetPosition(int(result->Window->X), int(result->Window->Y));
    sh_.SetFullscreenOn(result->Window->Fullscreen);
  }
  if (!result) {
    sh_.Log().Printf("game: {}", result.error().Text());
    leave(false, "El juego se cerró de golpe.", true, "");
    return {};
  }
  const entry::PlayResult& r = *result;
  // Quitting travels as an error value, which ends the shell's loop.
  if (r.Kind == entry::kSalir) return Fail(gfx::End());
  if (r.Kind == entry::kRelanzar) {
    // The character named by the game wins, else the present one stays: an empty name after "Lira"
    // gives "Lira" and no creation. If both are empty, one is created.
    Setup next{.Server = s_.Server, .Character = r.Character.empty() ? s_.Character : r.Character};
    next.Create = next.Character.empty();
    if (r.Relaunch) next.Resume = r.Relaunch->Resume;
    if (r.Relaunch && r.Relaunch->Reason == "entrar") {
      next.Engine = s_.Engine;
      Begin(sh_, std::move(next));
      return {};
    }
    // Engine is left out so that the new screen readies it; Ran and From let that screen notice
    // the same engine and still know what the game asked.
    if (sh_.Config().ChooseEngine) {
      next.Hint = r.Relaunch ? r.Relaunch->Engine : "";
      next.Ran = s_.Engine.value_or(Engine{});
      next.From = r;
      Begin(sh_, std::move(next));
      return {};
    }
    show();
    return otherEngine(r);
  }
  leave(r.Played, r.Message, r.Kind == entry::kError, r.Character);
  return {};
}

Result<> LaunchScreen::otherEngine(const entry::PlayResult& from) {
  // Copies for the callbacks, which run after this screen has been replaced.
  const Server server = s_.Server;
  const std::string character = from.Character;
  Shell& sh = sh_;
  const auto giveUp = [&sh, server, character] {
    sh.Leave({.FromGame = true,
              .Message = GaveUp(server.Name, clientcore::Refused(1)),
              .Failed = true,
              .Character = character},
             server);
  };
  if (!sh_.Config().Update) {
    giveUp();
    return {};
  }
  // Kept in the preferences before the update, since success ends this run of the launcher. A
  // failed update drops it again.
  if (from.Relaunch && from.Relaunch->Resume) {
    const entry::HandedResume resume = *from.Relaunch->Resume;
    sh_.Change([&](clientcore::Prefs& p) {
      p.Resume = clientcore::Comeback{.Server = server.ID,
                                      .Name = server.Name,
                                      .Address = server.Address,
                                      .Key = server.Key,
                                      .Token = resume.Token,
                                      .Character = character,
                                      .Until = resume.Until};
    });
  }
  sh_.Show(std::make_unique<UpdateScreen>(sh_, [&sh, giveUp](bool updated) -> Result<> {
    if (updated) {
      sh.SetRestart();
      return Fail(gfx::End());
    }
    sh.Change([](clientcore::Prefs& p) { p.Resume.reset(); });
    giveUp();
    return {};
  }));
  return {};
}

// Both panels are centred on x 512, as in (322 + 702) / 2.
void LaunchScreen::Draw(const render::Canvas& dst) {
  sh_.Backdrop().Scenery(dst, sh_.Frame());
  if (!PanelShown()) return;
  launcherkit::Kit& kit = sh_.Kit();
  if (s_.Resume) {
    kit.Glass(dst, {282, 184}, {742, 416}, 18);
    kit.Tracked(dst, "El servidor se está reiniciando", 512, 210, Type::Display, launcherkit::kGold,
                gfx::Align::Center, 20, 800, 1);
    kit.Letter(dst, "Vas a volver solo, donde estabas.", 512, 244, Type::Text, launcherkit::kBright,
               gfx::Align::Center, 13, 400);
    kit.Letter(dst, "Bajando el juego de este servidor...", 512, 272, Type::Text, launcherkit::kDim,
               gfx::Align::Center, 13, 500);
    home::ProgressBar(kit, dst, {314, 296}, {710, 306}, uint64_t(frames_), shown_);
    return;
  }
  kit.Glass(dst, {322, 190}, {702, 390}, 18);
  kit.Tracked(dst, s_.Server.Name, 512, 216, Type::Display, launcherkit::kGold, gfx::Align::Center, 24, 800,
              2);
  kit.Letter(dst, "Bajando el juego de este servidor...", 512, 266, Type::Text, launcherkit::kDim,
             gfx::Align::Center, 13, 500);
  home::ProgressBar(kit, dst, {354, 296}, {670, 306}, uint64_t(frames_), shown_);
}

}  // namespace tarvik::shell
