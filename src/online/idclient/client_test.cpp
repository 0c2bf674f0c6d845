// The envelope, the failure record, addresses, headers and the redirect rule, against a
// scripted loopback service.
#include "online/idclient/client.h"

#include <gtest/gtest.h>

#include "online/idclient/service_testing.h"

namespace tarvik::idclient {
namespace {

// The defaults act as markers: a test that still finds "kept" in Name after a call knows that
// nothing was decoded into that field.
struct Record {
  std::string Name = "kept";
  int Count = 7;
  static constexpr auto Fields(auto& f) { return f("name", &Record::Name), f("count", &Record::Count); }
};

// Success follows the envelope's ok and not the HTTP status: the first row answers 500 with ok
// true and passes, while a 200 with ok false is a refusal.
TEST(Client, EnvelopeDecidesSuccessAndFillsTheRefusal) {
  ScriptedService service;
  struct Row {
    int status;
    std::string body;
    bool ok;
    std::string name;  // the record's name afterwards
    Error refusal;     // when not ok
  };
  // This mebibyte of padding puts the end of the answer far past the envelope, which closes within
  // a few dozen bytes. The call must still succeed, so what follows the envelope may neither fail
  // it nor count against it.
  const std::string big(1 << 20, ' ');
  const Row rows[] = {
      {500, R"({"ok":true,"data":{"NAME":"ana","extra":1}})", true, "ana", {}},
      {200, R"({"ok":true})", true, "kept", {}},
      {200, R"({"ok":true,"data":null})", true, "kept", {}},
      {200, R"({"ok":true,"data":{}} trailing bytes [)", true, "kept", {}},
      {200, R"({"ok":true,"data":{"name":"far"}})" + big, true, "far", {}},
      {200, R"({"ok":false,"error":"taken"})", false, "kept", {200, "taken", "", ""}},
      {409,
       R"({"ok":false,"error":"taken","message":"That name is taken."})",
       false,
       "kept",
       {409, "That name is taken.", "taken", "That name is taken."}},
      {403, R"({"ok":false,"error":"","message":""})", false, "kept", {403, "", "", ""}},
  };
  for (const Row& row : rows) {
    service.Answer(row.status, row.body);
    // A fresh record for each row is needed, because a value decoded by one row, such as "ana",
    // would otherwise still be there when the next row expects "kept".
    Record record;
    const auto result = service.client().callAs({}, "", "GET", "/v1/x", nullptr, record);
    EXPECT_EQ(record.Name, row.name) << row.body.substr(0, 80);
    if (row.ok) {
      // GoogleTest evaluates the streamed text only when the expectation fails, so error() is not
      // read on a result that succeeded.
      EXPECT_TRUE(result) << result.error().Text();
      continue;
    }
    ASSERT_FALSE(result) << row.body;
    // The refusal is looked up by its type, the way callers are meant to reach Status and Code,
    // since the error's text carries only Why.
    const Error* refused = result.error().Find<Error>();
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->Status, row.refusal.Status);
    EXPECT_EQ(refused->Why, row.refusal.Why);
    EXPECT_EQ(refused->Code, row.refusal.Code);
    EXPECT_EQ(refused->Message, row.refusal.Message);
    EXPECT_EQ(result.error().Text(), "tarvik-id: " + row.refusal.Why);
  }
}

// An answer that is no envelope yields an ordinary error without an idclient::Error, even for a
// 502. Callers can therefore tell a service that refused from one, or a proxy before it, that
// answered with something else.
TEST(Client, UndecodableAnswersNameTheStatusLineAndKeepTheCause) {
  ScriptedService service;
  // Well-formed JSON, but its string alone is a mebibyte long, so the envelope closes beyond that
  // size and the call must fail in decoding. The padded answer in the test above passes because
  // its envelope closes early.
  const std::string cut = R"({"ok":true,"data":")" + std::string(1 << 20, 'x') + R"("})";
  // The last element is the status line expected in the error text. "[1]" is valid JSON but no
  // object, so it fails like the HTML does.
  for (const auto& [status, body, line] :
       std::vector<std::tuple<int, std::string, std::string>>{{502, "", "502 Bad Gateway"},
                                                              {200, "<html>", "200 OK"},
                                                              {200, cut, "200 OK"},
                                                              {200, "[1]", "200 OK"}}) {
    service.Answer(status, body, "text/html");
    Record record;
    const auto result = service.client().callAs({}, "", "GET", "/v1/x", nullptr, record);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().Text().starts_with("tarvik-id: " + line + ": json: "))
        << result.error().Text();
    // The decoder's error is kept as the single cause, and the outer text is just the status line
    // put before the cause's own text.
    ASSERT_EQ(result.error().Causes().size(), 1u);
    EXPECT_EQ(result.error().Text(), "tarvik-id: " + line + ": " + result.error().Causes()[0].Text());
    EXPECT_EQ(result.error().Find<Error>(), nullptr);
  }
  // A data value that does not fit the record is the decoder's own error.
  service.Data(R"({"count":"seven"})");
  Record record;
  // The envelope itself is good here, so callJSON succeeds and it is the DecodeInto step of callAs
  // that fails. Its error is returned as it is, which is why the text starts with "json: " and has
  // no status line.
  const auto misfit = service.client().callAs({}, "", "GET", "/v1/x", nullptr, record);
  ASSERT_FALSE(misfit);
  EXPECT_TRUE(misfit.error().Text().starts_with("json: ")) << misfit.error().Text();
}

