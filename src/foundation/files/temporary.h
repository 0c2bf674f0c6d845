// A file written under a fresh name in a folder (a prefix and a random part, created
// exclusively and readable only by its owner) and then handed to the caller, who moves it into
// place. Until it is kept, dropping it or a failed write removes it: a half-written temporary
// is never left behind for anyone to take for content.
#pragma once

#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"

namespace tarvik::files {

class TemporaryFile final : public Writer {
 public:
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile() override;  // removes the file unless it was kept

  // Creates "<folder>/<prefix><random part>".
  static Result<TemporaryFile> Create(const Path& folder, std::string_view prefix);

  const Path& Name() const { return path_; }
  Result<void> Write(std::span<const std::byte> bytes) override;
  // Flushes the file to the disk, gives it the mode, closes it and hands it over: the caller
  // then owns the file and moves or removes it. On failure the file is removed.
  Result<Path> Keep(Mode mode);

 private:
  TemporaryFile(Path path, intptr_t handle) : path_(std::move(path)), handle_(handle) {}
  void abandon();
  Path path_;
  intptr_t handle_ = -1;
};

}  // namespace tarvik::files
