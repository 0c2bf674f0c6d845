#include "creator/agent/mirror.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "creator/studio/paths.h"
#include "creator/studio/request.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/walk.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "foundation/text/utf8.h"

namespace tarvik::agent {
namespace {

constexpr std::string_view kStateFolder = ".studio";
constexpr std::string_view kRecordFile = "synced.json";

// What the mirror asks of the server: only the members its operation reads.
struct Ask {
  std::string Op;
  std::string Path;
  std::optional<std::string> Content;
  std::string Sha256;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("op", &Ask::Op), f("path", &Ask::Path, kOmitZero), f("content", &Ask::Content, kOmitEmpty),
           f("sha256", &Ask::Sha256, kOmitZero);
  }
};

// Top-level names that belong to the studio, to the assistant or to version control.
bool Private(std::string_view relative) {
  return relative == ".studio" || relative == ".claude" || relative == ".git" || relative == "CLAUDE.md";
}

std::string Outcome(const studio::Reply& reply) {
  if (reply.Live) return "aplicado en vivo";
  if (reply.Pending) return "se aplica al reiniciar el servidor";
  return "guardado en la base";
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
  return out;
}

// Whether the game path, or a folder on the way to it, is a link in the mirror: what lies past
// one is outside the mirror, so it is neither read, written nor removed.
bool ThroughLink(const files::Path& folder, std::string_view gamePath) {
  files::Path at = folder;
  for (size_t from = 0; from <= gamePath.size();) {
    const size_t slash = std::min(gamePath.find('/', from), gamePath.size());
    at /= files::FromUtf8(gamePath.substr(from, slash - from));
    from = slash + 1;
    const Result<files::FileInfo> info = files::LinkInfo(at);
    if (!info) return false;  // nothing there, nor below it
    if (info->Type == files::FileType::kLink) return true;
  }
  return false;
}

const clock::Monotonic& SystemClock() {
  static const clock::SystemMonotonic clock;
  return clock;
}

}  // namespace

Mirror::Mirror(files::Path folder, studio::assist::Caller& studio, const clock::Monotonic* clock)
    : folder_(std::move(folder)), studio_(studio), clock_(clock ? *clock : SystemClock()) {}

files::Path Mirror::PathOf(std::string_view gamePath) const {
  return folder_ / files::FromUtf8(gamePath).make_preferred();
}

Result<std::string> Mirror::call(const tasks::StopToken& context, std::string_view request) {
  // A reply that never comes must not hold the turn, and the carrier with it, for good.
  TRY(std::string answer, studio_.Call(context.WithTimeout(clock_, kRequestLimit), request));
  return answer;
}

std::string HashOf(const files::Path& path) {
  Result<std::string> bytes = files::Read(path);
  if (!bytes) return "";
  return text::Hex(crypto::Sha256Of(*bytes));
}

Result<void> WriteFile(const files::Path& path, std::string_view bytes) {
  TRY_VOID(files::MakeFolders(path.parent_path(), files::kFolderMode));
  return files::WriteReplace(path, bytes, files::kFileMode);
}

Record Mirror::Synced() const {
  Record record;
  if (ThroughLink(folder_, fmt::format("{}/{}", kStateFolder, kRecordFile))) return {};
  Result<std::string> text = files::Read(folder_ / kStateFolder / kRecordFile);
  if (!text || !json::DecodeInto(*text, record)) return {};
  std::erase_if(record, [](const auto& entry) { return !studio::Editable(entry.first).has_value(); });
  return record;
}

Result<void> Mirror::Keep(const Record& record) const {
  // The state folder is the mirror's own: a link in its place goes, and a folder is made there.
  if (ThroughLink(folder_, kStateFolder)) TRY_VOID(files::Remove(folder_ / kStateFolder));
  TRY_VOID(files::MakeFolders(folder_ / kStateFolder, files::kFolderMode));
  TRY(const std::string text, json::Encode(record, json::kContent));
  return files::WriteReplace(folder_ / kStateFolder / kRecordFile, text, files::kFileMode);
}

namespace {

Result<studio::Reply> Decoded(Result<std::string> answer) {
  if (!answer) return Fail(std::move(answer).error());
  TRY(studio::Reply reply, json::Decode<studio::Reply>(*answer));
  if (!reply.OK) return Fail("{}", reply.Error);
  return reply;
}

}  // namespace

