// Read-only trees of named files: the program's embedded files, files built in memory, a folder
// on disk, or several of these laid over each other. Code that reads content (modules, prefabs,
// pictures) takes a Tree and does not care where the bytes live.
//
// Names are "/"-separated and strict (CheckName of path.h): no leading or trailing "/", no empty,
// "." or ".." element, no "\" or ":"; "." names the top. A bad name fails with kBadName
// ("<op> <name>: invalid argument") before anything is looked up, and a missing one with
// kNotFound ("<op> <name>: file does not exist"), so that callers can tell missing from broken.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/caps.h"
#include "foundation/files/walk.h"

namespace tarvik::files {

enum class NodeType { kFile, kFolder };

struct TreeEntry {
  std::string Name;  // the last element only
  NodeType Type = NodeType::kFile;
  bool operator==(const TreeEntry&) const = default;
};

class Tree {
 public:
  virtual ~Tree() = default;

  // The whole file, at most `limit` bytes: a larger one fails with kTooLarge (stream.h), on
  // disk before any of it is read.
  Result<std::string> ReadFile(std::string_view name, size_t limit = kFileCap) const;
  // The first `count` bytes, or the whole file when it is shorter: a format judges its header
  // with them before the body is read.
  Result<std::string> ReadHead(std::string_view name, size_t count) const;
  Result<NodeType> Stat(std::string_view name) const;
  bool Exists(std::string_view name) const;
  bool IsFolder(std::string_view name) const;
  // The folder's entries in ascending byte order of their names.
  Result<std::vector<TreeEntry>> List(std::string_view folder) const;

 protected:
  Tree() = default;
  Tree(const Tree&) = default;
  Tree& operator=(const Tree&) = default;

  static Error notFound(std::string_view op, std::string_view name);
  static Error tooLarge(std::string_view name, size_t limit);

 private:
  // Called with checked names only.
  virtual Result<std::string> readFile(std::string_view name, size_t limit) const = 0;
  // By default the head of the whole file, for trees that hold their files in memory.
  virtual Result<std::string> readHead(std::string_view name, size_t count) const;
  virtual Result<NodeType> stat(std::string_view name) const = 0;
  // In any order; List sorts.
  virtual Result<std::vector<TreeEntry>> list(std::string_view folder) const = 0;
};

// "folder/name", or name alone at the top.
std::string JoinName(std::string_view folder, std::string_view name);

struct TreeWalkEntry {
  std::string Name;  // the full name in the tree, the root's included ("data/agua/lago.json")
  NodeType Type = NodeType::kFile;
};
using TreeVisitor = std::function<Result<WalkStep>(const TreeWalkEntry&)>;

// The root first, then depth first, each folder's entries in name order, as Walk on disk. The
// first error, the tree's or the visitor's, ends the walk and is its result.
Result<void> WalkTree(const Tree& tree, std::string_view root, const TreeVisitor& visit);

}  // namespace tarvik::files
