// What the home screen is handed by the shell that owns it: the directory of servers and
// accounts, the server visits, the probe, the install starter, the hand-over to play, the
// download cache, the preferences and the texts of failures. Every function value may be empty,
// which switches its feature off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creator/localgame/bases.h"
#include "creator/localgame/library.h"
#include "creator/localgame/packgame.h"
#include "creator/localgame/repository.h"
#include "creator/localgame/upload.h"
#include "foundation/error/error.h"
#include "foundation/tasks/progress.h"
#include "foundation/tasks/stop.h"
#include "game/clientcore/prefs.h"
#include "online/idclient/client.h"

namespace tarvik::home {

using idclient::Character;
using idclient::Server;
using Context = tasks::StopToken;

// The shell's own record of a visit (its install session and scripts), handed back to it.
class Visited {
 public:
  virtual ~Visited() = default;
};

// One visit to a server: what it asks of the player before entering.
struct Visit {
  std::string Licenses;  // may be empty
  int64_t Missing = 0;   // bytes still to download; 0 when installed
  size_t Scripts = 0;    // the server's script packages
  std::shared_ptr<const Visited> Own;
};

// A game made ready to play (installed, engine chosen), owned by the shell.
class Prepared {
 public:
  virtual ~Prepared() = default;
};

// What play hands over: who enters, and where.
struct Entry {
  idclient::Server Server;
  std::shared_ptr<const Visited> Visit;
  std::string Character;  // empty with Create
  bool Create = false;
};

// An own game made ready to enter: its server up and visited (the visit is the shell's own).
struct LocalReady {
  idclient::Server Server;
  localgame::Game Game;
  std::shared_ptr<const Visited> Visit;
};

// The player's own games as the own-games tab and its dialogs reach them.
struct OwnGames {
  std::function<Result<std::vector<localgame::Game>>()> List;
  std::function<Result<localgame::Facts>(const std::string& id)> Facts;
  // Why own games cannot be played here; none when they can.
  std::function<Result<void>()> Problem;
  std::function<Result<void>(const std::string& id)> Open, Delete;
  std::function<Result<localgame::Game>(const Context&, const localgame::Spec&, const localgame::ProgressFn&)>
      Create;
  std::function<Result<localgame::Game>(const Context&, const std::string& folderOrAddress,
                                        const localgame::StageFn&)>
      OpenRepo;
  std::function<Result<localgame::Uploaded>(const Context&, const std::string& id, const localgame::Upload&,
                                            const localgame::StageFn&)>
      Upload;
  std::function<Result<idclient::Quota>(const Context&, const std::string& session)> Quota;
  std::function<std::vector<localgame::Source>()> Sources;
  // The packs a game may be made of; absent when these games are never made of packs.
  std::function<std::vector<localgame::PackCard>()> Packs;
  // Starts the game's server and visits it; a failed visit stops the server again.
  std::function<Result<LocalReady>(const Context&, const std::string& id, const localgame::Account&)> Ready;
  // Hands a readied game over (the launch screen, or play in this window); deferred like Play.
  std::function<void(bool studio, const LocalReady&)> Play;
  // The text on the system's clipboard.
  std::function<Result<std::string>(const Context&)> Clipboard;
};

struct Services {
  // The directory.
  std::function<Result<std::vector<Server>>(const Context&)> Servers;
  std::function<Result<Server>(const Context&, const std::string& id)> Lookup;
  std::function<Result<std::vector<Character>>(const Context&, const std::string& session)> Characters;
  std::function<Result<void>(const Context&, const std::string& session)> LogOut;
  // A visit of a server; absent, every visit fails with "no hay un servidor al que conectarse".
  std::function<Result<Visit>(const Context&, const Server&)> VisitServer;
  // The reachability probe; absent, the directory's online flag stands.
  std::function<Result<void>(const Context&, const Server&)> Reach;
  // Installs and chooses the engine; the originals folder and a progress report go with it.
  std::function<Result<std::unique_ptr<Prepared>>(const Context&, const Visit&, const std::string& originals,
                                                  tasks::ReportProgress, const Server&)>
      Ready;
  // Consent to the scripts the visit reported.
  std::function<void(const Server&, const Visit&)> Trust;
  // Hands the prepared game over; the shell leaves this screen at the end of the tick.
  std::function<void(std::unique_ptr<Prepared>, const Entry&)> Play;
  // Goes home again with a notice (the log-in screen when no session is left); deferred too.
  std::function<void(const std::string& message)> GoHome;
  // The folder of the player's original game files, as kept by the shell.
  std::string Originals;
  std::function<void(const std::string&)> KeepOriginals;

  // The preferences, one copy owned by the shell; Change applies an edit and saves.
  std::function<const clientcore::Prefs&()> Prefs;
  std::function<void(const std::function<void(clientcore::Prefs&)>&)> Change;

  // The download cache.
  std::function<int64_t()> CacheLimit;
  std::function<Result<void>(int64_t)> SetCacheLimit;
  std::function<Result<int64_t>()> CacheUsage;

  // Texts of failures: of the identity service, of a visit, of an install. Absent, the error's
  // own text.
  std::function<std::string(const Error&)> IdProblem, CardProblem, DownloadProblem;
  // Kinds by which the install's failures are told apart.
  const ErrorKind* EngineError = nullptr;
  const ErrorKind* OriginalsError = nullptr;

  // The width of a text in the text face, for the hit rectangles that follow the titles.
  std::function<double(std::string_view, double size, float weight)> Measure;

  // Local games: absent in a shell built without them.
  std::optional<OwnGames> LocalGames;

  bool HasCache() const { return CacheLimit && SetCacheLimit && CacheUsage; }
};

}  // namespace tarvik::home
