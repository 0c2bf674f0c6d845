/*
 * Wraps a game transport connection, which the wrapper owns, as an install's Conn by passing its
 * calls straight on.
 */
#include "online/resource/conn.h"

namespace tarvik::resource {

namespace {

class TransportConn final : public Conn {
 public:
  explicit TransportConn(std::unique_ptr<transport::Conn> conn) : conn_(std::move(conn)) {}
  Result<protocol::Message> Receive() override { return conn_->Receive(); }
  Result<> SendAll(std::span<const protocol::MessageRef> messages) override { return conn_->Send(messages); }
  // The base class says false; here Close reaches the transport, so a cancelling task can use it
  // to end a wait in Receive.
  bool Closable() const override { return true; }
  void Close() override { conn_->Close(); }
  Result<> SetReadDeadline(net::Deadline deadline) override { return conn_->SetReadDeadline(deadline); }

 private:
  std::unique_ptr<transport::Conn> conn_;
};

}  // namespace

std::unique_ptr<Conn> OverTransport(std::unique_ptr<transport::Conn> conn) {
  return std::make_unique<TransportConn>(std::move(conn));
}

}  // namespace tarvik::resource
