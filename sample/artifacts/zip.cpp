/*
 * Writes a zip archive into a string. Each entry adds a local header and its data to the output
 * and a matching record to a separate central directory, which is appended after the last entry
 * and closed by the end record. Names and declared sizes go in as given, unchecked.
 */
#include "sample/artifacts/zip.h"

#include <zlib.h>

#include "foundation/archive/deflate.h"

namespace tarvik::storestandin {
namespace {

void put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}
// Low half first, so 0x04034b50 comes out as the bytes 50 4b 03 04, "PK" and two more.
void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

uint32_t unixMode(ZipEntry::Kind kind) {
  switch (kind) {
    case ZipEntry::Kind::kFolder:
      return 040755;
    case ZipEntry::Kind::kLink:
      return 0120777;
    case ZipEntry::Kind::kDevice:
      return 020644;  // a character device
    default:
      return 0100644;
  }
}

}  // namespace

std::string MakeZip(const std::vector<ZipEntry>& entries) {
  std::string out;
  std::string central;
  constexpr uint32_t kTime = 0x6000;  // 12:00:00
  constexpr uint32_t kDate = 0x5a21;  // 2025-01-01
  for (const ZipEntry& entry : entries) {
    const bool deflate = entry.Deflate && entry.What == ZipEntry::Kind::kFile;
    const std::string data =
        deflate ? archive::Deflate(entry.Bytes, archive::Wrapping::kRaw).value() : entry.Bytes;
    // Taken over the unpacked bytes, as the format wants, and true even when the declared size is
    // not.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.Bytes.data()), static_cast<uInt>(entry.Bytes.size())));
    // An entry of 5000 bytes with DeclaredSize 100 says 100 in both headers. The packed size stays
    // true, so a reader can still find the next entry.
    const uint32_t size = entry.DeclaredSize.value_or(static_cast<uint32_t>(entry.Bytes.size()));
    const uint32_t method = deflate ? 8 : 0;
    // Must be read before the local header is appended: the central record points to that header's
    // start.
    const uint32_t offset = static_cast<uint32_t>(out.size());

    put32(out, 0x04034b50);
    for (uint32_t v : {20u, 0u, method, kTime, kDate}) put16(out, v);
    put32(out, crc);
    put32(out, static_cast<uint32_t>(data.size()));
    put32(out, size);
    put16(out, static_cast<uint32_t>(entry.Name.size()));
    put16(out, 0);
    out += entry.Name;
    out += data;

    put32(central, 0x02014b50);
    // The 3 in the high byte names Unix as the host system, which tells readers to look for a file
    // mode in the attributes below. Links and devices are marked only there.
    for (uint32_t v : {(3u << 8) | 20u, 20u, 0u, method, kTime, kDate}) put16(central, v);
    put32(central, crc);
    put32(central, static_cast<uint32_t>(data.size()));
    put32(central, size);
    for (uint32_t v : {static_cast<uint32_t>(entry.Name.size()), 0u, 0u, 0u, 0u}) put16(central, v);
    put32(central, (unixMode(entry.What) << 16) | (entry.What == ZipEntry::Kind::kFolder ? 0x10u : 0u));
    put32(central, offset);
    central += entry.Name;
  }
  const uint32_t centralAt = static_cast<uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  // The count is written twice, for this disk and for the whole archive, in 16 bits each: at most
  // 65535 entries fit.
  for (uint32_t v : {0u, 0u, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(entries.size())})
    put16(out, v);
  put32(out, static_cast<uint32_t>(central.size()));
  put32(out, centralAt);
  put16(out, 0);
  return out;
}

}  // namespace tarvik::storestandin
