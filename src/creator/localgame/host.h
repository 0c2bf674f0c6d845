// The local game host: runs the outside server program for one own game at a time, on a free
// loopback port, with the launcher's local account as the game's owner and the launcher's own key
// as the issuer of its login tickets. It restarts a server that falls after it once listened
// (after a second, at most six starts in ten minutes), tells when a new one listens, stops it,
// and issues the tickets the game process enters with. Servers are started from one thread of
// the host's that lives as long as the host, so that a launcher that dies takes its server along
// (the parent-death signal on Linux, a job object on Windows).
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "creator/localgame/library.h"
#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"

namespace tarvik::log {
class Logger;
}

namespace tarvik::localgame {

// The server program is missing: own games cannot be played.
inline constexpr ErrorKind kNoServer{"localgame: no server program"};

// The local account of the signed-in user's e-mail address.
Account AccountOf(std::string_view email);

// A game whose server is up.
struct Running {
  localgame::Game Game;
  std::string Address;  // "127.0.0.1:<port>"
  std::string Key;      // the server's public key, 64 lower-case hexadecimal digits
};

// A ticket for the account to enter the game's server, signed with the game's launcher key.
Result<std::string> TicketFor(std::string_view accountID, std::string_view accountName, const Game& game);

// Whether a process with this id exists.
bool Alive(int pid);

// The ports the host never hands a server: the well-known ports of the game family's servers.
bool Reserved(int port);

class Host {
 public:
  std::string Program;  // the server program; empty when none was found
  localgame::Library Library;
  std::chrono::nanoseconds Wait{0};  // how long a new server has to listen; 0: 180 s
  std::string AskPull;               // the identity service, passed on when set
  log::Logger* Log = nullptr;        // where the servers' falls are told

  Host();
  ~Host();  // stops the server it runs
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Result<localgame::Running> Start(const tasks::StopToken& stop, std::string_view id, const Account& account);
  Result<localgame::Running> StartGame(const tasks::StopToken& stop, const Game& game,
                                       const Account& account);
  Result<std::string> Ticket(std::string_view id, const Account& account) const;
  // The game whose server is up, if any.
  std::optional<std::string> Running() const;
  // Stops the server when it runs that game.
  void Stop(std::string_view id);
  // Refuses a manual upload of a game that is open and publishes to its outside origin by itself.
  Result<void> Uploadable(const tasks::StopToken& stop, std::string_view id) const;
  // Stops whatever server runs.
  void Close();
  // Stops the game's server, then deletes the game.
  Result<void> Delete(std::string_view id);

  struct Server;
  class Starter;

 private:
  bool runs(std::string_view id) const;
  // Before a fresh start: undo a publication left halfway, then take what others pushed.
  void refresh(const tasks::StopToken& stop, const Game& game) const;
  Result<std::shared_ptr<Server>> launch(const Account& account, const Game& game);
  void say(std::string_view line) const;

  std::shared_ptr<Starter> starter_;
  mutable std::mutex mutex_;  // guards current_; held through a stop, never while waiting to listen
  std::shared_ptr<Server> current_;
};

}  // namespace tarvik::localgame
