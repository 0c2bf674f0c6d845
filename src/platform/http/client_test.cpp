// The client against the loopback server: limits, streaming, cancelling, redirects, proxies and
// the refusal of local addresses.
#include "platform/http/client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#if defined(__linux__)
#include <link.h>
#endif

#include "platform/http/server.h"
#include "platform/net/errors.h"
#include "support/variable.h"

namespace tarvik::http {
namespace {

using namespace std::chrono_literals;

// Byte i is the letter at (i * 7 + i / 1000) % 26: index 0 gives 'a', 1 gives 'h', 2 gives 'o'.
// The i / 1000 term moves the run by one more letter at each thousand, so the sequence repeats
// only after 26000 bytes and a 4096-byte piece that is lost or sent twice shows up in a
// comparison.
std::string pattern(size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
  return out;
}

// Routes of the test server, by path.
ServerResponse route(const ServerRequest& request) {
  if (request.path == "/big") return {200, {}, "application/octet-stream", pattern(8 << 20)};
  if (request.path == "/echo") {
    ServerResponse echo{200, {}, "text/plain", request.method + " " + request.body};
    // Hands the received Authorization back as X-Auth, so that a test can tell from the answer
    // whether the header survived a redirect.
    if (auto auth = request.HeaderValue("Authorization")) echo.headers.push_back({"X-Auth", *auth});
    return echo;
  }
  if (request.path == "/slow") {
    // Holds the answer back for at least 3 s (300 naps of 10 ms), well beyond the limits the tests
    // set, but leaves within one nap once the server is closing, so that tearing down a test need
    // not sit out the rest.
    for (int i = 0; i < 300 && !request.closing.stop_requested(); ++i) std::this_thread::sleep_for(10ms);
    return {200, {}, "text/plain", "late"};
  }
  if (request.path == "/redirect") {
    const std::string to = request.QueryValue("to").value_or("/echo");
    // Without a code in the query this is a 302. The target goes into Location as given, so it may
    // be a path on this server or a whole address.
    return {request.QueryValue("code") ? std::stoi(*request.QueryValue("code")) : 302,
            {{"Location", to}},
            "text/plain",
            ""};
  }
  if (request.path == "/loop") return {302, {{"Location", "/loop"}}, "text/plain", ""};
  return {404, {}, "text/plain", "no such page"};
}

// Each test gets a server and a client of its own. Members are destroyed in reverse order, so
// client_ goes before the server its connections lead to.
class ClientTest : public testing::Test {
 protected:
  void SetUp() override {
    auto server = Server::Start({}, route);
    // A fatal failure here keeps the test body from running, so the tests may use server_
    // unchecked.
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
  }
  std::string url(std::string_view path) const {
    return fmt::format("http://{}{}", server_->Address(), path);
  }

  std::unique_ptr<Server> server_;
  Client client_;
};

TEST_F(ClientTest, AnswersWithStatusHeadersAndBody) {
  // A 404 is still a successful Fetch: the Result fails only when no complete answer came, and the
  // status is for the caller to judge.
  auto missing = client_.Fetch({"GET", url("/nothing")});
  ASSERT_TRUE(missing) << missing.error().Text();
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->statusLine, "404 Not Found");
  EXPECT_EQ(missing->body, "no such page");

  auto posted = client_.Fetch({"POST", url("/echo"), {{"Content-Type", "text/plain"}}, "hello"});
  ASSERT_TRUE(posted) << posted.error().Text();
  EXPECT_EQ(posted->body, "POST hello");
  // An empty string is a body of zero bytes, unlike an absent one. The echo is the method, a space
  // and the body, hence the trailing space expected below.
  auto empty = client_.Fetch({"PUT", url("/echo"), {}, ""});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->body, "PUT ");
}

