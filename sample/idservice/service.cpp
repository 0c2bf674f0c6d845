// The stand-in's server: faults first, then the session check, then the route.
#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "foundation/crypto/random.h"
#include "foundation/text/encoding.h"
#include "sample/idservice/state.h"
#include "sample/testca/authority.h"

namespace tarvik::idservice {
namespace {

// Turns "a%20b" into "a b". A percent sign without two hex digits after it, as in "%zz" or a final
// "%4", stays as it is.
std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && text::HexValue(text[i + 1]) >= 0 &&
        text::HexValue(text[i + 2]) >= 0) {
      out += char(text::HexValue(text[i + 1]) * 16 + text::HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The JSON shape of a refusal. Ok writes its answer as text instead, because its data is already
// encoded.
struct Envelope {
  bool Ok = false;
  std::string Error;
  std::string Message;
  static constexpr auto Fields(auto& f) {
    return f("ok", &Envelope::Ok), f("error", &Envelope::Error), f("message", &Envelope::Message);
  }
};

// Splits first and unescapes each piece after, so an escaped slash ("%2F") stays inside its
// segment. "/v1/servers?x=1" gives "v1" and "servers"; a slash at the end adds an empty segment,
// which keeps "/v1/servers/" from matching "servers".
std::vector<std::string> segmentsOf(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  std::vector<std::string> segments;
  size_t start = 1;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    segments.push_back(unescape(path.substr(start, end - start)));
    start = end + 1;
  }
  return segments;
}

bool matches(std::string_view pattern, const std::vector<std::string>& segments) {
  size_t i = 0;
  size_t start = 0;
  for (;;) {
    const size_t slash = pattern.find('/', start);
    const std::string_view part =
        pattern.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // A star takes exactly one segment, whatever it holds, so handlers may index the positions
    // their pattern names.
    if (i >= segments.size() || (part != "*" && part != segments[i])) return false;
    ++i;
    if (slash == std::string_view::npos) return i == segments.size();
    start = slash + 1;
  }
}

// The caller of a route that needs a session, or the refusal.
std::optional<http::ServerResponse> signIn(Service::State& state, Call& call) {
  const std::string header = call.Request.HeaderValue("Authorization").value_or("");
  if (!header.starts_with("Bearer ")) return Refuse(401, "no_session", "Sign in first.");
  if (state.switches.ForeignSessions) {
    state.Count("foreign session");
    return Refuse(401, "session", "That session is not known here.");
  }
  const auto found = state.sessions.find(header.substr(7));
  if (found == state.sessions.end()) return Refuse(401, "session", "That session is not known here.");
  // The session ends at the exact second: issued at 1000 with 3600 seconds to live, it works at
  // 4599 and is refused at 4600. The fault makes any known session count as expired.
  if (state.switches.ExpiredSessions || found->second.Issued + state.options.SessionSeconds <= state.Now()) {
    if (state.switches.ExpiredSessions) state.Count("expired session");
    return Refuse(401, "session_expired", "Your session has expired; sign in again.");
  }
  call.Caller = &state.accounts.at(found->second.Email);
  return std::nullopt;
}

// `secure`: the request came over HTTPS, which the redirect fault leaves alone (it would send
// it on to itself).
http::ServerResponse handle(Service::State& state, const http::ServerRequest& request, bool secure) {
  // Sleeps before taking the mutex, so a slow upload does not hold up other requests.
  if (const int slow = state.switches.SlowBlobMillis;
      slow > 0 && request.method == "PUT" && request.target.find("/blobs/") != std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(slow));
  }
  // Held until the answer is made, so the handlers run one at a time and take no lock themselves.
  std::unique_lock lock(state.mutex);
  if (const int expected = state.options.ExpectedServers;
      expected > 0 && request.method == "GET" && request.path == "/v1/servers") {
    // Waiting lets go of the mutex, so the registrations it waits for can get in. After ListWait
    // the list is answered with whatever servers there are.
    state.listed.wait_for(lock, state.options.ListWait,
                          [&] { return ListedServers(state) >= size_t(expected); });
  }
  // Control requests are answered ahead of the faults, so they still work while a fault is
  // switched on, and they are not counted in `requests`.
  if (auto control = Control(state, request)) return *control;
  ++state.requests;
  if (!state.redirectTo.empty() && !secure) {
    state.Count("redirect");
    return {state.redirectStatus, {{"Location", state.redirectTo + request.target}}, "text/plain", ""};
  }
  if (const int status = state.switches.Status; status != 0) {
    state.Count("status");
    if (state.switches.Bare) return Raw(status, "<html>the service is not itself</html>", "text/html");
    return Refuse(status, "fault", fmt::format("The service answered {} on purpose.", status));
  }
  Call call{request, segmentsOf(request.target)};
  if (call.Segments.empty() || call.Segments[0] != "v1") return Refuse(404, "not_found", "No such endpoint.");
  // With "v1" gone, segment 0 is the resource name, as the route patterns and the handlers expect.
  call.Segments.erase(call.Segments.begin());
  for (const auto routes : {PeopleRoutes(), ProjectRoutes()}) {
    for (const RouteRow& row : routes) {
      // A wrong method is treated like a wrong path and ends in the 404 below. The session is
      // checked only for a matching row, so an unknown endpoint never answers 401.
      if (row.Method != request.method || !matches(row.Pattern, call.Segments)) continue;
      if (row.Session) {
        if (auto refused = signIn(state, call)) return *refused;
      }
      return row.Handle(state, call);
    }
  }
  return Refuse(404, "not_found", "No such endpoint.");
}

}  // namespace

// The data goes in unchanged and must already be valid JSON. With no data the answer is just
// {"ok":true}.
http::ServerResponse Ok(const std::string& data) {
  return {
      200, {}, "application/json", data.empty() ? R"({"ok":true})" : R"({"ok":true,"data":)" + data + "}"};
}