TEST(Client, AddressesHeadersAndBodies) {
  ScriptedService service;
  // The extra slashes must all go before the path is joined on; the target checked below would
  // otherwise begin with more than one.
  Client client{.URL = service.URL() + "///"};
  // The first nullptr means that no body is sent, the second that the envelope's data is not read.
  // The Content-Type header is sent all the same.
  ASSERT_TRUE(client.callAs({}, "", "GET", "/v1/servers", nullptr, nullptr));
  http::ServerRequest got = service.Last();
  EXPECT_EQ(got.target, "/v1/servers");
  EXPECT_EQ(got.HeaderValue("Content-Type"), "application/json");
  EXPECT_EQ(got.HeaderValue("Authorization"), std::nullopt);
  EXPECT_EQ(got.body, "");

  const Record body{"<a&b>", 1};
  ASSERT_TRUE(client.callAs({}, "tok", "POST", "/v1/x", body, nullptr));
  got = service.Last();
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.HeaderValue("Authorization"), "Bearer tok");
  EXPECT_EQ(got.body, R"({"name":"\u003ca\u0026b\u003e","count":1})");
}

TEST(Client, NoServiceAddressFailsWithoutCallingAnyone) {
  // Trailing slashes are ignored, so an address made of nothing else counts as no address.
  for (const char* url : {"", "/", "//"}) {
    const Client client{.URL = url};
    const auto called = client.callAs({}, "", "GET", "/v1/servers", nullptr, nullptr);
    ASSERT_FALSE(called);
    EXPECT_TRUE(called.error().Is(kNoAddress));
    EXPECT_EQ(called.error().Text(), "tarvik-id: no service address is set");
    // send needs the check as well, since it is a separate way to the service and does not pass
    // through callAs.
    const auto sent = client.send({}, "", "GET", "/v1/x", nullptr, -1, "");
    ASSERT_FALSE(sent);
    EXPECT_TRUE(sent.error().Is(kNoAddress));
  }
}

