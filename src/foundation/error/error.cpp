/*
 * Stores each error as a shared, read-only record and builds trees of them: wrapping makes a new
 * record that holds the earlier errors as causes. Searches by kind or by detail type walk that
 * tree depth first, so added context never hides what lies below. Copying an Error copies only a
 * pointer.
 */
#include "foundation/error/error.h"

#include <fmt/format.h>

namespace tarvik {

struct Error::Rep {
  std::string text;
  const ErrorKind* kind = nullptr;
  std::optional<int64_t> code;
  std::vector<Error> causes;
  std::shared_ptr<const void> detail;
  const void* detailTag = nullptr;
};

Error::Error(std::shared_ptr<const Rep> rep) : rep_(std::move(rep)) {}

Error::Error(std::string text) : rep_(std::make_shared<Rep>(Rep{std::move(text)})) {}

Error::Error(const ErrorKind& kind, std::string text, std::optional<int64_t> code)
    : rep_(std::make_shared<Rep>(Rep{std::move(text), &kind, code})) {}

const std::string& Error::Text() const { return rep_->text; }
const ErrorKind* Error::Kind() const { return rep_->kind; }
std::optional<int64_t> Error::Code() const { return rep_->code; }
std::span<const Error> Error::Causes() const { return rep_->causes; }

// Kinds match by address, so two kinds with equal names stay distinct. An earlier cause is
// searched to its full depth before the next one.
const Error* Error::Find(const ErrorKind& kind) const {
  if (rep_->kind == &kind) return this;
  for (const Error& cause : rep_->causes) {
    if (const Error* found = cause.Find(kind)) return found;
  }
  return nullptr;
}

bool Error::Is(const ErrorKind& kind) const { return Find(kind) != nullptr; }

// The first match decides: if it carries no code the answer is empty, even when a deeper error of
// the same kind has one.
std::optional<int64_t> Error::CodeOf(const ErrorKind& kind) const {
  const Error* found = Find(kind);
  return found ? found->Code() : std::nullopt;
}

Error Error::Wrap(std::string_view context) const {
  std::string text;
  // The 2 is for ": ". Context "base" with text "not found" needs 4 + 2 + 9 = 15 characters.
  text.reserve(context.size() + 2 + rep_->text.size());
  text.append(context).append(": ").append(rep_->text);
  return Caused(std::move(text), {*this});
}

Error Error::Caused(std::string text, std::vector<Error> causes) {
  return Error(std::make_shared<Rep>(Rep{std::move(text), nullptr, std::nullopt, std::move(causes)}));
}

Error Error::detailed(std::shared_ptr<const void> detail, const void* tag, std::string text) {
  return Error(
      std::make_shared<Rep>(Rep{std::move(text), nullptr, std::nullopt, {}, std::move(detail), tag}));
}

const void* Error::findDetail(const void* tag) const {
  // An error without a detail has a null tag, which never equals the address of a real tag.
  if (rep_->detailTag == tag) return rep_->detail.get();
  for (const Error& cause : rep_->causes) {
    if (const void* found = cause.findDetail(tag)) return found;
  }
  return nullptr;
}

// This error becomes the single cause of the new one, so its own kind, code and detail can still
// be found.
Error Error::As(const ErrorKind& kind, std::optional<int64_t> code) const {
  return Error(std::make_shared<Rep>(Rep{rep_->text, &kind, code, {*this}}));
}

}  // namespace tarvik

fmt::format_context::iterator fmt::formatter<tarvik::Error>::format(const tarvik::Error& error,
                                                                    format_context& ctx) const {
  return fmt::format_to(ctx.out(), "{}", error.Text());
}
