/*
 * Turns a script value into bytes and back by walking it recursively. Encode runs a Writer that
 * appends to one buffer, and Decode runs a Reader that moves one position forward over the input;
 * both hand the table depth down as they go. An error at any level ends the whole call, so no
 * partial message or value comes out.
 */
#include "scripting/clientscript/channel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <variant>

namespace tarvik::clientscript {

namespace {

// These numbers are the wire form, shared by Writer and Reader and by whatever is at the other
// end; renumbering them breaks the exchange.
enum : uint8_t { kNil = 0, kFalse = 1, kTrue = 2, kNumber = 3, kString = 4, kTable = 5 };

// The errors are fixed texts, made once.
const Error& tooLarge() {
  static const Error e = Errorf("a message of more than {} bytes", kMaxMessage);
  return e;
}
const Error& tooDeep() {
  static const Error e = Errorf("tables more than {} deep", kMaxNesting);
  return e;
}
const Error& wrongType() {
  static const Error e = Errorf("only nil, booleans, numbers, strings and tables travel");
  return e;
}
const Error& broken() {
  static const Error e = Errorf("a broken message");
  return e;
}

class Writer {
 public:
  // The size is checked on entry, so that a large table stops early, and again after writing. A
  // string of 4093 bytes just fits: one type byte, two for its length and the text make 4096.
  Result<void> Value(const luau::Value& v, int depth) {
    if (out_.size() > kMaxMessage) return Fail(tooLarge());
    if (v.IsNil()) {
      byte(kNil);
    } else if (const bool* b = v.If<bool>()) {
      byte(*b ? kTrue : kFalse);
    } else if (const double* n = v.If<double>()) {
      number(*n);
    } else if (const std::string* s = v.If<std::string>()) {
      // Refused before copying, so the buffer does not grow by a huge string first.
      if (s->size() > kMaxMessage) return Fail(tooLarge());
      byte(kString);
      varint(s->size());
      const auto* p = reinterpret_cast<const std::byte*>(s->data());
      out_.insert(out_.end(), p, p + s->size());
    } else if (const luau::Table* t = v.If<luau::Table>()) {
      TRY_VOID(table(*t, depth));
    } else {
      return Fail(wrongType());
    }
    if (out_.size() > kMaxMessage) return Fail(tooLarge());
    return {};
  }
  // Moves the buffer out, so the Writer is spent afterwards.
  fields::Bytes Take() { return std::move(out_); }

