// The control routes of the stand-in program, for tests that run it as a process: the mail it
// sent, its fault switches and what they delivered. They answer whatever the faults say.
#include <fmt/format.h>

#include "sample/idservice/state.h"

namespace tarvik::idservice {
namespace {

// Each switch the request names is set; the others stay as they are.
struct FaultSettings {
  // Optional, so that a switch left out differs from one set to false or 0: a body with "bare"
  // false turns Bare off, while an empty object changes nothing.
  std::optional<int> Status;
  std::optional<bool> Bare;
  std::optional<std::string> Redirect;
  std::optional<int> RedirectStatus;
  std::optional<bool> ExpiredSessions;
  std::optional<bool> ForeignSessions;
  std::optional<bool> ExpiredTickets;
  std::optional<bool> ForeignTickets;
  std::optional<bool> OneVersionPerMove;
  // Ties the keys of the request to the members. A new switch needs its member, its key here and
  // its own line in Control that applies it.
  static constexpr auto Fields(auto& f) {
    return f("status", &FaultSettings::Status), f("bare", &FaultSettings::Bare),
           f("redirect", &FaultSettings::Redirect), f("redirectStatus", &FaultSettings::RedirectStatus),
           f("expiredSessions", &FaultSettings::ExpiredSessions),
           f("foreignSessions", &FaultSettings::ForeignSessions),
           f("expiredTickets", &FaultSettings::ExpiredTickets),
           f("foreignTickets", &FaultSettings::ForeignTickets),
           f("oneVersionPerMove", &FaultSettings::OneVersionPerMove);
  }
};

struct CodeAnswer {
  std::string Code;
  static constexpr auto Fields(auto& f) { return f("code", &CodeAnswer::Code); }
};

// T is deduced from both arguments, so the switch and its setting must hold exactly the same type.
template <class T>
void set(std::atomic<T>& to, const std::optional<T>& value) {
  if (value) to = *value;
}

}  // namespace

// Returns nullopt when the controls are off or the path lies elsewhere, which leaves the request
// to the caller. Any other request is answered here.
std::optional<http::ServerResponse> Control(Service::State& state, const http::ServerRequest& request) {
  if (!state.options.Control || !request.path.starts_with("/control/")) return std::nullopt;
  if (request.method == "GET" && request.path == "/control/mail") {
    const std::string to = request.QueryValue("to").value_or("");
    // Searches from the back, so of two mails to one address the later entry in the list gives its
    // code.
    for (auto mail = state.mails.rbegin(); mail != state.mails.rend(); ++mail) {
      if (mail->To == to) return OkRecord(CodeAnswer{mail->Code});
    }
    return Refuse(404, "no_mail", "Nothing was sent to that address.");
  }
  if (request.method == "POST" && request.path == "/control/faults") {
    FaultSettings settings;
    // Decoding fills a local record first, so a refused body leaves the switches as they were.
    if (!json::DecodeInto(request.body, settings, {.Strict = true})) {
      return Refuse(400, "bad_request", "The request is not what this call takes.");
    }
    Switches& s = state.switches;
    set(s.Status, settings.Status);
    set(s.Bare, settings.Bare);
    set(s.ExpiredSessions, settings.ExpiredSessions);
    set(s.ForeignSessions, settings.ForeignSessions);
    set(s.ExpiredTickets, settings.ExpiredTickets);
    set(s.ForeignTickets, settings.ForeignTickets);
    set(s.OneVersionPerMove, settings.OneVersionPerMove);
    // The two redirect values live in the state itself, not in Switches, and are assigned
    // directly.
    if (settings.Redirect) state.redirectTo = *settings.Redirect;
    if (settings.RedirectStatus) state.redirectStatus = *settings.RedirectStatus;
    return Ok();
  }
  if (request.method == "GET" && request.path == "/control/delivered") {
    return Ok(
        json::Encode(std::map<std::string, int>(state.delivered.begin(), state.delivered.end())).value());
  }
  // A known path with the wrong method also ends here, such as a POST to /control/mail.
  return Refuse(404, "not_found", "No such control.");
}

}  // namespace tarvik::idservice
