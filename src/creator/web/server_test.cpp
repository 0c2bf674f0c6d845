#include "creator/web/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/text/unicode.h"
#include "platform/http/client.h"

namespace tarvik::web {
namespace {

using namespace std::chrono_literals;

struct Echo final : studio::assist::Caller {
  Result<std::string> Call(const tasks::StopToken&, std::string_view request) override {
    if (request.find("fail") != std::string_view::npos) return Fail("el servidor no contestó");
    return "{\"ok\":true,\"got\":" + std::string(request) + "}";
  }
};

// Answers from what the test set, and records what it was asked.
struct FakeAgent final : studio::StudioAgent {
  Result<void> Ask(std::string_view text, std::string_view situation) override {
    if (running) return Fail("Claude todavía está trabajando en el pedido anterior");
    asked = std::string(text) + "|" + std::string(situation);
    return {};
  }
  Result<studio::Events> Events(const tasks::StopToken& context, int64_t after, clock::Nanos wait) override {
    askedAfter = after;
    studio::Events out{.Running = running};
    for (const studio::Event& event : log) {
      if (event.Seq > after) out.List.push_back(event);
    }
    if (out.List.empty() && wait > 0) {
      while (!context.Done()) std::this_thread::sleep_for(5ms);
      ++endedByClosing;
    }
    return out;
  }
  Result<void> Reset() override {
    return running ? Fail("Claude todavía está trabajando en el pedido anterior") : Result<void>();
  }
  Result<void> SetToken(std::string_view token) override {
    if (token == "malo") return Fail("ese no parece un token");
    this->token = std::string(token);
    return {};
  }
  void SetTools(std::vector<studio::Tool>) override {}
  Result<studio::Status> Status(const tasks::StopToken&) override {
    return studio::Status{.Claude = true, .Version = "2.1.0", .Auth = "token"};
  }
  void Stop() override { ++stops; }

  bool running = false;
  std::vector<studio::Event> log;
  std::string asked, token;
  std::atomic<int64_t> askedAfter = -1;
  std::atomic<int> stops = 0, endedByClosing = 0;
};

class WebServer : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = Server::Start(std::make_shared<Echo>(), agent);
    ASSERT_TRUE(started) << started.error().Text();
    server = std::move(*started);
    const std::string url = server->URL();
    key = url.substr(url.find("#k=") + 3);
  }

  http::Client::Whole send(std::string method, const std::string& path, std::optional<std::string> body = {},
                           std::vector<http::Header> headers = {}, bool withKey = true) {
    http::Request request{.method = std::move(method),
                          .url = "http://" + server->Host() + path,
                          .headers = std::move(headers),
                          .body = std::move(body)};
    if (withKey) request.SetHeader("X-Studio-Key", key);
    auto got = client.Fetch(std::move(request));
    EXPECT_TRUE(got) << (got ? "" : got.error().Text());
    return got ? std::move(*got) : http::Client::Whole{};
  }

  static std::string header(const http::Client::Whole& answer, std::string_view name) {
    for (const http::Header& h : answer.headers) {
      if (text::EqualFold(h.name, name)) return h.value;
    }
    return "";
  }

  std::shared_ptr<FakeAgent> agent = std::make_shared<FakeAgent>();
  std::unique_ptr<Server> server;
  std::string key;
  http::Client client;
};

