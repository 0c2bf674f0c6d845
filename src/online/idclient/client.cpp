// The two ways of calling the service, the envelope and the redirect rule.
#include "online/idclient/client.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace tarvik::idclient {
namespace {

using namespace std::chrono_literals;

// 1 MiB, 1,048,576 bytes: the most that is read of a JSON answer or of a refusal's body.
constexpr size_t kEnvelopeLimit = 1 << 20;

// Ok starts as false, so an answer that lacks "ok" counts as a refusal. Data stays raw JSON
// because its shape depends on the call.
struct Envelope {
  bool Ok = false;
  json::Raw Data;
  std::string Error;
  std::string Message;
  static constexpr auto Fields(auto& f) {
    return f("ok", &Envelope::Ok), f("data", &Envelope::Data), f("error", &Envelope::Error),
           f("message", &Envelope::Message);
  }
};

struct Refused {
  std::string Error;
  std::string Message;
  static constexpr auto Fields(auto& f) {
    return f("error", &Refused::Error), f("message", &Refused::Message);
  }
};

// A message, when there is one, becomes the text people see and the code is kept beside it. With a
// code alone, the code becomes the text, and Code and Message stay empty.
Error refusal(int status, std::string code, std::string message) {
  Error error{.Status = status};
  if (!message.empty()) {
    error.Why = message;
    error.Code = std::move(code);
    error.Message = std::move(message);
  } else {
    error.Why = std::move(code);
  }
  return error;
}

Result<std::string> addressOf(const std::string& base, std::string_view path) {
  std::string_view trimmed = base;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  if (trimmed.empty()) return Fail(kNoAddress, "tarvik-id: no service address is set");
  return std::string(trimmed).append(path);
}

// At most `limit` bytes of the body; the first read failure ends the reading.
std::string readUpTo(http::Response& answer, size_t limit, std::optional<tarvik::Error>* failure = nullptr) {
  std::string out;
  uint8_t buffer[16 << 10];
  while (out.size() < limit) {
    // The last read is cut to what remains, so the result never passes the limit.
    const size_t want = std::min(sizeof buffer, limit - out.size());
    auto got = answer.Read(std::span(buffer, want));
    if (!got) {
      // The end of the stream is the normal finish and is not reported; nor is stopping at the
      // limit. On a real failure the bytes read so far are still returned.
      if (failure && !got.error().Is(kEndOfStream)) *failure = got.error();
      break;
    }
    out.append(reinterpret_cast<const char*>(buffer), *got);
  }
  return out;
}

// The scheme and the host (with its port, as written) of an address.
std::pair<std::string_view, std::string_view> originOf(std::string_view url) {
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos) return {{}, {}};
  const std::string_view rest = url.substr(colon + 3);
  return {url.substr(0, colon), rest.substr(0, rest.find_first_of("/?#"))};
}

bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // tolower is undefined for negative values, which a plain char above 127 may be; hence the
    // casts.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

void setSession(http::Request& request, std::string_view session) {
  if (!session.empty()) request.SetHeader("Authorization", fmt::format("Bearer {}", session));
}

}  // namespace

std::string Error::Text() const { return "tarvik-id: " + Why; }

// Carries the record itself along with its text, so callers can get it back with Find<Error>() and
// branch on its Status.
tarvik::Error Error::AsError() const { return tarvik::Error::Detailed(*this, Text()); }

// Decides for each redirect whether it is followed and with what. It compares with the first
// request, not the last hop, so `previous` must hold at least one; with ten already made, the next
// is refused.
Result<void> keepSession(http::Request& next, std::span<const http::Request> previous) {
  if (previous.size() >= 10) return Fail("tarvik-id: too many redirects");
  const http::Request& first = previous.front();
  // Removed before the origin is compared, so a session never reaches another host and is not
  // doubled when it is put back below.
  next.RemoveHeader("Authorization");
  if (originOf(next.url) == originOf(first.url)) {
    // Back where the transfer began, the request carries the first one's session again, even
    // after a hop elsewhere went without it.
    for (const http::Header& header : first.headers) {
      if (sameName(header.name, "Authorization")) next.headers.push_back(header);
    }
    return {};
  }
  // A body (a password, a manifest) goes only where it was sent.
  if (next.body || next.bodyReader) {
    return Fail("tarvik-id: a request body is not sent on to {}", originOf(next.url).second);
  }
  return {};
}

