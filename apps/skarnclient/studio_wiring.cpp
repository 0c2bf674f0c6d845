#include "studio_wiring.h"

#include <memory>
#include <mutex>
#include <utility>

#include "creator/studio/maptools.h"
#include "foundation/json/json.h"
#include "model/biblioteca/library.h"
#include "platform/os/folders.h"
#include "ui/entry/config.h"
#include "wire/protocol/resources.h"

namespace tarvik::skarnclient {
namespace {

constexpr clock::Nanos kGreetLimit = 10 * clock::kSecond;
constexpr clock::Nanos kToolLimit = 120 * clock::kSecond;

// The connection's send as the carrier uses it, until the session closes: a late call then
// fails instead of reaching a connection that may be gone.
struct Wire {
  std::mutex mutex;
  clientcore::Link* link = nullptr;
};

std::shared_ptr<biblioteca::Library> openLibrary(const files::Path& program) {
  const files::Path dir = biblioteca::Locate(LibraryDirs(program));
  if (dir.empty()) return nullptr;
  auto opened = biblioteca::Library::Open(dir);
  if (!opened) return nullptr;
  return std::shared_ptr<biblioteca::Library>(std::move(*opened));
}

}  // namespace

Result<studio::Reply> GreetStudio(const studio::ByteCall& call, const clock::Monotonic& clock,
                                  const tasks::StopToken& stop) {
  Result<std::string> answer = call(stop.WithTimeout(clock, kGreetLimit), R"({"op":"hello"})");
  if (!answer) {
    if (answer.error().Is(kTimeout) && !stop.StopRequested()) return Fail("{}", kNoStudioServer);
    return Fail(std::move(answer).error());
  }
  TRY(studio::Reply reply, json::Decode<studio::Reply>(*answer));
  if (!reply.OK) return Fail("{}", reply.Error);
  return reply;
}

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
    auto wire = std::make_shared<Wire>();
    wire->link = &link;
    studio::Remote remote;
    remote.Send = [wire](protocol::MessageRef message) -> Result<void> {
      std::scoped_lock hold(wire->mutex);
      if (wire->link == nullptr) return Fail("la conexión del juego se cerró");
      return wire->link->Send(message);
    };
    link.OnStudio([deliver = remote.Handler()](const protocol::Message& message) {
      if (const auto* part = message.As<protocol::StudioReply>()) deliver(*part);
    });
    const studio::ByteCall call = [remote](const tasks::StopToken& context, std::string_view request) {
      return remote.Call(context, request);
    };
    TRY(const studio::Reply hello, GreetStudio(call, clock, stop));
    const studio::Caller tools = studio::Calls(call, kToolLimit, clock);
    auto session = std::make_shared<studiomode::StudioSession>();
    session->Call = call;
    session->Tools = studio::MapTools(tools);
    for (studio::Tool& tool : studio::GamePrefabTools(tools, hello.Base))
      session->Tools.push_back(std::move(tool));
    session->Library = openLibrary(program);
    session->Prefabs = [] { return studiomode::StudioPrefabs(); };
    session->Close = [wire] {
      std::scoped_lock hold(wire->mutex);
      wire->link = nullptr;
    };
    return session;
  };
}

}  // namespace tarvik::skarnclient
