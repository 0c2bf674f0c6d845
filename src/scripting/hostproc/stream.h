// The record stream between the client and the script host process: each record is a length
// (8 bytes, little-endian) and then its body, the record's fields walked in declaration order.
// Both ends are the same program, so the order of the field lists is the whole schema. Numbers
// are variable-length: integers (signed ones zig-zagged), counts and lengths in 7-bit groups,
// and doubles as their bits with the bytes reversed, so that round values such as 0 or 18 take
// a byte or two; every value has exactly one form. The
// reader trusts nothing it is given: every count and length is checked against the bytes that
// remain and against the memory the record may still take before anything is reserved,
// nesting is bounded, integers must fit their member, a boolean is 0 or 1, and no byte may be
// left over.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "platform/net/stream.h"
#include "scripting/dmgui/draw.h"
#include "scripting/exchange/engine.h"

namespace tarvik::hostproc {

// The most one record may take on the stream from the script host.
inline constexpr size_t kMaxAnswer = size_t{64} << 20;
// The most the host reads for one record from the client (the greeting carries whole packages).
inline constexpr size_t kMaxRequest = size_t{512} << 20;
inline constexpr int kMaxDepth = 32;

inline constexpr ErrorKind kBadRecord{"hostproc: bad record"};
inline constexpr ErrorKind kTooMuch{"hostproc: too much"};

// The client's greeting.
struct Hello {
  std::vector<exchange::Package> Packages;
  exchange::Store Store;
  std::optional<exchange::UI> UI;
  static constexpr auto Fields(auto& f) {
    return f("Packages", &Hello::Packages), f("Store", &Hello::Store), f("UI", &Hello::UI);
  }
};

// The host's answer to the greeting.
struct Ready {
  std::string Err;       // empty when the engine runs, else why it does not
  bool Guarded = false;  // the host's own lock-down took
  std::string Build;     // the host program's build (ThisBuild)
  static constexpr auto Fields(auto& f) {
    return f("Err", &Ready::Err), f("Guarded", &Ready::Guarded), f("Build", &Ready::Build);
  }
};

// One item of a draw list that differs from the list the host sent last.
struct DrawChange {
  uint64_t At = 0;  // its place in the list
  dmgui::Draw Item;
  static constexpr auto Fields(auto& f) { return f("At", &DrawChange::At), f("Item", &DrawChange::Item); }
};

// The host's answer to a frame. Most frames change few items of a long draw list, so a new list
// as long as the last one sent goes as the items that differ: Out.GUI is then empty, GUISet
// true, and the client rebuilds the list from its copy of the last one.
struct Answer {
  exchange::Output Out;
  std::optional<std::vector<DrawChange>> Changes;  // places ascending, each within the last list
  static constexpr auto Fields(auto& f) { return f("Out", &Answer::Out), f("Changes", &Answer::Changes); }
};

// The host's side: the answer to send for `out`, given the list sent last, which it updates.
Answer Patch(exchange::Output out, std::vector<dmgui::Draw>& last);
// The client's side: the output the answer stands for, given the list received last, which it
// updates; nothing when the changes do not fit that list. `ahead`, when given, is empty or a
// copy of `last` made beforehand (while the host works): changes then go into it too and it
// becomes the output's list, so that no copy is made once the answer is in. Apply leaves it
// empty or a copy of the updated `last` again.
std::optional<exchange::Output> Apply(Answer answer, std::vector<dmgui::Draw>& last,
                                      std::vector<dmgui::Draw>* ahead = nullptr);

namespace detail {

template <class T>
inline constexpr bool kUnsupported = false;
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class E, size_t N>
struct IsArray<std::array<E, N>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};
template <class T>
struct IsDuration : std::false_type {};
template <class R, class P>
struct IsDuration<std::chrono::duration<R, P>> : std::true_type {};

// Appends to a string that grows by doubling and is cut to what was written when the writer
// ends: a draw list is tens of thousands of small numbers, and a capacity check per byte would
// cost more than the numbers themselves.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out), used_(out.size()) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { out_.resize(used_); }
  [[gnu::always_inline]] void U64(uint64_t value) {
    char* at = room(8);
    for (int i = 0; i < 8; ++i) at[i] = char(value >> (8 * i));
    used_ += 8;
  }
  [[gnu::always_inline]] void U8(uint8_t value) {
    *room(1) = char(value);
    ++used_;
  }
  [[gnu::always_inline]] void Raw(const void* data, size_t size) {
    if (size == 0) return;
    std::memcpy(room(size), data, size);
    used_ += size;
  }
  [[gnu::always_inline]] void Var(uint64_t value) {
    char* at = room(10);
    size_t n = 0;
    while (value >= 0x80) {
      at[n++] = char(uint8_t(value) | 0x80);
      value >>= 7;
    }
    at[n++] = char(value);
    used_ += n;
  }

