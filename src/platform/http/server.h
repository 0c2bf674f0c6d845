// A small HTTP server on the loopback interface, for pages the program serves to the user's own
// browser. One handler sees every request and composes every answer; routing and guards are
// the caller's.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "platform/http/client.h"

namespace tarvik::http {

struct ServerRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // the path and query as sent, still escaped
  std::vector<Header> query;
  std::vector<Header> headers;
  std::string body;
  std::stop_token closing;  // requested when the server closes: long waits should end

  // The first header / query value of that name (headers without case), if any.
  std::optional<std::string> HeaderValue(std::string_view name) const;
  std::optional<std::string> QueryValue(std::string_view name) const;
};

struct ServerResponse {
  int status = 200;
  std::vector<Header> headers;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
};

using Handler = std::function<ServerResponse(const ServerRequest&)>;

struct ServerOptions {
  std::string address = "127.0.0.1:0";           // port 0: a free one
  std::chrono::milliseconds readTimeout{10000};  // for a request's headers and body
  size_t maxBody = 16 << 20;                     // larger bodies are answered 413 before the handler runs
  // Headers put on every answer, the server's own errors included.
  std::vector<Header> alwaysHeaders;
};

class Server {
 public:
  static Result<std::unique_ptr<Server>> Start(ServerOptions options, Handler handler);
  ~Server();  // Close()

  // "127.0.0.1:41234".
  std::string Address() const;
  int Port() const;
  // Stops accepting, asks running handlers to end (ServerRequest::closing) and returns once
  // they have: a handler that waits must watch `closing`.
  void Close();

  struct Impl;

 private:
  explicit Server(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvik::http
