// Errors as values. An Error carries its full text, an optional kind and code, and the errors it
// wraps, so that a caller far up can still ask "is this a time-out?" or "which refusal code?"
// after every layer has added its own context to the text.
//
//   Result<Base> Load(const Path& folder) {
//     TRY(const auto text, files::Read(folder / "base.toml"));
//     TRY(auto manifest, toml::Decode<Manifest>(text).transform_error(Wrap("base: base.toml")));
//     return Base{folder, std::move(manifest)};
//   }
//
// Kinds are identified by address: each package declares its own as
//   inline constexpr ErrorKind kBadFrame{"transport: bad frame"};
// and tests them with err.Is(kBadFrame), however deep the error was wrapped.
//
// An error may also carry one typed record, a detail (a service's refusal with its status and
// code), which callers find again by its type through any wrapping, rather than reading the
// text back:
//   return Fail(Error::Detailed(Refusal{403, "banned"}, "service: banned"));
//   if (const Refusal* refusal = err.Find<Refusal>()) ...
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/core.h>

namespace tarvik {

struct ErrorKind {
  std::string_view name;
};

// Kinds shared by every package.
inline constexpr ErrorKind kNotFound{"not found"};
inline constexpr ErrorKind kEndOfStream{"end of stream"};
inline constexpr ErrorKind kUnexpectedEnd{"unexpected end"};
inline constexpr ErrorKind kClosed{"closed"};
inline constexpr ErrorKind kTimeout{"timeout"};
inline constexpr ErrorKind kCancelled{"cancelled"};
inline constexpr ErrorKind kExists{"exists"};
inline constexpr ErrorKind kPermission{"permission denied"};
inline constexpr ErrorKind kInvalid{"invalid"};

class [[nodiscard]] Error {
 public:
  // A plain error with no kind.
  explicit Error(std::string text);
  // An error of a kind, optionally with a code (a refusal byte, an HTTP status).
  Error(const ErrorKind& kind, std::string text, std::optional<int64_t> code = std::nullopt);

  const std::string& Text() const;
  const ErrorKind* Kind() const;        // this error's own kind, or null
  std::optional<int64_t> Code() const;  // this error's own code
  std::span<const Error> Causes() const;

  // True when this error or any error it wraps has the kind.
  bool Is(const ErrorKind& kind) const;
  // The code of the first error in the chain that has the kind.
  std::optional<int64_t> CodeOf(const ErrorKind& kind) const;
  // The first error in the chain (depth first, this one included) that has the kind.
  const Error* Find(const ErrorKind& kind) const;

  // "context: text", keeping this error as the cause.
  Error Wrap(std::string_view context) const;
  // An error whose whole text the caller wrote (for forms like "%w (%w)"), wrapping the causes.
  static Error Caused(std::string text, std::vector<Error> causes);
  // The same text and causes, with a kind (and code) of its own in front.
  Error As(const ErrorKind& kind, std::optional<int64_t> code = std::nullopt) const;

  // An error with this text that carries `detail`.
  template <class T>
  static Error Detailed(T detail, std::string text) {
    return detailed(std::make_shared<const T>(std::move(detail)), &detailTag<T>, std::move(text));
  }
  // The detail of type T of the first error in the chain (depth first, this one included) that
  // carries one, or null. It lives as long as this error.
  template <class T>
  const T* Find() const {
    return static_cast<const T*>(findDetail(&detailTag<T>));
  }

 private:
  struct Rep;
  explicit Error(std::shared_ptr<const Rep> rep);
  // One address per detail type: the type's identity without run-time type information.
  template <class T>
  static constexpr char detailTag = 0;
  static Error detailed(std::shared_ptr<const void> detail, const void* tag, std::string text);
  const void* findDetail(const void* tag) const;
  std::shared_ptr<const Rep> rep_;
};

using Unexpected = std::unexpected<Error>;

// std::expected with the monadic operations that this standard library does not have yet.
template <class T = void>
class [[nodiscard]] Result : public std::expected<T, Error> {
 public:
  using Base = std::expected<T, Error>;
  using Base::Base;
  Result(Base base) : Base(std::move(base)) {}

  template <class F>
  Result transform_error(F&& wrap) && {
    if (this->has_value()) return std::move(*this);
    return Unexpected(std::forward<F>(wrap)(std::move(*this).error()));
  }
  template <class F>
  Result transform_error(F&& wrap) const& {
    if (this->has_value()) return *this;
    return Unexpected(std::forward<F>(wrap)(this->error()));
  }