TEST(Client, RawTransfersStreamUploadsAndRefuseOutsideTwoHundreds) {
  ScriptedService service;
  const Client client = service.client();
  service.Answer(200, "content bytes", "application/octet-stream");
  auto answer = client.send({}, "s", "GET", "/v1/blob", nullptr, -1, "");
  ASSERT_TRUE(answer) << answer.error().Text();
  EXPECT_EQ(answer->Body.ReadAll(100).value(), "content bytes");
  EXPECT_EQ(service.Last().HeaderValue("Authorization"), "Bearer s");
  // A raw download carries no Content-Type, unlike a JSON call, which sends one even without a
  // body.
  EXPECT_EQ(service.Last().HeaderValue("Content-Type"), std::nullopt);

  service.Answer(204, "");
  // With a null reader the size decides: 0 sends an explicitly empty body with Content-Length 0,
  // while the -1 of the download above means no body at all. The 204 also shows that any 2xx is
  // taken as success, not just 200.
  ASSERT_TRUE(client.send({}, "", "PUT", "/v1/empty", nullptr, 0, "application/octet-stream"));
  EXPECT_EQ(service.Last().HeaderValue("Content-Length"), "0");
  EXPECT_EQ(service.Last().HeaderValue("Content-Type"), "application/octet-stream");

  const std::string content(100000, 'c');
  size_t at = 0;
  // Each call copies as much as fits and moves `at` on, returning 0 once all 100000 bytes are
  // handed out. Because `at` is captured by reference, copies of the reader share one position, so
  // the reader serves a single upload, and `content` and `at` must outlive the send.
  http::BodyReader reader = [&](std::span<uint8_t> into) -> Result<size_t> {
    const size_t n = std::min(into.size(), content.size() - at);
    std::memcpy(into.data(), content.data() + at, n);
    at += n;
    return n;
  };
  ASSERT_TRUE(
      client.send({}, "", "PUT", "/v1/full", reader, int64_t(content.size()), "application/octet-stream"));
  EXPECT_EQ(service.Last().body, content);

  struct Row {
    int status;
    std::string body;
    Error want;
  };
  // Here a body that is no JSON still gives an idclient::Error, with the status line as Why; a
  // JSON call would report a decoding error instead. Keys match in any letter case, so "ERROR" and
  // "Message" are found, and a code without a message becomes Why.
  const Row rows[] = {
      {503, "<html>busy</html>", {503, "503 Service Unavailable", "", ""}},
      {404, R"({"error":"","message":"m"})", {404, "404 Not Found", "", ""}},
      {409,
       R"({"ERROR":"ref_cambio","Message":"Someone moved it."})",
       {409, "Someone moved it.", "ref_cambio", "Someone moved it."}},
      {400, R"({"error":"bad"})", {400, "bad", "", ""}},
  };
  for (const Row& row : rows) {
    service.Answer(row.status, row.body);
    const auto refused = client.send({}, "", "GET", "/v1/x", nullptr, -1, "");
    ASSERT_FALSE(refused) << row.body;
    const Error* error = refused.error().Find<Error>();
    ASSERT_NE(error, nullptr) << refused.error().Text();
    EXPECT_EQ(error->Status, row.want.Status);
    EXPECT_EQ(error->Why, row.want.Why);
    EXPECT_EQ(error->Code, row.want.Code);
    EXPECT_EQ(error->Message, row.want.Message);
  }
}

// Builds a request whose only header is Authorization, so the tests below can tell from the header
// count whether the token was kept.
http::Request at(std::string url, std::string auth = "Bearer t") {
  http::Request request{.url = std::move(url)};
  request.SetHeader("Authorization", std::move(auth));
  return request;
}

TEST(Client, KeepSessionDropsTheTokenOffItsOriginAndStopsAtTheTenthRedirect) {
  struct Row {
    std::string next;
    bool keeps;
  };
  // Hosts are compared as written, port included: ":443" counts as another origin although it is
  // the default port of https. The whole host must match, so id.example.evil is not taken for
  // id.example, and a "?" ends the host just as a "/" does.
  const Row rows[] = {
      {"https://id.example/v1/b", true},       {"https://id.example:443/v1/b", false},
      {"http://id.example/v1/b", false},       {"https://other.example/v1/b", false},
      {"https://id.example.evil/v1/b", false}, {"https://id.example?x", true},
  };
  for (const Row& row : rows) {
    // Not const, since keepSession edits the headers of the coming request in place.
    http::Request next = at(row.next);
    const std::vector<http::Request> previous = {at("https://id.example/v1/a")};
    ASSERT_TRUE(keepSession(next, previous)) << row.next;
    EXPECT_EQ(next.headers.size(), row.keeps ? 1u : 0u) << row.next;
  }
  // A body never follows off its origin; on it, it does.
  http::Request withBody = at("https://other.example/v1/b");
  withBody.body = "password";
  const std::vector<http::Request> first = {at("https://id.example/v1/a")};
  // Off the origin a token is merely dropped, but a body makes the whole hop fail, as a request
  // stripped of its body would be a different one.
  EXPECT_FALSE(keepSession(withBody, first));
  withBody.url = "https://id.example/v1/c";
  EXPECT_TRUE(keepSession(withBody, first));

  // Back on the origin after a hop elsewhere, the first request's session goes along again.
  http::Request back = at("https://id.example/v1/c", "Bearer other");
  // With its own token removed, the request can only get "Bearer t" back from the previous
  // requests.
  back.RemoveHeader("Authorization");
  // The origin is that of the first request, not of the latest hop: the last one here was
  // cdn.example, yet the token returns.
  const std::vector<http::Request> away = {at("https://id.example/v1/a"), at("https://cdn.example/v1/b")};
  ASSERT_TRUE(keepSession(back, away));
  ASSERT_EQ(back.headers.size(), 1u);
  EXPECT_EQ(back.headers[0].value, "Bearer t");

  // `previous` includes the original request, so nine entries make `next` the ninth redirect, the
  // last one allowed. A tenth entry makes it the tenth redirect, which is refused.
  std::vector<http::Request> nine(9, at("https://id.example/"));
  http::Request next = at("https://id.example/");
  EXPECT_TRUE(keepSession(next, nine));
  nine.push_back(at("https://id.example/"));
  const auto tenth = keepSession(next, nine);
  ASSERT_FALSE(tenth);
  EXPECT_EQ(tenth.error().Text(), "tarvik-id: too many redirects");
}

