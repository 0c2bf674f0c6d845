/*
 * Parses references, reads pack manifests from folders, and matches the one against the other.
 * Find builds the list of packs that Resolve and WithDeps can take; resolveOne picks a pack for
 * one reference, and visit uses it to walk a pack's own references depth first. The list's order
 * matters, since ties between equal versions go to the earlier entry. The codec at the end
 * flattens a manifest and its archive's place into one JSON object and splits them again on
 * reading.
 */
#include "model/packs/refs.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/unicode.h"
#include "platform/os/folders.h"

namespace tarvik::packs {
namespace {

// Depth counts from 0, so visit accepts nine levels, 0 to 8. This limit is also what ends a cycle.
constexpr int kMaxDepth = 8;

bool isWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [a-z0-9][a-z0-9-]*
bool isWord(std::string_view word) {
  return !word.empty() && isWordStart(word[0]) &&
         std::ranges::all_of(word, [](char c) { return isWordStart(c) || c == '-'; });
}

bool isID(std::string_view id) {
  const size_t slash = id.find('/');
  return slash != std::string_view::npos && isWord(id.substr(0, slash)) && isWord(id.substr(slash + 1));
}

// 0|[1-9][0-9]*
bool isPlainNumber(std::string_view part) {
  return !part.empty() && std::ranges::all_of(part, isDigit) && (part == "0" || part[0] != '0');
}

// Exactly three plain numbers: "1.2" runs out after two parts, and "1.02.3" stops at "02".
bool isTriple(std::string_view version) {
  int parts = 0;
  for (;;) {
    const size_t dot = version.find('.');
    if (!isPlainNumber(version.substr(0, dot))) return false;
    ++parts;
    if (dot == std::string_view::npos) return parts == 3;
    version.remove_prefix(dot + 1);
  }
}

std::vector<std::string_view> splitDots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

// Looks for the id whatever its version; the '@' test keeps a/b from matching a/bc@1.
bool holdsID(const std::vector<std::string>& out, std::string_view id) {
  return std::ranges::any_of(out, [&](const std::string& ref) {
    return ref.size() > id.size() && ref.starts_with(id) && ref[id.size()] == '@';
  });
}

Result<Info> resolveOne(std::string_view text, const std::vector<Info>& infos) {
  TRY(const Ref ref, ParseRef(text));
  const Info* choice = nullptr;
  for (const Info& info : infos) {
    if (!ref.Matches(info.Manifest.ID, info.Manifest.Version)) continue;
    if (choice == nullptr || Newer(info.Manifest.Version, choice->Manifest.Version)) choice = &info;
  }
  if (choice == nullptr) return Fail("no está el pack {} en esta máquina (make packs)", text);
  return *choice;
}

Result<void> visit(const std::string& text, int depth, const std::vector<Info>& infos,
                   std::vector<std::string>& out) {
  if (depth > kMaxDepth) return Fail("los packs se usan en círculo");
  TRY(const Ref ref, ParseRef(text));
  // An id already listed is settled, so a second reference to it is not resolved, whatever version
  // it asks for.
  if (holdsID(out, ref.ID)) return {};
  TRY(const Info chosen, resolveOne(text, infos));
  for (const std::string& used : chosen.Manifest.Usa) TRY_VOID(visit(used, depth + 1, infos, out));
  // The packs just visited may have added this id under another version: if a/x@1 uses a/y@1 and
  // that uses a/x@2, which uses nothing, then a/x@2 is already in the list.
  if (!holdsID(out, ref.ID)) out.push_back(text);
  return {};
}

std::vector<files::Path> archivesIn(const files::Path& folder) {
  std::vector<files::Path> paths;
  std::error_code error;
  // A folder that cannot be opened sets error and gives an empty list; an error midway keeps the
  // paths gathered so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const files::Path& path = it->path();
    std::error_code typeError;
    if (files::ToUtf8(path.filename()).ends_with(".skarnpack") && it->is_regular_file(typeError))
      paths.push_back(path);
  }
  // Directory order is unspecified, and Find keeps the first of two archives with the same id and
  // version, so sorting makes that choice repeatable.
  std::ranges::sort(paths,
                    [](const files::Path& a, const files::Path& b) { return a.native() < b.native(); });
  return paths;
}

}  // namespace

Result<Ref> ParseRef(std::string_view text) {
  const size_t at = text.find('@');
  if (at == std::string_view::npos || !isID(text.substr(0, at))) {
    return Fail("{}: tiene que ser autor/nombre@versión", text::Q{text});
  }
  const std::string_view version = text.substr(at + 1);
  if (!text::ParseInt(version).has_value() && !isTriple(version)) {
    return Fail("{}: la versión es un número (1) o mayor.menor.parche", text::Q{text});
  }
  // Catches whole numbers such as 007 and 00, which ParseInt accepts; 0 alone and 0.1.0 pass. A
  // zero inside a triple, as in 1.02.3, has already failed above.
  if (version.starts_with('0') && version.size() > 1 && !version.starts_with("0.")) {
    return Fail("{}: la versión no empieza con ceros", text::Q{text});
  }
  return Ref{std::string(text.substr(0, at)), std::string(version)};
}