 private:
  [[gnu::always_inline]] char* room(size_t size) {
    if (out_.size() - used_ < size) [[unlikely]]
      grow(size);
    return out_.data() + used_;
  }
  [[gnu::noinline]] void grow(size_t size) { out_.resize(std::max(out_.size() * 2, used_ + size + 256)); }
  std::string& out_;
  size_t used_;
};

// A map node holds, besides its pair, the tree's colour and three links.
inline constexpr size_t kMapNode = 4 * sizeof(void*);

class Reader {
 public:
  // `most` bounds what the decoded values take in memory, which can be many times their bytes
  // here: an empty text is one byte on the stream and a whole string object once read.
  Reader(const uint8_t* at, const uint8_t* end, size_t most = SIZE_MAX) : at_(at), end_(end), left_(most) {}
  bool Ok() const { return ok_; }
  void Fail() {
    ok_ = false;
    at_ = end_;
  }
  size_t Remaining() const { return size_t(end_ - at_); }
  uint64_t U64() {
    if (!take(8)) return 0;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= uint64_t(at_[i - 8]) << (8 * i);
    return value;
  }
  [[gnu::always_inline]] uint8_t U8() { return take(1) ? at_[-1] : 0; }
  // A variable-length number in its one shortest form. Most are one byte; a failed reader is
  // always at its end, so the short path needs no other check.
  [[gnu::always_inline]] uint64_t Var() {
    if (at_ != end_ && *at_ < 0x80) return *at_++;
    return longVar();
  }
  const uint8_t* Raw(size_t size) { return take(size) ? at_ - size : nullptr; }
  // A count of items that take at least `least` bytes each; 0 and a fault when they cannot fit.
  size_t Count(size_t least) {
    const uint64_t count = Var();
    if (count > Remaining() / least) {
      Fail();
      return 0;
    }
    return size_t(count);
  }
  // Takes `size` bytes of memory out of what the decoded record may still take; a fault when
  // they are not left.
  bool Charge(size_t size) {
    if (size > left_) {
      Fail();
      return false;
    }
    left_ -= size;
    return ok_;
  }
  // Nesting: Enter fails past kMaxDepth.
  bool Enter() {
    if (++depth_ > kMaxDepth) Fail();
    return ok_;
  }
  void Leave() { --depth_; }

 private:
  [[gnu::always_inline]] uint64_t longVar() {
    uint64_t value = 0;
    const uint8_t* at = at_;
    for (int shift = 0; shift < 64 && at != end_; shift += 7) {
      const uint8_t byte = *at++;
      // The tenth byte holds the top bit only; a last byte of 0 after others is a longer form.
      if ((shift == 63 && byte > 1) || (byte == 0 && shift > 0)) break;
      value |= uint64_t(byte & 0x7f) << shift;
      if (byte < 0x80) {
        at_ = at;
        return value;
      }
    }
    Fail();
    return 0;
  }
  bool take(size_t size) {
    if (!ok_ || Remaining() < size) {
      Fail();
      return false;
    }
    at_ += size;
    return true;
  }
  const uint8_t* at_;
  const uint8_t* end_;
  size_t left_;
  bool ok_ = true;
  int depth_ = 0;
};