TEST(Client, RedirectsOfBothKindsOfCallThroughTheRealClient) {
  ScriptedService origin;
  ScriptedService other;
  // "localhost" is another host to the rule, though the same machine.
  const std::string elsewhere = "http://localhost:" + std::to_string(other.Port());
  // A 307 repeats the method and the body at the new address, so these routes cover both a body
  // that may follow and one that may not. Paths not listed get a record naming the origin, which
  // shows where a call ended.
  origin.Answer([&](const http::ServerRequest& request) -> http::ServerResponse {
    if (request.path == "/v1/here") return {307, {{"Location", "/v1/there"}}, "text/plain", ""};
    if (request.path == "/v1/away") return {307, {{"Location", elsewhere + "/v1/there"}}, "text/plain", ""};
    if (request.path == "/v1/moved") return {302, {{"Location", elsewhere + "/v1/there"}}, "text/plain", ""};
    if (request.path == "/v1/loop") return {302, {{"Location", "/v1/loop"}}, "text/plain", ""};
    return {200, {}, "application/json", R"({"ok":true,"data":{"name":"origin"}})"};
  });
  other.Data(R"({"name":"other"})");
  const Client client = origin.client();

  // Within the origin the token and the body follow.
  const Record body{"secret", 1};
  Record record;
  ASSERT_TRUE(client.callAs({}, "tok", "POST", "/v1/here", body, record));
  EXPECT_EQ(record.Name, "origin");
  EXPECT_EQ(origin.Last().body, R"({"name":"secret","count":1})");
  EXPECT_EQ(origin.Last().HeaderValue("Authorization"), "Bearer tok");

  // A body is never sent on to another host; a raw download goes without the token.
  const auto refused = client.callAs({}, "tok", "POST", "/v1/away", body, record);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().Text().find("not sent on to localhost:"), std::string::npos)
      << refused.error().Text();
  // The hop is refused before anything is sent to the other host. This has to be checked before
  // the calls below, which do reach it and count its requests from zero.
  EXPECT_TRUE(other.Requests().empty());

  // The same 307 that stopped the POST is followed here, because a GET without a body has nothing
  // to lose but its token.
  auto moved = client.send({}, "tok", "GET", "/v1/away", nullptr, -1, "");
  ASSERT_TRUE(moved) << moved.error().Text();
  moved->Body.Close();
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(other.Last().HeaderValue("Authorization"), std::nullopt);

  // A 302 turns the call into a GET without a body, which may go elsewhere, token dropped.
  ASSERT_TRUE(client.callAs({}, "tok", "POST", "/v1/moved", body, record));
  // The record held "origin" from the first call, so "other" proves that this answer came from the
  // second service.
  EXPECT_EQ(record.Name, "other");
  EXPECT_EQ(other.Last().method, "GET");
  EXPECT_EQ(other.Last().HeaderValue("Authorization"), std::nullopt);

  // Out and back: the other host sees no token, the origin sees it again.
  other.Answer([&](const http::ServerRequest&) -> http::ServerResponse {
    return {302, {{"Location", origin.URL() + "/v1/home"}}, "text/plain", ""};
  });
  // One call makes three requests: /v1/moved at the origin, the other host, then /v1/home back at
  // the origin.
  auto bounced = client.send({}, "tok", "GET", "/v1/moved", nullptr, -1, "");
  ASSERT_TRUE(bounced) << bounced.error().Text();
  bounced->Body.Close();
  EXPECT_EQ(other.Last().HeaderValue("Authorization"), std::nullopt);
  EXPECT_EQ(origin.Last().target, "/v1/home");
  EXPECT_EQ(origin.Last().HeaderValue("Authorization"), "Bearer tok");

  const size_t before = origin.Requests().size();
  const auto loop = client.send({}, "", "GET", "/v1/loop", nullptr, -1, "");
  ASSERT_FALSE(loop);
  // The text is searched and not compared whole, since the message of keepSession comes back here
  // through the HTTP client.
  EXPECT_NE(loop.error().Text().find("tarvik-id: too many redirects"), std::string::npos)
      << loop.error().Text();
  // The original request and nine redirects reach the service; the tenth redirect is stopped
  // before it is sent.
  EXPECT_EQ(origin.Requests().size() - before, 10u);
}

