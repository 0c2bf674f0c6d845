// The message connection of an install: receive one message, send some. On a connection handed
// to this package nothing else reads: every request is followed by reading its answers in
// order. A connection may also be closable from another task, which wakes a blocked Receive;
// that is how cancelling reaches a wait on the server.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>

#include "foundation/error/error.h"
#include "platform/net/stream.h"
#include "wire/protocol/codec.h"
#include "wire/transport/conn.h"

namespace tarvik::resource {

class Conn {
 public:
  virtual ~Conn() = default;
  virtual Result<protocol::Message> Receive() = 0;
  virtual Result<> SendAll(std::span<const protocol::MessageRef> messages) = 0;
  Result<> Send(std::initializer_list<protocol::MessageRef> messages) {
    return SendAll(std::span(messages.begin(), messages.size()));
  }

  // Whether Close is offered. Close may be called from any task, at any time, more than once.
  virtual bool Closable() const { return false; }
  virtual void Close() {}
  // A point after which a blocked Receive fails; net::kNoDeadline removes it.
  virtual Result<> SetReadDeadline(net::Deadline) { return {}; }
};

// The game transport's connection as an install's connection, closable.
std::unique_ptr<Conn> OverTransport(std::unique_ptr<transport::Conn> conn);

}  // namespace tarvik::resource