TEST_F(WebServer, AddressKeyAndHost) {
  const std::string url = server->URL();
  EXPECT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
  EXPECT_EQ(url, "http://" + server->Host() + "/#k=" + key);
  EXPECT_EQ(key.size(), 48u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  auto other = Server::Start(std::make_shared<Echo>(), nullptr);
  ASSERT_TRUE(other);
  EXPECT_NE((*other)->URL(), url);
}

// Host, then key, are decided before any handler; every answer carries the four headers.
TEST_F(WebServer, GuardAndHeadersOnEveryAnswer) {
  const std::string port = server->Host().substr(server->Host().rfind(':') + 1);
  struct Case {
    std::string method, path, host;
    bool withKey;
    std::optional<std::string> body;
    int status;
    std::string contains;
  };
  const std::vector<Case> cases{
      {"GET", "/", "", false, {}, 200, "<title>Tarvik Studio</title>"},
      {"GET", "/app.js", "", false, {}, 200, ""},
      {"GET", "/app.css", "", false, {}, 200, ""},
      {"GET", "/nada", "", false, {}, 404, ""},
      {"GET", "/", "localhost:" + port, false, {}, 403, "host"},
      {"GET", "/", "127.0.0.1", false, {}, 403, "host"},
      {"POST", "/api/call", "localhost:" + port, true, "{\"op\":\"hello\"}", 403, "host"},
      {"GET", "/api/agent", "", false, {}, 401, "llave inválida"},
      {"POST", "/api/call", "", true, "hola", 400, "pedido mal formado"},
      {"POST", "/api/call", "", true, "{\"op\":\"fail\"}", 502, "el servidor no contestó"},
      {"POST", "/api/call", "", true, std::string(16 * 1024 * 1024 + 10, ' '), 413, ""},
      {"POST", "/app.js", "", true, "{}", 405, ""},
      {"POST", "/api/agent/events", "", true, "{}", 405, ""},
      {"PUT", "/api/call", "", true, "{}", 405, ""},
      {"GET", "/api/call", "", true, {}, 404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.host);
    std::vector<http::Header> headers;
    if (!c.host.empty()) headers.push_back({"Host", c.host});
    const auto answer = send(c.method, c.path, c.body, headers, c.withKey);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_NE(answer.body.find(c.contains), std::string::npos) << answer.body;
    EXPECT_EQ(header(answer, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(header(answer, "Referrer-Policy"), "no-referrer");
    EXPECT_EQ(header(answer, "Cache-Control"), "no-store");
    EXPECT_TRUE(
        header(answer, "Content-Security-Policy").starts_with("default-src 'self'; img-src 'self' data:;"));
    EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), "");
  }
  // A wrong key is refused like a missing one.
  auto wrong = client.Fetch({.url = "http://" + server->Host() + "/api/agent",
                             .headers = {{"X-Studio-Key", std::string(48, '0')}}});
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);
  EXPECT_EQ(agent->askedAfter, -1);
}

TEST_F(WebServer, CallForwardsTheBodyAndTheReplyUnchanged) {
  const auto answer = send("POST", "/api/call", "{\"op\":\"read\",\"path\":\"rules/a.toml\"}");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "{\"ok\":true,\"got\":{\"op\":\"read\",\"path\":\"rules/a.toml\"}}");
  EXPECT_EQ(header(answer, "Content-Type"), "application/json; charset=utf-8");
}

TEST_F(WebServer, AgentRoutes) {
  auto status = send("GET", "/api/agent");
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.body, "{\"auth\":\"token\",\"claude\":true,\"running\":false,\"version\":\"2.1.0\"}\n");

  EXPECT_EQ(send("POST", "/api/agent/token", "{\"token\":\"sk-ant-oat01-x\"}").status, 200);
  EXPECT_EQ(agent->token, "sk-ant-oat01-x");
  auto refused = send("POST", "/api/agent/token", "{\"token\":\"malo\"}");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "{\"error\":\"ese no parece un token\",\"ok\":false}\n");
  EXPECT_EQ(send("POST", "/api/agent/token", "[1]").status, 400);

  EXPECT_EQ(send("POST", "/api/agent/message", "{\"text\":\"hola\"}").body, "{\"ok\":true}\n");
  EXPECT_EQ(agent->asked, "hola|");
  agent->running = true;
  auto busy = send("POST", "/api/agent/message", "{\"text\":\"otra\"}");
  EXPECT_EQ(busy.status, 409);
  EXPECT_NE(busy.body.find("Claude todavía está trabajando en el pedido anterior"), std::string::npos);
  EXPECT_EQ(send("POST", "/api/agent/reset", "").status, 409);
  EXPECT_EQ(send("POST", "/api/agent/stop", "").status, 200);
  EXPECT_EQ(agent->stops, 1);
  agent->running = false;
  EXPECT_EQ(send("POST", "/api/agent/reset", "").status, 200);
}