http::ServerResponse Refuse(int status, std::string_view code, std::string_view message) {
  return {status,
          {},
          "application/json",
          json::Encode(Envelope{false, std::string(code), std::string(message)}).value()};
}

http::ServerResponse Raw(int status, std::string body, std::string type) {
  return {status, {}, std::move(type), std::move(body)};
}

// The text is twice as long as the byte count: 16 bytes give 32 digits.
std::string RandomHex(size_t bytes) { return text::Hex(crypto::RandomBytes(bytes).value()); }

std::string RandomCode() {
  const auto bytes = crypto::RandomBytes(4).value();
  uint32_t value = 0;
  for (const std::byte b : bytes) value = value << 8 | uint32_t(b);
  // Keeps the last six decimal digits and pads with zeros, so 7 becomes "000007" and 4294967295
  // becomes "967295".
  return fmt::format("{:06}", value % 1000000);
}

// Text that is not hex, a malformed signature and one that does not verify all end the same way:
// false, and one more in the count that BadSignatures returns.
bool SignedBy(Service::State& state, const crypto::PublicKey& key, std::string_view message,
              std::string_view signature) {
  const auto bytes = text::ParseHex(signature);
  const auto parsed =
      bytes ? crypto::Signature::From(*bytes) : Result<crypto::Signature>(Fail("no signature"));
  if (parsed && crypto::Verify(key, message, *parsed)) return true;
  ++state.badSignatures;
  return false;
}

void Service::State::Send(std::string to, std::string code) {
  // The callback comes first because the strings are moved away on the next line. During a request
  // it runs with the mutex held, and the mail is not yet in the list.
  if (options.OnMail) options.OnMail(to, code);
  mails.push_back({std::move(to), std::move(code)});
}

// Searches one by one because the accounts are keyed by e-mail, not by ID.
Account* Service::State::AccountByID(std::string_view id) {
  for (auto& [email, account] : accounts) {
    if (account.ID == id) return &account;
  }
  return nullptr;
}

Service::Service(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The request handlers use a plain pointer to the state, so the servers are closed before it is
// freed.
Service::~Service() { Close(); }

Result<std::unique_ptr<Service>> Service::Start(Options options, const clock::Wall& wall,
                                                std::string_view address) {
  auto state = std::make_unique<State>(std::move(options), wall);
  // The handlers keep this pointer. It stays good when the unique_ptr is moved into the Service,
  // since the State itself does not move.
  State* raw = state.get();
  for (const ReadyAccount& ready : raw->options.Accounts) OpenReadyAccount(*raw, ready);
  TRY(state->server,
      http::Server::Start({.address = std::string(address)}, [raw](const http::ServerRequest& request) {
        return handle(*raw, request, false);
      }));
  // HTTPS gets a second plain server behind the TLS front. Both servers share one state; the
  // second tells handle that the request was secure, so the redirect fault passes it by.
  if (state->options.Https) {
    TRY(const testca::Authority authority, testca::Make());
    state->rootPem = authority.RootPem;
    TRY(state->behindTls, http::Server::Start({}, [raw](const http::ServerRequest& request) {
          return handle(*raw, request, true);
        }));
    TRY(state->tls, TlsFront::Start(authority.Server, state->behindTls->Address()));
  }
  return std::unique_ptr<Service>(new Service(std::move(state)));
}

std::string Service::URL() const { return "http://" + state_->server->Address(); }
std::string Service::HttpsURL() const { return state_->tls ? "https://" + state_->tls->Address() : ""; }
std::string Service::RootPem() const { return state_->rootPem; }

const crypto::PublicKey& Service::IssuerKey() const { return state_->options.Issuer.Public; }

// Knows only accounts opened through OpenReadyAccount; a session made by logging in is not found
// here.
std::optional<std::string> Service::SessionOf(std::string_view email) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->readySessions.find(email);
  if (found == state_->readySessions.end()) return std::nullopt;
  return found->second;
}

std::vector<Mail> Service::Mails() const {
  std::lock_guard lock(state_->mutex);
  return state_->mails;
}

std::optional<std::string> Service::LastCode(std::string_view to) const {
  std::lock_guard lock(state_->mutex);
  // Goes from the newest mail back, so a code sent again wins over the earlier one.
  for (auto mail = state_->mails.rbegin(); mail != state_->mails.rend(); ++mail) {
    if (mail->To == to) return mail->Code;
  }
  return std::nullopt;
}

Switches& Service::Faults() { return state_->switches; }

// Target and status change under one lock, so no request sees a new target with the old status. An
// empty target switches the redirect off.
void Service::SetRedirect(std::string to, int status) {
  std::lock_guard lock(state_->mutex);
  state_->redirectTo = std::move(to);
  state_->redirectStatus = status;
}

void Service::RefusePath(std::string path) {
  std::lock_guard lock(state_->mutex);
  state_->refusedPaths.push_back(std::move(path));
}

size_t Service::Blobs() const {
  std::lock_guard lock(state_->mutex);
  return state_->blobs.size();
}

int Service::Delivered(std::string_view fault) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->delivered.find(fault);
  return found == state_->delivered.end() ? 0 : found->second;
}

int Service::BadSignatures() const {
  std::lock_guard lock(state_->mutex);
  return state_->badSignatures;
}

int Service::Requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

void Service::Close() {
  // The TLS front closes before the server it passes requests to. Without HTTPS both are null,
  // hence the tests.
  if (state_ && state_->tls) state_->tls->Close();
  if (state_ && state_->behindTls) state_->behindTls->Close();
  if (state_ && state_->server) state_->server->Close();
}

}  // namespace tarvik::idservice
