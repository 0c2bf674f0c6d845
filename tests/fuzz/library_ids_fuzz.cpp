// An asset library's root record (biblioteca.json) and id table (ids.bin) from arbitrary bytes, as
// the library opens them from its folder. The input is the record, a zero byte, then the table.
// Every id the table holds is looked up: a lookup never faults, a place found is one of the
// record's folders, and in a table whose keys are in order every record with a folder is found
// where it says, own or only a frame.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "input_parts.h"
#include "model/biblioteca/library.h"

namespace {

using namespace tarvik;

constexpr size_t kHead = 12;  // "BIBIDS1\n" and the record count
constexpr size_t kRecord = 8;
constexpr size_t kMaxLookups = 64;

// One folder for this process, made on first use and removed when the process ends.
struct Scratch {
  std::filesystem::path Path =
      std::filesystem::temp_directory_path() / ("tarvik-library-ids-" + std::to_string(getpid()));
  Scratch() { std::filesystem::create_directories(Path); }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
};

const std::filesystem::path& folder() {
  static const Scratch scratch;
  return scratch.Path;
}

void put(const char* name, std::string_view bytes) {
  std::ofstream(folder() / name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), std::streamsize(bytes.size()));
}

// The id a record's key spells: its kind letter, a dash and the six bytes in hex.
std::string idOf(const uint8_t* key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id{char(key[0]), '-'};
  for (size_t i = 1; i < 7; ++i) {
    id += kDigits[key[i] >> 4];
    id += kDigits[key[i] & 15];
  }
  return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  const std::string_view root = fuzz::NextPart(input);
  const std::string_view table(reinterpret_cast<const char*>(input.data()), input.size());
  put("biblioteca.json", root);
  put("ids.bin", table);
  auto library = biblioteca::Library::Open(files::FromUtf8(folder().string()));
  if (!library) return 0;
  const auto& folders = (*library)->Root().Carpetas;
  const auto* records = input.size() > kHead ? input.data() + kHead : nullptr;
  const size_t total = records == nullptr ? 0 : (input.size() - kHead) / kRecord;
  bool ordered = true;
  for (size_t i = 0; i + 1 < total; ++i)
    ordered = ordered && std::memcmp(records + i * kRecord, records + (i + 1) * kRecord, 7) < 0;
  // The table was taken whole (its head and length agree) when an absent id is merely missing.
  auto absent = (*library)->Where("a-000000000000");
  const bool whole = absent || absent.error().Text().starts_with("no hay un asset");
  const size_t count = std::min(total, kMaxLookups);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = records + i * kRecord;
    const std::string id = idOf(record);
    auto place = (*library)->Where(id);
    if (place) {
      const bool known = std::ranges::any_of(folders, [&](const auto& f) { return f.Ruta == place->Folder; });
      if (!known || !biblioteca::Valid(id)) std::abort();
    }
    // In a whole table in order, a record with a folder is found as written.
    const size_t at = record[7] & 0x7f;
    if (ordered && whole && biblioteca::Valid(id) && at < folders.size()) {
      if (!place || place->Folder != folders[at].Ruta || place->Own != ((record[7] & 0x80) == 0))
        std::abort();
    }
  }
  (void)(*library)->Where(std::string_view(reinterpret_cast<const char*>(data), std::min<size_t>(size, 14)));
  return 0;
}