TEST_F(ClientTest, StreamsBodiesBothWays) {
  // Up: 3 MiB from a reader, once with its size and once without (chunked).
  const std::string up = pattern(3 << 20);
  for (int64_t size : {static_cast<int64_t>(up.size()), int64_t{-1}}) {
    // Starts again at 0 for each round. The reader holds this and the pattern by reference, which
    // works because both outlive the Fetch that calls it.
    size_t at = 0;
    Request request{"POST", url("/echo")};
    request.bodySize = size;
    request.bodyReader = [&](std::span<uint8_t> buffer) -> Result<size_t> {
      // Once all is handed out, up.size() - at is 0 and so is n, which is how a reader reports the
      // end; the round of unknown size has no other sign of it.
      const size_t n = std::min(buffer.size(), up.size() - at);
      std::copy_n(up.data() + at, n, buffer.data());
      at += n;
      return n;
    };
    auto answer = client_.Fetch(std::move(request));
    ASSERT_TRUE(answer) << answer.error().Text();
    // Compared inside EXPECT_TRUE, so that a mismatch prints the size and not two strings of 3
    // MiB.
    EXPECT_TRUE(answer->body == "POST " + up) << "size " << size;
  }
  // Down: 8 MiB read in small pieces, more than the client buffers at once.
  auto response = client_.Send({"GET", url("/big")});
  ASSERT_TRUE(response) << response.error().Text();
  EXPECT_EQ(response->ContentLength(), 8 << 20);
  std::string down;
  uint8_t chunk[4096];
  for (;;) {
    // A read may fill only part of the chunk, so just *got bytes are appended. The end arrives as
    // an error too; any other error also leaves the loop, but fails the expectation first.
    auto got = response->Read(chunk);
    if (!got) {
      EXPECT_TRUE(got.error().Is(kEndOfStream)) << got.error().Text();
      break;
    }
    down.append(reinterpret_cast<char*>(chunk), *got);
  }
  EXPECT_TRUE(down == pattern(8 << 20));
}

TEST_F(ClientTest, ALongPathIsServedOrRefusedNotACrash) {
  auto answer = client_.Fetch({"GET", url("/" + std::string(8000, 'p'))});
  // What matters for both lengths is that an HTTP answer comes back at all: a connection dropped
  // by the server would make Fetch fail here.
  ASSERT_TRUE(answer) << answer.error().Text();
  EXPECT_TRUE(answer->status == 404 || answer->status == 414) << answer->status;
  auto tooLong = client_.Fetch({"GET", url("/" + std::string(20000, 'p'))});
  ASSERT_TRUE(tooLong) << tooLong.error().Text();
  EXPECT_GE(tooLong->status, 400);
}

TEST_F(ClientTest, LimitsOfSizeAndTime) {
  // The 0ms leaves the time to the client's default, which is none here, so only the size limit of
  // 1 MiB can end this 8 MiB answer.
  auto tooLarge = client_.Fetch({"GET", url("/big")}, RequestOptions{0ms, 1 << 20});
  ASSERT_FALSE(tooLarge);
  EXPECT_TRUE(tooLarge.error().Is(kBodyTooLarge)) << tooLarge.error().Text();

  const auto start = std::chrono::steady_clock::now();
  auto late = client_.Fetch({"GET", url("/slow")}, RequestOptions{200ms});
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().Is(kTimeout)) << late.error().Text();
  // The bound lies below the 3 s that /slow takes, so it shows that the client gave up by itself
  // instead of waiting for the handler.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

  // No whole-request limit is set, so the wait for headers is the only one that can expire; /slow
  // sends nothing until its handler returns.
  Client impatient(ClientOptions{.headerTimeout = 200ms});
  auto noHeaders = impatient.Send({"GET", url("/slow")});
  ASSERT_FALSE(noHeaders);
  EXPECT_TRUE(noHeaders.error().Is(kTimeout)) << noHeaders.error().Text();
}

