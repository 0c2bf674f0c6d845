#include "foundation/files/walk.h"

#include <vector>

namespace tarvik::files {
namespace {

Result<void> walkFrom(const WalkEntry& entry, const WalkVisitor& visit) {
  TRY(const WalkStep step, visit(entry));
  if (entry.Type != FileType::kFolder || step == WalkStep::kSkipFolder) return {};
  // One listing tells each entry's facts: no entry is looked up again by its full path.
  TRY(const std::vector<Listed> inside, ListInfo(entry.Full));
  for (const Listed& child : inside) {
    const std::string relative = entry.Relative == "." ? child.Name : entry.Relative + "/" + child.Name;
    TRY_VOID(
        walkFrom(WalkEntry{entry.Full / FromUtf8(child.Name), relative, child.Info.Type, child.Info}, visit));
  }
  return {};
}

}  // namespace

Result<void> Walk(const Path& root, const WalkVisitor& visit) {
  TRY(const FileInfo info, LinkInfo(root));
  return walkFrom(WalkEntry{root, ".", info.Type, info}, visit);
}

}  // namespace tarvik::files
