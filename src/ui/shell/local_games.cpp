/*
 * Turns a player's own game into something the launcher can enter like any directory server, and
 * cleans up after it. ReadyLocal starts the game through LocalGames, builds its record and visits
 * it; the Readied it returns is what PlayLocal feeds to the launch screen. Tickets and departure
 * work back from the record, cutting "local-" off its ID to find the game again. A server started
 * here runs until a Stop, either from a failed ReadyLocal or from LeaveLocal.
 */
#include "ui/shell/local_games.h"

#include "foundation/tasks/job.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/launch.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {

idclient::Server RecordOf(const localgame::Running& running) {
  idclient::Server record;
  record.ID = running.Game.ServerID();
  record.Key = running.Key;
  record.Name = running.Game.Name;
  record.Address = running.Address;
  record.Base = running.Game.World + "@" + running.Game.Version;
  record.Online = true;
  record.Unlisted = true;
  return record;
}

Result<Readied> ReadyLocal(const Context& context, const ShellConfig& config, const std::string& id,
                           const localgame::Account& account) {
  if (!config.Games) return Fail("este cliente no juega juegos propios");
  // A failed start returns here, before any Stop; each later failure has a running server to stop
  // first.
  TRY(const localgame::Running running, config.Games->Start(context, id, account));
  Readied readied{.Server = RecordOf(running), .Game = running.Game};
  if (!config.Visit) {
    config.Games->Stop(id);
    return Fail("no hay un servidor al que conectarse");
  }
  auto visit = config.Visit(context, readied.Server);
  if (!visit) {
    config.Games->Stop(id);
    return Fail(visit.error());
  }
  readied.Visit = std::move(*visit);
  return readied;
}

std::optional<std::function<Result<std::string>()>> LocalTicket(const std::shared_ptr<LocalGames>& games,
                                                                const clientcore::Prefs& prefs,
                                                                const idclient::Server& server) {
  if (!games || !localgame::IsLocal(server.ID)) return std::nullopt;
  const std::string id = server.ID.substr(std::string_view("local-").size());
  if (id.empty()) return std::nullopt;
  // Holds its own reference to the games and an account fixed now, so later changes to prefs do
  // not reach it. "local-mio" asks for tickets of "mio".
  return [games, id, account = localgame::AccountOf(prefs.Account)] { return games->Ticket(id, account); };
}

std::string LeftLocal(const std::string& message, const idclient::Server& server) {
  if (!message.empty()) return message;
  return "Saliste de " + server.Name + ". Queda en Mis juegos, como lo dejaste.";
}

void Shell::PlayLocal(bool studio, const Readied& readied) {
  // A visit can succeed with a null pointer, so there may be no scripts to register.
  if (readied.Visit) TrustScripts(readied.Server.ID, readied.Visit->Scripts(), readied.Visit->ScriptsHash());
  const std::string& character = readied.Game.Character;
  // Own games are played by this program: no engine to choose.
  LaunchScreen::Begin(*this, {.Server = readied.Server,
                              .Character = character,
                              .Create = character.empty(),
                              .Engine = Engine{},
                              .Studio = studio});
}

void Shell::LeaveLocal(const Departure& departure, const Server& server) {
  // Needs an ID that starts with "local-": substr throws on one shorter than that prefix.
  const std::string id = server.ID.substr(std::string_view("local-").size());
  // A failure to note the character is only logged; the server must still be stopped and the
  // player taken home.
  if (auto played = cfg_.Games->Played(id, departure.Character); !played) {
    log_.Printf("local game {}: {}", id, played.error().Text());
  }
  // The server may take its time to end; the frame loop does not wait for it.
  (void)tasks::Job<bool>::Start(crew_, [games = cfg_.Games, id](const tasks::StopToken&) -> Result<bool> {
    games->Stop(id);
    return true;
  });
  // Must come before the Session check below, which picks the screen from the reloaded
  // preferences.
  LoadPrefs();
  if (window_) window_->SetSize(kScreen.Width, kScreen.Height);
  const std::string message = LeftLocal(departure.Message, server);
  if (Prefs().Session.empty()) return Home(message);
  auto home = std::make_unique<HomeScreen>(*this, "");
  home->Model().tab = home::kOwnGames;
  home->Model().Say(message, departure.Failed);
  Show(std::move(home));
}

}  // namespace tarvik::shell
