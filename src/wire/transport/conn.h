// A framed message connection over any byte stream: TLS to game servers, an in-memory pipe for
// replays. Each frame is a 16-bit little-endian length of 1 to 32768 and one message body. The
// same connection reads and writes the raw engine preamble before any frame, through the one
// buffered reader, so nothing read ahead is lost between raw and framed reading.
//
// Receive, Peek and Raw belong to one task at a time; Send and WriteRaw may be called from
// several at once, and Close from any task at any time, waking a blocked Receive.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "foundation/error/error.h"
#include "foundation/files/stream.h"
#include "platform/net/stream.h"
#include "wire/protocol/codec.h"

namespace tarvik::transport {

inline constexpr size_t kMaxFrame = 32768;
inline constexpr size_t kReadBuffer = 4096;

class Conn {
 public:
  explicit Conn(std::unique_ptr<net::Stream> stream);
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  ~Conn();

  // Writes the messages as consecutive frames in one write, or nothing at all: an encoding
  // error or a message over kMaxFrame ("%T is %d bytes") fails the call before any byte goes.
  Result<> Send(std::span<const protocol::MessageRef> messages);
  Result<> Send(std::initializer_list<protocol::MessageRef> messages) {
    return Send(std::span(messages.begin(), messages.size()));
  }

  // The next frame's message. A stream that ends before a frame starts gives kEndOfStream, one
  // that ends inside a frame kUnexpectedEnd; a closed connection kClosed.
  Result<protocol::Message> Receive();
  // The next n bytes (at most kReadBuffer), left unread.
  Result<std::span<const uint8_t>> Peek(size_t n);
  // The buffered reader as a plain byte reader, for the preamble's answer.
  files::Reader& Raw();
  // Bytes without a frame, under the write lock and with the write deadline of Send.
  Result<> WriteRaw(std::span<const std::byte> bytes);

  // net::kNoDeadline removes the deadline.
  Result<> SetReadDeadline(net::Deadline deadline);
  std::string RemoteAddr() const;
  // Lower-case hexadecimal SHA-256 of the server's leaf certificate; empty over a pipe.
  const std::string& Fingerprint() const { return fingerprint_; }
  void Close();

 private:
  class RawReader;

  Result<> fill(size_t atLeast);
  Result<> readFull(std::span<uint8_t> out);
  Result<> writeLocked(std::span<const uint8_t> bytes);

  std::unique_ptr<net::Stream> stream_;
  std::string fingerprint_;
  std::array<uint8_t, kReadBuffer> buffer_{};
  size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
  size_t end_ = 0;
  std::unique_ptr<RawReader> raw_;
  std::mutex write_;
};

// A Conn over a stream.
std::unique_ptr<Conn> NewConn(std::unique_ptr<net::Stream> stream);

}  // namespace tarvik::transport
