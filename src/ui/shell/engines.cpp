/*
 * Decides which program plays a server. A probe dials the server and reads its engine code; Choose
 * turns that answer, or the hint when the probe fails, into an empty string, meaning this program,
 * or the valid code of another engine. Ready calls Choose and fetches the program for such a code
 * from the store. Mover puts the same kind of probe behind a later check, whether a server that
 * came back now runs another engine.
 */
#include "ui/shell/engines.h"

#include "foundation/text/quote.h"
#include "game/clientcore/probe.h"

namespace tarvik::shell {
namespace {

// Both loggers here may be null, so lines are written through this helper, which then drops them.
template <class... Args>
void logf(log::Logger* log, fmt::format_string<Args...> format, Args&&... args) {
  if (log) log->Printf(format, std::forward<Args>(args)...);
}

}  // namespace

ProbeFunction Prober(DialFunction dial) {
  return [dial = std::move(dial)](const Context& context, const Server& server) -> Result<std::string> {
    TRY(std::unique_ptr<transport::Conn> conn, dial(server.Address, server.Key));
    transport::Conn* raw = conn.get();
    {
      // Declared after conn and in an inner scope, so it is destroyed first: its destructor waits
      // for a callback already running on another thread, and raw cannot dangle. Close may run
      // twice, from a cancel and from the line below.
      const std::stop_callback close(context.Std(), [raw] { raw->Close(); });
      auto engine = clientcore::Probe(*conn);
      conn->Close();
      if (!engine) return Unexpected(engine.error());
      return engine->Code;
    }
  };
}

Result<std::string> EngineChooser::Choose(const Context& context, const Server& server,
                                          const std::string& hint) const {
  if (Own.Dev()) return std::string();
  std::string code;
  // A missing probe is given the same error kind as a server without an engine code, so both end
  // as this program and the hint is not consulted.
  auto asked = Probe ? Probe(context, server) : Result<std::string>(Fail(clientcore::kNoEngine, "no probe"));
  if (!asked && asked.error().Is(clientcore::kNoEngine)) {
    logf(Log, "engine: {} is older than the preamble: it plays with this program", server.Name);
    return std::string();
  }
  if (!asked) {
    logf(Log, "engine: {} cannot tell its engine ({}): going by {}", server.Name, asked.error().Text(),
         text::Q(hint));
    code = hint;
  } else {
    // The answer "dev" names no build that could be fetched, so the hint takes its place and goes
    // through the same checks below.
    code = *asked == "dev" ? hint : *asked;
  }
  // The empty case must come before ValidCode: a failed probe with an empty hint means this
  // program, not a failure.
  if (code.empty() || code == Own.Code) return std::string();
  if (engineid::ValidCode(code)) return code;
  // The directory or the server picked this text: quoted, it cannot start a line of its own.
  logf(Log, "engine: {} says it runs engine {}", server.Name, text::Q(code));
  return Fail("dice que corre una versión del juego que no existe");
}

Result<Engine> EngineChooser::Ready(const Context& context, const Server& server, const std::string& hint,
                                    const tasks::ReportProgress& progress) const {
  if (Keeper) Keeper->Settle();
  // A forced program skips both the probe and the store, and leaves Code empty.
  if (!Forced.empty()) return Engine{.Program = Forced};
  TRY(const std::string code, Choose(context, server, hint));
  // Told for an empty code too, but not for a forced program or a failed choice.
  if (Keeper) Keeper->Playing(server.ID, code);
  if (code.empty()) return Engine{};
  if (!Store) return Fail("corre otra versión del juego y este cliente no tiene de dónde bajarla");
  auto path = Store->Get(context, code, [&progress](int64_t done, int64_t total) {
    if (progress) progress({.Stage = "Bajando el juego de este servidor...", .Done = done, .Total = total});
  });
  if (!path) {
    logf(Log, "engine: the game of engine {:.12} for {}: {}", code, server.Name, path.error().Text());
    // Told apart because trying again later, as the general text suggests, does not help with a
    // retired engine.
    if (path.error().Is(engines::kRetired)) {
      return Fail(
          "corre una versión vieja del juego, con fallas de seguridad ya corregidas: no se puede jugar hasta "
          "que "
          "el servidor se actualice");
    }
    return Fail("no se pudo bajar su versión del juego; probá de nuevo en un rato");
  }
  const std::string program = files::ToUtf8(*path);
  logf(Log, "engine: {} plays with engine {:.12} ({})", server.Name, code, program);
  return Engine{.Code = code, .Program = program};
}

ShellConfig::MovedFunction Mover(engineid::Info own, ProbeFunction probe, log::Logger* log) {
  return [own = std::move(own), probe = std::move(probe), log](
             const Context& context, const Server& server) -> Result<ShellConfig::MovedTo> {
    if (own.Dev() || !probe) return ShellConfig::MovedTo{};
    auto asked = probe(context, server);
    if (!asked && asked.error().Is(clientcore::kNoEngine)) return ShellConfig::MovedTo{};
    if (!asked) return Unexpected(asked.error());
    // Unlike in Choose, an invalid code is no error here: it counts as not moved, as "dev" does.
    if (*asked == own.Code || *asked == "dev" || !engineid::ValidCode(*asked)) return ShellConfig::MovedTo{};
    logf(log, "engine: {} came back with engine {:.12}", server.Name, *asked);
    return ShellConfig::MovedTo{.Elsewhere = true, .Engine = *asked};
  };
}

}  // namespace tarvik::shell
