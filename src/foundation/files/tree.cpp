/*
 * Holds what all trees share: the public calls check the name, then hand over to the private
 * virtual ones, which a concrete tree supplies. A tree therefore sees checked names only and may
 * list its entries in any order, because List sorts them. WalkTree builds on Stat and List alone,
 * so it behaves alike over every kind of tree.
 */
#include "foundation/files/tree.h"

#include <algorithm>
#include <limits>

#include "foundation/files/path.h"
#include "foundation/files/stream.h"

namespace tarvik::files {

Error Tree::notFound(std::string_view op, std::string_view name) {
  return Errorf(kNotFound, "{} {}: file does not exist", op, name);
}

Error Tree::tooLarge(std::string_view name, size_t limit) {
  return Errorf(kTooLarge, "read {}: more than {} bytes", name, limit);
}

Result<std::string> Tree::ReadFile(std::string_view name, size_t limit) const {
  TRY_VOID(CheckName("open", name));
  return readFile(name, limit);
}

Result<std::string> Tree::ReadHead(std::string_view name, size_t count) const {
  TRY_VOID(CheckName("open", name));
  return readHead(name, count);
}

Result<std::string> Tree::readHead(std::string_view name, size_t count) const {
  // Asks without a limit, so that a file above the usual cap still yields its head. A count of 4
  // on "abcdef" gives "abcd"; on "ab" it gives "ab".
  TRY(std::string whole, readFile(name, std::numeric_limits<size_t>::max()));
  if (whole.size() > count) whole.resize(count);
  return whole;
}

Result<NodeType> Tree::Stat(std::string_view name) const {
  TRY_VOID(CheckName("stat", name));
  return stat(name);
}

// Any failure counts as absent, a bad name included; callers that must tell these apart use Stat.
bool Tree::Exists(std::string_view name) const { return Stat(name).has_value(); }

bool Tree::IsFolder(std::string_view name) const {
  const auto type = Stat(name);
  return type && *type == NodeType::kFolder;
}

Result<std::vector<TreeEntry>> Tree::List(std::string_view folder) const {
  TRY_VOID(CheckName("open", folder));
  TRY(auto entries, list(folder));
  // Names within one folder are compared without a "/", so "casa" sorts before "casa-2.json"
  // whatever "casa" holds.
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return a.Name < b.Name; });
  return entries;
}

std::string JoinName(std::string_view folder, std::string_view name) {
  // Without this case a walk from "." would produce "./data", which CheckName refuses.
  if (folder == "." || folder.empty()) return std::string(name);
  std::string out(folder);
  out += '/';
  out += name;
  return out;
}

namespace {

Result<void> walkFrom(const Tree& tree, const TreeWalkEntry& entry, const TreeVisitor& visit) {
  // The visitor sees a folder before it is listed, so skipping one also avoids any error its
  // listing would give.
  TRY(const WalkStep step, visit(entry));
  if (entry.Type != NodeType::kFolder || step == WalkStep::kSkipFolder) return {};
  TRY(const auto inside, tree.List(entry.Name));
  for (const TreeEntry& child : inside) {
    TRY_VOID(walkFrom(tree, TreeWalkEntry{JoinName(entry.Name, child.Name), child.Type}, visit));
  }
  return {};
}

}  // namespace

Result<void> WalkTree(const Tree& tree, std::string_view root, const TreeVisitor& visit) {
  // A missing or badly named root fails here, before the visitor is called once.
  TRY(const NodeType type, tree.Stat(root));
  return walkFrom(tree, TreeWalkEntry{std::string(root), type}, visit);
}

}  // namespace tarvik::files
