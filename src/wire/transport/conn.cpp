/*
 * Carries framed messages and raw bytes over one stream. Sending encodes into a local buffer and
 * takes the write lock just for the stream itself. Reading goes through one buffer whose unread
 * part lies between begin_ and end_: fill tops it up, and Receive, Peek and the raw reader all
 * draw from it, so they must not run at the same time. The read side takes no lock.
 */
#include "wire/transport/conn.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/net/stream_io.h"
#include "wire/identity/identity.h"

namespace tarvik::transport {

namespace {

constexpr auto kWriteLimit = std::chrono::seconds(10);

Error unexpectedEnd() { return Error(kUnexpectedEnd, "unexpected EOF"); }

}  // namespace

// Reads through the connection's buffer; the end of the stream reads as 0, as files::Reader
// expects, and every other failure passes through with its kind.
class Conn::RawReader final : public files::Reader {
 public:
  explicit RawReader(Conn& conn) : conn_(conn) {}
  Result<size_t> Read(std::span<std::byte> out) override {
    // A zero result means the end of the stream, but an empty request must also return at once,
    // without waiting for bytes nobody asked for.
    if (out.empty()) return size_t(0);
    // The stream is asked only when the buffer is empty, so a read may return fewer bytes than
    // requested but does not wait while some are at hand.
    if (conn_.begin_ == conn_.end_) {
      auto filled = conn_.fill(1);
      if (!filled) {
        if (filled.error().Is(kEndOfStream)) return size_t(0);
        return Fail(filled.error());
      }
    }
    const size_t count = std::min(out.size(), conn_.end_ - conn_.begin_);
    std::memcpy(out.data(), conn_.buffer_.data() + conn_.begin_, count);
    conn_.begin_ += count;
    return count;
  }

 private:
  Conn& conn_;
};

// The raw reader keeps a reference to this Conn, so the object must stay where it was built; the
// deleted copy operations see to that.
Conn::Conn(std::unique_ptr<net::Stream> stream)
    : stream_(std::move(stream)), raw_(std::make_unique<RawReader>(*this)) {
  const auto chain = stream_->PeerCertificates();
  if (!chain.empty()) fingerprint_ = identity::Fingerprint(std::as_bytes(std::span(chain.front())));
}

Conn::~Conn() { stream_->Close(); }

std::unique_ptr<Conn> NewConn(std::unique_ptr<net::Stream> stream) {
  return std::make_unique<Conn>(std::move(stream));
}

// Reads until at least `atLeast` bytes (at most kReadBuffer) are buffered.
Result<> Conn::fill(size_t atLeast) {
  if (end_ - begin_ >= atLeast) return {};
  // Moves the unread bytes to the front to make room behind them: with begin_ 4000 and end_ 4050,
  // 50 bytes move and end_ becomes 50. From here on end_ is the unread count, which the loop and
  // the end-of-stream test rely on.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (end_ < atLeast) {
    // Offers the whole free space, so bytes of later frames may arrive too and wait in the buffer.
    auto got = stream_->Read(std::span(buffer_).subspan(end_));
    if (!got) {
      if (end_ > 0 && got.error().Is(kEndOfStream)) return Fail(unexpectedEnd());
      return Fail(std::move(got).error());
    }
    end_ += *got;
  }
  return {};
}

// Exactly out.size() bytes: the plain end of the stream when none arrive, an unexpected end
// when it stops part-way.
Result<> Conn::readFull(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    if (begin_ == end_) {
      auto filled = fill(1);
      if (!filled) {
        if (done > 0 && filled.error().Is(kEndOfStream)) return Fail(unexpectedEnd());
        return filled;
      }
    }
    const size_t count = std::min(out.size() - done, end_ - begin_);
    std::memcpy(out.data() + done, buffer_.data() + begin_, count);
    begin_ += count;
    done += count;
  }
  return {};
}

Result<> Conn::Send(std::span<const protocol::MessageRef> messages) {
  protocol::Bytes frames;
  for (const protocol::MessageRef& message : messages) {
    const size_t start = frames.size();
    // Leaves two bytes for the length, which is known only after encoding and is then filled in
    // low byte first: 300 is stored as 2C 01.
    frames.resize(start + 2);
    TRY_VOID(protocol::EncodeTo(message, frames));
    const size_t size = frames.size() - start - 2;
    if (size > kMaxFrame) return Fail("{} is {} bytes", message.Name(), size);
    frames[start] = uint8_t(size);
    frames[start + 1] = uint8_t(size >> 8);
  }
  return writeLocked(frames);
}

Result<> Conn::WriteRaw(std::span<const std::byte> bytes) { return writeLocked(net::AsOctets(bytes)); }

Result<> Conn::writeLocked(std::span<const uint8_t> bytes) {
  const std::lock_guard lock(write_);
  // The deadline is set under the lock, so time spent waiting for another sender does not count
  // against this write.
  TRY_VOID(stream_->SetWriteDeadline(net::After(kWriteLimit)));
  return stream_->Write(bytes);
}

Result<protocol::Message> Conn::Receive() {
  uint8_t head[2];
  TRY_VOID(readFull(head));
  const size_t size = size_t(head[0]) | size_t(head[1]) << 8;
  if (size == 0 || size > kMaxFrame) return Fail("invalid frame of {} bytes", size);
  // Most frames fit the buffer: decode them where they lie.
  if (size <= kReadBuffer) {
    if (auto filled = fill(size); !filled) {
      // No body byte may have come yet, which fill reports as a plain end; the length has been
      // read, so here the frame was cut short.
      if (filled.error().Is(kEndOfStream)) return Fail(unexpectedEnd());
      return Fail(filled.error());
    }
    const std::span<const uint8_t> body(buffer_.data() + begin_, size);
    // Advances before decoding, so a frame that fails to decode is still consumed and the next
    // call starts at the one behind it.
    begin_ += size;
    return protocol::Decode(body);
  }
  std::vector<uint8_t> body(size);
  TRY_VOID(readFull(body));
  return protocol::Decode(body);
}

Result<std::span<const uint8_t>> Conn::Peek(size_t n) {
  if (n > kReadBuffer) return Fail("peek of {} bytes: more than the buffer of {}", n, kReadBuffer);
  TRY_VOID(fill(n));
  // The span points into the buffer, and a later read may move or overwrite those bytes, so use it
  // before reading on.
  return std::span<const uint8_t>(buffer_.data() + begin_, n);
}

files::Reader& Conn::Raw() { return *raw_; }

Result<> Conn::SetReadDeadline(net::Deadline deadline) { return stream_->SetReadDeadline(deadline); }

std::string Conn::RemoteAddr() const { return stream_->RemoteAddress(); }

// Takes no lock, so it can run while another task is blocked in a read or a write.
void Conn::Close() { stream_->Close(); }

}  // namespace tarvik::transport
