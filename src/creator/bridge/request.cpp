/*
 * Turns one line of JSON-RPC into a Request, with malformed input becoming a kFailure value that
 * holds the error to send. DecodeRequest reads the envelope first, keeping the id and params as
 * raw JSON, and then decodes the params in the form the method calls for. Because the id stays
 * text, 7 and "7" remain different and a reply can repeat it exactly.
 */
#include "creator/bridge/request.h"

#include "creator/bridge/protocol.h"
#include "foundation/json/json.h"
#include "foundation/text/words.h"

namespace tarvik::bridge {
namespace {

struct Message {
  std::string Jsonrpc;
  json::Raw Id;
  std::string Method;
  json::Raw Params;
  static constexpr auto Fields(auto& f) {
    return f("jsonrpc", &Message::Jsonrpc), f("id", &Message::Id), f("method", &Message::Method),
           f("params", &Message::Params);
  }
};

struct InitializeParams {
  std::string ProtocolVersion;
  static constexpr auto Fields(auto& f) { return f("protocolVersion", &InitializeParams::ProtocolVersion); }
};

struct CallParams {
  std::string Name;
  json::Raw Arguments;
  static constexpr auto Fields(auto& f) {
    return f("name", &CallParams::Name), f("arguments", &CallParams::Arguments);
  }
};

struct CancelParams {
  json::Raw RequestId;
  static constexpr auto Fields(auto& f) { return f("requestId", &CancelParams::RequestId); }
};

constexpr json::ReadOptions kExact{.ExactKeys = true};

Request failure(std::string id, int code, std::string message) {
  return {.What = Request::Kind::kFailure, .Id = std::move(id), .Code = code, .Message = std::move(message)};
}

}  // namespace

Request DecodeRequest(std::string_view line) {
  // Looks at the first character only, so it relies on the line coming without leading blanks.
  if (line.starts_with('[')) return failure({}, kInvalidRequest, "batches are not supported");
  auto decoded = json::Decode<Message>(line, kExact);
  if (!decoded) return failure({}, kParseError, "parse error");
  Message& message = *decoded;
  if (message.Method.empty()) return {};  // a reply: the service asks nothing, so it expects none
  // Without an id there is nobody to answer: even a "ping" gives kNone here, and a cancel with
  // unreadable params is dropped silently.
  if (message.Id.Text.empty() || message.Id.Text == "null") {
    if (message.Method != "notifications/cancelled") return {};
    auto params = json::Decode<CancelParams>(message.Params.Text, kExact);
    if (!params) return {};
    return {.What = Request::Kind::kCancel, .Cancelled = std::move(params->RequestId.Text)};
  }
  std::string id = std::move(message.Id.Text);
  if (message.Method == "ping") return {.What = Request::Kind::kPing, .Id = std::move(id)};
  if (message.Method == "initialize") {
    InitializeParams params;
    // Unreadable params are no error: the request is still answered, with the version left empty
    // if none was read.
    if (!message.Params.Text.empty()) (void)json::DecodeInto(message.Params.Text, params, kExact);
    return {.What = Request::Kind::kInitialize,
            .Id = std::move(id),
            .Version = std::move(params.ProtocolVersion)};
  }
  if (message.Method == "tools/list") return {.What = Request::Kind::kList, .Id = std::move(id)};
  if (message.Method == "tools/call") {
    auto params = json::Decode<CallParams>(message.Params.Text, kExact);
    if (!params) return failure(std::move(id), kInvalidParams, "bad params");
    // Trimmed first so that a null with blanks around it is still recognised. Any other value,
    // such as a string or a list, passes on as its raw text.
    std::string arguments(text::TrimSpace(params->Arguments.Text));
    if (arguments.empty() || arguments == "null") arguments = "{}";
    return {.What = Request::Kind::kCall,
            .Id = std::move(id),
            .Tool = std::move(params->Name),
            .Arguments = std::move(arguments)};
  }
  return failure(std::move(id), kMethodNotFound, "method not found: " + message.Method);
}

}  // namespace tarvik::bridge
