/*
 * Answers lookups by walking the layers from the back of the vector, where the topmost one sits,
 * to the front. The single-name calls stop at the first layer that succeeds or fails with
 * something other than kNotFound, while list goes on downward and merges what the lower layers
 * hold.
 */
#include "foundation/files/overlay_tree.h"

#include <map>

namespace tarvik::files {

Result<std::string> OverlayTree::readFile(std::string_view name, size_t limit) const {
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    auto read = (*layer)->ReadFile(name, limit);
    if (read || !read.error().Is(kNotFound)) return read;
  }
  // Also reached when there are no layers at all.
  return Fail(notFound("open", name));
}

Result<std::string> OverlayTree::readHead(std::string_view name, size_t count) const {
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    auto read = (*layer)->ReadHead(name, count);
    if (read || !read.error().Is(kNotFound)) return read;
  }
  return Fail(notFound("open", name));
}

Result<NodeType> OverlayTree::stat(std::string_view name) const {
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    auto type = (*layer)->Stat(name);
    if (type || !type.error().Is(kNotFound)) return type;
  }
  return Fail(notFound("stat", name));
}

Result<std::vector<TreeEntry>> OverlayTree::list(std::string_view folder) const {
  // Each name takes its type from the topmost layer that lists it.
  std::map<std::string, NodeType, std::less<>> merged;
  bool found = false;
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    const auto type = (*layer)->Stat(folder);
    if (!type) {
      if (type.error().Is(kNotFound)) continue;
      return Unexpected(type.error());
    }
    if (*type != NodeType::kFolder) {
      // With a file "a" over a folder "a" the listing fails here; with the folder on top, found is
      // already set and the lower file is skipped.
      if (!found) return Fail(kInvalid, "open {}: not a folder", folder);
      continue;  // a file lower down, under a folder higher up, is hidden by it
    }
    found = true;
    TRY(const auto entries, (*layer)->List(folder));
    // try_emplace leaves an existing key alone, so the upper layer, visited first, wins; an
    // assignment would let the lowest win.
    for (const TreeEntry& entry : entries) merged.try_emplace(entry.Name, entry.Type);
  }
  if (!found) return Fail(notFound("open", folder));
  std::vector<TreeEntry> out;
  out.reserve(merged.size());
  // The map is ordered by name, so the listing comes out sorted.
  for (const auto& [name, type] : merged) out.push_back({name, type});
  return out;
}

}  // namespace tarvik::files
