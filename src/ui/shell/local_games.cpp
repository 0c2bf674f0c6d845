#include "ui/shell/local_games.h"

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
  return [games, id, account = localgame::AccountOf(prefs.Account)] { return games->Ticket(id, account); };
}

std::string LeftLocal(const std::string& message, const idclient::Server& server) {
  if (!message.empty()) return message;
  return "Saliste de " + server.Name + ". Queda en Mis juegos, como lo dejaste.";
}

}  // namespace tarvik::shell
