// Coming back to a server after it restarted: retry in the background until it answers again,
// install what changed on it, update the client or switch engine builds when it asks for that,
// and enter the world again with the come-back token the server gave, so that the session goes
// on where it was. The same procedure runs after the program restarted itself for an update and
// in a game process handed a token; its install step is also the game process's first step.
//
// The procedure lives on one background job. It never touches the shell: the consent to the
// server's scripts that its install step gathers travels back in its outcome, and the frame loop
// records it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/tasks/progress.h"
#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "ui/app/open_game.h"
#include "ui/enter/joiner.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {

inline constexpr std::string_view kWaiting = "Esperando al servidor...";
inline constexpr ErrorKind kNotInTime{"el servidor no volvió a tiempo"};
inline constexpr ErrorKind kNoServer{"no hay un servidor al que conectarse"};

// One report of the procedure to its screen.
struct ResumeStage {
  std::string Words;
  int Attempt = 0;
  tasks::Progress Progress;
};

// The consent to a server's scripts that an install step met, for the frame loop to record.
struct Consent {
  std::string Server;
  size_t Packages = 0;
  std::string Hash;
};

// Where the procedure ended up.
struct Back {
  std::shared_ptr<app::Opened> Opened;
  std::unique_ptr<clientcore::Link> Link;
  std::unique_ptr<clientcore::Game> Game;
  std::string Name;
  bool Restart = false;  // the client must restart, or switch to the engine below
  std::string Engine;
};

// The procedure's end: its outcome, and the consent met on the way whatever the outcome.
struct Ended {
  Result<Back> Outcome = Fail("no ha terminado");
  std::optional<Consent> Trust;
};

struct ComeBack {
  Server server;
  fields::Bytes token;
  std::string character;
  text::Time until;
  std::shared_ptr<app::Opened> opened;  // none: installed and opened first

  ShellConfig::VisitFunction visit;
  ShellConfig::OpenFunction open;
  std::string originals;
  ShellConfig::UpdateFunction update;
  // The join function over a server and a greeting: the shell's joiner.
  std::function<app::JoinFunction(const Server&, const enter::Greet&)> join;
  std::function<void(ResumeStage)> say;
  const clock::Wall* now = nullptr;  // none: the system's clock
  ShellConfig::MovedFunction moved;
  clock::Nanos first = 0;  // 0: half a second
  clock::Nanos last = 0;   // 0: five seconds

  std::optional<Consent> trust;  // filled by Install

  Result<Back> Run(const Context& context);
  Result<Back> Attempt(const Context& context, int n);
  Result<void> Install(const Context& context, int n);

 private:
  Result<Back> updateClient(const Context& context, Error refusal);
  Result<Back> enter(std::unique_ptr<clientcore::Link> link);
  Result<Back> again();
  Result<Back> entered(std::unique_ptr<clientcore::Link> link, protocol::MessageRef message);
  text::Time clock() const;
  void tell(std::string_view words, int attempt, tasks::Progress progress = {});
};

// Connection errors, time-outs and the refusals 10 and 11 are worth another try; any other
// refusal is not.
bool Retryable(const Error& error);

// The player's text for giving up on coming back to a server.
std::string GaveUp(const std::string& serverName, const Error& error);

// Runs the procedure to its end and hands over what the frame loop needs.
Ended RunComeBack(ComeBack procedure, const Context& context);

}  // namespace tarvik::shell
