// The uses that hold a socket core's handle open, the same on every system: the last one to end
// after Close closes the handle, so a close never pulls it from under a read or write.
#include "platform/net/socket_core.h"

namespace tarvik::net::detail {

SocketCore::Use::Use(SocketCore& core) : core_(core) {
  std::lock_guard lock(core_.mutex_);
  held_ = !core_.closed_.load();
  if (held_) ++core_.users_;
}

SocketCore::Use::~Use() {
  if (!held_) return;
  std::lock_guard lock(core_.mutex_);
  if (--core_.users_ == 0 && core_.closed_.load()) core_.closeHandleLocked();
}

}  // namespace tarvik::net::detail