template <class T>
void Write(Writer& out, const T& value);
template <class T>
void Read(Reader& in, T& value);

// The fewest bytes a value of T takes, against which counts are checked.
template <class T>
constexpr size_t MinSize() {
  if constexpr (IsArray<T>::value)
    return std::tuple_size_v<T> * MinSize<typename T::value_type>();
  else if constexpr (fields::Record<T>) {
    size_t total = 0;
    auto add = [&total]<class M>(std::string_view, M T::*, auto...) { total += MinSize<M>(); };
    fields::ForEachField<T>(add);
    return total > 0 ? total : 1;
  } else
    return 1;
}

inline uint64_t zigzag(int64_t value) { return (uint64_t(value) << 1) ^ uint64_t(value >> 63); }
inline int64_t unzigzag(uint64_t value) { return int64_t(value >> 1) ^ -int64_t(value & 1); }

template <class T>
void Write(Writer& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out.U8(value ? 1 : 0);
  } else if constexpr (std::is_enum_v<T>) {
    Write(out, std::underlying_type_t<T>(value));
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>)
      out.Var(zigzag(int64_t(value)));
    else
      out.Var(uint64_t(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    const double d = value;
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    out.Var(__builtin_bswap64(bits));
  } else if constexpr (IsDuration<T>::value) {
    out.Var(zigzag(int64_t(value.count())));
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, fields::Bytes>) {
    out.Var(value.size());
    out.Raw(value.data(), value.size());
  } else if constexpr (IsOptional<T>::value) {
    out.U8(value ? 1 : 0);
    if (value) Write(out, *value);
  } else if constexpr (IsArray<T>::value) {
    for (const auto& element : value) Write(out, element);
  } else if constexpr (IsVector<T>::value) {
    out.Var(value.size());
    for (const auto& element : value) Write(out, static_cast<const typename T::value_type&>(element));
  } else if constexpr (IsMap<T>::value) {
    out.Var(value.size());
    for (const auto& [key, element] : value) {
      Write(out, key);
      Write(out, element);
    }
  } else if constexpr (fields::Record<T>) {
    auto field = [&out, &value]<class M>(std::string_view, M T::* member, auto...) {
      Write(out, value.*member);
    };
    fields::ForEachField<T>(field);
  } else {
    static_assert(kUnsupported<T>, "no stream form for this type");
  }
}

