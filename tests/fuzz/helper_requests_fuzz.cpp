// The remote helper's requests from git, decoded from arbitrary lines (the input split at its
// line feeds). Every decoded request keeps only well-formed items (fetch: object ids; push:
// refspecs that parse), written back as lines it decodes to the same request, and decoding
// always moves on: no request is made from no line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creator/gitremote/requests.h"

namespace {

using namespace tarvik::gitremote;
using Kind = Request::Kind;

// The lines git would send for this request.
std::vector<std::string> linesOf(const Request& request) {
  switch (request.What) {
    case Kind::kCapabilities:
      return {"capabilities"};
    case Kind::kList:
      return {"list"};
    case Kind::kListForPush:
      return {"list for-push"};
    case Kind::kOption:
      return {"option " + request.Items.at(0) + " " + request.Items.at(1)};
    case Kind::kFetch:
    case Kind::kPush: {
      std::vector<std::string> lines;
      for (const std::string& item : request.Items) {
        lines.push_back(request.What == Kind::kFetch ? "fetch " + item + " refs/heads/main" : "push " + item);
      }
      lines.emplace_back();
      return lines;
    }
    case Kind::kEnd:
      return {""};
  }
  std::abort();
}

void check(const Request& request) {
  if (request.What == Kind::kFetch || request.What == Kind::kPush) {
    if (request.Items.empty()) std::abort();
  }
  for (const std::string& item : request.Items) {
    if (request.What == Kind::kFetch && !IsObjectID(item)) std::abort();
    if (request.What == Kind::kPush) {
      const auto spec = ParsePushSpec(item);
      if (!spec || spec->Destination.empty()) std::abort();
      const std::string again = (spec->Force ? "+" : "") + spec->Source + ":" + spec->Destination;
      const auto reparsed = ParsePushSpec(again);
      if (!reparsed || reparsed->Force != spec->Force || reparsed->Source != spec->Source ||
          reparsed->Destination != spec->Destination) {
        std::abort();
      }
    }
  }
  if (request.What == Kind::kOption && request.Items.size() != 2) std::abort();
  const std::vector<std::string> lines = linesOf(request);
  size_t at = 0;
  const auto decoded = ReadRequest([&]() -> std::optional<std::string> {
    if (at >= lines.size()) return std::nullopt;
    return lines[at++];
  });
  if (!decoded || *decoded != request || at != lines.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (size_t start = 0; start <= input.size() && lines.size() < 512;) {
    const size_t end = std::min(input.find('\n', start), input.size());
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  size_t at = 0;
  const NextLine next = [&]() -> std::optional<std::string> {
    if (at >= lines.size()) return std::nullopt;
    return lines[at++];
  };
  while (at < lines.size()) {
    const size_t before = at;
    auto request = ReadRequest(next);
    if (at == before) std::abort();  // nothing read, yet something decoded
    if (!request) break;             // git's conversation ends at a line the helper refuses
    if (request->What == Kind::kEnd) continue;
    check(*request);
  }
  return 0;
}
