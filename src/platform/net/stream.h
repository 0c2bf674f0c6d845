// One byte-stream interface for every connection the program makes: TCP, TLS, local sockets,
// in-memory pipes and child-process pipes. One thread may read while others write and close;
// Close wakes a blocked Read or Write, which then fail with kClosed.
//
// Deadlines are absolute points on the steady clock; the zero point (Deadline{}) clears one.
// A passed deadline fails the operation with kTimeout, and so does every later one until the
// deadline is moved.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::net {

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNoDeadline{};

// The deadline `limit` from now.
inline Deadline After(std::chrono::steady_clock::duration limit) {
  return std::chrono::steady_clock::now() + limit;
}

class Stream {
 public:
  virtual ~Stream() = default;

  // Reads at least one byte and at most buffer.size(). The clean end of the stream is kEndOfStream
  // ("EOF"); an empty buffer returns 0 at once.
  virtual Result<size_t> Read(std::span<uint8_t> buffer) = 0;
  // Writes all of data, or fails; after a failure an unknown part may have been sent.
  virtual Result<void> Write(std::span<const uint8_t> data) = 0;
  // Ends the stream for both directions; a second call does nothing.
  virtual void Close() = 0;
  // Ends the writing side only: the peer reads the end of the stream while this side can still
  // read what the peer sends. Socket streams have it; other streams fail with kInvalid.
  virtual Result<void> CloseWrite();

  virtual Result<void> SetReadDeadline(Deadline deadline) = 0;
  virtual Result<void> SetWriteDeadline(Deadline deadline) = 0;

  // The peer as text: "127.0.0.1:7666", "[::1]:80", a socket's path, or "pipe".
  virtual std::string RemoteAddress() const = 0;
  // The DER bytes of the certificates the peer presented, leaf first; empty when not TLS.
  virtual std::vector<std::vector<uint8_t>> PeerCertificates() const { return {}; }

  Result<void> Write(std::string_view text) {
    return Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  Result<void> SetDeadline(Deadline deadline) {
    TRY_VOID(SetReadDeadline(deadline));
    return SetWriteDeadline(deadline);
  }
};

// Fills the whole buffer. A stream that ends before the first byte gives kEndOfStream ("EOF"),
// one that ends part-way kUnexpectedEnd ("unexpected EOF").
Result<void> ReadFull(Stream& stream, std::span<uint8_t> buffer);

// Reads until the end of the stream, failing with kTooLarge beyond `limit` bytes.
Result<std::string> ReadAll(Stream& stream, size_t limit);

}  // namespace tarvik::net
