/*
 * Retries a greeting until the server lets the player in, a restart is called for, or an error
 * ends the tries. Run repeats Attempt with growing waits; Attempt makes sure that a game is open,
 * greets, and passes the link on to be entered with the token, or with a fresh sign-in when the
 * token is refused. The opened game and the consent stay in the ComeBack between attempts, so a
 * retry after a failed greeting does not install again. Errors travel up to Run, which alone
 * decides whether to try once more.
 */
#include "ui/shell/comeback.h"

#include <algorithm>
#include <utility>

#include "game/clientcore/refused.h"
#include "ui/enter/enter.h"
#include "ui/widgets/problem.h"

namespace tarvik::shell {
namespace {

constexpr clock::Nanos kFirstWait = 500 * clock::kMillisecond;
constexpr clock::Nanos kLastWait = 5 * clock::kSecond;
constexpr uint8_t kOtherVersion = 1;
constexpr uint8_t kOtherFiles = 2;
constexpr uint8_t kTokenRefused = 19;

std::optional<uint8_t> refusalOf(const Error& error) {
  const std::optional<int64_t> code = error.CodeOf(clientcore::kRefused);
  if (!code) return std::nullopt;
  return uint8_t(*code);
}

// An error that carries no refusal gives an empty optional, which equals no code, so it is false
// for every code.
bool refusedWith(const Error& error, uint8_t code) { return refusalOf(error) == code; }

// Errors after which another attempt cannot help; without a visit or a way to open the game no
// attempt can succeed either, so those end the come-back at once rather than at the deadline.
constexpr ErrorKind kNothingToOpen{"no hay con qué abrir el juego"};

// The named kinds are listed because Retryable looks only at refusal codes and would take an error
// without one as worth another try.
bool final(const Error& error) {
  return error.Is(kNoServer) || error.Is(kNothingToOpen) || error.Is(kNeedsOriginals) ||
         error.Is(enter::kNotListedKind) || error.Is(enter::kTicketSpentKind) || !Retryable(error);
}

}  // namespace

bool Retryable(const Error& error) {
  const std::optional<uint8_t> code = refusalOf(error);
  return !code || *code == 10 || *code == 11;
}

text::Time ComeBack::clock() const {
  static const clock::SystemWall system;
  const clock::WallTime at = (now ? *now : static_cast<const clock::Wall&>(system)).Now();
  return text::Time::FromUnixNanos(at.UnixNanos);
}

void ComeBack::tell(std::string_view words, int attempt, tasks::Progress progress) {
  if (say) say({.Words = std::string(words), .Attempt = attempt, .Progress = std::move(progress)});
}

Result<Back> ComeBack::Run(const Context& context) {
  clock::Nanos delay = first > 0 ? first : kFirstWait;
  const clock::Nanos longest = last > 0 ? last : kLastWait;
  for (int n = 1;; ++n) {
    if (auto stopped = context.Check(); !stopped) return Unexpected(stopped.error());
    // Checked only between attempts: one that began before the deadline may end after it, and the
    // wait below is not cut short to meet it.
    if (clock().UnixNanos() > until.UnixNanos()) return Fail(Error(kNotInTime, std::string(kNotInTime.name)));
    auto tried = Attempt(context, n);
    if (tried) return tried;
    if (final(tried.error())) return tried;
    tell(kWaiting, n);
    TRY_VOID(context.Sleep(delay));
    // With the default waits the pauses are 0.5, 1, 2, 4 and then 5 seconds, since 8 is cut to 5.
    delay = std::min(delay * 2, longest);
  }
}

Result<Back> ComeBack::Attempt(const Context& context, int n) {
  // Asked on each attempt and before installing, so nothing is downloaded for a server that has to
  // be entered elsewhere.
  if (moved) {
    TRY(const ShellConfig::MovedTo where, moved(context, server));
    if (where.Elsewhere) return Back{.Restart = true, .Engine = where.Engine};
  }
  if (!opened) TRY_VOID(Install(context, n));
  tell(kWaiting, n);
  auto greeted = opened->Greet(server.Address, server.Key);
  if (!greeted && refusedWith(greeted.error(), kOtherFiles)) {
    // Dropped before installing, so that if the install fails and is retried, the next attempt
    // installs again instead of greeting with the old files. A second refusal below goes back to
    // Run like any other.
    opened.reset();
    TRY_VOID(Install(context, n));
    greeted = opened->Greet(server.Address, server.Key);
  } else if (!greeted && refusedWith(greeted.error(), kOtherVersion)) {
    return updateClient(context, greeted.error());
  }
  if (!greeted) return Unexpected(greeted.error());
  return enter(std::move(*greeted));
}

Result<void> ComeBack::Install(const Context& context, int n) {
  tell("Leyendo el servidor...", n);
  if (!visit) return Fail(Error(kNoServer, std::string(kNoServer.name)));
  TRY(const std::shared_ptr<const ServerVisit> visited, visit(context, server));
  // Recorded before the install starts, so the consent reaches the frame loop even when installing
  // or opening fails.
  trust = Consent{.Server = server.ID, .Packages = visited->Scripts(), .Hash = visited->ScriptsHash()};
  TRY_VOID(visited->Install(context, originals, [this, n](tasks::Progress progress) {
    tell("Bajando lo nuevo del servidor...", n, std::move(progress));
  }));
  if (!open) return Fail(Error(kNothingToOpen, std::string(kNothingToOpen.name)));
  TRY(app::Opened game, open(server));
  opened = std::make_shared<app::Opened>(std::move(game));
  return {};
}

Result<Back> ComeBack::updateClient(const Context& context, Error refusal) {
  // Only an update that reports true leads to a restart. No updater, a false answer or a failed
  // update all give back the server's refusal, which Run treats as final.
  if (update) {
    tell("Actualizando el cliente...", 0);
    auto updated = update(context, [this](tasks::Progress progress) {
      tell("Actualizando el cliente...", 0, std::move(progress));
    });
    if (updated && *updated) return Back{.Restart = true};
  }
  return Unexpected(std::move(refusal));
}

Result<Back> ComeBack::entered(std::unique_ptr<clientcore::Link> link, protocol::MessageRef message) {
  // Entering borrows the link; it moves into the outcome only on success and is closed here on
  // failure.
  auto game = enter::Enter(*link, enter::NewGame(*opened->App, link->Welcome()), message);
  if (!game) {
    link->Close();
    return Unexpected(game.error());
  }
  return Back{.Opened = opened, .Link = std::move(link), .Game = std::move(*game), .Name = character};
}

Result<Back> ComeBack::enter(std::unique_ptr<clientcore::Link> link) {
  // Compared before the token is sent, so a server that is not the listed one never receives it.
  if (!enter::IsListed(*link, {.ID = server.ID, .Address = server.Address, .Key = server.Key})) {
    link->Close();
    return Fail(Error(enter::kNotListedKind, std::string(enter::kNotListed)));
  }
  tell("Entrando...", 0);
  auto back = entered(std::move(link),
                      protocol::Resume{.Token = protocol::Bytes(
                                           reinterpret_cast<const uint8_t*>(token.data()),
                                           reinterpret_cast<const uint8_t*>(token.data()) + token.size())});
  // The refused link is already closed, so signing in anew greets again over a new one. Without a
  // joiner the refusal stands and ends the tries.
  if (!back && refusedWith(back.error(), kTokenRefused) && join) return again();
  return back;
}

Result<Back> ComeBack::again() {
  const app::JoinFunction joined = join(server, opened->Greet);
  TRY(app::Joined in, joined());
  return entered(std::move(in.Link), protocol::Login{.Name = character});
}

std::string GaveUp(const std::string& serverName, const Error& error) {
  if (error.Is(kNotInTime)) return serverName + " no volvió a tiempo después de reiniciarse.";
  if (error.Is(kNeedsOriginals)) return std::string(kNeedsOriginals.name);
  return "No se pudo volver a " + serverName + ". " + widgets::Problem(error);
}

Ended RunComeBack(ComeBack procedure, const Context& context) {
  Ended out;
  out.Outcome = procedure.Run(context);
  // Taken after Run, which may fill it, and also when the outcome is an error.
  out.Trust = std::move(procedure.trust);
  return out;
}

}  // namespace tarvik::shell
