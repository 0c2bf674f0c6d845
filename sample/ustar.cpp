/*
 * Builds tar archives in the ustar format as one string in memory. Ustar walks the entries in
 * order and appends a header for each, then for plain files the bytes and the padding, and closes
 * with the end blocks. The first entry a header cannot express fails the whole archive.
 */
#include "sample/ustar.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace tarvik::sample {
namespace {

constexpr size_t kBlock = 512;
constexpr int64_t kTime = 946684800;  // 2000-01-01, for every entry

// Copies at most `width` bytes. A shorter value keeps the header's zeros behind it, which also
// supply the NUL after putOctal's digits.
void putField(std::string& header, size_t at, size_t width, std::string_view value) {
  // An empty field stays zero; its view may hold no address at all.
  if (!value.empty()) std::memcpy(header.data() + at, value.data(), std::min(width, value.size()));
}

// Octal, zero-padded to width-1 digits and a NUL.
void putOctal(std::string& header, size_t at, size_t width, uint64_t value) {
  putField(header, at, width, fmt::format("{:0{}o}", value, width - 1));
}

}  // namespace

Result<std::string> UstarHeader(std::string_view name, int64_t size, char type, std::string_view linkTarget) {
  std::string_view prefix;
  std::string_view rest = name;
  if (name.size() > 100) {
    // The last slash at or before index 155, so the prefix fits its field; that slash is stored in
    // neither part. A 120-byte name with it at index 40 splits into 40 and 79 bytes.
    const size_t cut = name.rfind('/', 155);
    if (cut == std::string_view::npos || name.size() - cut - 1 > 100 || cut == 0) {
      return Fail("ustar: {}: name too long", name);
    }
    prefix = name.substr(0, cut);
    rest = name.substr(cut + 1);
  }
  // The size field has eleven octal digits, 33 bits, so sizes end just below 8 GiB.
  if (size < 0 || static_cast<uint64_t>(size) >= (uint64_t{1} << 33) || linkTarget.size() > 100) {
    return Fail("ustar: {}: entry does not fit a header", name);
  }
  std::string header(kBlock, '\0');
  putField(header, 0, 100, rest);
  putOctal(header, 100, 8, type == kTarFolder ? 0755 : 0644);
  putOctal(header, 108, 8, 0);
  putOctal(header, 116, 8, 0);
  putOctal(header, 124, 12, type == kTarFile ? static_cast<uint64_t>(size) : 0);
  putOctal(header, 136, 12, kTime);
  // The checksum counts its own field as eight spaces, so they go in before the sum and are
  // overwritten after it.
  putField(header, 148, 8, "        ");
  header[156] = type;
  putField(header, 157, 100, linkTarget);
  putField(header, 257, 6, std::string_view("ustar\0", 6));
  putField(header, 263, 2, "00");
  putField(header, 265, 32, "tarvik");
  putField(header, 297, 32, "tarvik");
  putField(header, 345, 155, prefix);
  uint32_t sum = 0;
  // Without the cast, bytes above 127 would lower the sum where char is signed.
  for (const char c : header) sum += static_cast<unsigned char>(c);
  putField(header, 148, 8, fmt::format("{:06o}", sum) + std::string("\0 ", 2));
  return header;
}

std::string UstarPadding(int64_t size) {
  // 700 bytes leave 188 over and need 324 zeros; 1024 leave none.
  const size_t over = static_cast<size_t>(size) % kBlock;
  return std::string(over == 0 ? 0 : kBlock - over, '\0');
}

std::string UstarEnd() { return std::string(2 * kBlock, '\0'); }

Result<std::string> Ustar(std::span<const TarEntry> entries) {
  std::string out;
  for (const TarEntry& entry : entries) {
    // Only plain files carry data; for other types Bytes is ignored and the size is 0.
    const int64_t size = entry.Type == kTarFile ? static_cast<int64_t>(entry.Bytes.size()) : 0;
    TRY(const std::string header, UstarHeader(entry.Name, size, entry.Type, entry.LinkTarget));
    out += header;
    if (entry.Type == kTarFile) {
      out += entry.Bytes;
      out += UstarPadding(size);
    }
  }
  out += UstarEnd();
  return out;
}

}  // namespace tarvik::sample
