/*
 * Validates, serializes and identifies published versions, and supplies the text checks that the
 * lock code shares. An identifier is made by encoding a Manifest with Canonical and hashing those
 * bytes with IDOf, so any change in the encoding gives a different version. Parse goes the other
 * way: it decodes strictly, then runs Check, which applies PathOK and the hash and name tests to
 * each part and stops at the first problem.
 */
#include "online/repos/manifest.h"

#include <algorithm>

#include "foundation/crypto/sha256.h"
#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"
#include "foundation/text/times.h"
#include "model/base/listing.h"

namespace tarvik::repos {
namespace {

bool lowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The segments that may begin with "." all the same.
constexpr std::string_view kVisibleDotNames[] = {".tarvik", ".gitignore"};

}  // namespace

bool IsSha256(std::string_view text) {
  return text.size() == 64 &&
         std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsName(std::string_view text) {
  // The length test comes first, so front and back are never called on empty text. A hyphen may
  // stand inside a name but not at either end.
  return text.size() >= 3 && text.size() <= 40 && lowerOrDigit(text.front()) && lowerOrDigit(text.back()) &&
         std::ranges::all_of(text, [](char c) { return lowerOrDigit(c) || c == '-'; });
}

bool IsBaseID(std::string_view text) {
  // Unlike IsName, this lets punctuation stand at either end and accepts two characters. Blanks
  // are excluded, so an id stays a single field in a lock line.
  return text.size() >= 2 && text.size() <= 40 && std::ranges::all_of(text, [](char c) {
           return lowerOrDigit(c) || c == '-' || c == '.' || c == '_';
         });
}

std::string Manifest::Canonical() const {
  // Every field type here writes without failing.
  return json::Encode(*this, json::kCanonical).value();
}

std::string Manifest::ID() const { return IDOf(Canonical()); }

std::string Manifest::IDOf(std::string_view canonical) { return text::Hex(crypto::Sha256Of(canonical)); }

Result<void> PathOK(std::string_view path) {
  const auto invalid = [&] { return Fail("ruta {} no válida", text::Q(path)); };
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos) {
    return invalid();
  }
  size_t start = 0;
  // Walks the segments between slashes. For "a/" the second segment starts at the end of the text
  // and is empty, so a trailing slash is refused just like "a//b".
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string_view segment =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // Tested before the hidden-file rule, so "." and ".." are reported as invalid paths rather
    // than as hidden files.
    if (segment.empty() || segment == "." || segment == "..") return invalid();
    if (segment.front() == '.' &&
        std::ranges::find(kVisibleDotNames, segment) == std::end(kVisibleDotNames)) {
      return Fail("ruta {}: no se suben archivos ocultos", text::Q(path));
    }
    if (slash == std::string_view::npos) return {};
    start = slash + 1;
  }
}

Result<void> Manifest::Check() const {
  // Splits at the first slash. In "equipo/a/b" the rest is "a/b", which IsName refuses because of
  // its slash, so exactly one slash can pass.
  const size_t slash = Project.find('/');
  if (slash == std::string::npos || !IsName(std::string_view(Project).substr(0, slash)) ||
      !IsName(std::string_view(Project).substr(slash + 1))) {
    return Fail("proyecto {}: tiene que ser dueño/nombre", text::Q(Project));
  }
  for (const std::string& parent : Parents) {
    if (!IsSha256(parent)) return Fail("versión padre {} no es un sha256", text::Q(parent));
  }
  if (auto time = text::ParseRfc3339(Time); !time) {
    return Fail(
        Error::Caused(fmt::format("fecha {}: {}", text::Q(Time), time.error().Text()), {time.error()}));
  }
  for (size_t i = 0; i < Files.size(); ++i) {
    const File& file = Files[i];
    TRY_VOID(PathOK(file.Path));
    if (!IsSha256(file.SHA256)) return Fail("{}: sha256 {} no válido", file.Path, text::Q(file.SHA256));
    if (file.Size < 0) return Fail("{}: tamaño negativo", file.Path);
    if (file.Pack && !base::Media(file.Path)) {
      return Fail("{}: solo los gráficos, sonidos y música pueden venir de un pack", file.Path);
    }
    // One strict comparison enforces both order and uniqueness, since equal neighbours fail it
    // too. It uses the same byte order as SortFiles, whose output therefore fails here only on
    // repeated paths.
    if (i > 0 && !(Files[i - 1].Path < file.Path)) {
      return Fail("{}: los archivos tienen que ir ordenados y sin repetir", file.Path);
    }
  }
  return {};
}

Result<void> Parse(std::string_view bytes, Manifest& into) {
  // Decoding goes into a fresh record, so values the caller already had in `into` cannot mix with
  // what is read.
  Manifest read;
  if (auto decoded = json::DecodeInto(bytes, read, {.Strict = true, .MaxDecoded = json::kFileBudget});
      !decoded) {
    into = Manifest{};
    return Fail(decoded.error().Wrap("manifiesto"));
  }
  into = std::move(read);
  return into.Check();
}

std::vector<File> SortFiles(const std::vector<File>& files) {
  std::vector<File> sorted = files;
  // Stable, so files with the same path keep their input order.
  std::ranges::stable_sort(sorted, {}, &File::Path);
  return sorted;
}

}  // namespace tarvik::repos
