/*
 * Opens, reads, examines and lists what a name leads to beneath a root. The name goes through
 * CheckName first and then to sys::OpenBeneath, whose last argument says what the handle is for.
 * The whole-file and head readers build on OpenBeneath here, so both get the same checks.
 */
#include "foundation/files/confined.h"

#include <algorithm>

#include "foundation/files/system.h"

namespace tarvik::files {

Result<File> OpenBeneath(const Path& root, std::string_view name) {
  TRY_VOID(CheckName("open", name));
  TRY(const sys::Handle handle, sys::OpenBeneath(root, name, sys::Beneath::kRead));
  return File::Adopt(handle, std::string(name));
}

Result<std::string> ReadBeneath(const Path& root, std::string_view name, size_t limit) {
  TRY(File file, OpenBeneath(root, name));
  return ReadWhole(file, limit);
}

// "base/list.json" becomes folder "base" and name "list.json"; a bare "list.json" has no parent,
// so "." stands in as the root.
Result<std::string> ReadInFolder(const Path& file, size_t limit) {
  const Path folder = file.has_parent_path() ? file.parent_path() : Path(".");
  return ReadBeneath(folder, ToUtf8(file.filename()), limit);
}

Result<std::string> ReadHeadBeneath(const Path& root, std::string_view name, size_t count) {
  TRY(File file, OpenBeneath(root, name));
  std::string head(count, '\0');
  TRY(const size_t have, ReadFull(file, std::as_writable_bytes(std::span(head))));
  head.resize(have);
  return head;
}

Result<FileInfo> InfoBeneath(const Path& root, std::string_view name) {
  TRY_VOID(CheckName("stat", name));
  TRY(const sys::Handle handle, sys::OpenBeneath(root, name, sys::Beneath::kInfo));
  // The result is kept, error included, so that the handle is closed on both outcomes.
  auto info = sys::Info(handle, name);
  (void)sys::Close(handle, name);
  return info;
}

Result<std::vector<FolderEntry>> ListBeneath(const Path& root, std::string_view name) {
  TRY_VOID(CheckName("open", name));
  TRY(const sys::Handle handle, sys::OpenBeneath(root, name, sys::Beneath::kFolder));
  TRY(auto entries, sys::ListFolder(handle, name));
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
  return entries;
}

}  // namespace tarvik::files
