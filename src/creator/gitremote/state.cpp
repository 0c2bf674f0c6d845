#include "creator/gitremote/state.h"

#include <fmt/format.h>

#include "creator/gitremote/requests.h"
#include "foundation/files/file.h"
#include "foundation/text/numbers.h"
#include "foundation/text/words.h"
#include "online/repos/manifest.h"

namespace tarvik::gitremote {
namespace {

constexpr std::string_view kHeader = "tarvik-remote 1";
constexpr size_t kMaxStateBytes = size_t(1) << 30;

}  // namespace

void State::AddVersion(const std::string& version, const std::string& commit) {
  CommitOfVersion[version] = commit;
  VersionOfCommit[commit] = version;
}

void State::AddBlob(const std::string& blob, const BlobFacts& facts) {
  Blobs[blob] = facts;
  BlobOfSha256[facts.SHA256] = blob;
}

State State::Load(const files::Path& file) {
  State state;
  auto bytes = files::Read(file, kMaxStateBytes);
  if (!bytes) return state;
  std::string_view rest = *bytes;
  bool first = true;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) return State{};  // cut short
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (first) {
      if (line != kHeader) return State{};
      first = false;
      continue;
    }
    const auto words = text::SplitWords(line);
    if (words.size() == 3 && words[0] == "v" && repos::IsSha256(words[1]) && IsObjectID(words[2])) {
      state.AddVersion(std::string(words[1]), std::string(words[2]));
    } else if (words.size() == 4 && words[0] == "b" && IsObjectID(words[1]) && repos::IsSha256(words[2])) {
      auto size = text::ParseInt(words[3], 0, INT64_MAX);
      if (!size) return State{};
      state.AddBlob(std::string(words[1]), {std::string(words[2]), *size});
    } else {
      return State{};
    }
  }
  return state;
}

Result<void> State::Save(const files::Path& file) const {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& [version, commit] : CommitOfVersion) out += fmt::format("v {} {}\n", version, commit);
  for (const auto& [blob, facts] : Blobs) out += fmt::format("b {} {} {}\n", blob, facts.SHA256, facts.Size);
  TRY_VOID(files::MakeFolders(file.parent_path()));
  return files::WriteReplace(file, out);
}

}  // namespace tarvik::gitremote
