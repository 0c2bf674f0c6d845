// Hostile lines on the tool bridge's socket, decoded as the host decodes them. Whatever a line
// asks, the reply the host would write for it is one line of JSON that carries the request's id
// byte for byte (null for none), so that the assistant finds its own request again; a call's
// arguments are never blank, and only calls name a tool.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "creator/bridge/protocol.h"
#include "creator/bridge/request.h"
#include "foundation/json/json.h"

namespace {

using namespace tarvik;

struct Answer {
  json::Raw Id;
  static constexpr auto Fields(auto& f) { return f("id", &Answer::Id); }
};

void holdsId(const std::string& line, std::string_view id) {
  if (line.find('\n') != std::string::npos) std::abort();
  auto answer = json::Decode<Answer>(line, {.ExactKeys = true});
  if (!answer) std::abort();
  if (answer->Id.Text != (id.empty() ? "null" : id)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Kind = bridge::Request::Kind;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // The host hands over lines without their line feed.
  if (line.find('\n') != std::string_view::npos) return 0;
  const bridge::Request request = bridge::DecodeRequest(line);
  if (request.What != Kind::kCall && !request.Tool.empty()) std::abort();
  switch (request.What) {
    case Kind::kNone:
    case Kind::kCancel:
      if (!request.Id.empty()) std::abort();
      break;
    case Kind::kFailure:
      holdsId(bridge::ErrorReply(request.Id, request.Code, request.Message), request.Id);
      break;
    case Kind::kPing:
    case Kind::kList:
      holdsId(bridge::Reply(request.Id, "{}"), request.Id);
      break;
    case Kind::kInitialize:
      holdsId(bridge::Reply(request.Id, bridge::InitializeResult(request.Version)), request.Id);
      break;
    case Kind::kCall: {
      if (request.Id.empty() || request.Arguments.empty()) std::abort();
      if (request.Arguments.front() == ' ' || request.Arguments.back() == ' ') std::abort();
      std::string reply;
      bridge::WriteCallReply(request.Id, {{.Text = request.Arguments}}, false,
                             [&reply](std::string_view slice) { reply += slice; });
      if (!reply.ends_with('\n')) std::abort();
      reply.pop_back();
      holdsId(reply, request.Id);
      break;
    }
  }
  return 0;
}
