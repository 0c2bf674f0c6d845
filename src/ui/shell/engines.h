// Which client program plays a server: this program, the client program of another engine
// build fetched from the store of artifacts, or a program forced on the command line. The
// server itself is asked for its engine; the directory's listing is the fallback.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "foundation/log/log.h"
#include "online/engines/store.h"
#include "ui/shell/keeper.h"
#include "ui/shell/shell.h"
#include "ui/shell/visit.h"
#include "wire/engineid/engineid.h"

namespace tarvik::shell {

// Asks a server for its engine code.
using ProbeFunction = std::function<Result<std::string>(const Context&, const Server&)>;
// The probe over a dial function; cancelling the context closes the connection at once.
ProbeFunction Prober(DialFunction dial);

struct EngineChooser {
  engineid::Info Own;
  std::string Forced;  // a program that plays every server; empty when not given
  ProbeFunction Probe;
  std::optional<engines::Store> Store;  // absent: servers of other engines cannot be played
  CacheKeeper* Keeper = nullptr;
  log::Logger* Log = nullptr;

  // The engine code for the server; empty for this program.
  Result<std::string> Choose(const Context& context, const Server& server, const std::string& hint) const;
  Result<Engine> Ready(const Context& context, const Server& server, const std::string& hint,
                       const tasks::ReportProgress& progress) const;
};

// The game process's check after a server restart: whether the server came back with another
// engine build than this program's own.
ShellConfig::MovedFunction Mover(engineid::Info own, ProbeFunction probe, log::Logger* log = nullptr);

}  // namespace tarvik::shell
