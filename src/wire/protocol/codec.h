// The message codec: everything the client and a game server say after the connection is up is
// one message record, and this module turns a record into the body of one frame (Encode) and a
// body back into a fresh record (Decode). A record is a plain struct with an opcode and a field
// list walked in declaration order:
//
//   struct Ping {
//     static constexpr Op kOp = 8;
//     uint32_t Seq = 0;
//     static constexpr auto Fields(auto& f) { return f("seq", &Ping::Seq); }
//   };
//
// Field types and their bytes (all little-endian): bool, uint8_t, uint16_t, int32_t, uint32_t;
// std::string is a text (uint16 byte count, at most 512 bytes, valid UTF-8); Bytes is a byte
// string (uint16 count, at most 16384 bytes); std::vector<T> of anything else is a list (uint16
// element count, at most 256); std::array<T, N> is N elements with no count; a nested record is
// its fields in order. Any other field type does not compile.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"

namespace tarvik::protocol {

using Op = uint8_t;
using Bytes = std::vector<uint8_t>;
using Hash = std::array<uint8_t, 32>;

inline constexpr size_t kMaxText = 512;
inline constexpr size_t kMaxBytes = 16384;
inline constexpr size_t kMaxList = 256;

// Every failure of Decode on a non-empty body carries this kind, so that a caller that skips
// undecodable frames can tell them from failures of its own.
inline constexpr ErrorKind kMalformed{"protocol: malformed message"};

namespace detail {

// Accepts any field, to ask whether a type lists its fields.
struct FieldProbe {
  template <class C, class M>
  void operator()(std::string_view, M C::*, auto...) {}
};

}  // namespace detail

// A type that lists its fields with `static constexpr auto Fields(auto& f)`.
template <class T>
concept WireRecord = requires(detail::FieldProbe& probe) { T::Fields(probe); };

// A record of one message kind: its fields and its opcode.
template <class T>
concept MessageRecord = WireRecord<T> && requires {
  { T::kOp } -> std::convertible_to<Op>;
};

namespace detail {

// The record's name as "%T" prints it: the struct's own name, without namespaces.
template <class T>
constexpr std::string_view TypeName() {
  std::string_view text = __PRETTY_FUNCTION__;
  const size_t begin = text.find("T = ") + 4;
  text = text.substr(begin, text.find_first_of(";]", begin) - begin);
  const size_t colons = text.rfind("::");
  return colons == std::string_view::npos ? text : text.substr(colons + 2);
}

// What a message knows of its kind without the registry. There is one per record type, and its
// address identifies the type.
struct Meta {
  Op op;
  std::string_view name;
  void (*destroy)(void*);
};

template <class T>
inline constexpr Meta kMeta{T::kOp, TypeName<T>(), [](void* record) { delete static_cast<T*>(record); }};

}  // namespace detail

// A borrowed view of a message record of any kind: what Encode and Send take.
class MessageRef {
 public:
  template <MessageRecord T>
  MessageRef(const T& record) : record_(&record), meta_(&detail::kMeta<T>) {}  // NOLINT: a view

  Op Opcode() const { return meta_->op; }
  std::string_view Name() const { return meta_->name; }
  const void* Record() const { return record_; }
  const detail::Meta& Meta() const { return *meta_; }

 private:
  friend class Message;
  MessageRef(const void* record, const detail::Meta* meta) : record_(record), meta_(meta) {}
  const void* record_;
  const detail::Meta* meta_;
};

// An owned message of any kind, as Decode returns it. Ask for the record with As<T>().
class Message {
 public:
  template <MessageRecord T>
  Message(T record) : record_(new T(std::move(record))), meta_(&detail::kMeta<T>) {}  // NOLINT
  Message(Message&& other) noexcept : record_(std::exchange(other.record_, nullptr)), meta_(other.meta_) {}
  Message& operator=(Message&& other) noexcept {
    std::swap(record_, other.record_);
    std::swap(meta_, other.meta_);
    return *this;
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  ~Message() {
    if (record_) meta_->destroy(record_);
  }

  Op Opcode() const { return meta_->op; }
  std::string_view Name() const { return meta_->name; }

  template <MessageRecord T>
  bool Is() const {
    return meta_ == &detail::kMeta<T>;
  }
  // The record, or null when the message is of another kind.
  template <MessageRecord T>
  const T* As() const {
    return Is<T>() ? static_cast<const T*>(record_) : nullptr;
  }
  template <MessageRecord T>
  T* As() {
    return Is<T>() ? static_cast<T*>(record_) : nullptr;
  }

  operator MessageRef() const { return MessageRef(record_, meta_); }  // NOLINT: a view

  // For the registry: takes a record made by new of the kind that meta describes.
  static Message Adopt(void* record, const detail::Meta& meta) { return Message(record, &meta); }

 private:
  Message(void* record, const detail::Meta* meta) : record_(record), meta_(meta) {}
  void* record_;
  const detail::Meta* meta_;
};

// The frame body of one message: its opcode, then its fields. Fails with "encode %T: %w" around
// "bytes too long", "list too long" or "invalid string", or with "unregistered message %T".
Result<Bytes> Encode(MessageRef message);
// The same, appended to `out`; on failure `out` is left as it was.
Result<> EncodeTo(MessageRef message, Bytes& out);

// A fresh record of the kind the first byte names. Its texts and byte strings are copies, so the
// input may be dropped at once.
Result<Message> Decode(std::span<const uint8_t> body);

}  // namespace tarvik::protocol
