/*
 * Gives content readers and writers their shared file steps: size checks, numbered listings,
 * hashed reads and writes that make missing folders. Failures come back as Results, and TRY passes
 * them on before the next step runs.
 */
#include "model/content/folder.h"

#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/files/tree.h"
#include "foundation/text/numbers.h"

namespace tarvik::content {

Result<void> CheckSize(std::string_view relative, uint64_t size, const Budget& budget) {
  // A file exactly at the budget passes, and the ending must be lower-case.
  if (relative.ends_with(".json") && size > budget.JsonFile) {
    return Fail(files::kTooLarge, "{}: {} of JSON, over the budget of {} for one file", relative,
                SizeText(size), SizeText(budget.JsonFile));
  }
  return {};
}

std::string SizeText(uint64_t bytes) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  if (bytes < kMiB) return fmt::format("{} bytes", bytes);
  // For example, 1572864 bytes reads "1.5 MiB", while 1048575 is still given in bytes.
  return fmt::format("{:.1f} MiB", static_cast<double>(bytes) / kMiB);
}

files::Path Under(const files::Path& folder, std::string_view relative) {
  return folder / files::FromUtf8(relative);
}

Result<NumberedFiles> ListNumbered(const files::Path& folder, std::string_view listed,
                                   std::string_view suffix) {
  NumberedFiles found;
  TRY(const auto entries, files::ListBeneath(folder, listed));
  for (const files::FolderEntry& entry : entries) {
    const std::string_view name = entry.Name;
    // The stem must not be empty, so a file named just ".map" is passed over.
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    // The one integer reader of the program: a sign is allowed, as in every other stem.
    if (const auto number = text::ParseInt(name.substr(0, name.size() - suffix.size()))) {
      found.Names[*number] = files::JoinName(listed, name);
      found.Numbers.push_back(*number);
    }
  }
  // By name "10.map" sorts before "2.map", so the numbers are ordered by value here.
  std::sort(found.Numbers.begin(), found.Numbers.end());
  return found;
}

Result<std::string> ReadHashed(const files::Path& folder, std::string_view relative, size_t limit,
                               crypto::Sha256& hash) {
  // A failed read returns here, leaving the hash untouched.
  TRY(std::string bytes, files::ReadBeneath(folder, relative, limit));
  const size_t slash = relative.rfind('/');
  // A 300-byte shared/maps/12.map feeds "12.map:300:" first; the length marks where its bytes end
  // when several files share one hash.
  hash.Update(
      fmt::format("{}:{}:", relative.substr(slash == std::string_view::npos ? 0 : slash + 1), bytes.size()));
  hash.Update(bytes);
  return bytes;
}

Result<void> WriteFile(const files::Path& folder, std::string_view relative, std::string_view bytes) {
  const files::Path path = Under(folder, relative);
  TRY_VOID(files::MakeFolders(path.parent_path(), files::kFolderMode));
  return files::WriteInPlace(path, bytes, files::kFileMode);
}

}  // namespace tarvik::content
