#include "studio_wiring.h"

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "creator/agent/agent.h"
#include "creator/gametools/tools.h"
#include "creator/web/server.h"
#include "model/biblioteca/library.h"
#include "platform/os/folders.h"
#include "ui/entry/config.h"
#include "ui/entry/folder_name.h"
#include "ui/studio/opening.h"

namespace tarvik::skarnclient {
namespace {

constexpr clock::Nanos kToolLimit = 120 * clock::kSecond;

// The session's editor call as the assistant and the web page see it.
class ByteCaller final : public studio::assist::Caller {
 public:
  explicit ByteCaller(studio::ByteCall call) : call_(std::move(call)) {}
  Result<std::string> Call(const tasks::StopToken& context, std::string_view request) override {
    return call_(context, request);
  }

 private:
  studio::ByteCall call_;
};

// The session's web page, started the first time its address is asked for.
struct WebPage {
  std::mutex mutex;
  std::unique_ptr<web::Server> server;
  bool closed = false;
};

// Adds the web page to the session: `Web` starts it once (a failed start is tried again on
// the next call) and `Close` stops the assistant's turn and then the page. The page may take
// up to 2 s to let its open requests go, so it closes on a task of its own, never on the
// caller's (the frame loop's).
void addWebPage(studiomode::StudioSession& session) {
  auto page = std::make_shared<WebPage>();
  auto carrier = std::make_shared<ByteCaller>(session.Call);
  std::shared_ptr<studio::StudioAgent> agent = session.Agent;
  session.Web = [page, carrier, agent]() -> Result<std::string> {
    std::scoped_lock hold(page->mutex);
    if (page->closed) return Fail("Studio ya se cerró");
    if (!page->server) {
      TRY(page->server, web::Server::Start(carrier, agent));
    }
    return page->server->URL();
  };
  session.Close = [page, agent, before = std::move(session.Close)] {
    if (agent) agent->Stop();
    std::unique_ptr<web::Server> server;
    {
      std::scoped_lock hold(page->mutex);
      page->closed = true;
      server = std::move(page->server);
    }
    if (server) std::thread([server = std::move(server)]() mutable { server->Close(); }).detach();
    if (before) before();
  };
}

}  // namespace

files::Path MirrorFolder(const AssistantPlace& place) {
  const std::string& named = !place.ID.empty()        ? place.ID
                             : !place.Address.empty() ? place.Address
                                                      : "servidor";
  return place.Cache / "studio" / files::FromUtf8(entry::FolderName(named));
}

std::vector<files::Path> LibraryDirs(const files::Path& program) {
  std::optional<files::Path> cache;
  if (auto folder = os::CacheFolder()) cache = files::FromUtf8(*folder);
  std::vector<files::Path> dirs = biblioteca::DefaultDirs(cache);
  for (const files::Path& beside : entry::BesideProgram(program, "biblioteca")) dirs.push_back(beside);
  return dirs;
}

studiomode::StudioOpener MakeStudioOpener(files::Path program, files::Path baseDir, AssistantPlace place,
                                          std::function<void(std::string_view)> log) {
  return [program = std::move(program), baseDir = std::move(baseDir), place = std::move(place),
          log = std::move(log)](
             clientcore::Link& link,
             const tasks::StopToken& stop) -> Result<std::shared_ptr<studiomode::StudioSession>> {
    static const clock::SystemMonotonic clock;
    TRY(studiomode::Opened opened, studiomode::OpenSession(link, clock, stop));
    studiomode::StudioSession& session = *opened.Session;
    const gametools::Setup setup{.LibraryDirs = [program] { return LibraryDirs(program); }, .Log = log};
    session.Tools =
        gametools::Tools(setup, studio::Calls(session.Call, kToolLimit, clock), opened.Hello.Base, baseDir);
    session.Library = gametools::Library(setup);
    session.Prefabs = [] { return studiomode::StudioPrefabs(); };
    std::shared_ptr<agent::Agent> assistant = agent::Agent::Make(
        {.Studio = std::make_shared<ByteCaller>(session.Call),
         .Mirror = MirrorFolder(place),
         .Config = place.Config / "studio",
         .Prepare =
             [](const files::Path& folder) { return gametools::Skills(gametools::OwnSkills(), folder); },
         .Game = place.Name,
         .Bridge = {files::ToUtf8(program), "studio-mcp"},
         .Log = log});
    session.Agent = assistant;
    // The stopped turn still uploads over the connection, so the connection is let go after it.
    session.Close = [assistant, detach = std::move(session.Close)] {
      assistant->Stop();
      assistant->Close();
      if (detach) detach();
    };
    addWebPage(session);
    return opened.Session;
  };
}

}  // namespace tarvik::skarnclient
