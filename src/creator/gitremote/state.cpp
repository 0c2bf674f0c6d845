/*
 * Keeps the helper's record in maps that can be searched from either side, and in a text file of
 * one record per line. Load fills the maps through the put functions; the Add functions use them
 * too, but first queue a line in added_ when the record is new or changed. Save then either
 * appends that queue or writes the maps out whole, as inFile_ tells it.
 */
#include "creator/gitremote/state.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "creator/gitremote/requests.h"
#include "foundation/files/file.h"
#include "foundation/text/numbers.h"
#include "online/repos/manifest.h"

namespace tarvik::gitremote {
namespace {

constexpr std::string_view kHeader = "tarvik-remote 1";
constexpr size_t kMaxStateBytes = size_t(1) << 30;

// A line's words as Save writes them, one space apart; nothing for more than four. Every word
// is ASCII, so no text is decoded on the way through thousands of lines.
struct Words {
  std::array<std::string_view, 4> Word;
  size_t Count = 0;
};
std::optional<Words> wordsOf(std::string_view line) {
  Words out;
  // The "<=" lets a space at the end yield an empty last word. Two spaces together also yield one,
  // so "v X  Y" counts four words and matches no record form in Load.
  for (size_t start = 0; start <= line.size();) {
    // Without another space the word runs to the line's end, and `start` then passes the size,
    // which ends the loop.
    const size_t space = std::min(line.find(' ', start), line.size());
    if (out.Count == out.Word.size()) return std::nullopt;
    out.Word[out.Count++] = line.substr(start, space - start);
    start = space + 1;
  }
  return out;
}

}  // namespace

void State::AddVersion(const std::string& version, const std::string& commit) {
  // The comparison has to come before putVersion, which would make every record look known. A
  // changed commit queues a second line for the version; on loading, the later line wins.
  if (const auto known = CommitOfVersion.find(version);
      known == CommitOfVersion.end() || known->second != commit) {
    added_ += fmt::format("v {} {}\n", version, commit);
  }
  putVersion(version, commit);
}

void State::putVersion(const std::string& version, const std::string& commit) {
  CommitOfVersion[version] = commit;
  VersionOfCommit[commit] = version;
}

void State::AddBlob(const std::string& blob, const BlobFacts& facts) {
  if (const auto known = Blobs.find(blob);
      known == Blobs.end() || known->second.SHA256 != facts.SHA256 || known->second.Size != facts.Size) {
    added_ += fmt::format("b {} {} {}\n", blob, facts.SHA256, facts.Size);
  }
  putBlob(blob, facts);
}

void State::putBlob(const std::string& blob, const BlobFacts& facts) {
  Blobs[blob] = facts;
  BlobOfSha256[facts.SHA256] = blob;
}

State State::Load(const files::Path& file) {
  State state;
  auto bytes = files::Read(file, kMaxStateBytes);
  if (!bytes) return state;
  std::string_view rest = *bytes;
  bool first = true, torn = false;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    // A last line without its end is a run's addition cut short: the records before it stand,
    // and the next save writes the file again whole.
    if (end == std::string_view::npos) {
      torn = true;
      break;
    }
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (first) {
      // Returning a fresh State drops whatever was read and leaves inFile_ false, so the next Save
      // replaces the file. The same holds for each malformed line below.
      if (line != kHeader) return State{};
      first = false;
      continue;
    }
    const auto split = wordsOf(line);
    if (!split) return State{};
    const auto& word = split->Word;
    if (split->Count == 3 && word[0] == "v" && repos::IsSha256(word[1]) && IsObjectID(word[2])) {
      state.putVersion(std::string(word[1]), std::string(word[2]));
    } else if (split->Count == 4 && word[0] == "b" && IsObjectID(word[1]) && repos::IsSha256(word[2])) {
      auto size = text::ParseInt(word[3], 0, INT64_MAX);
      if (!size) return State{};
      state.putBlob(std::string(word[1]), {std::string(word[2]), *size});
    } else {
      return State{};
    }
  }
  // An empty file leaves `first` true: it has no header, so appending to it would give a file that
  // the next Load refuses.
  state.inFile_ = !first && !torn;
  return state;
}

Result<void> State::Save(const files::Path& file) {
  if (inFile_) {
    if (added_.empty()) return {};
    TRY(files::FileWriter out, files::FileWriter::Append(file));
    TRY_VOID(out.Write(files::AsBytes(added_)));
    TRY_VOID(out.Sync());
    TRY_VOID(out.Close());
  } else {
    std::string out = std::string(kHeader) + "\n";
    // The maps already hold the queued records, so added_ is not written here as well.
    for (const auto& [version, commit] : CommitOfVersion) out += fmt::format("v {} {}\n", version, commit);
    for (const auto& [blob, facts] : Blobs)
      out += fmt::format("b {} {} {}\n", blob, facts.SHA256, facts.Size);
    TRY_VOID(files::MakeFolders(file.parent_path()));
    TRY_VOID(files::WriteReplace(file, out));
    // From here on the file matches the maps, and a later Save of this same State only appends.
    inFile_ = true;
  }
  // Reached only when the write succeeded; after an error the queue is still there for another
  // Save.
  added_.clear();
  return {};
}

}  // namespace tarvik::gitremote
