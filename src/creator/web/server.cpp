#include "creator/web/server.h"

#include <utility>

#include "foundation/clock/clock.h"
#include "foundation/crypto/compare.h"
#include "foundation/crypto/random.h"
#include "foundation/files/embedded.h"
#include "foundation/json/json.h"
#include "foundation/tasks/stop.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"

TARVIK_EMBEDDED(StudioPage)

namespace tarvik::web {
namespace {

constexpr clock::Nanos kCallLimit = 120 * clock::kSecond;
constexpr clock::Nanos kEventsWait = 25 * clock::kSecond;
constexpr size_t kMaxBody = 16 << 20;
constexpr std::string_view kJSONType = "application/json; charset=utf-8";

const std::vector<http::Header>& securityHeaders() {
  static const std::vector<http::Header> headers{
      {"Content-Security-Policy",
       "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; form-action "
       "'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"Cache-Control", "no-store"},
  };
  return headers;
}

const clock::SystemMonotonic& systemClock() {
  static const clock::SystemMonotonic clock;
  return clock;
}

http::ServerResponse writeJSON(int status, const json::Value& value) {
  Result<std::string> text = json::Write(value);
  if (!text) return {.status = 500, .contentType = std::string(kJSONType), .body = "{\"ok\":false}\n"};
  return {.status = status, .contentType = std::string(kJSONType), .body = std::move(*text) + "\n"};
}

http::ServerResponse fail(int status, std::string_view error) {
  return writeJSON(status, json::Value::Object({{"ok", json::Value::Bool(false)},
                                                {"error", json::Value::String(std::string(error))}}));
}

http::ServerResponse ok() { return writeJSON(200, json::Value::Object({{"ok", json::Value::Bool(true)}})); }

// One JSON object's text member; absent or null reads as empty, another kind is malformed.
Result<std::string> readJSON(const http::ServerRequest& request, std::string_view member) {
  Result<json::Value> body = json::Parse(request.body);
  if (!body || !body->IsObject()) return Fail("pedido mal formado");
  const json::Value* value = body->Find(member);
  if (value == nullptr || value->IsNull()) return std::string();
  if (!value->IsString()) return Fail("pedido mal formado");
  return value->Text();
}

json::Value eventJSON(const studio::Event& event) {
  json::Value out = json::Value::Object(
      {{"seq", json::Value::Integer(event.Seq)}, {"kind", json::Value::String(event.Kind)}});
  if (!event.Text.empty()) out.Set("text", json::Value::String(event.Text));
  if (!event.Tool.empty()) out.Set("tool", json::Value::String(event.Tool));
  if (!event.Path.empty()) out.Set("path", json::Value::String(event.Path));
  if (event.Failed) out.Set("failed", json::Value::Bool(true));
  return out;
}

json::Value statusJSON(const studio::Status& status) {
  json::Value out = json::Value::Object({{"claude", json::Value::Bool(status.Claude)}});
  if (!status.Version.empty()) out.Set("version", json::Value::String(status.Version));
  out.Set("auth", json::Value::String(status.Auth));
  out.Set("running", json::Value::Bool(status.Running));
  if (!status.Conversation.empty()) out.Set("session", json::Value::String(status.Conversation));
  if (!status.Mirror.empty()) out.Set("mirror", json::Value::String(status.Mirror));
  return out;
}

std::string_view contentType(std::string_view name) {
  if (name.ends_with(".html")) return "text/html; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
  return "application/octet-stream";
}

http::ServerResponse page(const http::ServerRequest& request) {
  std::string name = request.path == "/" ? "index.html" : request.path.substr(1);
  if (name != "index.html" && name != "app.js" && name != "app.css")
    return {.status = 404, .body = "404 page not found\n"};
  static const files::EmbeddedTree tree = embedded::StudioPage();
  Result<std::span<const std::byte>> bytes = tree.Bytes(name);
  if (!bytes) return {.status = 404, .body = "404 page not found\n"};
  return {.status = 200,
          .contentType = std::string(contentType(name)),
          .body = std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size())};
}

}  // namespace

Result<std::unique_ptr<Server>> Server::Start(std::shared_ptr<studio::assist::Caller> studio,
                                              std::shared_ptr<studio::StudioAgent> agent) {
  std::unique_ptr<Server> server(new Server());
  server->studio_ = std::move(studio);
  server->agent_ = std::move(agent);
  TRY(std::vector<std::byte> key, crypto::RandomBytes(24));
  server->key_ = text::Hex(key);
  http::ServerOptions options{.address = "127.0.0.1:0",
                              .readTimeout = std::chrono::seconds(10),
                              .maxBody = kMaxBody,
                              .alwaysHeaders = securityHeaders()};
  Server* self = server.get();
  auto started = http::Server::Start(
      std::move(options), [self](const http::ServerRequest& request) { return self->Handle(request); });
  if (!started) return Fail(started.error().Wrap("studio"));
  server->http_ = std::move(*started);
  server->host_ = server->http_->Address();
  return server;
}

Server::~Server() { Close(); }

std::string Server::URL() const { return "http://" + host_ + "/#k=" + key_; }

void Server::Close() {
  if (closed_) return;
  closed_ = true;
  if (agent_) agent_->Stop();
  if (http_) http_->Close();
  DropForwards();
}

http::ServerResponse Server::Handle(const http::ServerRequest& request) {
  // The security headers go on every answer through the server's own defaults, its errors
  // included. Host first: a page under any other name reaches nothing, not even the key check.
  if (request.HeaderValue("Host").value_or("") != host_) return {.status = 403, .body = "host"};
  if (request.path.starts_with("/api/")) {
    const std::string given = request.HeaderValue("X-Studio-Key").value_or("");
    if (!crypto::ConstantTimeEqual(given, key_)) return fail(401, "llave inválida");
  }
  return route(request);
}

http::ServerResponse Server::route(const http::ServerRequest& request) {
  using Post = http::ServerResponse (Server::*)(const http::ServerRequest&);
  const std::string& path = request.path;
  const bool get = request.method == "GET" || request.method == "HEAD";
  const bool post = request.method == "POST";
  if (get) {
    if (path == "/api/agent") return agentStatus(request);
    if (path == "/api/agent/events") return agentEvents(request);
    return page(request);
  }
  static const std::pair<std::string_view, Post> posts[] = {
      {"/api/call", &Server::call},
      {"/api/agent/token", &Server::agentToken},
      {"/api/agent/message", &Server::agentMessage},
  };
  if (post) {
    for (const auto& [name, handler] : posts) {
      if (path == name) return (this->*handler)(request);
    }
    if (path == "/api/agent/stop") return agentStop();
    if (path == "/api/agent/reset") return agentReset();
  }
  // Every path has at least the page's GET route, so any other method is the wrong one.
  http::ServerResponse answer{.status = 405, .body = "Method Not Allowed\n"};
  const bool posted = path == "/api/call" || path.starts_with("/api/agent/");
  answer.headers.push_back({"Allow", posted && path != "/api/agent/events" ? "POST" : "GET, HEAD"});
  return answer;
}

http::ServerResponse Server::call(const http::ServerRequest& request) {
  if (request.body.size() > kMaxBody) return fail(413, "http: request body too large");
  if (!json::Parse(request.body)) return fail(400, "pedido mal formado");
  const tasks::StopToken context = tasks::StopToken(request.closing).WithTimeout(systemClock(), kCallLimit);
  Result<std::string> reply = studio_->Call(context, request.body);
  if (!reply) return fail(502, reply.error().Text());
  return {.status = 200, .contentType = std::string(kJSONType), .body = std::move(*reply)};
}

http::ServerResponse Server::agentStatus(const http::ServerRequest& request) {
  if (!agent_) return writeJSON(200, statusJSON({.Auth = "none"}));
  Result<studio::Status> status = agent_->Status(tasks::StopToken(request.closing));
  if (!status) return fail(502, status.error().Text());
  return writeJSON(200, statusJSON(*status));
}

http::ServerResponse Server::agentToken(const http::ServerRequest& request) {
  Result<std::string> token = readJSON(request, "token");
  if (!token) return fail(400, token.error().Text());
  if (!agent_) return fail(400, "Este cliente no tiene agente.");
  if (Result<void> set = agent_->SetToken(*token); !set) return fail(400, set.error().Text());
  return ok();
}

http::ServerResponse Server::agentMessage(const http::ServerRequest& request) {
  Result<std::string> text = readJSON(request, "text");
  if (!text) return fail(400, text.error().Text());
  if (!agent_) return fail(409, "Este cliente no tiene agente.");
  if (Result<void> sent = agent_->Ask(*text, ""); !sent) return fail(409, sent.error().Text());
  return ok();
}

http::ServerResponse Server::agentStop() {
  if (agent_) agent_->Stop();
  return ok();
}

http::ServerResponse Server::agentReset() {
  if (!agent_) return ok();
  if (Result<void> reset = agent_->Reset(); !reset) return fail(409, reset.error().Text());
  return ok();
}

http::ServerResponse Server::agentEvents(const http::ServerRequest& request) {
  int64_t after = 0;
  if (std::optional<std::string> given = request.QueryValue("after")) {
    if (Result<int64_t> parsed = text::ParseInt(*given)) after = *parsed;
  }
  studio::Events events;
  if (agent_) {
    Result<studio::Events> got = agent_->Events(tasks::StopToken(request.closing), after, kEventsWait);
    if (!got) return fail(502, got.error().Text());
    events = std::move(*got);
  }
  std::vector<json::Value> list;
  for (const studio::Event& event : events.List) list.push_back(eventJSON(event));
  return writeJSON(200, json::Value::Object({{"events", json::Value::Array(std::move(list))},
                                             {"running", json::Value::Bool(events.Running)}}));
}

}  // namespace tarvik::web
