/*
 * Reads what a server offers before it is played, installs its files later, and checks whether it
 * answers at all. Visitor's function opens a session, takes the licenses, the missing amount and a
 * summary of the early scripts, and closes it; the Visited it returns opens a second session when
 * Install is called. Where carries the library, setup, dial and server, so that both sessions are
 * opened in the same way. Reacher works from the dial alone and polls a background thread for the
 * answer.
 */
#include "ui/shell/visit.h"

#include <thread>

#include "foundation/tasks/channel.h"
#include "game/clientcore/probe.h"
#include "model/scriptpkg/package.h"
#include "online/resource/conn.h"

namespace tarvik::shell {
namespace {

struct Stage {
  std::string_view name;
  std::string_view text;
};
constexpr Stage kStages[] = {
    {"manifest", "Leyendo el servidor..."},
    {"scripts", "Bajando sus scripts..."},
    {"files", "Bajando sus archivos..."},
    {"place", "Armando su versión del juego..."},
    {"import", "Convirtiendo tus archivos originales (una sola vez)..."},
};

constexpr clock::Nanos kReachDefault = 60 * clock::kSecond;

struct Where {
  install::Library lib;
  install::Setup setup;
  DialFunction dial;
  Server server;

  Result<std::unique_ptr<install::Session>> open(const Context& context) const {
    // The closure holds its own copies instead of this object, so the session may keep it and dial
    // again without depending on how long this Where lives.
    install::Dial again = [dial = dial, address = server.Address,
                           key = server.Key]() -> Result<std::unique_ptr<resource::Conn>> {
      TRY(auto conn, dial(address, key));
      return resource::OverTransport(std::move(conn));
    };
    return install::Session::Connect(context, std::move(again), lib, setup);
  }
};

class Visited final : public ServerVisit {
 public:
  // Keeps only the number of the scripts and their hash; the packages themselves are not stored.
  Visited(Where where, std::string licenses, int64_t missing, const std::vector<scriptpkg::Package>& scripts)
      : where_(std::move(where)),
        licenses_(std::move(licenses)),
        missing_(missing),
        count_(scripts.size()),
        hash_(scriptpkg::Hash(scripts)) {}

  std::string Licenses() const override { return licenses_; }
  int64_t Missing() const override { return missing_; }
  size_t Scripts() const override { return count_; }
  std::string ScriptsHash() const override { return hash_; }

  Result<void> Install(const Context& context, const std::string& originals,
                       tasks::ReportProgress progress) const override {
    TRY(std::unique_ptr<install::Session> session, where_.open(context));
    install::Options options{.Server = where_.server.ID, .Originals = originals};
    const auto report = [&progress](const install::Progress& p) {
      // The caller may pass an empty progress function, and calling one would throw.
      if (progress) progress(ProgressOf(p));
    };
    auto installed = session->Install(context, report, options);
    // Closed before the result is looked at, so success and failure both end the connection.
    session->Close();
    if (!installed) {
      // This one error is translated, so a caller can tell that the original files are needed; any
      // other error passes through unchanged.
      if (installed.error().Is(install::kNoArchive))
        return Fail(Error(kNeedsOriginals, std::string(kNeedsOriginals.name)));
      return Unexpected(installed.error());
    }
    return {};
  }

 private:
  Where where_;
  std::string licenses_;
  int64_t missing_;
  size_t count_;
  std::string hash_;
};

}  // namespace

std::string_view StageText(std::string_view stage) {
  for (const Stage& s : kStages) {
    if (s.name == stage) return s.text;
  }
  return {};
}

tasks::Progress ProgressOf(const install::Progress& report) {
  const std::string text(StageText(report.Stage));
  // With Bytes at 0, 3 of 10 files gives Done 3, Total 10 and Count true; with 512 of 2048 bytes
  // it gives Done 512, Total 2048 and Count false.
  if (report.Bytes <= 0)
    return {.Stage = text, .Done = report.FilesDone, .Total = report.Files, .Count = true};
  return {.Stage = text, .Done = report.BytesDone, .Total = report.Bytes, .Count = false};
}

std::function<Result<std::shared_ptr<const ServerVisit>>(const Context&, const Server&)> Visitor(
    install::Library library, install::Setup setup, DialFunction dial) {
  return [library = std::move(library), setup = std::move(setup), dial = std::move(dial)](
             const Context& context, const Server& server) -> Result<std::shared_ptr<const ServerVisit>> {
    // The captures are copied and not moved, because the same visitor can be called again for
    // another server.
    Where where{library, setup, dial, server};
    TRY(std::unique_ptr<install::Session> session, where.open(context));
    std::string licenses = session->Manifest().Licenses;
    // An installed base counts as 0 missing without asking the session.
    const int64_t missing = session->Installed().second ? 0 : session->Missing();
    auto scripts = session->Early(context, {});
    session->Close();
    if (!scripts) return Unexpected(scripts.error());
    return std::make_shared<const Visited>(std::move(where), std::move(licenses), missing,
                                           std::move(*scripts));
  };
}

std::function<Result<void>(const Context&, const Server&)> Reacher(DialFunction dial) {
  return [dial = std::move(dial)](const Context& context, const Server& server) -> Result<void> {
    // Worked out here because the detached thread can outlive the context, which is only borrowed;
    // 60 s stands in when there is no deadline.
    const clock::Nanos limit = context.Remaining().value_or(kReachDefault);
    tasks::Channel<Result<void>> answer(1);
    // The probe runs on a thread of its own, which answers into a one-slot channel and never
    // blocks, so a context that ends first leaves it to finish alone.
    std::thread([dial, server, limit, answer]() mutable {
      auto conn = dial(server.Address, server.Key);
      if (!conn) {
        answer.TrySend(Unexpected(conn.error()));
        return;
      }
      auto probed = clientcore::ProbeWithin(**conn, limit);
      (*conn)->Close();
      answer.TrySend(probed ? Result<void>() : Result<void>(Unexpected(probed.error())));
    }).detach();
    // The answer is looked for before each sleep, so one already waiting wins over a context that
    // has just ended.
    for (;;) {
      if (auto got = answer.TryReceive()) return std::move(*got);
      TRY_VOID(context.Sleep(10 * clock::kMillisecond));
    }
  };
}

}  // namespace tarvik::shell
