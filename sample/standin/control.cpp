/*
 * Changes and reports a running server's fault switches over HTTP. ServeControl starts a listener
 * that hands each request to Control, which reads the command from the path and passes names and
 * values to set; names that start with "studio-" go on to setStudio. The switches live in the
 * Server, so a change holds until the next set or clear.
 */
#include "sample/standin/control.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <fmt/format.h>

namespace tarvik::standin {
namespace {

constexpr std::string_view kRoute = "/_control/";

// "on", "off" or a decimal number.
std::optional<int64_t> numberOf(std::string_view text) {
  // The words become 1 and 0, so flags and numbers share one path, and a flag set to any number
  // but 0 is on.
  if (text == "on") return 1;
  if (text == "off") return 0;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "-1" passes, while "12x" and an empty text are refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool setStudio(StudioFaults& studio, std::string_view name, int64_t value) {
  if (name == "part-bytes") {
    // A negative size would turn into a huge one in the unsigned type, so it becomes 0.
    studio.PartBytes = size_t(std::max<int64_t>(value, 0));
    return true;
  }
  // Pointers, because atomics can't be copied into a table.
  const std::pair<std::string_view, std::atomic<bool>*> flags[] = {{"refuse", &studio.Refuse},
                                                                   {"silent", &studio.Silent},
                                                                   {"out-of-order", &studio.OutOfOrder},
                                                                   {"stale-id", &studio.StaleID},
                                                                   {"hangup", &studio.Hangup}};
  for (const auto& [flag, at] : flags) {
    if (flag == name) {
      *at = value != 0;
      return true;
    }
  }
  return false;
}

// Sets the switch of that name; false for a name that is none.
bool set(Server& server, std::string_view name, int64_t value) {
  // References to the server's own state, so the assignments below reach it directly.
  Switches& greeting = server.Faults();
  ContentFaults& content = server.Contents();
  if (name == "wrong-proof") {
    greeting.WrongProof = value != 0;
  } else if (name == "not-welcome") {
    greeting.NotWelcome = value != 0;
  } else if (name == "fail-page") {
    content.FailPage = int(value);
  } else if (name == "page-code") {
    content.PageCode = uint8_t(value);
  } else if (name == "fail-chunk") {
    content.FailChunk = value;
  } else if (name == "chunk-code") {
    content.ChunkCode = uint8_t(value);
  } else if (name == "reorder") {
    content.Reorder = value;
  } else if (name == "short") {
    content.Short = value;
  } else if (name == "oversized") {
    content.Oversized = value;
  } else if (name == "pages") {
    content.Pages = int(value);
  } else if (name == "hostile-path") {
    content.HostilePath = value != 0;
  } else if (name.starts_with("studio-")) {
    // Drops the seven characters of "studio-", so setStudio sees the bare name.
    return setStudio(server.Studio(), name.substr(7), value);
  } else {
    return false;
  }
  return true;
}

}  // namespace

http::ServerResponse Control(Server& server, const http::ServerRequest& request) {
  if (!request.path.starts_with(kRoute)) return {.status = 404, .body = "no such control\n"};
  const std::string_view what = std::string_view(request.path).substr(kRoute.size());
  if (what == "clear") {
    // Clearing goes through set by name, with a resting value that differs by group: 0, -1 or 10.
    // The results are not looked at, so a name here must match one that set knows, and a new
    // switch needs its place in one of these lists. The counts are left alone.
    for (const char* name : {"wrong-proof", "not-welcome", "hostile-path", "studio-refuse", "studio-silent",
                             "studio-out-of-order", "studio-stale-id", "studio-hangup", "studio-part-bytes"})
      set(server, name, 0);
    for (const char* name : {"fail-page", "fail-chunk", "reorder", "short", "oversized"})
      set(server, name, -1);
    set(server, "pages", 0);
    set(server, "page-code", 10);
    set(server, "chunk-code", 10);
    return {.body = "cleared\n"};
  }
  if (what == "count") {
    const ContentFaults& content = server.Contents();
    // Three separate reads: a delivery between them may show in one number and not yet in another.
    return {.body = fmt::format("pages {} chunks {} bytes {}\n", content.PagesSent.load(),
                                content.ChunksSent.load(), content.ChunkBytes.load())};
  }
  if (what == "set") {
    // A missing name or value becomes an empty text, which the checks below answer with status
    // 400. The value is checked first, so a request with both wrong hears about the value.
    const std::string name = request.QueryValue("name").value_or("");
    const std::optional<int64_t> value = numberOf(request.QueryValue("value").value_or(""));
    if (!value) return {.status = 400, .body = "the value is a number, \"on\" or \"off\"\n"};
    if (!set(server, name, *value)) return {.status = 400, .body = fmt::format("no switch \"{}\"\n", name)};
    return {.body = "set\n"};
  }
  return {.status = 404, .body = "no such control\n"};
}

Result<std::unique_ptr<http::Server>> ServeControl(Server& server, std::string address) {
  // The handler holds a reference to the server, not a copy.
  return http::Server::Start({.address = std::move(address)}, [&server](const http::ServerRequest& request) {
    return Control(server, request);
  });
}

}  // namespace tarvik::standin
