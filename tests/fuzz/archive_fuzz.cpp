// Walking a hostile tar or zip held in memory (and a tar as a stream) under small limits: every
// entry is read to its end, and the walk ends with an error or the end, within the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "foundation/archive/archive.h"

namespace {

constexpr tarvik::archive::Limits kLimits{.Entries = 64, .EntryBytes = 1 << 20, .TotalBytes = 4 << 20};

void walk(tarvik::Result<tarvik::archive::ArchiveReader> opened) {
  if (!opened) return;
  int64_t entries = 0;
  int64_t total = 0;
  for (;;) {
    auto entry = opened->Next();
    if (!entry || !*entry) return;
    if (++entries > kLimits.Entries) std::abort();
    auto content = opened->ReadEntry();
    if (!content) return;
    if (static_cast<int64_t>(content->size()) > kLimits.EntryBytes) std::abort();
    total += static_cast<int64_t>(content->size());
    if (total > kLimits.TotalBytes) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik::archive;
  const auto bytes = std::as_bytes(std::span(data, size));
  for (const Format format : {Format::kTar, Format::kZip, Format::kAny}) {
    walk(ArchiveReader::OpenMemory(bytes, format, kLimits));
  }
  tarvik::files::BytesReader source(bytes);
  walk(ArchiveReader::Open(source, Format::kTar, kLimits));
  return 0;
}
