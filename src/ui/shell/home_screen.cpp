/*
 * Joins the home screen's model to the shell by filling its services with callbacks. Visits and
 * readied games travel through the model as base pointers and are recovered here by dynamic_cast:
 * VisitServer stores a record that Ready and Trust read back, and Ready makes the ReadyGame that
 * Play reads. Callbacks that act on the shell hold a reference to it, so the shell must outlive
 * the model; those that take a Context hold copies of what they need. HomeScreen builds the model
 * at once and the view at the first draw.
 */
#include "ui/shell/home_screen.h"

#include "platform/os/desktop.h"
#include "ui/launcherkit/kit.h"
#include "ui/shell/local_games.h"
#include "ui/widgets/problem.h"

namespace tarvik::shell {

Result<Engine> ReadyEngine(const ShellConfig& cfg, const Context& context, const Server& server,
                           const std::string& hint, const tasks::ReportProgress& progress) {
  if (!cfg.ChooseEngine) return Engine{};
  auto chosen = cfg.ChooseEngine(context, server, hint, progress);
  // Gives every chooser failure one kind, the one handed to the model as EngineError below.
  if (!chosen) return Fail(chosen.error().As(kEngineFailed));
  return chosen;
}

// The own games as the home screen reaches them: the shell's local games, readied with a copy
// of the configuration and handed back to the shell to enter.
home::OwnGames OwnGamesOf(Shell& shell) {
  const ShellConfig& cfg = shell.Config();
  // Must not be null, since the callbacks use it unchecked; ServicesOf asks for these services
  // only when it is set. Each callback shares ownership, so the games live as long as any of them.
  const std::shared_ptr<LocalGames> games = cfg.Games;
  home::OwnGames o;
  o.List = [games] { return games->List(); };
  o.Facts = [games](const std::string& id) { return games->Facts(id); };
  o.Problem = [games] { return games->Problem(); };
  o.Open = [games](const std::string& id) { return games->Open(id); };
  o.Delete = [games](const std::string& id) { return games->Delete(id); };
  o.Create = [games](const Context& c, const localgame::Spec& spec, const localgame::ProgressFn& progress) {
    return games->Create(c, spec, progress);
  };
  o.OpenRepo = [games](const Context& c, const std::string& target, const localgame::StageFn& said) {
    return games->OpenRepo(c, target, said);
  };
  o.Upload = [games](const Context& c, const std::string& id, const localgame::Upload& upload,
                     const localgame::StageFn& said) { return games->Upload(c, id, upload, said); };
  o.Quota = [games](const Context& c, const std::string& session) { return games->Quota(c, session); };
  o.Sources = [games] { return games->Sources(); };
  // Packs stays empty when the games are not a PackSource too.
  if (std::dynamic_pointer_cast<PackSource>(games)) {
    o.Packs = [packs = std::dynamic_pointer_cast<PackSource>(games)] { return packs->Packs(); };
  }
  // Holds just the games and the visit function, so the callback does not reach into the shell's
  // own configuration while it runs.
  ShellConfig copy;
  copy.Games = games;
  copy.Visit = cfg.Visit;
  o.Ready = [copy](const Context& c, const std::string& id,
                   const localgame::Account& account) -> Result<home::LocalReady> {
    TRY(Readied readied, ReadyLocal(c, copy, id, account));
    // The model knows only the base type, so the visit is wrapped in a record that Play unwraps
    // again.
    auto record = std::make_shared<VisitRecord>();
    record->Visit = readied.Visit;
    return home::LocalReady{
        .Server = std::move(readied.Server), .Game = std::move(readied.Game), .Visit = record};
  };
  o.Play = [&shell](bool studio, const home::LocalReady& ready) {
    // A null or foreign record gives a null pointer, and the game is then played with no visit
    // attached.
    const auto* record = dynamic_cast<const VisitRecord*>(ready.Visit.get());
    shell.PlayLocal(
        studio,
        Readied{.Server = ready.Server, .Visit = record ? record->Visit : nullptr, .Game = ready.Game});
  };
  o.Clipboard = [](const Context& c) { return os::ReadClipboard(c); };
  return o;
}

home::Services ServicesOf(Shell& shell) {
  const ShellConfig& cfg = shell.Config();
  home::Services s;
  // Without a directory these four callbacks stay empty. With one, each shares its ownership.
  if (const std::shared_ptr<Directory> dir = cfg.Dir) {
    s.Servers = [dir](const Context& c) { return dir->Servers(c); };
    s.Lookup = [dir](const Context& c, const std::string& code) { return dir->Lookup(c, code); };
    s.Characters = [dir](const Context& c, const std::string& session) {
      return dir->Characters(c, session);
    };
    s.LogOut = [dir](const Context& c, const std::string& session) { return dir->LogOut(c, session); };
  }
  if (cfg.Visit) {
    s.VisitServer = [visit = cfg.Visit](const Context& c, const Server& server) -> Result<home::Visit> {
      TRY(std::shared_ptr<const ServerVisit> v, visit(c, server));
      auto record = std::make_shared<VisitRecord>();
      // Keeps the visit itself, so that Ready installs from the very visit whose licenses and
      // sizes the player was shown, without a second one.
      record->Visit = v;
      return home::Visit{
          .Licenses = v->Licenses(), .Missing = v->Missing(), .Scripts = v->Scripts(), .Own = record};
    };
  }
  if (cfg.Reach) s.Reach = cfg.Reach;
  // The engine first; this program installs only what it plays itself.
  s.Ready = [choose = cfg.ChooseEngine](const Context& c, const home::Visit& visit,
                                        const std::string& originals, const tasks::ReportProgress& progress,
                                        const Server& server) -> Result<std::unique_ptr<home::Prepared>> {
    // ReadyEngine takes a whole configuration but looks only at the chooser, so a bare one is
    // enough.
    ShellConfig only;
    only.ChooseEngine = choose;
    // The engine from the server's listing serves as the hint, used when the server cannot tell
    // its own.
    TRY(Engine engine, ReadyEngine(only, c, server, server.Engine, progress));
    if (engine.Own()) {
      const auto* record = dynamic_cast<const VisitRecord*>(visit.Own.get());
      // Asked only when this program plays: for another engine nothing is installed here, so a
      // missing record does not matter then.
      if (!record || !record->Visit) return Fail("no hay con qué instalar este servidor");
      TRY_VOID(record->Visit->Install(c, originals, progress));
    }
    auto ready = std::make_unique<ReadyGame>();
    ready->Chosen = std::move(engine);
    return std::unique_ptr<home::Prepared>(std::move(ready));
  };
  s.Trust = [&shell](const Server& server, const home::Visit& visit) {
    const auto* record = dynamic_cast<const VisitRecord*>(visit.Own.get());
    // With no visit on record there is no hash to tie the consent to, and nothing is stored.
    if (record && record->Visit)
      shell.TrustScripts(server.ID, record->Visit->Scripts(), record->Visit->ScriptsHash());
  };
  s.Play = [&shell](std::unique_ptr<home::Prepared> prepared, const home::Entry& entry) {
    const auto* ready = dynamic_cast<const ReadyGame*>(prepared.get());
    // Anything but a ReadyGame, null included, falls back to an empty Engine, which means this
    // program.
    shell.Play(ready ? ready->Chosen : Engine{}, entry.Character, entry.Create, entry.Server);
  };
  s.GoHome = [&shell](const std::string& message) { shell.Home(message); };
  // Read once, when the services are built, whereas Prefs below asks the shell on each call.
  s.Originals = shell.Originals();
  s.KeepOriginals = [&shell](const std::string& folder) { shell.KeepOriginals(folder); };
  s.Prefs = [&shell]() -> const clientcore::Prefs& { return shell.Prefs(); };
  s.Change = [&shell](const std::function<void(clientcore::Prefs&)>& edit) { shell.Change(edit); };
  // A plain pointer with no ownership: the cache must outlive the callbacks that capture it.
  if (Cache* cache = cfg.Cache) {
    s.CacheLimit = [cache] { return cache->Limit(); };
    s.SetCacheLimit = [cache](int64_t bytes) { return cache->SetLimit(bytes); };
    s.CacheUsage = [cache] { return cache->Usage(); };
  }
  if (cfg.Games) s.LocalGames = OwnGamesOf(shell);
  s.IdProblem = widgets::IdProblem;
  s.CardProblem = widgets::CardProblem;
  s.DownloadProblem = widgets::DownloadProblem;
  // These two kinds let the model tell a failed engine and missing originals from other errors of
  // Ready.
  s.EngineError = &kEngineFailed;
  s.OriginalsError = &kNeedsOriginals;
  // The typefaces are captured by value, so measuring does not go through the shell. Empty text is
  // 0 wide without a call to the font code.
  s.Measure = [faces = shell.Faces()](std::string_view text, double size, float weight) {
    return text.empty() ? 0.0 : font::Measure(font::Face{faces.Text, size, weight}, text);
  };
  return s;
}

HomeScreen::HomeScreen(Shell& shell, std::string message)
    : sh_(shell), home_(ServicesOf(shell), shell.Crew(), shell.Clock(), std::move(message), shell.Frame()) {}

Result<> HomeScreen::Update(const gfx::Input& input, const widgets::Pointer& pointer) {
  // Draw is given no input, so it uses the pointer kept from the latest Update.
  pointer_ = pointer;
  // Quitting is passed on as the error gfx::End, which ends the window's loop; other steps let it
  // go on.
  if (home_.Update(input, pointer, sh_.Frame()) == home::Home::Step::Quit) return Fail(gfx::End());
  return {};
}

void HomeScreen::Draw(const render::Canvas& dst) {
  // Made only when first needed, so a home screen that is updated but not drawn asks for no kit
  // and no backdrop.
  if (!view_) view_ = std::make_unique<home::View>(sh_.Kit(), sh_.Backdrop(), sh_.Config().Tips);
  view_->Draw(dst, home_, pointer_, sh_.Frame());
}

}  // namespace tarvik::shell