template <class T>
void Read(Reader& in, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    const uint8_t byte = in.U8();
    if (byte > 1) in.Fail();
    value = byte == 1;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    Read(in, raw);
    value = T(raw);
  } else if constexpr (std::is_integral_v<T>) {
    // The member must hold the value exactly, sign included.
    if constexpr (std::is_signed_v<T>) {
      const int64_t raw = unzigzag(in.Var());
      value = T(raw);
      if (int64_t(value) != raw) in.Fail();
    } else {
      const uint64_t raw = in.Var();
      value = T(raw);
      if (uint64_t(value) != raw) in.Fail();
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    const uint64_t bits = __builtin_bswap64(in.Var());
    double d;
    std::memcpy(&d, &bits, 8);
    value = T(d);
    if (!std::is_same_v<T, double> && double(value) != d && d == d) in.Fail();
  } else if constexpr (IsDuration<T>::value) {
    value = T(typename T::rep(unzigzag(in.Var())));
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, fields::Bytes>) {
    const size_t size = in.Count(1);
    const uint8_t* bytes = in.Charge(size) ? in.Raw(size) : nullptr;
    if (bytes) {
      const auto* p = reinterpret_cast<const typename T::value_type*>(bytes);
      value.assign(p, p + size);
    }
  } else if constexpr (IsOptional<T>::value) {
    const uint8_t present = in.U8();
    if (present > 1) in.Fail();
    if (present == 1 && in.Ok()) Read(in, value.emplace());
  } else if constexpr (IsArray<T>::value) {
    for (auto& element : value) Read(in, element);
  } else if constexpr (IsVector<T>::value) {
    using E = typename T::value_type;
    if (!in.Enter()) return;
    const size_t count = in.Count(MinSize<E>());
    if (!in.Charge(count * sizeof(E))) {
      in.Leave();
      return;
    }
    value.reserve(count);
    for (size_t i = 0; i < count && in.Ok(); ++i) {
      if constexpr (std::is_same_v<E, bool>) {
        bool element = false;
        Read(in, element);
        value.push_back(element);
      } else {
        Read(in, value.emplace_back());
      }
    }
    in.Leave();
  } else if constexpr (IsMap<T>::value) {
    using K = typename T::key_type;
    using V = typename T::mapped_type;
    if (!in.Enter()) return;
    const size_t count = in.Count(MinSize<K>() + MinSize<V>());
    in.Charge(count * (kMapNode + sizeof(typename T::value_type)));
    for (size_t i = 0; i < count && in.Ok(); ++i) {
      K key{};
      Read(in, key);
      V element{};
      Read(in, element);
      // Keys arrive in order, once each; anything else is not a map we wrote.
      if (!value.empty() && !(value.rbegin()->first < key)) in.Fail();
      if (in.Ok()) value.emplace_hint(value.end(), std::move(key), std::move(element));
    }
    in.Leave();
  } else if constexpr (fields::Record<T>) {
    if (!in.Enter()) return;
    auto field = [&in, &value]<class M>(std::string_view, M T::* member, auto...) {
      if (in.Ok()) Read(in, value.*member);
    };
    fields::ForEachField<T>(field);
    in.Leave();
  } else {
    static_assert(kUnsupported<T>, "no stream form for this type");
  }
}

}  // namespace detail

// The body of a record.
template <class T>
std::string Encode(const T& record) {
  std::string out;
  {
    detail::Writer writer(out);
    detail::Write(writer, record);
  }
  return out;
}

// A record from its body; kBadRecord when the bytes are not one record of T, exactly, or when
// its values would take more than `most` bytes of memory.
template <class T>
Result<T> Decode(std::span<const uint8_t> body, size_t most = kMaxAnswer) {
  detail::Reader reader(body.data(), body.data() + body.size(), most);
  T record{};
  detail::Read(reader, record);
  if (!reader.Ok() || reader.Remaining() != 0) return Fail(kBadRecord, "not a record of the stream");
  return record;
}

// Writes one record, length first, in one write.
Result<void> SendBody(net::Stream& stream, std::string_view body);
// The same for a record encoded after 8 bytes left for its length, which this fills in.
Result<void> SendFramed(net::Stream& stream, std::string framed);
// Reads the records of one stream for as long as it lasts. Each read takes what the stream has
// ready, up to a room of kReadRoom, so that a record that arrives whole costs one system call;
// bytes past a record are held for the next. The stream is read by nothing else meanwhile.
class RecordReader {
 public:
  static constexpr size_t kReadRoom = size_t{64} << 10;

  explicit RecordReader(net::Stream& stream) : stream_(stream) {}
  // The next record's body, valid until the next call. A length above `max` is refused with
  // kTooMuch before the body is read; a stream that ends between records is kEndOfStream, one
  // that ends inside a record kUnexpectedEnd. A record received may take no more than `max`
  // bytes of memory once decoded either.
  Result<std::span<const uint8_t>> Next(size_t max);
  template <class T>
  Result<T> Receive(size_t max) {
    TRY(const auto body, Next(max));
    return Decode<T>(body, max);
  }

 private:
  // Until `need` bytes are held; kEndOfStream when the stream ends first.
  Result<void> fill(size_t need);
  net::Stream& stream_;
  std::string room_;
  size_t start_ = 0;  // the first byte held
  size_t end_ = 0;    // past the last
};

template <class T>
Result<void> Send(net::Stream& stream, const T& record) {
  std::string framed(8, '\0');
  {
    detail::Writer writer(framed);
    detail::Write(writer, record);
  }
  return SendFramed(stream, std::move(framed));
}

}  // namespace tarvik::hostproc