TEST_F(ClientTest, AStopRequestCancels) {
  tasks::StopSource stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(100ms);
    stop.Stop();
  });
  const auto start = std::chrono::steady_clock::now();
  auto answer = client_.Fetch({"GET", url("/slow")}, RequestOptions{.stop = stop.Token()});
  // Joined before the first ASSERT, which returns from the test on failure: destroying a thread
  // that is still joinable ends the whole program.
  stopper.join();
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().Is(kCancelled)) << answer.error().Text();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(ClientTest, RedirectsKeepAuthorizationOnlyOnTheSameHost) {
  Request same{"GET", url("/redirect?to=/echo"), {{"Authorization", "Bearer secret"}}};
  auto kept = client_.Fetch(same);
  ASSERT_TRUE(kept) << kept.error().Text();
  EXPECT_EQ(kept->body, "GET ");
  EXPECT_NE(std::find(kept->headers.begin(), kept->headers.end(), Header{"X-Auth", "Bearer secret"}),
            kept->headers.end());

  // The same server under another host name: the redirect reaches the same routes, yet counts as a
  // change of host.
  const std::string elsewhere = fmt::format("http://localhost:{}/echo", server_->Port());
  auto dropped =
      client_.Fetch({"GET", url("/redirect?to=" + elsewhere), {{"Authorization", "Bearer secret"}}});
  ASSERT_TRUE(dropped) << dropped.error().Text();
  for (const Header& header : dropped->headers) EXPECT_NE(header.name, "X-Auth");

  // 303 turns a POST into a GET; 307 keeps it with its body.
  auto seeOther = client_.Fetch({"POST", url("/redirect?code=303"), {}, "body"});
  ASSERT_TRUE(seeOther);
  EXPECT_EQ(seeOther->body, "GET ");
  auto temporary = client_.Fetch({"POST", url("/redirect?code=307"), {}, "body"});
  ASSERT_TRUE(temporary);
  EXPECT_EQ(temporary->body, "POST body");

  auto loop = client_.Fetch({"GET", url("/loop")});
  ASSERT_FALSE(loop);
  EXPECT_NE(loop.error().Text().find("stopped after 10 redirects"), std::string::npos) << loop.error().Text();

  int calls = 0;
  // After the first answer previous holds 1 request and the redirect goes on; after the second it
  // holds 2 and the check refuses, hence exactly 2 calls.
  Client checked(ClientOptions{.redirect = [&](Request&, std::span<const Request> previous) -> Result<void> {
    ++calls;
    if (previous.size() >= 2) return Fail("too far");
    return {};
  }});
  auto refused = checked.Fetch({"GET", url("/loop")});
  ASSERT_FALSE(refused);
  EXPECT_EQ(calls, 2);
}

TEST_F(ClientTest, LocalAddressesAreRefusedWhenAsked) {
  Client guarded(ClientOptions{.refuseLocal = true});
  // Three ways to the same machine: the plain address, a name that is local only once resolved,
  // and an IPv4 address in IPv6 form.
  for (const std::string& address : {url("/echo"), fmt::format("http://localhost:{}/echo", server_->Port()),
                                     fmt::format("http://[::ffff:127.0.0.1]:{}/echo", server_->Port())}) {
    auto answer = guarded.Fetch({"GET", address});
    ASSERT_FALSE(answer) << address;
    EXPECT_TRUE(answer.error().Is(kLocalAddress)) << answer.error().Text();
  }
  // The unguarded client still gets through, so the refusals above come from the option and not
  // from a dead server.
  EXPECT_TRUE(client_.Fetch({"GET", url("/echo")}));
}

TEST_F(ClientTest, AnEmptyProxyIgnoresTheEnvironment) {
  // A proxy in the environment that is not there: obeyed by default, ignored when the proxy is "".
  testsupport::SetVariable("http_proxy", "http://127.0.0.1:9");
  // An exemption for the loopback address in either spelling would lead the request around the
  // proxy and spoil the first half of the test.
  testsupport::SetVariable("no_proxy", nullptr);
  testsupport::SetVariable("NO_PROXY", nullptr);
  // client_ was built before the variable was set, so this also needs the environment to be
  // consulted at the request, not at construction.
  auto throughProxy = client_.Fetch({"GET", url("/echo")});
  Client direct(ClientOptions{.proxy = ""});
  auto straight = direct.Fetch({"GET", url("/echo")});
  // Cleared before any ASSERT can leave the test, as the variable belongs to the process and would
  // send the requests of later tests to the absent proxy.
  testsupport::SetVariable("http_proxy", nullptr);
  ASSERT_FALSE(throughProxy);
  // A failure to dial shows that the client tried the proxy; the server itself was accepting
  // connections.
  EXPECT_EQ(net::OpOf(throughProxy.error()), net::Op::kDial) << throughProxy.error().Text();
  ASSERT_TRUE(straight) << straight.error().Text();
}

#if defined(__linux__)
// dl_iterate_phdr visits the loaded objects until the callback returns non-zero and passes that
// value on, so the result is 1 once a name contains "libcurl" and 0 when none does.
bool curlMapped() {
  return dl_iterate_phdr(
             [](dl_phdr_info* info, size_t, void*) {
               return info->dlpi_name &&
                              std::string_view(info->dlpi_name).find("libcurl") != std::string_view::npos
                          ? 1
                          : 0;
             },
             nullptr) != 0;
}
#endif