TEST(Client, ACallersClientKeepsItsOwnRedirectHandling) {
  ScriptedService origin;
  origin.Answer([&](const http::ServerRequest& request) -> http::ServerResponse {
    if (request.path == "/v1/here") return {307, {{"Location", "/v1/there"}}, "text/plain", ""};
    return {200, {}, "application/json", R"({"ok":true})"};
  });
  http::Client noRedirects({.followRedirects = false});
  // Client only holds a pointer to the HTTP client, so `noRedirects` has to live as long as the
  // calls made through it.
  const Client client{.URL = origin.URL(), .HTTP = &noRedirects};
  const auto result = client.callAs({}, "", "GET", "/v1/here", nullptr, nullptr);
  ASSERT_FALSE(result);  // the 307 itself came back, and its empty body is no envelope
  EXPECT_TRUE(result.error().Text().starts_with("tarvik-id: 307 Temporary Redirect: "))
      << result.error().Text();
  // A single request shows that the redirect rule for self-made clients was not applied to the
  // caller's client.
  EXPECT_EQ(origin.Requests().size(), 1u);
}

TEST(Client, TransportFailuresComeBackAsTheHttpClientReportsThem) {
  int port = 0;
  {
    // The service lives only for this block: its port is noted, then its end frees the port, so
    // the first address below has nobody listening.
    ScriptedService gone;
    port = gone.Port();
  }
  for (const std::string& url :
       {"http://127.0.0.1:" + std::to_string(port), std::string("http://bad host name")}) {
    const Client client{.URL = url};
    const auto called = client.callAs({}, "", "GET", "/v1/x", nullptr, nullptr);
    ASSERT_FALSE(called) << url;
    EXPECT_TRUE(called.error().Is(http::kTransport)) << called.error().Text();
    // No refusal record and no "tarvik-id" prefix: the service never answered, and the error must
    // not look as if it had.
    EXPECT_EQ(called.error().Find<Error>(), nullptr);
    EXPECT_FALSE(called.error().Text().starts_with("tarvik-id")) << called.error().Text();
    const auto sent = client.send({}, "", "GET", "/v1/x", nullptr, -1, "");
    ASSERT_FALSE(sent);
    EXPECT_TRUE(sent.error().Is(http::kTransport)) << sent.error().Text();
  }
}

TEST(Client, AStoppedContextEndsTheCall) {
  ScriptedService service;
  tasks::StopSource stop;
  // Stopped before the call starts, so the outcome does not depend on timing. It must be reported
  // as a cancellation, not as a transport failure.
  stop.Stop();
  const auto result = service.client().callAs(stop.Token(), "", "GET", "/v1/x", nullptr, nullptr);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().Is(kCancelled)) << result.error().Text();
}

}  // namespace
}  // namespace tarvik::idclient
