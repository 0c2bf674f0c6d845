#include "foundation/files/temporary.h"

#include <random>
#include <utility>

#include <fmt/format.h>

#include "foundation/files/system.h"

namespace tarvik::files {
namespace {

// Twelve characters of [a-z0-9] from the system's random device: the name only has to be new,
// which the exclusive create then makes sure of.
std::string randomPart() {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string part;
  for (int i = 0; i < 12; ++i) part += kAlphabet[device() % kAlphabet.size()];
  return part;
}

}  // namespace

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::exchange(other.path_, Path())), handle_(std::exchange(other.handle_, sys::kNoHandle)) {}

TemporaryFile::~TemporaryFile() { abandon(); }

Result<TemporaryFile> TemporaryFile::Create(const Path& folder, std::string_view prefix) {
  for (int attempt = 0;; ++attempt) {
    Path path = folder / FromUtf8(fmt::format("{}{}", prefix, randomPart()));
    auto handle = sys::OpenWrite(path, kPrivateFileMode, sys::Create::kExclusive);
    if (handle) return TemporaryFile(std::move(path), *handle);
    if (!handle.error().Is(kExists) || attempt == 100) return Unexpected(std::move(handle).error());
  }
}

Result<void> TemporaryFile::Write(std::span<const std::byte> bytes) {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "write {}: already kept or failed", ToUtf8(path_));
  auto written = sys::WriteAll(handle_, bytes, ToUtf8(path_));
  if (!written) abandon();
  return written;
}

Result<Path> TemporaryFile::Keep(Mode mode) {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "write {}: already kept or failed", ToUtf8(path_));
  const std::string name = ToUtf8(path_);
  auto synced = sys::Sync(handle_, name);
  auto closed = sys::Close(std::exchange(handle_, sys::kNoHandle), name);
  auto moded = synced && closed ? SetMode(path_, mode) : Result<void>();
  for (const Result<void>* step : {&synced, &closed, &moded}) {
    if (!*step) {
      abandon();
      return Unexpected(step->error());
    }
  }
  return std::exchange(path_, Path());
}

void TemporaryFile::abandon() {
  if (handle_ != sys::kNoHandle) (void)sys::Close(std::exchange(handle_, sys::kNoHandle), ToUtf8(path_));
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(std::exchange(path_, Path()), ignored);
  }
}

}  // namespace tarvik::files