bool Ref::Matches(std::string_view id, std::string_view version) const {
  if (id != ID) return false;
  if (Version.find('.') != std::string::npos) return version == Version;
  // Compares the whole first part as text, so 1 matches 1.4.2 and a bare 1 but not 10.0.0 or
  // 01.0.0.
  return version.substr(0, version.find('.')) == Version;
}

bool Newer(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> as = splitDots(a);
  const std::vector<std::string_view> bs = splitDots(b);
  // Parts beyond the shorter version are not compared: 2 and 2.5.0 tie, and neither is newer. A
  // part that is not a number counts as 0.
  for (size_t i = 0; i < 3 && i < as.size() && i < bs.size(); ++i) {
    const int64_t x = text::ParseInt(as[i]).value_or(0);
    const int64_t y = text::ParseInt(bs[i]).value_or(0);
    if (x != y) return x > y;
  }
  return false;
}

std::vector<files::Path> DefaultDirs() {
  // Listed first, so when Find gets these folders a pack here hides one with the same id and
  // version in the cache.
  std::vector<files::Path> dirs{files::Path("build") / "packs"};
  if (const Result<std::string> cache = os::CacheFolder(); cache.has_value()) {
    dirs.push_back(files::FromUtf8(*cache) / "vexal" / "packs");
  }
  return dirs;
}

std::vector<Info> Find(const std::vector<files::Path>& folders) {
  std::vector<Info> found;
  std::set<std::string, std::less<>> seen;
  for (const files::Path& folder : folders) {
    if (folder.empty()) continue;
    for (const files::Path& path : archivesIn(folder)) {
      Result<Manifest> manifest = ReadManifest(path);
      if (!manifest.has_value()) continue;
      Info info{std::move(*manifest), files::SlashText(path), {}, 0};
      std::error_code error;
      const auto size = std::filesystem::file_size(path, error);
      info.Size = error ? 0 : static_cast<int64_t>(size);
      // Only a readable manifest claims its id and version, so a broken archive does not hide a
      // good copy in a later folder.
      if (!seen.insert(info.Ref()).second) continue;
      found.push_back(std::move(info));
    }
  }
  // Stable, so packs with equal names keep the order of folders and paths.
  std::ranges::stable_sort(found, [](const Info& a, const Info& b) {
    if (a.Manifest.Completo != b.Manifest.Completo) return !a.Manifest.Completo;
    return a.Manifest.Nombre < b.Manifest.Nombre;
  });
  return found;
}

Result<std::vector<Info>> Resolve(const std::vector<std::string>& refs, const std::vector<Info>& infos) {
  std::vector<Info> chosen;
  for (const std::string& ref : refs) {
    TRY(Info info, resolveOne(ref, infos));
    chosen.push_back(std::move(info));
  }
  return chosen;
}

Result<std::vector<std::string>> WithDeps(const std::vector<std::string>& refs,
                                          const std::vector<Info>& infos) {
  std::vector<std::string> out;
  for (const std::string& ref : refs) TRY_VOID(visit(ref, 0, infos, out));
  return out;
}

}  // namespace tarvik::packs

namespace tarvik::json {

void Codec<packs::Info>::Write(Writer& w, const packs::Info& info) {
  w.BeginObject();
  WriteMembers(w, &info.Manifest, FieldsOf<packs::Manifest>());
  WriteMembers(w, &info, FieldsOf<packs::Info>());
  w.EndObject();
}

// The object's keys are split between the manifest and the place, so that a strict reading
// still refuses a key that is neither's.
Result<void> Codec<packs::Info>::Read(Reader& r, const Value& v, packs::Info& into) {
  if (v.IsNull()) return {};
  TRY_VOID(r.Expect(v, Value::Kind::Object));
  Value manifest = Value::Object();
  Value place = Value::Object();
  const std::span<const FieldDesc> own = FieldsOf<packs::Info>();
  for (const Member& member : v.Members()) {
    // Keys match without regard to case. With id, archivo and otro in the object, archivo goes to
    // the place, and id and the unknown otro to the manifest.
    const bool isOwn =
        std::ranges::any_of(own, [&](const FieldDesc& f) { return text::EqualFold(f.Name, member.Key); });
    (isOwn ? place : manifest).Members().push_back(member);
  }
  TRY_VOID(r.ReadRecord(manifest, &into.Manifest, FieldsOf<packs::Manifest>()));
  return r.ReadRecord(place, &into, own);
}

bool Codec<packs::Info>::IsZero(const packs::Info& info) {
  return RecordIsZero(&info.Manifest, FieldsOf<packs::Manifest>()) &&
         RecordIsZero(&info, FieldsOf<packs::Info>());
}

}  // namespace tarvik::json
