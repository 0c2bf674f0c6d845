// HTTPS in front of the stand-in's plain server: each TLS connection accepted here is relayed,
// byte for byte both ways, to a plain connection to the server, so that both schemes answer
// from the same state.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/error/error.h"
#include "platform/net/dial.h"
#include "platform/net/tls.h"

namespace tarvik::idservice {

class TlsFront {
 public:
  static Result<std::unique_ptr<TlsFront>> Start(const net::Certificate& certificate, std::string inner);
  ~TlsFront();  // Close()

  std::string Address() const;
  // Stops accepting, ends every relayed connection and waits for their threads.
  void Close();

 private:
  TlsFront() = default;
  void acceptLoop();

  std::string inner_;
  std::unique_ptr<net::Listener> listener_;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<net::Stream>> streams_;  // both ends of each relay
  std::vector<std::thread> pumps_;
  bool closed_ = false;
};

}  // namespace tarvik::idservice