 private:
  void byte(uint8_t b) { out_.push_back(std::byte(b)); }
  void number(double n) {
    byte(kNumber);
    const auto bits = std::bit_cast<uint64_t>(n);
    // Lowest byte first whatever the machine's order: 1.0 becomes 00 00 00 00 00 00 f0 3f.
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(bits >> (8 * i)));
  }
  // Seven bits a byte, lowest first, the high bit set while more follow: 300 becomes ac 02.
  void varint(uint64_t n) {
    while (n >= 0x80) {
      byte(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    byte(static_cast<uint8_t>(n));
  }
  Result<void> table(const luau::Table& t, int depth) {
    // The outermost table has depth 0, so the eighth level passes at depth 7 and the ninth is
    // refused.
    if (depth >= kMaxNesting) return Fail(tooDeep());
    std::vector<std::pair<luau::Value, luau::Value>> pairs;
    std::optional<Error> failed;
    t.ForEach([&](const luau::Value& k, const luau::Value& v) {
      // The callback cannot stop the walk, so the first error is kept and the remaining pairs are
      // skipped.
      if (failed) return;
      if (!k.If<double>() && !k.If<std::string>()) {
        failed = wrongType();
      } else if (pairs.size() == kMaxPairs) {
        // Reported as too large because it would be: a pair takes at least 3 bytes, so 2049 of
        // them pass 4096.
        failed = tooLarge();
      } else {
        pairs.emplace_back(k, v);
      }
    });
    if (failed) return Fail(*failed);
    // The walk order of a table is not fixed; sorting gives equal contents equal bytes. A table
    // cannot hold a NaN key, so comparing numbers with < is a valid order.
    std::ranges::sort(pairs, [](const auto& a, const auto& b) {
      const double* an = a.first.template If<double>();
      const double* bn = b.first.template If<double>();
      if (an && bn) return *an < *bn;
      if (an || bn) return an != nullptr;  // numbers first
      return *a.first.template If<std::string>() < *b.first.template If<std::string>();
    });
    byte(kTable);
    varint(pairs.size());
    for (const auto& [k, v] : pairs) {
      TRY_VOID(Value(k, depth + 1));
      TRY_VOID(Value(v, depth + 1));
    }
    return {};
  }

  fields::Bytes out_;
};

// Keeps a reference to the state and a view of the bytes, so both must outlive it. The position
// at_ stays within the input, which keeps the subtractions from the size from wrapping.
class Reader {
 public:
  Reader(const luau::State& s, std::span<const std::byte> bytes) : s_(s), in_(bytes) {}

  Result<luau::Value> Value(int depth) {
    if (at_ >= in_.size()) return Fail(broken());
    const auto type = static_cast<uint8_t>(in_[at_++]);
    switch (type) {
      case kNil:
        return luau::Value();
      case kFalse:
        return luau::Value(false);
      case kTrue:
        return luau::Value(true);
      case kNumber: {
        if (in_.size() - at_ < 8) return Fail(broken());
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(in_[at_ + i]) << (8 * i);
        at_ += 8;
        return luau::Value(std::bit_cast<double>(bits));
      }
      case kString: {
        TRY(const uint64_t n, count());
        std::string text(reinterpret_cast<const char*>(in_.data() + at_), n);
        at_ += n;
        return luau::Value(std::move(text));
      }
      case kTable:
        return table(depth);
      default:
        return Fail(wrongType());
    }
  }
  bool AtEnd() const { return at_ == in_.size(); }

 private:
  Result<uint64_t> count() {
    uint64_t n = 0;
    for (int i = 0; i < 10; ++i) {
      if (at_ >= in_.size()) return Fail(broken());
      const auto b = static_cast<uint8_t>(in_[at_++]);
      // Nine bytes give 63 bits, so the tenth may add just one more; anything larger would
      // overflow.
      if (i == 9 && b > 1) return Fail(broken());
      n |= static_cast<uint64_t>(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) {
        // For a string this is exact: 04 05 61 62 claims 5 bytes with 2 left. For a table it is a
        // loose bound, as a pair takes more than one byte, but it stops wild claims before the
        // table is made.
        if (n > in_.size() - at_) return Fail(broken());
        return n;
      }
    }
    return Fail(broken());
  }
  Result<luau::Value> table(int depth) {
    if (depth > kMaxNesting - 1) return Fail(tooDeep());
    TRY(const uint64_t n, count());
    if (n > kMaxPairs) return Fail(broken());
    luau::Table t = s_.NewTable();
    for (uint64_t i = 0; i < n; ++i) {
      TRY(luau::Value key, Value(depth + 1));
      const double* num = key.If<double>();
      // Nil and NaN cannot be table keys in Luau, so they are refused before RawSet, as are
      // booleans and tables.
      if (!key.If<std::string>() && (!num || std::isnan(*num))) return Fail(wrongType());
      TRY(luau::Value value, Value(depth + 1));
      // A nil value leaves its key out, and a repeated key keeps the last value. The order of the
      // pairs is not checked.
      t.RawSet(key, value);
    }
    return luau::Value(std::move(t));
  }

  const luau::State& s_;
  std::span<const std::byte> in_;
  size_t at_ = 0;
};

}  // namespace

Result<fields::Bytes> Encode(const luau::Value& value) {
  Writer w;
  TRY_VOID(w.Value(value, 0));
  return w.Take();
}

Result<luau::Value> Decode(const luau::State& s, std::span<const std::byte> bytes) {
  if (bytes.size() > kMaxMessage) return Fail(tooLarge());
  Reader r(s, bytes);
  TRY(luau::Value value, r.Value(0));
  // Bytes left over after the value make the whole message broken.
  if (!r.AtEnd()) return Fail(broken());
  return value;
}

Result<void> CheckChannel(std::string_view name) {
  // The length counts bytes, so a name with accented letters reaches the limit sooner.
  if (name.empty() || name.size() > kMaxChannelName) {
    return Fail("a channel's name of 1 to {} bytes", kMaxChannelName);
  }
  return {};
}

}  // namespace tarvik::clientscript
