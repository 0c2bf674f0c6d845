/*
 * Answers reads, stats and listings from a table of files held in memory. The constructor makes
 * sure that ordered_ is sorted by path, which the binary search in find relies on. Folders have no
 * rows of their own: stat derives them from the paths, and Bytes and list use it to tell a folder
 * from a missing name.
 */
#include "foundation/files/embedded.h"

#include <algorithm>

#include "foundation/files/path.h"
#include "foundation/files/sorted_names.h"
#include "foundation/files/stream.h"

namespace tarvik::files {
namespace {

std::string_view pathOf(const EmbeddedFile& file) { return file.path; }

bool byPath(const EmbeddedFile& a, const EmbeddedFile& b) { return a.path < b.path; }

}  // namespace

EmbeddedTree::EmbeddedTree(std::span<const EmbeddedFile> files) : files_(files), ordered_(files) {
  // The build writes the table in byte order; a table made by hand may not be.
  if (!std::is_sorted(files.begin(), files.end(), byPath)) {
    auto copy = std::make_shared<std::vector<EmbeddedFile>>(files.begin(), files.end());
    std::sort(copy->begin(), copy->end(), byPath);
    // Copies of the tree share these rows, so the view in ordered_ stays valid while one of them
    // lives; files_ keeps the given order.
    sorted_ = std::move(copy);
    ordered_ = *sorted_;
  }
}

const EmbeddedFile* EmbeddedTree::find(std::string_view name) const {
  const auto at =
      std::lower_bound(ordered_.begin(), ordered_.end(), name,
                       [](const EmbeddedFile& file, std::string_view key) { return file.path < key; });
  // lower_bound gives the first path not below the name, which may be another file: "b" lands on
  // "c" when only "a" and "c" exist.
  return at != ordered_.end() && at->path == name ? &*at : nullptr;
}

Result<std::span<const std::byte>> EmbeddedTree::Bytes(std::string_view name) const {
  TRY_VOID(CheckName("open", name));
  if (const EmbeddedFile* file = find(name)) return file->data;
  if (stat(name)) return Fail(kInvalid, "read {}: is a folder", name);
  return Fail(notFound("open", name));
}

Result<std::string> EmbeddedTree::readFile(std::string_view name, size_t limit) const {
  TRY(const auto bytes, Bytes(name));
  if (bytes.size() > limit) return Fail(tooLarge(name, limit));
  return std::string(AsText(bytes));
}

Result<NodeType> EmbeddedTree::stat(std::string_view name) const {
  if (auto type = sorted::Stat(ordered_.begin(), ordered_.end(), name, pathOf)) return *type;
  return Fail(notFound("stat", name));
}

Result<std::vector<TreeEntry>> EmbeddedTree::list(std::string_view folder) const {
  TRY(const NodeType type, stat(folder));
  if (type != NodeType::kFolder) return Fail(kInvalid, "open {}: not a folder", folder);
  return sorted::Children(ordered_.begin(), ordered_.end(), folder, pathOf);
}

}  // namespace tarvik::files
