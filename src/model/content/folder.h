// The content folder of a game: fixed relative paths, and the small file routines its readers
// and writers share. Files are written in place (other programs watch these folders), folders
// made with mode 0755 and files with 0644; JSON files in the content form: one space of indent
// per level, no final line feed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/crypto/sha256.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/json/json.h"
#include "model/grid/map_file.h"
#include "model/grid/shape.h"

namespace tarvik::content {

inline constexpr std::string_view kWorldFile = "shared/world.toml";
inline constexpr std::string_view kAnimFile = "shared/anim.json";
inline constexpr std::string_view kMapsFolder = "shared/maps";
inline constexpr std::string_view kParticlesFile = "shared/particles.json";
inline constexpr std::string_view kEffectsFolder = "shared/effects";
inline constexpr std::string_view kServerDataFile = "server/data.json";
inline constexpr std::string_view kServerMapsFolder = "server/maps";
inline constexpr std::string_view kTextFolder = "text";
inline constexpr std::string_view kScriptsFolder = "scripts";

// Ceilings on what a content folder's files may decode to, judged before the memory is taken:
// the formats allow files whose decoded form no machine holds (eight maps of the largest size
// take 3.5 GiB). Large enough for any real game.
struct Budget {
  uint64_t MapTiles = uint64_t{1} << 30;   // bytes of the decoded tiles of all of a game's maps
  uint64_t JsonFile = uint64_t{64} << 20;  // bytes of the parsed values of one JSON file
};

// Refuses, before it is read or hashed, a file of a content folder whose size alone passes its
// budget: a JSON file (".json") longer than the budget of one. Each parsed value costs more than
// its text, so a longer text could decode within the budget only as white space or escapes,
// which no writer of content makes. Other files pass.
Result<void> CheckSize(std::string_view relative, uint64_t size, const Budget& budget = {});

// A count of bytes as a refusal shows it: "812 bytes", "1344.8 MiB".
std::string SizeText(uint64_t bytes);

// A "/"-separated relative name below a content folder, as a path of this system.
files::Path Under(const files::Path& folder, std::string_view relative);

// The files of the folder `listed` beneath the content folder that are named by a number and a
// suffix ("12.map"); the stem is a decimal integer with an optional sign. Numbers ascend; other
// names are passed over. The folder is opened as content files are (files/confined.h), so
// neither it nor a link in it leads out of the content folder.
struct NumberedFiles {
  std::map<int64_t, std::string> Names;  // "/"-separated beneath the content folder
  std::vector<int64_t> Numbers;
};
Result<NumberedFiles> ListNumbered(const files::Path& folder, std::string_view listed,
                                   std::string_view suffix);

// A map file's own format bounds it: the largest grid it can hold, stored without compression,
// with its header and the compressor's framing.
inline constexpr size_t kMapFileCap = [] {
  constexpr size_t kRaw = size_t{grid::kMaxMapSide} * grid::kMaxMapSide * (2 + grid::kMaxShapeLayers * 4);
  return kRaw + kRaw / 1000 + 4096;
}();

// The file beneath the content folder, at most `limit` bytes (files::ReadBeneath); on success
// the hash is fed "base name:length:" and then the bytes.
Result<std::string> ReadHashed(const files::Path& folder, std::string_view relative, size_t limit,
                               crypto::Sha256& hash);

// Writes the file in place below the folder, making its missing parent folders.
Result<void> WriteFile(const files::Path& folder, std::string_view relative, std::string_view bytes);

template <class T>
Result<void> WriteJson(const files::Path& folder, std::string_view relative, const T& value) {
  auto text = json::Encode(value, json::kContent);
  if (!text) return Fail(Wrapf(text.error(), "encode {}", relative));
  return WriteFile(folder, relative, *text);
}

// Decodes a content JSON file leniently (unknown keys ignored, key case not significant), within
// the budget of one JSON file.
template <class T>
Result<T> DecodeJson(std::string_view text, const Budget& budget = {}) {
  return json::Decode<T>(text, {.MaxDecoded = budget.JsonFile});
}

}  // namespace tarvik::content
