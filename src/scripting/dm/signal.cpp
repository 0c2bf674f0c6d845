#include "scripting/dm/signal.h"

#include <algorithm>

namespace tarvik::dm {
namespace {

// Counts a running call, and releases the handler once the connection is cut and no call of it
// runs, also when the handler throws.
class callScope {
 public:
  explicit callScope(Connection& connection, int& running, Handler& fn)
      : running_(running), fn_(fn), c_(connection) {
    ++running_;
  }
  ~callScope() {
    if (--running_ == 0 && !c_.Connected()) fn_ = nullptr;
  }
  callScope(const callScope&) = delete;
  callScope& operator=(const callScope&) = delete;

 private:
  int& running_;
  Handler& fn_;
  Connection& c_;
};

}  // namespace

void Connection::Disconnect() {
  if (!connected_) return;
  connected_ = false;
  if (auto signal = signal_.lock()) signal->remove(this);
  if (running_ == 0) fn_ = nullptr;
}

Signal::~Signal() { DisconnectAll(); }

ConnectionRef Signal::Connect(Handler fn) {
  auto connection = std::make_shared<Connection>();
  connection->signal_ = weak_from_this();
  connection->fn_ = std::move(fn);
  conns_.push_back(connection);
  return connection;
}

ConnectionRef Signal::Once(Handler fn) {
  ConnectionRef connection = Connect(std::move(fn));
  connection->once_ = true;
  return connection;
}

void Signal::DisconnectAll() {
  std::vector<ConnectionRef> conns = std::move(conns_);
  conns_.clear();
  for (const ConnectionRef& connection : conns) {
    connection->connected_ = false;
    if (connection->running_ == 0) connection->fn_ = nullptr;
  }
}

void Signal::Fire(std::span<const Value> args) {
  if (conns_.empty()) return;
  // The snapshot holds the connections, and the signal holds itself, while handlers run.
  const std::vector<ConnectionRef> snapshot = conns_;
  const std::shared_ptr<Signal> self = shared_from_this();
  for (const ConnectionRef& connection : snapshot) {
    if (!connection->connected_ || !connection->fn_) continue;
    callScope scope(*connection, connection->running_, connection->fn_);
    if (connection->once_) connection->Disconnect();  // keeps fn_: a call is counted
    connection->fn_(args);
  }
}

void Signal::remove(const Connection* connection) {
  const auto found = std::find_if(conns_.begin(), conns_.end(),
                                  [&](const ConnectionRef& c) { return c.get() == connection; });
  if (found != conns_.end()) conns_.erase(found);
}

}  // namespace tarvik::dm
