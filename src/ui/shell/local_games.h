// The player's own games as the launcher's screens use them: made, listed, hosted on this
// machine and deleted through one object that start-up builds over the local-game library and
// its host. A running own game is played like any server: a directory record whose id begins
// with "local-", the hosted server's loopback address and key, and tickets from the host.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "creator/localgame/bases.h"
#include "creator/localgame/host.h"
#include "creator/localgame/library.h"
#include "creator/localgame/packgame.h"
#include "creator/localgame/repository.h"
#include "creator/localgame/upload.h"
#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"
#include "game/clientcore/prefs.h"
#include "online/idclient/client.h"

namespace tarvik::shell {

class ServerVisit;
struct ShellConfig;
using Context = tasks::StopToken;

class LocalGames {
 public:
  virtual ~LocalGames() = default;
  virtual Result<localgame::Game> Create(const Context&, const localgame::Spec& spec,
                                         const localgame::ProgressFn& progress) = 0;
  virtual Result<void> Delete(const std::string& id) = 0;
  virtual Result<localgame::Facts> Facts(const std::string& id) = 0;
  virtual Result<std::vector<localgame::Game>> List() = 0;
  // Hands the game's repository address, or else its folder, to the system's opener.
  virtual Result<void> Open(const std::string& id) = 0;
  // Makes a game of a repository: a clone of an address, or a folder used where it is.
  virtual Result<localgame::Game> OpenRepo(const Context&, const std::string& folderOrAddress,
                                           const localgame::StageFn& said) = 0;
  virtual Result<void> Played(const std::string& id, const std::string& character) = 0;
  // Why own games cannot be played here; none when they can.
  virtual Result<void> Problem() = 0;
  virtual Result<idclient::Quota> Quota(const Context&, const std::string& session) = 0;
  virtual std::vector<localgame::Source> Sources() = 0;
  virtual Result<localgame::Running> Start(const Context&, const std::string& id,
                                           const localgame::Account& account) = 0;
  virtual void Stop(const std::string& id) = 0;
  virtual Result<std::string> Ticket(const std::string& id, const localgame::Account& account) = 0;
  // Publishes the game's current version: to its outside origin when it has one, else to its
  // project on the projects service. Refused while the game is open and publishes by itself.
  virtual Result<localgame::Uploaded> Upload(const Context&, const std::string& id,
                                             const localgame::Upload& upload,
                                             const localgame::StageFn& said) = 0;
};

// Offered besides by local games that can make games of content packs.
class PackSource {
 public:
  virtual ~PackSource() = default;
  virtual std::vector<localgame::PackCard> Packs() = 0;
};

// A local game made ready to enter: its server up and visited.
struct Readied {
  idclient::Server Server;
  std::shared_ptr<const ServerVisit> Visit;
  localgame::Game Game;
};

// The directory record of a running own game.
idclient::Server RecordOf(const localgame::Running& running);

// Starts the game's server and visits it; a failed visit stops the server again.
Result<Readied> ReadyLocal(const Context& context, const ShellConfig& config, const std::string& id,
                           const localgame::Account& account);

// For the record of a running own game, the function that gets its tickets from the host, for
// the local account of the preferences' account; none for any other server.
std::optional<std::function<Result<std::string>()>> LocalTicket(const std::shared_ptr<LocalGames>& games,
                                                                const clientcore::Prefs& prefs,
                                                                const idclient::Server& server);

// What the home screen says after a local game was left: the message given, or by default that
// the game waits on the own-games tab.
std::string LeftLocal(const std::string& message, const idclient::Server& server);

}  // namespace tarvik::shell
