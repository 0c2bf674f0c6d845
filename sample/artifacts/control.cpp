/*
 * Answers control requests by calling a file server: clearing it, reporting its delivery counts,
 * storing a file or setting a fault. Controls returns a closure that keeps a reference to the
 * server, so the server has to outlive it. The closure compares the request's Path with one
 * control after another, reads its parameters from Query through value and number, and ends in a
 * 200, a 400 for an unknown fault kind, or a 404.
 */
#include "sample/artifacts/control.h"

#include <fmt/format.h>

namespace tarvik::storestandin {
namespace {

struct KindName {
  std::string_view Name;
  Fault::Kind Kind;
};
// Names are matched exactly, case included; a fault kind without a row here cannot be set by
// request.
constexpr KindName kKinds[] = {
    {"slow", Fault::Kind::kSlow},
    {"stall", Fault::Kind::kStall},
    {"cut", Fault::Kind::kCut},
    {"endless", Fault::Kind::kEndless},
    {"wrong-bytes", Fault::Kind::kWrongBytes},
    {"wrong-length", Fault::Kind::kWrongLength},
    {"status", Fault::Kind::kStatus},
    {"redirect", Fault::Kind::kRedirect},
};

std::string value(const ControlRequest& request, const std::string& key, const std::string& fallback = "") {
  const auto found = request.Query.find(key);
  return found == request.Query.end() ? fallback : found->second;
}

// A missing key and an empty value both give the fallback. Other text goes through strtoll, so
// "12x" gives 12 and "abc" gives 0, not the fallback.
int64_t number(const ControlRequest& request, const std::string& key, int64_t fallback) {
  const std::string text = value(request, key);
  return text.empty() ? fallback : std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

Control Controls(FileServer& server) {
  return [&server](const ControlRequest& request) -> ControlAnswer {
    const std::string path = value(request, "path");
    if (request.Path == "clear") {
      server.Clear();
      return {200, "cleared\n"};
    }
    if (request.Path == "count") {
      const Delivered delivered = server.Count(path);
      return {200, fmt::format("{} {}\n", delivered.Requests, delivered.Bytes)};
    }
    // With an empty path, put and fault both fall through to the 404 at the end.
    if (request.Path == "put" && !path.empty()) {
      server.Put(path, request.Body);
      return {200, "put\n"};
    }
    if (request.Path == "fault" && !path.empty()) {
      const std::string kind = value(request, "kind");
      for (const KindName& row : kKinds) {
        if (row.Name != kind) continue;
        Fault fault{.What = row.Kind,
                    .Bytes = number(request, "bytes", 0),
                    .Pause = std::chrono::milliseconds(number(request, "pause", 0)),
                    .Status = static_cast<int>(
                        number(request, "status", row.Kind == Fault::Kind::kRedirect ? 302 : 500)),
                    .Location = value(request, "location"),
                    .Times = static_cast<int>(number(request, "times", -1))};
        server.SetFault(path, std::move(fault));
        return {200, "set\n"};
      }
      return {400, fmt::format("no fault kind \"{}\"\n", kind)};
    }
    return {404, "no such control\n"};
  };
}

}  // namespace tarvik::storestandin