  // f(value) returns a Result<U>.
  template <class F>
  auto and_then(F&& f) && {
    using R = decltype(invokeWithValue(std::forward<F>(f), std::move(*this)));
    if (!this->has_value()) return R(Unexpected(std::move(*this).error()));
    return invokeWithValue(std::forward<F>(f), std::move(*this));
  }
  // f(value) returns a plain U.
  template <class F>
  auto transform(F&& f) && {
    if constexpr (std::is_void_v<T>) {
      using U = std::invoke_result_t<F>;
      if (!this->has_value()) return Result<U>(Unexpected(std::move(*this).error()));
      if constexpr (std::is_void_v<U>) {
        std::forward<F>(f)();
        return Result<U>();
      } else {
        return Result<U>(std::forward<F>(f)());
      }
    } else {
      using U = std::invoke_result_t<F, T&&>;
      if (!this->has_value()) return Result<U>(Unexpected(std::move(*this).error()));
      if constexpr (std::is_void_v<U>) {
        std::forward<F>(f)(std::move(*this).value());
        return Result<U>();
      } else {
        return Result<U>(std::forward<F>(f)(std::move(*this).value()));
      }
    }
  }
  // The value, or `fallback` on failure.
 template <class U>
     T value_or(U&& fallback) &&
     requires(!std::is_void_v<T>) {
       return this->has_value() ? std::move(*this).value() : static_cast<T>(std::forward<U>(fallback));
     }

     private : template <class F>
               static auto invokeWithValue(F&& f, Result&& self) {
    if constexpr (std::is_void_v<T>) {
      return std::forward<F>(f)();
    } else {
      return std::forward<F>(f)(std::move(self).value());
    }
  }
};

// Formatted errors: fmt syntax ("{}"), not printf's.
template <class... Args>
Error Errorf(fmt::format_string<Args...> format, Args&&... args) {
  return Error(fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
Error Errorf(const ErrorKind& kind, fmt::format_string<Args...> format, Args&&... args) {
  return Error(kind, fmt::format(format, std::forward<Args>(args)...));
}
// "formatted context: cause text", keeping the cause.
template <class... Args>
Error Wrapf(const Error& cause, fmt::format_string<Args...> format, Args&&... args) {
  return cause.Wrap(fmt::format(format, std::forward<Args>(args)...));
}

// Shorthands for returning a failure from a function that returns Result<T>.
inline Unexpected Fail(Error error) { return Unexpected(std::move(error)); }
template <class... Args>
Unexpected Fail(fmt::format_string<Args...> format, Args&&... args) {
  return Unexpected(Errorf(format, std::forward<Args>(args)...));
}
template <class... Args>
Unexpected Fail(const ErrorKind& kind, fmt::format_string<Args...> format, Args&&... args) {
  return Unexpected(Errorf(kind, format, std::forward<Args>(args)...));
}

// For Result::transform_error: .transform_error(Wrap("base: base.toml")).
inline auto Wrap(std::string context) {
  return [context = std::move(context)](const Error& error) { return error.Wrap(context); };
}

}  // namespace tarvik

template <>
struct fmt::formatter<tarvik::Error> {
  constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
  format_context::iterator format(const tarvik::Error& error, format_context& ctx) const;
};

#define TARVIK_CONCAT_INNER(a, b) a##b
#define TARVIK_CONCAT(a, b) TARVIK_CONCAT_INNER(a, b)

// TRY(declaration, expression): evaluates a Result; on failure returns its error from the
// enclosing function, else declares `declaration` from its value.
#define TRY(decl, ...) TARVIK_TRY_IMPL(TARVIK_CONCAT(tarvik_try_, __LINE__), decl, __VA_ARGS__)
#define TARVIK_TRY_IMPL(tmp, decl, ...)                                      \
  auto tmp = (__VA_ARGS__);                                                  \
  if (!tmp.has_value()) return ::tarvik::Unexpected(std::move(tmp).error()); \
  decl = std::move(tmp).value()

// TRY_VOID(expression): for a Result<void>, or when the value is not needed.
#define TRY_VOID(...)                                                                                  \
  do {                                                                                                 \
    auto tarvik_try_void = (__VA_ARGS__);                                                              \
    if (!tarvik_try_void.has_value()) return ::tarvik::Unexpected(std::move(tarvik_try_void).error()); \
  } while (false)
