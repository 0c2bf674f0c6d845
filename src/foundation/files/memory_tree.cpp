/*
 * Keeps file contents in a map sorted by full name and stores no folders: a folder exists only as
 * the leading part of some file's name. The sorted helpers work this out from the ordered keys,
 * and Add refuses names that would make one path both file and folder.
 */
#include "foundation/files/memory_tree.h"

#include "foundation/files/path.h"
#include "foundation/files/sorted_names.h"

namespace tarvik::files {
namespace {

std::string_view keyOf(const std::pair<const std::string, std::string>& file) { return file.first; }

}  // namespace

Result<void> MemoryTree::Add(std::string_view name, std::string content) {
  TRY_VOID(CheckName("add", name));
  if (name == ".") return Fail(kBadName, "add .: the top is a folder");
  if (auto type = sorted::Stat(files_.begin(), files_.end(), name, keyOf); type == NodeType::kFolder) {
    return Fail(kBadName, "add {}: a folder of that name exists", name);
  }
  // Looks at each parent in turn: for "a/b/c" first "a", then "a/b".
  for (size_t slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/', slash + 1)) {
    if (files_.contains(name.substr(0, slash))) {
      return Fail(kBadName, "add {}: {} is a file", name, name.substr(0, slash));
    }
  }
  files_.insert_or_assign(std::string(name), std::move(content));
  return {};
}

Result<std::string> MemoryTree::readFile(std::string_view name, size_t limit) const {
  if (const auto at = files_.find(name); at != files_.end()) {
    if (at->second.size() > limit) return Fail(tooLarge(name, limit));
    return at->second;
  }
  // The name is not among the files, so a successful stat can only mean a folder.
  if (stat(name)) return Fail(kInvalid, "read {}: is a folder", name);
  return Fail(notFound("open", name));
}

Result<NodeType> MemoryTree::stat(std::string_view name) const {
  if (auto type = sorted::Stat(files_.begin(), files_.end(), name, keyOf)) return *type;
  return Fail(notFound("stat", name));
}

Result<std::vector<TreeEntry>> MemoryTree::list(std::string_view folder) const {
  TRY(const NodeType type, stat(folder));
  if (type != NodeType::kFolder) return Fail(kInvalid, "open {}: not a folder", folder);
  return sorted::Children(files_.begin(), files_.end(), folder, keyOf);
}

}  // namespace tarvik::files
