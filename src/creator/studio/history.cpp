// The history file: one compact Change a line. Another writer (the server's editor) appends to
// the same file, and either may have been killed mid-line, so a line that does not decode is
// passed over, and a new record never joins a torn one.
#include <algorithm>
#include <limits>

#include "creator/studio/workspace.h"
#include "foundation/files/caps.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"

namespace tarvik::studio {

namespace {

constexpr std::string_view kHistory = "history.jsonl";
constexpr size_t kMaxLine = size_t{1} << 20;
constexpr size_t kChunk = size_t{64} << 10;

std::optional<Change> decode(std::string_view line) {
  auto change = json::Decode<Change>(line);
  if (!change || change->ID <= 0) return std::nullopt;
  return std::move(*change);
}

Error longLine(const files::Path& file) {
  return Errorf("studio: {}: a line of more than {} bytes", files::ToUtf8(file), kMaxLine);
}

}  // namespace

Result<std::vector<Change>> Changes(const files::Path& state) {
  const files::Path file = state / kHistory;
  auto bytes = files::Read(file, files::kFileCap);
  if (!bytes) {
    if (bytes.error().Is(kNotFound)) return std::vector<Change>{};
    return Fail(std::move(bytes).error());
  }
  std::vector<Change> out;
  std::string_view rest = *bytes;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    if (end > kMaxLine) return Fail(longLine(file));
    if (auto change = decode(rest.substr(0, end))) out.push_back(std::move(*change));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return out;
}

Result<int64_t> LastID(const files::Path& state) {
  const files::Path path = state / kHistory;
  auto opened = files::File::Open(path);
  if (!opened) {
    if (opened.error().Is(kNotFound)) return int64_t{0};
    return Fail(std::move(opened).error());
  }
  files::File& file = *opened;
  TRY(const files::FileInfo info, file.Info());
  // `held` is the file from `start` on, up to `cut`, the end of the lines not yet looked at.
  int64_t start = info.Size;
  std::string held;
  size_t cut = 0;
  for (;;) {
    const size_t from = cut == 0 ? std::string::npos : cut - 1;
    const size_t feed = cut == 0 ? std::string::npos : held.rfind('\n', from);
    if (feed == std::string::npos && start > 0) {
      if (cut > kMaxLine) return Fail(longLine(path));
      const int64_t before = std::max<int64_t>(0, start - static_cast<int64_t>(kChunk));
      std::string chunk(static_cast<size_t>(start - before), '\0');
      TRY_VOID(file.Seek(before));
      size_t got = 0;
      while (got < chunk.size()) {
        TRY(const size_t n, file.Read(std::as_writable_bytes(std::span(chunk).subspan(got))));
        if (n == 0) return Fail(kUnexpectedEnd, "studio: {} shrank while it was read", files::ToUtf8(path));
        got += n;
      }
      chunk.append(held, 0, cut);
      cut = chunk.size();
      held = std::move(chunk);
      start = before;
      continue;
    }
    const size_t begin = feed == std::string::npos ? 0 : feed + 1;
    if (cut - begin > kMaxLine) return Fail(longLine(path));
    if (auto change = decode(std::string_view(held).substr(begin, cut - begin))) return change->ID;
    if (feed == std::string::npos) return int64_t{0};
    cut = feed;
  }
}

Result<int64_t> Remember(const files::Path& state, Change change) {
  TRY(const int64_t last, LastID(state));
  if (last == std::numeric_limits<int64_t>::max()) {
    return Fail("studio: {}: no id comes after {}", kHistory, last);
  }
  change.ID = last + 1;
  TRY(std::string line, json::Encode(change, json::kCompact));
  line += '\n';
  TRY_VOID(files::MakeFolders(state));
  const files::Path path = state / kHistory;
  // A history that ends in a torn line takes a line feed first, so the record stands alone.
  if (auto file = files::File::Open(path)) {
    TRY(const files::FileInfo info, file->Info());
    if (info.Size > 0) {
      TRY_VOID(file->Seek(info.Size - 1));
      std::byte lastByte{};
      TRY(const size_t got, file->Read(std::span(&lastByte, 1)));
      if (got == 1 && lastByte != std::byte{'\n'}) line.insert(line.begin(), '\n');
    }
  } else if (!file.error().Is(kNotFound)) {
    return Fail(std::move(file).error());
  }
  TRY(files::FileWriter writer, files::FileWriter::Append(path, files::kFileMode));
  TRY_VOID(writer.Write(std::as_bytes(std::span(line))));
  TRY_VOID(writer.Close());
  return change.ID;
}

}  // namespace tarvik::studio
