#include "studio_wiring.h"

#include <memory>
#include <utility>

#include "creator/studio/maptools.h"
#include "model/biblioteca/library.h"
#include "platform/os/folders.h"
#include "ui/entry/config.h"
#include "ui/studio/opening.h"

namespace tarvik::skarnclient {
namespace {

constexpr clock::Nanos kToolLimit = 120 * clock::kSecond;

std::shared_ptr<biblioteca::Library> openLibrary(const files::Path& program) {
  const files::Path dir = biblioteca::Locate(LibraryDirs(program));
  if (dir.empty()) return nullptr;
  auto opened = biblioteca::Library::Open(dir);
  if (!opened) return nullptr;
  return std::shared_ptr<biblioteca::Library>(std::move(*opened));
}

}  // namespace

std::vector<files::Path> LibraryDirs(const files::Path& program) {
  std::optional<files::Path> cache;
  if (auto folder = os::CacheFolder()) cache = files::FromUtf8(*folder);
  std::vector<files::Path> dirs = biblioteca::DefaultDirs(cache);
  for (const files::Path& beside : entry::BesideProgram(program, "biblioteca")) dirs.push_back(beside);
  return dirs;
}

studiomode::StudioOpener MakeStudioOpener(files::Path program) {
  return [program = std::move(program)](
             clientcore::Link& link,
             const tasks::StopToken& stop) -> Result<std::shared_ptr<studiomode::StudioSession>> {
    static const clock::SystemMonotonic clock;
    TRY(studiomode::Opened opened, studiomode::OpenSession(link, clock, stop));
    studiomode::StudioSession& session = *opened.Session;
    const studio::Caller tools = studio::Calls(session.Call, kToolLimit, clock);
    session.Tools = studio::MapTools(tools);
    for (studio::Tool& tool : studio::GamePrefabTools(tools, opened.Hello.Base))
      session.Tools.push_back(std::move(tool));
    session.Library = openLibrary(program);
    session.Prefabs = [] { return studiomode::StudioPrefabs(); };
    return opened.Session;
  };
}

}  // namespace tarvik::skarnclient