TEST_F(WebServer, EventsReadAfterAndEndOnClose) {
  agent->log = {{.Seq = 1, .Kind = "user", .Text = "hola"},
                {.Seq = 2, .Kind = "sync", .Text = "no se pudo", .Path = "rules/a.toml", .Failed = true}};
  auto all = send("GET", "/api/agent/events?after=abc");
  EXPECT_EQ(all.status, 200);
  EXPECT_EQ(
      all.body,
      "{\"events\":[{\"kind\":\"user\",\"seq\":1,\"text\":\"hola\"},"
      "{\"failed\":true,\"kind\":\"sync\",\"path\":\"rules/a.toml\",\"seq\":2,\"text\":\"no se pudo\"}],"
      "\"running\":false}\n");
  EXPECT_EQ(agent->askedAfter, 0);
  EXPECT_NE(send("GET", "/api/agent/events?after=1").body.find("\"seq\":2"), std::string::npos);
  EXPECT_EQ(agent->askedAfter, 1);

  // A long poll with nothing new is let go when the server closes.
  std::thread waiting([&] {
    auto got = client.Fetch({.url = "http://" + server->Host() + "/api/agent/events?after=2",
                             .headers = {{"X-Studio-Key", key}}});
    (void)got;
  });
  while (agent->askedAfter != 2) std::this_thread::sleep_for(5ms);
  const auto began = std::chrono::steady_clock::now();
  server->Close();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 3s);
  waiting.join();
  EXPECT_EQ(agent->endedByClosing, 1);
  EXPECT_EQ(agent->stops, 1);  // Close stops the turn first
}

#ifndef _WIN32
// The opener here is a shell script standing in for the system's.
TEST(WebOpen, ForwardingPageHoldsTheKeyedAddress) {
  // The opener on the search path is this test's: it copies the file it is handed.
  const files::Path bin = files::FromUtf8(::testing::TempDir()) / "web-open-bin";
  (void)files::RemoveAll(bin);
  ASSERT_TRUE(files::MakeFolders(bin));
  const files::Path seen = bin / "seen";
  const std::string script = "#!/bin/sh\nprintf '%s' \"$1\" > " + files::ToUtf8(seen) + ".arg\ncp \"$1\" " +
                             files::ToUtf8(seen) + ".html\nstat -c %a \"$1\" \"$(dirname \"$1\")\" > " +
                             files::ToUtf8(seen) + ".tmp && mv " + files::ToUtf8(seen) + ".tmp " +
                             files::ToUtf8(seen) + ".modes\n";
  ASSERT_TRUE(files::WriteReplace(bin / "xdg-open", script, files::Mode{0755}));
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (files::ToUtf8(bin) + ":" + path).c_str(), 1);

  const std::string url = "http://127.0.0.1:5000/#k=0123456789abcdef";
  ASSERT_TRUE(Open(url));
  for (int i = 0; i < 400 && !files::Read(files::FromUtf8(files::ToUtf8(seen) + ".modes")); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  setenv("PATH", path.c_str(), 1);
  auto handed = files::Read(files::FromUtf8(files::ToUtf8(seen) + ".arg"));
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->find("0123456789abcdef"), std::string::npos) << *handed;
  auto copied = files::Read(files::FromUtf8(files::ToUtf8(seen) + ".html"));
  ASSERT_TRUE(copied);
  EXPECT_NE(copied->find("url=" + url + "\""), std::string::npos) << *copied;
  EXPECT_EQ(*files::Read(files::FromUtf8(files::ToUtf8(seen) + ".modes")), "600\n700\n");
  EXPECT_TRUE(files::Exists(files::FromUtf8(*handed)));
  DropForwards();
  EXPECT_FALSE(files::Exists(files::FromUtf8(*handed)));
  (void)files::RemoveAll(bin);
}
#endif

}  // namespace
}  // namespace tarvik::web
