#include "wire/transport/pins.h"

#include <optional>
#include <string>

#include "foundation/files/file.h"
#include "foundation/files/lock.h"
#include "foundation/files/stream.h"
#include "foundation/text/words.h"

namespace tarvik::transport {

namespace {

// The fingerprint pinned for the name: the first line of exactly two fields that names it.
std::optional<std::string_view> pinned(std::string_view content, std::string_view name) {
  while (!content.empty()) {
    const size_t end = content.find('\n');
    const std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    // Fields part at white space as Unicode has it, as in every other line that a person edits.
    const auto fields = text::SplitWords(line);
    if (fields.size() == 2 && fields[0] == name) return fields[1];
  }
  return std::nullopt;
}

Result<std::string> readPins(const files::Path& path) {
  auto content = files::Read(path);
  if (!content && content.error().Is(kNotFound)) return std::string();
  return content;
}

}  // namespace

Result<> PinFile::Check(std::string_view name, std::string_view fingerprint) const {
  const auto decide = [&](std::string_view content) -> std::optional<Result<>> {
    const auto pin = pinned(content, name);
    if (!pin) return std::nullopt;
    if (*pin == fingerprint) return Result<>();
    const Error cause(kCertificateChanged, std::string(kCertificateChanged.name));
    return Fail(Error::Caused(
        fmt::format("{}: {}; remove its line from {} to trust it", cause.Text(), name, files::ToUtf8(Path)),
        {cause}));
  };
  const files::Path folder = Path.parent_path().empty() ? files::Path(".") : Path.parent_path();
  TRY_VOID(files::MakeFolders(folder, files::kPrivateFolderMode));
  files::Path lockPath = Path;
  lockPath += ".lock";
  TRY(files::FileLock lock, files::FileLock::Acquire(lockPath));
  // Read and decide under the lock too: another process may be appending a pin at this moment.
  TRY(const std::string content, readPins(Path));
  if (auto decided = decide(content)) return *decided;
  std::string line;
  // A hand-edited file may lack its last line feed; the new pin must not join that line.
  if (!content.empty() && content.back() != '\n') line += '\n';
  line += fmt::format("{} {}\n", name, fingerprint);
  TRY(files::FileWriter writer, files::FileWriter::Append(Path, files::kPrivateFileMode));
  TRY_VOID(writer.Write(files::AsBytes(line)));
  return writer.Close();
}

}  // namespace tarvik::transport
