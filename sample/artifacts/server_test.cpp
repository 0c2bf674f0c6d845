/*
 * Drives FileServer through a real http::Client over loopback sockets, so the server and the
 * client are tested against each other. The TLS tests check which authorities a client trusts and
 * how it reuses connections; the others check what each fault looks like from the client's side
 * and how the control route changes the server. Every test starts its own server on a free port,
 * so counts and faults do not carry over between them.
 */
#include "sample/artifacts/server.h"

#include "sample/artifacts/control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/http/client.h"
#include "sample/testca/authority.h"

namespace tarvik::storestandin {
namespace {

using namespace std::chrono_literals;

TEST(FileServerTls, TheClientTrustsTheTestAuthorityOnlyWhenGivenIt) {
  auto authority = testca::Make();
  ASSERT_TRUE(authority) << authority.error().Text();
  auto server = FileServer::Start("127.0.0.1:0", authority->Server);
  ASSERT_TRUE(server) << server.error().Text();
  (*server)->Put("a/b.txt", "hello");
  const std::string url = (*server)->Url() + "/a/b.txt";
  ASSERT_TRUE(url.starts_with("https://"));

  // Given the root that belongs to the server's certificate, this client must succeed; the three
  // below must not.
  http::Client trusting({.extraRoots = {authority->RootPem}});
  auto got = trusting.Fetch({.url = url});
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "hello");

  // A second authority, made the same way but with no part in signing this server's certificate.
  auto stranger = testca::Make();
  ASSERT_TRUE(stranger);
  http::Client plain;
  http::Client other({.extraRoots = {stranger->RootPem}});
  // A root that cannot be parsed must lead to a refused connection, not to one accepted unchecked.
  http::Client broken({.extraRoots = {"-----BEGIN CERTIFICATE-----\nbroken\n-----END CERTIFICATE-----\n"}});
  for (http::Client* client : {&plain, &other, &broken}) {
    auto refused = client->Fetch({.url = url});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().Is(http::kTransport)) << refused.error().Text();
  }
  // Exactly one "hello": the three refused clients were sent no body bytes.
  EXPECT_EQ((*server)->Count("a/b.txt").Bytes, 5);
}

// Reading the authorities ahead, on another thread, trusts what the lazy reading trusts: the
// test authority and nothing else; requests made while it runs wait for it.
TEST(FileServerTls, AWarmedClientTrustsTheSameAuthorities) {
  auto authority = testca::Make();
  auto stranger = testca::Make();
  ASSERT_TRUE(authority && stranger);
  auto server = FileServer::Start("127.0.0.1:0", authority->Server);
  ASSERT_TRUE(server) << server.error().Text();
  (*server)->Put("a", "hello");
  const std::string url = (*server)->Url() + "/a";
  // A client gone while it still reads them.
  http::Client(http::ClientOptions{.extraRoots = {authority->RootPem}}).Warm();
  // The stranger's round shows that warming does not loosen the check: the same eight requests
  // must all fail.
  for (const bool trusted : {true, false}) {
    http::Client client({.extraRoots = {trusted ? authority->RootPem : stranger->RootPem}});
    client.Warm();
    // The second call may come while the first is still at work, and must not change the outcome.
    client.Warm();
    std::vector<std::thread> threads;
    std::atomic<int> served{0};
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&] {
        auto got = client.Fetch({.url = url});
        if (got && got->body == "hello") ++served;
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(served, trusted ? 8 : 0) << trusted;
  }
}

