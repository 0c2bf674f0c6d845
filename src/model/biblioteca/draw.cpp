// Draw: from a library id to a view of its frame in a cached, decoded sheet.
#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "foundation/files/disk_tree.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "model/biblioteca/library.h"
#include "model/biblioteca/pictures.h"
#include "platform/image/codec.h"

namespace tarvik::biblioteca {
namespace {

// Depths 0 to 3 are accepted, so three references can be followed; records that point at each
// other in a circle end in an error and not in endless recursion.
constexpr int kMaxHops = 3;

Error noPicture(std::string_view id) { return Error(kNoPicture, fmt::format("{}: {}", id, kNoPicture.name)); }
Error noPictureIn(std::string_view id, std::string_view folder) {
  return Error(kNoPicture, fmt::format("{}: {} en {}", id, kNoPicture.name, folder));
}

// The frame's rectangle clipped to the sheet in 64 bits, before narrowing to the picture's int.
image::Rect clipped(const Frame& frame, const image::Rect& sheet) {
  // Element 0 is the sheet number, 1 and 2 are a corner, 3 and 4 the extent from it. A negative
  // extent puts the second corner before the first, which the min and max below put in order.
  const int64_t xa = frame[1], ya = frame[2];
  const int64_t xb = text::SatAdd(xa, frame[3]), yb = text::SatAdd(ya, frame[4]);
  const auto place = [](int64_t v, int origin, int lo, int hi) {
    return std::clamp<int64_t>(text::SatAdd(v, origin), lo, hi);
  };
  // Frame coordinates count from the sheet's own origin. On a sheet spanning 0 to 128, a frame at
  // 100 with width 64 reaches 164 and is cut to 100..128; one wholly outside collapses to an empty
  // rectangle.
  const int64_t x0 = place(std::min(xa, xb), sheet.X0, sheet.X0, sheet.X1);
  const int64_t x1 = place(std::max(xa, xb), sheet.X0, sheet.X0, sheet.X1);
  const int64_t y0 = place(std::min(ya, yb), sheet.Y0, sheet.Y0, sheet.Y1);
  const int64_t y1 = place(std::max(ya, yb), sheet.Y0, sheet.Y0, sheet.Y1);
  return {int(x0), int(y0), int(x1), int(y1)};
}

}  // namespace

// Finds the single frame that stands for an id: a "g" id is its own answer, an animation or a
// record with frames gives its first frame, and a record with directions is followed into one of
// them. The caller holds mu_, as Draw does.
Result<ID> Library::faceLocked(const LoadedFolder& folder, std::string_view path, std::string_view id,
                               int depth) {
  if (depth > kMaxHops) return Fail(noPicture(id));
  if (Kind(id) == "g") return ID(id);
  const Index& index = *folder.index;
  // An animation without frames does not fail here; the id is still looked up among the records.
  if (const auto anim = index.Animaciones.find(std::string(id));
      anim != index.Animaciones.end() && !anim->second.Cuadros.empty())
    return anim->second.Cuadros.front();
  const auto it = folder.positions.find(std::string(id));
  if (it == folder.positions.end()) return Fail(noPictureIn(id, path));
  const Ficha& record = index.Fichas[it->second];
  if (!record.Cuadros.empty()) return record.Cuadros.front();
  const auto& dirs = record.Direcciones;
  if (!dirs.empty()) {
    std::string_view chosen = dirs.front();
    // Of exactly four directions the third is preferred when it is set; otherwise the first one is
    // used, or the first that is not empty.
    if (dirs.size() == 4 && !dirs[2].empty()) chosen = dirs[2];
    if (chosen.empty()) {
      for (const auto& d : dirs)
        if (!d.empty()) {
          chosen = d;
          break;
        }
    }
    return faceLocked(folder, path, chosen, depth + 1);
  }
  return Fail(noPicture(id));
}

Result<image::Picture> Library::Draw(std::string_view id) {
  // Held until the view is made, because the helpers below change the sheet cache without locking
  // themselves.
  std::lock_guard lock(mu_);
  TRY(const Place place, whereLocked(id));
  TRY(const LoadedFolder* folder, folderLocked(place.Folder));
  TRY(const ID face, faceLocked(*folder, place.Folder, id, 0));
  const auto frame = folder->index->Cuadros.find(face);
  if (frame == folder->index->Cuadros.end()) return Fail(noPictureIn(face, place.Folder));
  // Sheet numbers are padded to four digits: sheet 7 is read from "hojas/0007.png" beneath the
  // folder.
  TRY(const image::Picture sheet,
      sheetLocked(fmt::format("{}/hojas/{:04d}.png", place.Folder, frame->second[0])));
  return sheet.Sub(clipped(frame->second, sheet.Bounds()));
}

// Keeps the most recently used sheets decoded. sheetOrder_ lists the keys, newest first, and each
// entry of sheets_ holds its place in that list, so the two must change together.
Result<image::Picture> Library::sheetLocked(const std::string& key) {
  if (const auto it = sheets_.find(key); it != sheets_.end()) {
    // splice moves the node itself, so the iterator stored in the map stays valid.
    sheetOrder_.splice(sheetOrder_.begin(), sheetOrder_, it->second.first);
    return it->second.second;
  }
  TRY(const std::string bytes, image::ReadPictureFile(files::DiskTree(dir_), key));
  // Sheets are PNG files: a picture of any other format is refused before a decoder reads it.
  if (const auto header = image::ReadHeader(text::AsBytes(bytes));
      header && header->Kind != image::Format::Png)
    return Fail(image::kUnknownFormat, "{}: a {} picture, not a png", key, image::FormatName(header->Kind));
  // Also reached when the header could not be read; the decoder's error, with the key in front,
  // then tells what is wrong.
  auto picture = image::Decode(text::AsBytes(bytes));
  if (!picture) return Fail(picture.error().Wrap(key));
  // Counts real decodes only, since a hit in the cache has returned above.
  ++decoded_;
  // The key goes into the list first, because the map entry stores the iterator to it.
  sheetOrder_.push_front(key);
  sheets_.emplace(key, std::make_pair(sheetOrder_.begin(), *picture));
  while (int(sheetOrder_.size()) > sheetLimit_) {
    // The map entry goes first, as its key is read from the list node that pop_back destroys. With
    // a limit of 0 even the new sheet is dropped, which is why the local picture is returned and
    // not the cached one.
    sheets_.erase(sheetOrder_.back());
    sheetOrder_.pop_back();
  }
  return std::move(*picture);
}

}  // namespace tarvik::biblioteca
