// Writing a game's files from packs: each file goes to a new temporary beside it, created
// exclusively (so no link at its name is followed), and is renamed over the name.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"
#include "model/packs/piped_hash.h"

namespace tarvik::packs {

// Sheets are made readable and writable by all, as the process's mask allows.
inline constexpr files::Mode kSheetMode{0666};

Result<void> replaceFile(const files::Path& path, std::string_view bytes,
                         files::Mode mode = files::kFileMode);
// Copies sheets into their places in turn: each goes to a temporary beside its place while the
// ones before it are hashed, and is renamed over its place once its digest (lower-case
// hexadecimal) is found to be the one wanted. A digest that differs removes that temporary and
// every later one, and ends the copying; the sheets already renamed stay.
class SheetCopier {
 public:
  SheetCopier() = default;
  ~SheetCopier();  // removes the temporaries still waiting
  SheetCopier(const SheetCopier&) = delete;
  SheetCopier& operator=(const SheetCopier&) = delete;

  Result<void> Copy(const files::Path& path, files::Reader& from, std::string want);
  // Waits for the last digests and puts the last sheets in place.
  Result<void> Finish();

 private:
  struct Waiting {
    files::Path kept, target;
    std::string want;
  };
  Result<void> settle(const std::vector<std::string>& digests);
  void drop();

  PipedHash hasher_;
  std::deque<Waiting> waiting_;
};

}  // namespace tarvik::packs
