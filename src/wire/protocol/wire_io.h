// The byte-level core under the field walk: a writer that appends wire values and a reader that
// takes them, each keeping its first fault. After a fault every read yields zero and every write
// is dropped, so the walk never needs to test between fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "wire/protocol/codec.h"

namespace tarvik::protocol {

class Writer {
 public:
  enum class Fault : uint8_t { kNone, kBytesTooLong, kListTooLong, kInvalidString };

  explicit Writer(Bytes& out) : out_(out) {}

  bool Ok() const { return fault_ == Fault::kNone; }
  Fault GetFault() const { return fault_; }

  void U8(uint8_t value) {
    if (Ok()) out_.push_back(value);
  }
  void Bool(bool value) { U8(value ? 1 : 0); }
  void U16(uint16_t value) {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    Raw(bytes, 2);
  }
  void U32(uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    Raw(bytes, 4);
  }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void Raw(const uint8_t* bytes, size_t size) {
    if (Ok()) out_.insert(out_.end(), bytes, bytes + size);
  }
  void Text(std::string_view text);
  void ByteString(std::span<const uint8_t> bytes);
  // Writes a list's element count; false (and a fault) when the list is too long.
  bool Count(size_t count);

 private:
  Bytes& out_;
  Fault fault_ = Fault::kNone;
};

class Reader {
 public:
  enum class Fault : uint8_t { kNone, kShort, kInvalidBool, kOverLimit, kInvalidText, kTrailing };

  Reader(const uint8_t* begin, const uint8_t* end) : at_(begin), end_(end) {}

  bool Ok() const { return fault_ == Fault::kNone; }
  Fault GetFault() const { return fault_; }
  size_t Remaining() const { return size_t(end_ - at_); }
  // Ends the walk: bytes left over are a fault of their own.
  void Finish() {
    if (Ok() && at_ != end_) fault_ = Fault::kTrailing;
  }

  uint8_t U8() { return take(1) ? at_[-1] : 0; }
  bool Bool() {
    const uint8_t byte = U8();
    if (byte > 1) fail(Fault::kInvalidBool);
    return byte == 1;
  }
  uint16_t U16() { return take(2) ? uint16_t(at_[-2] | at_[-1] << 8) : 0; }
  uint32_t U32() {
    if (!take(4)) return 0;
    const uint8_t* p = at_ - 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  void Raw(uint8_t* out, size_t size) {
    if (take(size)) std::memcpy(out, at_ - size, size);
  }
  void Text(std::string& out);
  void ByteString(Bytes& out);
  // A list's element count: 0 after a fault or when the count is over the limit.
  uint16_t Count() {
    const uint16_t count = U16();
    if (count > kMaxList) {
      fail(Fault::kOverLimit);
      return 0;
    }
    return count;
  }

 private:
  bool take(size_t size) {
    if (!Ok()) return false;
    if (Remaining() < size) {
      fail(Fault::kShort);
      return false;
    }
    at_ += size;
    return true;
  }
  void fail(Fault fault) {
    if (Ok()) fault_ = fault;
  }

  const uint8_t* at_;
  const uint8_t* end_;
  Fault fault_ = Fault::kNone;
};

// The texts of the faults, exactly as callers and other implementations expect them.
std::string_view FaultText(Writer::Fault fault);
std::string_view FaultText(Reader::Fault fault);

}  // namespace tarvik::protocol
