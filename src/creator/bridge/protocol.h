// The texts of the bridge's line-delimited JSON-RPC service: the replies, the tool list with
// its schemas made fit for the assistant, and a call's content blocks. Replies are put together
// around the request's id exactly as it came, so that the client finds its own id again byte
// for byte; everything else goes through the JSON writer.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/tool/tool.h"
#include "foundation/error/error.h"

namespace tarvik::bridge {

inline constexpr int kInvalidRequest = -32600;
inline constexpr int kParseError = -32700;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;

// 1 to 64 of A-Z, a-z, 0-9, "_" and "-".
bool ToolNameValid(std::string_view name);

// A tool's schema as the assistant wants it: an object schema with a `properties` object. Only
// the top level changes (null members dropped, `type` and `properties` set); every other
// member keeps its own text. Anything but a JSON object gives the empty object schema.
std::string SchemaOf(std::string_view input);

// The result of tools/list for these tools, in their order.
std::string ToolList(const std::vector<studio::Tool>& tools);

// The result of "initialize": the version asked for when it is one offered, else the latest.
std::string InitializeResult(std::string_view asked);

// About how much of a reply line is handed over at a time.
inline constexpr size_t kReplySlice = 256 * 1024;

// The reply line to a call, its line feed included: its pieces as text and image blocks (one
// empty text block for none). The line, which a picture makes megabytes long, is handed to
// `put` in slices of about kReplySlice, each picture encoded as it goes, so that it never sits
// whole in memory beside the picture and its first bytes are on their way while the rest is
// encoded.
void WriteCallReply(std::string_view id, const std::vector<studio::Content>& pieces, bool failed,
                    const std::function<void(std::string_view)>& put);

// Whole reply lines without their line feed. An empty id is written null.
std::string Reply(std::string_view id, std::string_view result);
std::string ErrorReply(std::string_view id, int code, std::string_view message);

}  // namespace tarvik::bridge
