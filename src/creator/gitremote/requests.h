// What git asks the helper, one request at a time: a single command line, or a batch of "fetch"
// or "push" lines ended by an empty line. Decoding knows nothing of the streams: the
// conversation hands it lines, and so can anything else that has lines to decode.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::gitremote {

struct Request {
  enum class Kind { kCapabilities, kOption, kList, kListForPush, kFetch, kPush, kEnd };
  Kind What = Kind::kEnd;
  // fetch: the commit ids asked for; push: each "[+]SOURCE:DESTINATION" as given; option: its
  // name and then its value ("true" for a switch named alone).
  std::vector<std::string> Items;

  bool operator==(const Request&) const = default;
};

// One line of the input without its line feed; nothing once the input ended.
using NextLine = std::function<std::optional<std::string>()>;

// The next request. An empty line or the input's end is kEnd; a line the helper does not know,
// or a batch with a stranger inside, is an error that names it.
Result<Request> ReadRequest(const NextLine& next);

// A push line's refspec: "+" forces, an empty source deletes the destination.
struct PushSpec {
  bool Force = false;
  std::string Source, Destination;
};
std::optional<PushSpec> ParsePushSpec(std::string_view spec);

// A commit id as git gives it: 40 lowercase hexadecimal digits (SHA-1) or 64 (SHA-256).
bool IsObjectID(std::string_view id);

}  // namespace tarvik::gitremote
