/*
 * Turns packs.lock text into a Lock and back, and derives the served hash that identifies a base's
 * media. ParseLock cuts the text into lines and hands each entry to readLine, which splits it into
 * fields and appends to the Lock. In the other direction, Lock::Bytes and Served both write file
 * lines through appendFiles, so the hash covers the same text the lock would hold. PackOf chains
 * PackFiles into Served.
 */
#include "online/repos/lock.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "model/base/base.h"

namespace tarvik::repos {
namespace {

// 65536 bytes, measured without the line ending.
constexpr size_t kMaxLine = 64 << 10;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
  // The fields are views into the line, so readLine copies them into strings before storing them.
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// A change to this format changes each served hash of a non-empty list as well as the lock text.
// The Pack flag is not written, which is why it cannot affect the hash.
void appendFiles(std::string& out, const std::vector<File>& files) {
  for (const File& file : SortFiles(files))
    out += fmt::format("file {} {} {}\n", file.Path, file.SHA256, file.Size);
}

// The reason a line is refused, or nothing.
std::optional<std::string> readLine(std::string_view line, Lock& lock) {
  // The line must hold at least one non-blank character, or fields[0] would not exist. ParseLock
  // ensures this by skipping lines that trimmed leaves empty, using the same isBlank.
  const std::vector<std::string_view> fields = fieldsOf(line);
  if (fields[0] == "pack" && fields.size() == 3) {
    if (!IsBaseID(fields[1])) return "base no válida";
    if (!IsSha256(fields[2])) return "sha256 no válido";
    lock.Packs.push_back({std::string(fields[1]), std::string(fields[2])});
    return std::nullopt;
  }
  if (fields[0] == "file" && fields.size() == 4) {
    if (!PathOK(fields[1])) return "ruta no válida";
    if (!base::Media(fields[1])) return fmt::format("{} no es un gráfico, sonido ni música", fields[1]);
    if (!IsSha256(fields[2])) return "sha256 no válido";
    const auto size = text::ParseInt(fields[3]);
    if (!size || *size < 0) return "tamaño no válido";
    // Pack is set here because the text has no column for it: being listed in the lock implies it.
    lock.Files.push_back({std::string(fields[1]), std::string(fields[2]), *size, true});
    return std::nullopt;
  }
  return "línea no válida";
}

}  // namespace

Result<void> Pack::Check() const {
  if (!IsBaseID(Base)) return Fail("pack {}: base no válida", text::Q(Base));
  if (!IsSha256(Served)) return Fail("pack {}: hash {} no válido", Base, text::Q(Served));
  for (const File& file : Files) {
    if (auto ok = PathOK(file.Path); !ok) return Fail(ok.error().Wrap(fmt::format("pack {}", Base)));
    if (!base::Media(file.Path) || !IsSha256(file.SHA256) || file.Size < 0) {
      return Fail("pack {}: {} no es un medio válido", Base, trimmed(file.Path));
    }
  }
  return {};
}

std::string Lock::Bytes() const {
  std::vector<LockPack> packs = Packs;
  // Sorts a copy, so the Lock keeps the order it was read in; entries with equal bases keep their
  // relative order.
  std::ranges::stable_sort(packs, {}, &LockPack::Base);
  std::string out;
  for (const LockPack& pack : packs) out += fmt::format("pack {} {}\n", pack.Base, pack.Served);
  appendFiles(out, Files);
  return out;
}

Result<Lock> ParseLock(std::string_view text) {
  Lock lock;
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Dropped before the length test, so a CRLF file gets the same limit as an LF one.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxLine) return Fail("packs.lock línea {}: la línea pasa de 64 KiB", number);
    line = trimmed(line);
    // Skipped lines have already been counted, so the number in an error matches what an editor
    // shows.
    if (line.empty() || line.front() == '#') continue;
    if (auto reason = readLine(line, lock)) return Fail("packs.lock línea {}: {}", number, *reason);
  }
  return lock;
}

std::string Served(const std::vector<File>& files) {
  std::string text;
  appendFiles(text, files);
  return text::Hex(crypto::Sha256Of(text));
}

std::vector<File> PackFiles(const base::Base& base) {
  std::vector<File> files;
  for (const auto& [path, entry] : base.Files) {
    if (base::Media(path) && base.Distributable(path))
      files.push_back({path, entry.SHA256, entry.Size, true});
  }
  return files;  // the listing is a map in byte order of its paths
}

PackID PackOf(const base::Base& base) { return {base.Manifest.ID, Served(PackFiles(base))}; }

}  // namespace tarvik::repos
