#include "foundation/files/walk.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "foundation/files/system.h"

namespace tarvik::files {
namespace {

struct Child {
  std::string name;  // UTF-8
  Path full;
};

Result<std::vector<Child>> children(const Path& folder) {
  std::error_code code;
  std::filesystem::directory_iterator it(folder, code);
  if (code) return Fail(sys::SystemError(code, "open", ToUtf8(folder)));
  std::vector<Child> out;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(code)) {
    out.push_back({ToUtf8(it->path().filename()), it->path()});
  }
  if (code) return Fail(sys::SystemError(code, "read", ToUtf8(folder)));
  std::sort(out.begin(), out.end(), [](const Child& a, const Child& b) { return a.name < b.name; });
  return out;
}

Result<void> walkFrom(const WalkEntry& entry, const WalkVisitor& visit) {
  TRY(const WalkStep step, visit(entry));
  if (entry.Type != FileType::kFolder || step == WalkStep::kSkipFolder) return {};
  TRY(const auto inside, children(entry.Full));
  for (const Child& child : inside) {
    TRY(const FileInfo info, LinkInfo(child.full));
    const std::string relative = entry.Relative == "." ? child.name : entry.Relative + "/" + child.name;
    TRY_VOID(walkFrom(WalkEntry{child.full, relative, info.Type}, visit));
  }
  return {};
}

}  // namespace

Result<void> Walk(const Path& root, const WalkVisitor& visit) {
  TRY(const FileInfo info, LinkInfo(root));
  return walkFrom(WalkEntry{root, ".", info.Type}, visit);
}

}  // namespace tarvik::files
