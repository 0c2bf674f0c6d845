#include "ui/studio/opening.h"

#include <mutex>
#include <utility>

#include "foundation/json/json.h"
#include "wire/protocol/resources.h"

namespace tarvik::studiomode {
namespace {

// The connection's send as the carrier uses it, until the session closes: a late call then
// fails instead of reaching a connection that may be gone.
struct Wire {
  std::mutex mutex;
  clientcore::Link* link = nullptr;
};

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

Result<Opened> OpenSession(clientcore::Link& link, const clock::Monotonic& clock,
                           const tasks::StopToken& stop) {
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
  TRY(studio::Reply hello, GreetStudio(call, clock, stop));
  auto session = std::make_shared<StudioSession>();
  session->Call = call;
  session->Close = [wire] {
    std::scoped_lock hold(wire->mutex);
    wire->link = nullptr;
  };
  return Opened{std::move(session), std::move(hello)};
}

}  // namespace tarvik::studiomode
