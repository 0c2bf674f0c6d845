/*
 * Opens, accepts and closes Windows sockets and turns their error codes into errno values. Opening
 * a socket starts Winsock first, while accepting relies on the listener's creation having done so.
 * The two predicates expect translated values, not raw WSA codes.
 */
#include "platform/net/socket_api.h"

#include <windows.h>

#include <cerrno>
#include <mutex>

namespace tarvik::net::detail {

void EnsureSockets() {
  static std::once_flag ready;
  std::call_once(ready, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

NativeSocket OpenSocket(int family) {
  EnsureSockets();
  // Non-blocking comes with the event selection of the socket core.
  return WSASocketW(family, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

NativeSocket AcceptSocket(NativeSocket listener, sockaddr* peer, SocketLength* size) {
  const SOCKET accepted = ::accept(listener, peer, size);
  // accept takes no flag against inheritance, so it is cleared afterwards; a child that inherited
  // the handle could keep the connection open.
  if (accepted != INVALID_SOCKET)
    SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
  return accepted;
}

void CloseSocket(NativeSocket socket) { closesocket(socket); }

int LastSocketError() { return ErrnoOfSocketError(WSAGetLastError()); }

int ErrnoOfSocketError(int code) {
  struct Row {
    int windows;
    int posix;
  };
  static constexpr Row kRows[] = {
      {WSAEWOULDBLOCK, EWOULDBLOCK}, {WSAEINPROGRESS, EINPROGRESS},   {WSAECONNREFUSED, ECONNREFUSED},
      {WSAECONNRESET, ECONNRESET},   {WSAETIMEDOUT, ETIMEDOUT},       {WSAEADDRINUSE, EADDRINUSE},
      {WSAEACCES, EACCES},           {WSAECONNABORTED, ECONNABORTED}, {WSAEINTR, EINTR},
      {WSAENETUNREACH, ENETUNREACH}};
  for (const Row& row : kRows) {
    if (row.windows == code) return row.posix;
  }
  // A code outside the table, such as WSAENOTSOCK, becomes EIO.
  return EIO;
}

bool InProgress(int error) { return error == EWOULDBLOCK || error == EINPROGRESS; }
// ECONNABORTED counts here but not in InProgress: a connection that died before it was accepted
// should not end the accepting.
bool WouldBlock(int error) { return error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED; }
std::string ResolveErrorText(int status) { return gai_strerrorA(status); }
void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

}  // namespace tarvik::net::detail
