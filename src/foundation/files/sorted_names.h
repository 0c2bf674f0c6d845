// Trees whose files are a sorted list of full names (embedded, in memory) have their folders
// only by implication: "a/b" is a folder when some name starts with "a/b/". These two lookups
// answer for any sorted range of names. Used only inside this package.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/tree.h"

namespace tarvik::files::sorted {

// `nameOf(*it)` gives the full name of an element; the range is in ascending byte order.
template <class It, class NameOf>
std::optional<NodeType> Stat(It begin, It end, std::string_view name, NameOf nameOf) {
  if (name == ".") return NodeType::kFolder;
  auto less = [&](const auto& element, std::string_view key) { return nameOf(element) < key; };
  It at = std::lower_bound(begin, end, name, less);
  if (at != end && nameOf(*at) == name) return NodeType::kFile;
  const std::string prefix = std::string(name) + "/";
  at = std::lower_bound(at, end, std::string_view(prefix), less);
  if (at != end && nameOf(*at).starts_with(prefix)) return NodeType::kFolder;
  return std::nullopt;
}

// The direct children of a folder (which must exist), in byte order of the full names; a folder
// appears once, since all names below it lie together.
template <class It, class NameOf>
std::vector<TreeEntry> Children(It begin, It end, std::string_view folder, NameOf nameOf) {
  const std::string prefix = folder == "." ? std::string() : std::string(folder) + "/";
  auto less = [&](const auto& element, std::string_view key) { return nameOf(element) < key; };
  std::vector<TreeEntry> out;
  for (It at = std::lower_bound(begin, end, std::string_view(prefix), less); at != end; ++at) {
    const std::string_view name = nameOf(*at);
    if (!name.starts_with(prefix)) break;
    const std::string_view rest = name.substr(prefix.size());
    const size_t slash = rest.find('/');
    const std::string_view child = rest.substr(0, slash);
    if (!out.empty() && out.back().Name == child) continue;
    out.push_back(
        {std::string(child), slash == std::string_view::npos ? NodeType::kFile : NodeType::kFolder});
  }
  return out;
}

}  // namespace tarvik::files::sorted