// Reads a refusal from a body that may be anything, such as a proxy's HTML page. Unless it is JSON
// with a non-empty "error", the status line serves as the reason. Closing the answer is left to
// the caller.
Error envelopeError(http::Response& answer) {
  const std::string body = readUpTo(answer, kEnvelopeLimit);
  Refused refused;
  if (json::DecodeInto(body, refused) && !refused.Error.empty()) {
    return refusal(answer.Status(), std::move(refused.Error), std::move(refused.Message));
  }
  return Error{.Status = answer.Status(), .Why = answer.StatusLine()};
}

Result<void> Client::callJSON(const Context& context, std::string_view session, std::string_view method,
                              std::string_view path, const std::optional<std::string>& body,
                              std::string* data) const {
  TRY(const std::string address, addressOf(URL, path));
  http::Request request{.method = std::string(method), .url = address, .body = body};
  request.SetHeader("Content-Type", "application/json");
  setSession(request, session);

  // Declared before the answer, so it is destroyed after it: a client made here outlives the
  // response read through it.
  std::unique_ptr<http::Client> owned;
  http::RequestOptions options{.stop = context};
  http::Client* client = HTTP;
  if (!client) {
    owned = std::make_unique<http::Client>(http::ClientOptions{.timeout = 20s});
    client = owned.get();
    options.redirect = keepSession;
  }
  TRY(http::Response answer, client->Send(std::move(request), options));
  const int status = answer.Status();
  const std::string statusLine = answer.StatusLine();
  std::optional<tarvik::Error> readFailure;
  const std::string text = readUpTo(answer, kEnvelopeLimit, &readFailure);
  answer.Close();

  Envelope envelope;
  // A failed read is reported as itself; decoding the partial text would hide the cause behind a
  // syntax error.
  auto decoded = readFailure ? Result<void>(Fail(*readFailure))
                             : json::DecodeInto(text, envelope, {.AllowTrailing = true});
  if (!decoded) {
    return Fail(tarvik::Error::Caused(fmt::format("tarvik-id: {}: {}", statusLine, decoded.error().Text()),
                                      {decoded.error()}));
  }
  // The envelope's "ok" decides, not the HTTP status, which is only recorded in the error.
  if (!envelope.Ok) {
    return Fail(refusal(status, std::move(envelope.Error), std::move(envelope.Message)).AsError());
  }
  // Missing or null data leaves the caller's string as it was, and the call still succeeds.
  if (data && !envelope.Data.Text.empty() && envelope.Data.Text != "null")
    *data = std::move(envelope.Data.Text);
  return {};
}

// Streams a body out and hands the answer back with its body unread. A status outside 200 to 299
// is turned into an error here, so callers get only accepted answers.
Result<Answer> Client::send(const Context& context, std::string_view session, std::string_view method,
                            std::string_view path, http::BodyReader body, int64_t size,
                            std::string_view contentType) const {
  TRY(const std::string address, addressOf(URL, path));
  http::Request request{.method = std::string(method), .url = address};
  // Size 0 sends an explicit empty body and ignores any reader; a negative size means the length
  // is unknown and is passed on as -1.
  if (size == 0) {
    request.body = std::string();
  } else if (body) {
    request.bodyReader = std::move(body);
    request.bodySize = size < 0 ? -1 : size;
  }
  if (!contentType.empty()) request.SetHeader("Content-Type", std::string(contentType));
  setSession(request, session);

  std::unique_ptr<http::Client> owned;
  http::Client* client = HTTP;
  if (!client) {
    owned = std::make_unique<http::Client>(http::ClientOptions{.timeout = 600s});
    client = owned.get();
  }
  TRY(http::Response response, client->Send(std::move(request), {.stop = context, .redirect = keepSession}));
  // The answer takes the client along, because its body is read after this function returns.
  Answer out{std::move(owned), std::move(response)};
  const int status = out.Body.Status();
  if (status >= 200 && status <= 299) return out;
  Error refused = envelopeError(out.Body);
  out.Body.Close();
  return Fail(refused.AsError());
}

int64_t Client::now() const {
  const clock::SystemWall system;
  // The cast gives both branches the same base type, so the choice yields a reference and no clock
  // is copied. `system` lives until the call on it is done.
  return (Clock ? *Clock : static_cast<const clock::Wall&>(system)).Now().UnixSeconds();
}

}  // namespace tarvik::idclient
