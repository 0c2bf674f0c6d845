// The loopback server over cpp-httplib: one catch-all route per method hands every request to
// the caller's handler, and a stop source tells long handlers that the server is closing.
#include "platform/http/server.h"

#include <httplib.h>

#include <algorithm>
#include <thread>

#include "platform/net/dial.h"

namespace tarvik::http {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::optional<std::string> firstOf(const std::vector<Header>& list, std::string_view name, bool anyCase) {
  for (const Header& each : list) {
    if (anyCase ? sameName(each.name, name) : each.name == name) return each.value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ServerRequest::HeaderValue(std::string_view name) const {
  return firstOf(headers, name, true);
}
std::optional<std::string> ServerRequest::QueryValue(std::string_view name) const {
  return firstOf(query, name, false);
}

struct Server::Impl {
  httplib::Server server;
  std::stop_source closing;
  std::thread serving;
  std::string address;
  int port = 0;
  bool closed = false;
};

Server::Server(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Server::~Server() { Close(); }

Result<std::unique_ptr<Server>> Server::Start(ServerOptions options, Handler handler) {
  TRY(const net::HostPort where, net::SplitHostPort(options.address));
  auto impl = std::make_unique<Impl>();
  httplib::Server& server = impl->server;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options.readTimeout);
  server.set_read_timeout(seconds.count(), (options.readTimeout - seconds).count() * 1000);
  server.set_keep_alive_timeout(1);  // so that Close need not wait long for idle connections
  server.set_payload_max_length(options.maxBody);
  // An answer's head and body go out in separate writes: without this each small answer on a
  // kept connection waits for the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  httplib::Headers always;
  for (const Header& header : options.alwaysHeaders) always.emplace(header.name, header.value);
  server.set_default_headers(always);

  auto serve = [handler = std::move(handler), token = impl->closing.get_token()](const httplib::Request& in,
                                                                                 httplib::Response& out) {
    ServerRequest request{in.method, in.path, in.target};
    for (const auto& [name, value] : in.params) request.query.push_back({name, value});
    for (const auto& [name, value] : in.headers) request.headers.push_back({name, value});
    request.body = in.body;
    request.closing = token;
    ServerResponse answer = handler(request);
    out.status = answer.status;
    for (const Header& header : answer.headers) out.set_header(header.name, header.value);
    out.set_content(answer.body, answer.contentType);
  };
  // The URI is bounded by the library (8 KiB), which keeps its pattern match shallow enough for
  // a thread's stack of 8 MiB (the Windows build reserves that much too).
  server.Get(".*", serve);
  server.Post(".*", serve);
  server.Put(".*", serve);
  server.Patch(".*", serve);
  server.Delete(".*", serve);
  server.Options(".*", serve);

  if (where.port == 0) {
    impl->port = server.bind_to_any_port(where.host);
  } else {
    impl->port = server.bind_to_port(where.host, where.port) ? where.port : -1;
  }
  if (impl->port <= 0) return Fail(kTransport, "http: cannot listen on {}", options.address);
  impl->address = net::JoinHostPort(where.host, impl->port);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  impl->serving = std::thread([&server, ended] {
    server.listen_after_bind();
    *ended = true;
  });
  // A stop before the loop runs would be lost: wait until it does.
  while (!server.is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return std::unique_ptr<Server>(new Server(std::move(impl)));
}

std::string Server::Address() const { return impl_->address; }
int Server::Port() const { return impl_->port; }

void Server::Close() {
  if (!impl_ || impl_->closed) return;
  impl_->closed = true;
  impl_->closing.request_stop();
  impl_->server.stop();  // joins the workers, so open requests end first
  if (impl_->serving.joinable()) impl_->serving.join();
}

}  // namespace tarvik::http