Result<void> Mirror::Down(const tasks::StopToken& context, std::vector<std::string>& notes) {
  TRY_VOID(files::MakeFolders(folder_, files::kFolderMode));
  TRY_VOID(files::MakeFolders(folder_ / kStateFolder, files::kFolderMode));
  TRY(const std::string listRequest, json::Encode(Ask{.Op = "files"}));
  TRY(const studio::Reply listed, Decoded(call(context, listRequest)));
  // On a file system blind to case, two server paths that differ only in case are one file.
  const bool caseBlind = files::Exists(folder_ / Upper(kStateFolder));
  Record record = Synced();
  std::set<std::string> seen;
  std::map<std::string, std::string> folded;  // lower-cased path → the path kept
  std::set<std::string> shadowed;             // the other spellings, the same file as the kept one
  for (const studio::File& file : listed.Files) {
    if (file.Deleted) continue;
    if (Result<void> editable = studio::Editable(file.Path); !editable) {
      notes.push_back("el servidor mandó una ruta que no se baja: " + editable.error().Text());
      continue;
    }
    if (caseBlind) {
      const auto [kept, fresh] = folded.emplace(Lower(file.Path), file.Path);
      if (!fresh) {
        shadowed.insert(file.Path);
        notes.push_back(fmt::format("{} y {} son el mismo archivo en esta computadora: queda {}.",
                                    kept->second, file.Path, kept->second));
        continue;
      }
    }
    if (ThroughLink(folder_, file.Path)) {
      notes.push_back(fmt::format("{} pasa por un enlace simbólico del espejo: no se baja.", file.Path));
      continue;
    }
    seen.insert(file.Path);
    const auto recorded = record.find(file.Path);
    if (recorded != record.end() && recorded->second == file.Sha256) continue;
    const files::Path local = PathOf(file.Path);
    const std::string mine = HashOf(local);
    if (!mine.empty() && mine == file.Sha256) {
      record[file.Path] = file.Sha256;
      continue;
    }
    if (!mine.empty() && recorded != record.end() && mine != recorded->second) {
      notes.push_back(
          fmt::format("{} cambió en el servidor y en el espejo: queda la versión del servidor.", file.Path));
    }
    TRY(const std::string readRequest, json::Encode(Ask{.Op = "read", .Path = file.Path}));
    TRY(const studio::Reply read, Decoded(call(context, readRequest)));
    if (!read.Content) continue;
    TRY_VOID(WriteFile(local, *read.Content));
    record[file.Path] = read.Sha256;
  }
  for (auto it = record.begin(); it != record.end();) {
    if (seen.contains(it->first)) {
      ++it;
      continue;
    }
    // A shadowed spelling names the kept path's file: removing it would remove that one.
    if (!shadowed.contains(it->first) && !ThroughLink(folder_, it->first)) {
      const files::Path local = PathOf(it->first);
      const std::string mine = HashOf(local);
      if (mine.empty() || mine == it->second) (void)files::Remove(local);
    }
    it = record.erase(it);
  }
  return Keep(record);
}

Result<void> Mirror::Up(const tasks::StopToken& context, std::vector<Sent>& sent) {
  Record record = Synced();
  std::set<std::string> seen;
  TRY_VOID(files::Walk(folder_, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
    if (entry.Relative == ".") return files::WalkStep::kContinue;
    if (entry.Type == files::FileType::kFolder) {
      return Private(entry.Relative) ? files::WalkStep::kSkipFolder : files::WalkStep::kContinue;
    }
    if (entry.Type != files::FileType::kFile || Private(entry.Relative)) return files::WalkStep::kContinue;
    const std::string& path = entry.Relative;
    seen.insert(path);
    const std::string hash = HashOf(entry.Full);
    const auto recorded = record.find(path);
    if (recorded != record.end() && recorded->second == hash) return files::WalkStep::kContinue;
    if (Result<void> editable = studio::Editable(path); !editable) {
      if (recorded == record.end())
        sent.push_back({.Path = path, .Err = "no se sube: " + editable.error().Text()});
      return files::WalkStep::kContinue;
    }
    TRY(std::string content, files::Read(entry.Full));
    // The reply would carry U+FFFD in place of such bytes: the server would keep a changed
    // file, and every later upload would send it again.
    if (!text::IsValidUtf8(content)) {
      sent.push_back({.Path = path, .Err = "no se sube: no es texto UTF-8"});
      return files::WalkStep::kContinue;
    }
    const Ask ask{.Op = "write",
                  .Path = path,
                  .Content = std::move(content),
                  .Sha256 = recorded != record.end() ? recorded->second : std::string()};
    TRY(const std::string request, json::Encode(ask));
    Result<studio::Reply> wrote = Decoded(call(context, request));
    if (!wrote) {
      sent.push_back({.Path = path, .Err = wrote.error().Text()});
    } else {
      record[path] = wrote->Sha256;
      sent.push_back({.Path = path, .Text = Outcome(*wrote)});
    }
    return files::WalkStep::kContinue;
  }));
  std::vector<std::string> gone;
  for (const auto& [path, hash] : record) {
    if (!seen.contains(path)) gone.push_back(path);
  }
  for (const std::string& path : gone) {  // the record is sorted: ascending already
    TRY(const std::string request, json::Encode(Ask{.Op = "delete", .Path = path, .Sha256 = record[path]}));
    Result<studio::Reply> deleted = Decoded(call(context, request));
    if (!deleted) {
      sent.push_back({.Path = path, .Err = deleted.error().Text()});
      continue;
    }
    record.erase(path);
    sent.push_back({.Path = path, .Text = "borrado · " + Outcome(*deleted)});
  }
  return Keep(record);
}

}  // namespace tarvik::agent