// A program that makes a client but never sends (the game process) does not carry the library.
TEST(ClientLoading, TheLibraryComesWithTheFirstRequest) {
#if !defined(__linux__)
  GTEST_SKIP() << "linked, not loaded, on this system";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, which loaded nothing yet
  // Each exit code names the step that failed: 1 no server, 2 the library mapped before any
  // request, 3 a wrong or missing answer, 4 the library not found after the request. _Exit leaves
  // without running destructors, so the server and client are not shut down in the child.
  EXPECT_EXIT(
      {
        auto server = Server::Start({}, route);
        if (!server) std::_Exit(1);
        Client client;
        if (curlMapped()) std::_Exit(2);
        auto answer = client.Fetch(
            {.method = "POST", .url = fmt::format("http://{}/echo", (*server)->Address()), .body = "x"});
        if (!answer || answer->body != "POST x") std::_Exit(3);
        std::_Exit(curlMapped() ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

TEST(LocalAddress, Table) {
  struct Row {
    std::string_view ip;
    bool local;
  };
  for (const Row& row : {Row{"127.0.0.1", true},
                         {"127.255.0.9", true},
                         {"::1", true},
                         {"10.0.0.5", true},
                         {"172.16.0.1", true},
                         {"172.31.255.255", true},
                         {"172.32.0.1", false},
                         {"192.168.1.10", true},
                         {"169.254.1.1", true},
                         {"fe80::1", true},
                         {"fc00::1", true},
                         {"fd12::1", true},
                         {"224.0.0.1", true},
                         {"239.1.1.1", true},
                         {"ff02::1", true},
                         {"ff01::1", true},
                         {"ff0e::1", true},
                         {"0.0.0.0", true},
                         {"::", true},
                         {"::ffff:127.0.0.1", true},
                         {"::ffff:192.168.0.1", true},
                         {"::ffff:8.8.8.8", false},
                         {"8.8.8.8", false},
                         {"2001:db8::1", false},
                         {"example.com", true},
                         {"", true}}) {
    EXPECT_EQ(IsLocalAddressText(row.ip), row.local) << row.ip;
  }
}

TEST(Server, AlwaysHeadersBodyLimitAndClosingWakesHandlers) {
  ServerOptions options;
  options.maxBody = 1000;
  options.alwaysHeaders = {{"X-Content-Type-Options", "nosniff"}};
  // Written on a server thread and read by the test, hence atomic; declared before the server, so
  // that it outlives the handler that refers to it.
  std::atomic<bool> sawClosing = false;
  auto server = Server::Start(options, [&](const ServerRequest& request) -> ServerResponse {
    // This wait has no time limit of its own: only the closing signal ends it.
    if (request.path == "/wait") {
      while (!request.closing.stop_requested()) std::this_thread::sleep_for(5ms);
      sawClosing = true;
    }
    return {200, {}, "text/plain", request.QueryValue("q").value_or("")};
  });
  ASSERT_TRUE(server);
  Client client;
  const std::string base = fmt::format("http://{}", (*server)->Address());
  auto answer = client.Fetch({"GET", base + "/?q=x%20y"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "x y");
  // Exactly one: the header must be there and must not be added twice.
  EXPECT_EQ(
      std::count(answer->headers.begin(), answer->headers.end(), Header{"X-Content-Type-Options", "nosniff"}),
      1);
  // 2000 bytes against a limit of 1000. The handler answers only with 200, so the 413 is the
  // server's own, and the fixed headers must be on such answers too.
  auto tooBig = client.Fetch({"POST", base + "/", {}, std::string(2000, 'x')});
  ASSERT_TRUE(tooBig);
  EXPECT_EQ(tooBig->status, 413);
  EXPECT_EQ(
      std::count(tooBig->headers.begin(), tooBig->headers.end(), Header{"X-Content-Type-Options", "nosniff"}),
      1);

  // The outcome is ignored, since the closing server may still answer or may break the connection.
  std::thread waiting([&] { (void)client.Fetch({"GET", base + "/wait"}); });
  // Gives the request time to reach the handler; closing sooner could leave sawClosing false.
  std::this_thread::sleep_for(100ms);
  const auto start = std::chrono::steady_clock::now();
  (*server)->Close();
  waiting.join();
  EXPECT_TRUE(sawClosing);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
}  // namespace tarvik::http