// Over HTTPS with the test authority, one client keeps its connections: requests one after
// another share one, and 32 threads at once open at most 32.
TEST(FileServerTls, TheClientReusesItsConnections) {
  auto authority = testca::Make();
  ASSERT_TRUE(authority) << authority.error().Text();
  auto server = FileServer::Start("127.0.0.1:0", authority->Server);
  ASSERT_TRUE(server) << server.error().Text();
  constexpr int kFiles = 256;
  // Every file has its own size, from 1000 to 1255 bytes, so an answer delivered to the wrong
  // request shows up as a wrong length.
  for (int i = 0; i < kFiles; ++i) (*server)->Put(fmt::format("f/{}", i), std::string(size_t(1000 + i), 'x'));
  http::Client client({.keepAlive = 30s, .maxIdle = 32, .extraRoots = {authority->RootPem}});
  const auto fetch = [&](int i) {
    auto got = client.Fetch({.url = fmt::format("{}/f/{}", (*server)->Url(), i)});
    return got && got->status == 200 && got->body.size() == size_t(1000 + i);
  };
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(fetch(i)) << i;
  // Sixteen fetches, one accepted connection: each found the previous one's connection free again.
  EXPECT_EQ((*server)->Accepted(), 1);

  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 32; ++t) {
    threads.emplace_back([&, t] {
      // Thread t takes every 32nd file from t on. Thread 0 fetches 0, 32 and so on up to 224,
      // eight files in all, and no file is fetched by two threads.
      for (int i = t; i < kFiles; i += 32) failed += fetch(i) ? 0 : 1;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed, 0);
  // The total includes the connection left by the sequential part, so the threads must have picked
  // that one up as well if all 32 were in use.
  EXPECT_LE((*server)->Accepted(), 32);
  // 16 sequential requests and 256 from the threads make 272; a request sent twice would raise it.
  EXPECT_EQ((*server)->TotalRequests(), 16 + kFiles);
}

TEST(FileServerFaults, EachFaultIsWhatTheClientMeets) {
  auto server = FileServer::Start();
  ASSERT_TRUE(server) << server.error().Text();
  FileServer& s = **server;
  const std::string body(100000, 'k');
  s.Put("f", body);
  http::Client client;
  const std::string url = s.Url() + "/f";

  // `status` and `sameBody` are compared only in rows where the fetch succeeds.
  struct Row {
    const char* name;
    Fault fault;
    bool ok;        // the fetch succeeds
    int status;     // its status when it does
    bool sameBody;  // and the body is the file's
  };
  const Row rows[] = {
      {"none", Fault{}, true, 200, true},
      {"slow", Fault::Slow(40000, 20ms), true, 200, true},
      {"wrong bytes", Fault::WrongBytes(), true, 200, false},
      {"status", Fault::Answer(503, "busy"), true, 503, false},
      {"cut", Fault::Cut(1000), false, 0, false},
      {"longer than sent", Fault::WrongLength(10), false, 0, false},
      {"endless", Fault::Endless(), false, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    s.SetFault("f", row.fault);
    // The size limit, 1048576 bytes, is well above the 100000-byte file, so only the endless body
    // can run into it.
    auto got = client.Fetch({.url = url}, {.time = 5s, .maxBody = 1 << 20});
    ASSERT_EQ(got.has_value(), row.ok) << (got ? "" : fmt::format("{}", got.error()));
    if (!got) continue;
    EXPECT_EQ(got->status, row.status);
    EXPECT_EQ(got->body == body, row.sameBody);
    if (row.fault.What == Fault::Kind::kWrongBytes) {
      // The length must still be right, or the row would be showing a broken transfer instead of
      // altered content.
      EXPECT_EQ(got->body.size(), body.size());
    }
  }

  // A shorter declared length ends the body there.
  s.SetFault("f", Fault::WrongLength(-10));
  auto shorter = client.Fetch({.url = url});
  ASSERT_TRUE(shorter) << shorter.error().Text();
  // 99990 bytes arrive and the fetch succeeds: nothing in the answer tells the client that the
  // file is longer.
  EXPECT_EQ(shorter->body.size(), body.size() - 10);

  // A stall sends its part and then nothing: the request runs out of time with that much read.
  s.SetFault("f", Fault::Stall(500));
  // The rows above have already added to this path's count, so the stall is measured as a
  // difference.
  const int64_t before = s.Count("f").Bytes;
  const auto start = std::chrono::steady_clock::now();
  auto stalled = client.Fetch({.url = url}, {.time = 700ms});
  ASSERT_FALSE(stalled);
  // The failure must come from waiting out the 700 ms, with some slack allowed. An early error
  // would mean that the connection had been closed, as a cut does.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);
  EXPECT_EQ(s.Count("f").Bytes - before, 500);

  // A redirect, followed by the client; a fault that applies once goes after it.
  s.Put("g", "there");
  s.SetFault("f", Fault::Redirect(s.Url() + "/g"));
  auto moved = client.Fetch({.url = url});
  ASSERT_TRUE(moved) << moved.error().Text();
  EXPECT_EQ(moved->body, "there");
  // Times = 1 makes the first fetch use the fault up, so the second gets the file again.
  s.SetFault("f", Fault{.What = Fault::Kind::kStatus, .Status = 500, .Times = 1});
  EXPECT_EQ(client.Fetch({.url = url})->status, 500);
  EXPECT_EQ(client.Fetch({.url = url})->status, 200);

  auto missing = client.Fetch({.url = s.Url() + "/nothing"});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  // Seven rows and five later fetches of "f" make 12. The one for "/nothing" is counted under its
  // own path, and so is the redirect's target.
  EXPECT_GE(s.Count("f").Requests, 12);
}

TEST(FileServerControl, AnotherProcessFlipsFaultsThroughTheControlRoute) {
  auto server = FileServer::Start();
  ASSERT_TRUE(server) << server.error().Text();
  FileServer& s = **server;
  s.SetControl(Controls(s));
  http::Client client;
  // Sends a POST when there is a body and a GET otherwise; the server passes either to the
  // handler.
  auto control = [&](const std::string& route, const std::optional<std::string>& body = std::nullopt) {
    return client.Fetch(
        {.method = body ? "POST" : "GET", .url = s.Url() + "/_control/" + route, .body = body});
  };
  // The escaped slash in the query has to arrive as a plain one, which the Get below confirms.
  ASSERT_EQ(control("put?path=cliente%2Flatest.json", "{}")->status, 200);
  EXPECT_EQ(s.Get("cliente/latest.json"), "{}");
  ASSERT_EQ(control("fault?path=cliente/latest.json&kind=status&status=503&location=busy")->status, 200);
  auto faulted = client.Fetch({.url = s.Url() + "/cliente/latest.json"});
  EXPECT_EQ(faulted->status, 503);
  EXPECT_EQ(faulted->body, "busy");
  // One request and the four bytes of "busy". The control calls naming this path are not counted
  // against it.
  EXPECT_EQ(control("count?path=cliente/latest.json")->body, "1 4\n");
  EXPECT_EQ(control("fault?path=x&kind=sideways")->status, 400);
  ASSERT_EQ(control("clear")->status, 200);
  // Clearing drops the fault but keeps the file that was put earlier.
  EXPECT_EQ(client.Fetch({.url = s.Url() + "/cliente/latest.json"})->body, "{}");
}

}  // namespace
}  // namespace tarvik::storestandin
