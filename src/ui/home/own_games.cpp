/*
 * Lists the games kept on the player's own machine, starts them in play or studio mode, and runs
 * the dialogs that create, open and upload them. Listing, reading facts and starting run as jobs
 * on the home screen's crew, and Poll takes in their results on a later frame. A finished listing
 * sets off the reading of facts, and a finished start is handed to Play. Update turns clicks into
 * these actions, while UpdateBusy accepts nothing but a cancel. The tab borrows services, prefs
 * and notices from the home screen, which must outlive it.
 */
#include "ui/home/own_games.h"

#include <algorithm>

#include "creator/localgame/host.h"
#include "ui/home/home.h"

namespace tarvik::home {

// Play and Studio hang from the card's bottom left corner, the others from its top right. On a
// card 196 high none of them overlap, so the order in which clicked tests them does not matter.
GameButtons GameButtonsOf(const gfx::Rect& c) {
  return {.Play = {c.X0 + 12, c.Y1 - 44, c.X0 + 100, c.Y1 - 12},
          .Studio = {c.X0 + 108, c.Y1 - 44, c.X0 + 212, c.Y1 - 12},
          .Folder = {c.X1 - 140, c.Y0 + 8, c.X1 - 78, c.Y0 + 30},
          .Upload = {c.X1 - 120, c.Y0 + 66, c.X1 - 8, c.Y0 + 88},
          .Delete = {c.X1 - 72, c.Y0 + 8, c.X1 - 8, c.Y0 + 30}};
}

gfx::Rect GameCard(int index, int scroll) { return GridRect(index, scroll, kGamesTop, 196); }

// Asks a start that is still running to end; without this it would go on preparing a game for a
// tab that is gone.
OwnGamesTab::~OwnGamesTab() { cancel_.Stop(); }

const OwnGames* OwnGamesTab::Games() const {
  return home_.services_.LocalGames ? &*home_.services_.LocalGames : nullptr;
}

// The pointer leads into facts and lasts only until Poll replaces that map; null means the game's
// facts have not been read.
const localgame::Facts* OwnGamesTab::FactsOf(const std::string& id) const {
  const auto found = facts.find(id);
  return found == facts.end() ? nullptr : &found->second;
}

// A call while a listing is running is dropped. The job gets its own copy of the List function, so
// it does not touch the tab.
void OwnGamesTab::Load() {
  const OwnGames* own = Games();
  if (!own || listing_.Pending()) return;
  listing_ = tasks::Job<std::vector<localgame::Game>>::Start(
      home_.crew_, [list = own->List](const tasks::StopToken&) -> Result<std::vector<localgame::Game>> {
        if (!list) return std::vector<localgame::Game>{};
        return list();
      });
}

void OwnGamesTab::readFacts() {
  const OwnGames* own = Games();
  if (!own || reading_.Pending() || games.empty() || !own->Facts) return;
  std::vector<std::string> ids;
  for (const localgame::Game& g : games) ids.push_back(g.ID);
  reading_ = tasks::Job<std::map<std::string, localgame::Facts, std::less<>>>::Start(
      home_.crew_,
      [read = own->Facts,
       ids](const tasks::StopToken& stop) -> Result<std::map<std::string, localgame::Facts, std::less<>>> {
        std::map<std::string, localgame::Facts, std::less<>> out;
        for (const std::string& id : ids) {
          // Checked between games, so a stop waits for one read at most. A game whose facts cannot
          // be read is left out of the map and does not fail the rest.
          if (stop.Done()) break;
          if (auto f = read(id)) out.emplace(id, std::move(*f));
        }
        return out;
      });
}

// A general problem comes before the missing git, and an empty text means there is nothing to warn
// about.
std::string OwnGamesTab::Warning() const {
  const OwnGames* own = Games();
  if (!own) return {};
  if (own->Problem) {
    if (auto problem = own->Problem(); !problem) return problem.error().Text();
  }
  for (const auto& [id, f] : facts) {
    if (!f.Repo.Git) return "Instalá git para guardar versiones y subir tus juegos.";
  }
  return {};
}

void OwnGamesTab::Poll() {
  if (auto listed_ = listing_.Poll()) {
    listed = true;
    // A failed listing keeps the games already shown, yet listed is set either way, so the empty
    // tab's create button works after a failure too.
    if (!*listed_) {
      home_.Say("No se pudieron leer tus juegos. " + listed_->error().Text(), true);
    } else {
      games = std::move(**listed_);
      const int rows = RowsOf(games.size());
      // The list may have shrunk since the last scroll. Two rows show at once: four rows allow 0
      // to 2, and fewer than three allow none.
      scroll = std::clamp(scroll, 0, rows < 3 ? 0 : rows - 2);
      readFacts();
    }
  }
  if (auto read = reading_.Poll()) {
    if (*read) facts = std::move(**read);
  }
  if (upload && upload->Poll()) Load();
  if (repo) {
    if (std::optional<localgame::Game> opened = repo->Poll()) {
      repo.reset();
      home_.Say(
          opened->Name + " quedó en Mis juegos: ESTUDIO para cambiarlo; cada Publicar llega a los jugadores.",
          false);
      Load();
    }
  }
  if (form) form->Poll();
  if (progress_) {
    // In a frame without a new report, shown keeps the previous one.
    if (auto last = tasks::Drain(*progress_)) shown = std::move(*last);
  }
  if (auto ended = work_.Poll()) {
    cancel_.Stop();
    Load();
    if (!*ended) {
      const Error& error = ended->error();
      if (error.Is(kCancelled)) {
        home_.Say("Cancelado.", false);
      } else {
        home_.Say(error.Text(), true);
      }
      // A failed or cancelled start leaves the create form open with what was typed; only success
      // closes it.
      return;
    }
    form.reset();
    const OwnGames* own = Games();
    home_.gone_ = true;
    if (own && own->Play) own->Play(studio, **ended);
  }
}

void OwnGamesTab::OpenCreate() {
  home_.tab = kOwnGames;
  const OwnGames* own = Games();
  if (!own) return home_.Say("Este cliente no crea juegos propios.", true);
  // A form that is already open is kept, so asking again does not lose its contents.
  if (!form) form = std::make_unique<CreateForm>(home_.crew_, *own);
}

void OwnGamesTab::OpenRepo() {
  home_.tab = kOwnGames;
  const OwnGames* own = Games();
  if (!own) return home_.Say("Este cliente no abre juegos propios.", true);
  repo = std::make_unique<RepoDialog>(home_.crew_, *own);
}

void OwnGamesTab::OpenUpload(const localgame::Game& game) {
  const OwnGames* own = Games();
  if (!own) return;
  const localgame::Facts* f = FactsOf(game.ID);
  upload = std::make_unique<UploadDialog>(home_.crew_, home_.clock_, *own, game, f ? *f : localgame::Facts{},
                                          home_.Prefs().Session, home_.Prefs().Account);
}

void OwnGamesTab::StartLocal(std::string id, std::string display, std::optional<localgame::Spec> spec,
                             bool inStudio) {
  const OwnGames* own = Games();
  // One start at a time: name, studio, shown and the cancel source belong to the running job, and
  // Poll reads studio when it ends.
  if (!own || work_.Pending()) return;
  const localgame::Account account = localgame::AccountOf(home_.Prefs().Account);
  // A source that was stopped stays stopped, and Poll stops it after each start, so every start
  // needs a new one.
  cancel_ = tasks::StopSource();
  progress_.emplace(tasks::kProgressRoom);
  name = std::move(display);
  studio = inStudio;
  shown = {};
  work_ = tasks::Job<LocalReady>::Start(
      home_.crew_,
      [games = *own, context = cancel_.Token(), report = tasks::Reporter(*progress_), id = std::move(id),
       spec = std::move(spec), account](const tasks::StopToken&) mutable -> Result<LocalReady> {
        // With a spec the game is created first and its new id replaces the empty one passed in;
        // without a spec the given id is used as it is.
        if (spec) {
          spec->Author = account.Name;
          if (!games.Create) return Fail("este cliente no crea juegos propios");
          TRY(const localgame::Game made,
              games.Create(context, *spec, [&report](const localgame::Progress& p) {
                report({.Stage = p.Stage, .Done = p.Done, .Total = p.Total, .Count = false});
              }));
          id = made.ID;
        }
        report({.Stage = "Levantando el servidor en tu máquina..."});
        if (!games.Ready) return Fail("este cliente no juega juegos propios");
        TRY(LocalReady ready, games.Ready(context, id, account));
        report({.Stage = "Entrando..."});
        return ready;
      });
}

void OwnGamesTab::Create() {
  const OwnGames* own = Games();
  if (!own || !form) return;
  if (own->Problem) {
    if (auto problem = own->Problem(); !problem) return home_.Say(problem.error().Text(), true);
  }
  auto spec = form->Spec();
  if (!spec) return home_.Say(spec.error().Text(), true);
  // Copied out before the spec is moved into the call below.
  std::string display = spec->Name;
  StartLocal("", std::move(display), std::move(*spec), true);
}

void OwnGamesTab::UpdateBusy(const gfx::Input& input, const widgets::Pointer& pointer) {
  // This only asks the job to stop; Poll says "Cancelado." once the job has ended with that error.
  if (input.JustPressed(gfx::Key::Escape) || widgets::Clicked(pointer, kBusyCancel)) cancel_.Stop();
}

void OwnGamesTab::clicked(const localgame::Game& game, const GameButtons& b, const widgets::Pointer& pointer,
                          bool& done) {
  const OwnGames& own = *Games();
  if (widgets::Clicked(pointer, b.Upload)) {
    // Without facts the click does nothing, but it still counts as handled.
    if (FactsOf(game.ID)) OpenUpload(game);
  } else if (widgets::Clicked(pointer, b.Play)) {
    StartLocal(game.ID, game.Name, std::nullopt, false);
  } else if (widgets::Clicked(pointer, b.Studio)) {
    StartLocal(game.ID, game.Name, std::nullopt, true);
  } else if (widgets::Clicked(pointer, b.Folder)) {
    if (own.Open) {
      if (auto opened = own.Open(game.ID); !opened)
        home_.Say("No se pudo abrir la carpeta: " + opened.error().Text(), true);
    }
  } else if (widgets::Clicked(pointer, b.Delete)) {
    // Deleting takes two clicks on the same game. The first only arms it, and a click on another
    // card's Delete moves the arming to that game.
    if (confirm == game.ID) {
      confirm.clear();
      auto deleted = own.Delete ? own.Delete(game.ID) : Result<void>(Fail("no se puede borrar aquí"));
      if (!deleted) {
        home_.Say("No se pudo borrar: " + deleted.error().Text(), true);
      } else {
        home_.Say(game.Name + " se borró.", false);
      }
      Load();
    } else {
      confirm = game.ID;
      confirmAt = home_.frame;
    }
  } else {
    return;
  }
  done = true;
}

void OwnGamesTab::Update(const gfx::Input& input, const widgets::Pointer& pointer) {
  // An open form takes all the input, so the cards behind it cannot be clicked.
  if (form) {
    const MeasureFn& measure = home_.services_.Measure;
    switch (form->Update(input, pointer, measure)) {
      case CreateForm::Step::Close:
        form.reset();
        break;
      case CreateForm::Step::Create:
        Create();
        break;
      case CreateForm::Step::Stay:
        break;
    }
    return;
  }
  if (!Games()) return;
  if (widgets::Clicked(pointer, kCreateServer)) return OpenCreate();
  if (widgets::Clicked(pointer, kOpenRepoButton)) return OpenRepo();
  if (games.empty() && listed && widgets::Clicked(pointer, kEmptyCreate)) return OpenCreate();
  if (input.WheelY != 0) {
    const int rows = RowsOf(games.size());
    scroll = std::clamp(scroll - int(input.WheelY), 0, rows < 3 ? 0 : rows - 2);
  }
  if (!confirm.empty() && home_.frame - confirmAt > uint64_t(kConfirmFrames)) confirm.clear();
  for (size_t i = 0; i < games.size(); ++i) {
    const gfx::Rect card = GameCard(int(i), scroll);
    // Cards that are scrolled out or only partly in view take no clicks.
    if (card.Y0 < kGamesTop || card.Y1 > 600) continue;
    bool done = false;
    // A copy: a delete reads the list again, and the game must outlive this call.
    const localgame::Game game = games[i];
    clicked(game, GameButtonsOf(card), pointer, done);
    if (done) return;
  }
}

}  // namespace tarvik::home
