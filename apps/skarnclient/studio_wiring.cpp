#include "studio_wiring.h"

#include <memory>
#include <utility>

#include "creator/agent/agent.h"
#include "creator/gametools/tools.h"
#include "model/biblioteca/library.h"
#include "platform/os/folders.h"
#include "ui/entry/config.h"
#include "ui/entry/folder_name.h"
#include "ui/studio/opening.h"

namespace tarvik::skarnclient {
namespace {

constexpr clock::Nanos kToolLimit = 120 * clock::kSecond;

// The session's editor call as the assistant sees it.
class ByteCaller final : public studio::assist::Caller {
 public:
  explicit ByteCaller(studio::ByteCall call) : call_(std::move(call)) {}
  Result<std::string> Call(const tasks::StopToken& context, std::string_view request) override {
    return call_(context, request);
  }

 private:
  studio::ByteCall call_;
};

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
    return opened.Session;
  };
}

}  // namespace tarvik::skarnclient
