// The studio's page in the user's own browser: a small HTTP server on the loopback interface
// that serves the page's three files, forwards the page's editor requests to the studio's
// carrier and exposes the assistant. Every API request carries the key that the page's address
// holds after "#k=" (browsers never send the fragment), and any other Host than the exact
// listening address is refused, so another page in the same browser reaches nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "creator/studio/agent.h"
#include "foundation/error/error.h"
#include "platform/http/server.h"

namespace tarvik::web {

class Server {
 public:
  // Listens on a free loopback port with a fresh key. `agent` may be absent: the assistant's
  // routes then answer that this client has none.
  static Result<std::unique_ptr<Server>> Start(std::shared_ptr<studio::assist::Caller> studio,
                                               std::shared_ptr<studio::StudioAgent> agent);
  ~Server();  // Close()
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // "http://127.0.0.1:PORT/#k=KEY".
  std::string URL() const;
  // "127.0.0.1:PORT".
  const std::string& Host() const { return host_; }
  // Stops the assistant's turn, then ends serving; open requests get at most 2 s. Blocks that
  // long at worst: never call it from the frame loop.
  void Close();

  // The request handler, guard included (public for the tests).
  http::ServerResponse Handle(const http::ServerRequest& request);

 private:
  Server() = default;
  http::ServerResponse route(const http::ServerRequest& request);
  http::ServerResponse call(const http::ServerRequest& request);
  http::ServerResponse agentStatus(const http::ServerRequest& request);
  http::ServerResponse agentToken(const http::ServerRequest& request);
  http::ServerResponse agentMessage(const http::ServerRequest& request);
  http::ServerResponse agentStop();
  http::ServerResponse agentReset();
  http::ServerResponse agentEvents(const http::ServerRequest& request);

  std::shared_ptr<studio::assist::Caller> studio_;
  std::shared_ptr<studio::StudioAgent> agent_;
  std::string key_;
  std::string host_;
  std::unique_ptr<http::Server> http_;
  bool closed_ = false;
};

// Opens an address in the system's browser without waiting for it. An address with a
// fragment (the studio page's, whose fragment is its key) is never put on a command line,
// where every local user could read it: a forwarding page holding it is written into a folder
// of its own (0600 inside 0700) and that page is opened; it is removed after a minute or when
// the server closes. When it cannot be written, nothing opens and the error is answered.
Result<void> Open(std::string_view address);

// Removes every forwarding page still on disk (the server's Close does).
void DropForwards();

}  // namespace tarvik::web
