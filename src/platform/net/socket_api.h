// The few socket calls that differ between POSIX and Winsock, so that dialling and listening
// (dial.cpp) are written once. Internal to this package.
#pragma once

#if defined(_WIN32)
// In this order: winsock2.h before windows.h and before the headers that build on it.
#include <winsock2.h>

#include <ws2tcpip.h>

#include <afunix.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#endif

#include <cstdint>
#include <string>

namespace tarvik::net::detail {

#if defined(_WIN32)
using NativeSocket = SOCKET;
inline const NativeSocket kNoSocket = INVALID_SOCKET;
using SocketLength = int;
#else
using NativeSocket = int;
inline constexpr NativeSocket kNoSocket = -1;
using SocketLength = socklen_t;
#endif

// Readies the socket library once (Winsock wants it before any call).
void EnsureSockets();
// A stream socket that does not block and that no child process inherits; kNoSocket on failure.
NativeSocket OpenSocket(int family);
// The next connection of a listener, made the same way; kNoSocket when there is none.
NativeSocket AcceptSocket(NativeSocket listener, sockaddr* peer, SocketLength* size);
void CloseSocket(NativeSocket socket);
// The last socket error as an errno value (what SystemError takes).
int LastSocketError();
// A socket's own error code (SO_ERROR) as an errno value.
int ErrnoOfSocketError(int code);
// A connect that has begun and goes on in the background.
bool InProgress(int error);
// Nothing is there yet (accept would block, or was interrupted).
bool WouldBlock(int error);
// The text of a failed name lookup.
std::string ResolveErrorText(int status);
void RemoveFile(const std::string& path);

}  // namespace tarvik::net::detail
