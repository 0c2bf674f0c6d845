#include "studio_wiring.h"

#include <memory>
#include <utility>

#include "creator/gametools/tools.h"
#include "model/biblioteca/library.h"
#include "platform/os/folders.h"
#include "ui/entry/config.h"
#include "ui/studio/opening.h"

namespace tarvik::skarnclient {
namespace {

constexpr clock::Nanos kToolLimit = 120 * clock::kSecond;

}  // namespace

std::vector<files::Path> LibraryDirs(const files::Path& program) {
  std::optional<files::Path> cache;
  if (auto folder = os::CacheFolder()) cache = files::FromUtf8(*folder);
  std::vector<files::Path> dirs = biblioteca::DefaultDirs(cache);
  for (const files::Path& beside : entry::BesideProgram(program, "biblioteca")) dirs.push_back(beside);
  return dirs;
}

studiomode::StudioOpener MakeStudioOpener(files::Path program, files::Path baseDir,
                                          std::function<void(std::string_view)> log) {
  return [program = std::move(program), baseDir = std::move(baseDir), log = std::move(log)](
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
    return opened.Session;
  };
}

}  // namespace tarvik::skarnclient
