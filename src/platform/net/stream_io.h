// Lets a network stream stand wherever the byte-stream interfaces of files are expected, so that
// hashing, decompressing, ReadAll and Copy work over a connection as they do over a file.
//
// The two sides mark the end differently: net::Stream::Read fails with kEndOfStream, while
// files::Reader::Read returns 0. StreamReader turns the one into the other and passes every other
// error through unchanged; code that talks to a Stream directly keeps seeing kEndOfStream.
//
// Bytes cross package boundaries as std::byte; net keeps uint8_t in its own interface because its
// socket, TLS and wire-codec code does arithmetic on them. This is the one place that converts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/error/error.h"
#include "foundation/files/stream.h"
#include "platform/net/stream.h"

namespace tarvik::net {

inline std::span<uint8_t> AsOctets(std::span<std::byte> bytes) {
  return {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()};
}
inline std::span<const uint8_t> AsOctets(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Reads from a stream it does not own, which must outlive it: a Stream, or anything that reads
// as one does (an HTTP answer's body).
template <class Source = Stream>
class StreamReader final : public files::Reader {
 public:
  explicit StreamReader(Source& stream) : stream_(stream) {}
  Result<size_t> Read(std::span<std::byte> buffer) override {
    auto got = stream_.Read(AsOctets(buffer));
    if (!got && got.error().Is(kEndOfStream)) return size_t{0};
    return got;
  }

 private:
  Source& stream_;
};

// Writes to a stream it does not own, which must outlive it.
class StreamWriter final : public files::Writer {
 public:
  explicit StreamWriter(Stream& stream) : stream_(stream) {}
  Result<void> Write(std::span<const std::byte> bytes) override { return stream_.Write(AsOctets(bytes)); }

 private:
  Stream& stream_;
};

}  // namespace tarvik::net
