/*
 * Supplies the POSIX versions of the socket calls that dialling and listening share.
 */
#include "platform/net/socket_api.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace tarvik::net::detail {

void EnsureSockets() {}

NativeSocket OpenSocket(int family) {
  // Setting both flags in the call itself leaves no moment when another thread could start a child
  // that inherits the socket.
  return ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

NativeSocket AcceptSocket(NativeSocket listener, sockaddr* peer, SocketLength* size) {
  return ::accept4(listener, peer, size, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

void CloseSocket(NativeSocket socket) { ::close(socket); }
int LastSocketError() { return errno; }
int ErrnoOfSocketError(int code) { return code; }
bool InProgress(int error) { return error == EINPROGRESS || error == EAGAIN; }
bool WouldBlock(int error) {
  // ECONNABORTED means that a queued connection went away before it was accepted, which should not
  // stop the listener.
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED;
}

std::string ResolveErrorText(int status) {
  return status == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(status);
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace tarvik::net::detail
