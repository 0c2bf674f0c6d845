/*
 * Answers requests for pictures from one map of paths that holds successes and failures alike.
 * Sheet, Twin and TwinOf turn their question into a path, and a path not yet in the map is decoded
 * by Load. A loaded entry is also listed in recent_, origins_ and used_, a failed one in
 * failures_, and these must change together. The lists keep iterators into the map, which stay
 * valid until their own entry is erased.
 */
#include "game/render/images.h"

#include <fmt/format.h>

#include <cstddef>

#include "platform/gfx/source.h"

namespace tarvik::render {
namespace {

// The span borrows the string's memory, so the string must outlive its use.
std::span<const std::byte> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

Result<image::Header> checked(std::string_view path, const std::string& bytes) {
  return image::CheckHeader(bytesOf(bytes)).transform_error(Wrap(std::string(path)));
}

Result<image::Picture> pictureAt(const files::Tree& files, std::string_view path) {
  TRY(const std::string bytes, image::ReadPictureFile(files, path));
  return image::Decode(bytesOf(bytes)).transform_error(Wrap(std::string(path)));
}

}  // namespace

std::string TwinPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot inside a folder name is no extension: in "ui/a.b/frame" the dot at 4 comes before the
  // slash at 6, so the mark goes at the very end.
  const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  const std::string_view stem = hasExtension ? path.substr(0, dot) : path;
  const std::string_view extension = hasExtension ? path.substr(dot) : std::string_view();
  if (stem.ends_with("@2x")) return {};
  return fmt::format("{}@2x{}", stem, extension);
}

Result<image::Header> Fits(const files::Tree& files, std::string_view path) {
  TRY(const std::string head, files.ReadHead(path, image::kHeadBytes));
  return checked(path, head);
}

Images::Images(const files::Tree& files, int64_t budget, log::Logger* log)
    : files_(files), budget_(budget), log_(log) {}

// Neither member keeps the tree alive: files_ is a plain reference and readAgain_ is weak.
Images::Images(const std::shared_ptr<const files::Tree>& files, int64_t budget, log::Logger* log)
    : files_(*files), readAgain_(files), budget_(budget), log_(log) {}

Result<gfx::Image> Images::decode(std::string_view path) const {
  TRY(const image::Picture picture, pictureAt(files_, path));
  gfx::Image out = gfx::Image::FromPicture(picture);
  // The file is read again should the GPU have let the picture's own texture go and need it.
  if (!readAgain_.expired()) {
    // The function captures copies and not the cache itself, because a picture handed out may
    // outlive the cache.
    gfx::SetSource(out, [files = readAgain_, path = std::string(path)]() -> std::optional<image::Picture> {
      const std::shared_ptr<const files::Tree> tree = files.lock();
      if (!tree) return std::nullopt;
      Result<image::Picture> again = pictureAt(*tree, path);
      if (!again) return std::nullopt;
      return std::move(*again);
    });
  }
  return out;
}

void Images::touch(Entry& entry) {
  // Splicing moves the list node without invalidating its iterator, so entry.at needs no update.
  // Failed entries have no place in the list and are passed over.
  if (entry.at && *entry.at != recent_.begin()) recent_.splice(recent_.begin(), recent_, *entry.at);
}

gfx::Image Images::Load(std::string_view path) {
  if (path.empty()) return {};
  if (auto it = cache_.find(path); it != cache_.end()) {
    touch(it->second);
    return it->second.img;
  }
  Result<gfx::Image> img = decode(path);
  // The entry is made before the result is looked at, so a failure stays behind as an entry
  // without an image and the next call finds it.
  auto [it, _] = cache_.emplace(std::string(path), Entry{});
  if (!img) {
    failed(it);
    // Counts 0 to 99 log the failure itself, count 100 logs the closing line, and at 101 the
    // counter stops.
    if (log_ != nullptr && logged_ <= kFailuresLogged) {
      if (logged_ < kFailuresLogged)
        log_->Printf("image {}: {}", path, img.error());
      else
        log_->Printf("image: {} pictures failed; later failures are not logged", kFailuresLogged + 1);
      ++logged_;
    }
    return {};
  }
  Entry& e = it->second;
  e.img = std::move(*img);
  e.size = int64_t{e.img.Width()} * e.img.Height() * 4;
  recent_.push_front(it);
  e.at = recent_.begin();
  used_ += e.size;
  origins_.emplace(e.img.Id(), it->first);
  gfx::Image out = e.img;
  // The new picture is at the front of recent_ and trim keeps the last one left, so it stays even
  // when it alone exceeds the budget.
  trim();
  return out;
}

void Images::failed(Cache::iterator it) {
  failures_.push_back(it);
  if (failures_.size() <= kFailuresKept) return;
  // Failed entries have no share in used_, recent_ or origins_, so erasing the map entry is
  // enough. The path is looked for again when next asked.
  cache_.erase(failures_.front());
  failures_.pop_front();
}

void Images::trim() {
  // Remembered sheets point at entries, so they are dropped before the first erase, and only when
  // the loop below will evict something.
  if (used_ > budget_ && recent_.size() > 1) forgetSheets();
  while (used_ > budget_ && recent_.size() > 1) {
    const Cache::iterator victim = recent_.back();
    recent_.pop_back();
    // The entry's size and image id are read before the entry goes, so erasing it from the map
    // comes last. With a budget of 130, three pictures of 64 bytes make 192, and one eviction
    // brings that to 128.
    used_ -= victim->second.size;
    origins_.erase(victim->second.img.Id());
    cache_.erase(victim);
  }
}

gfx::Image Images::Sheet(int64_t number) {
  auto it = sheetPaths_.find(number);
  if (it == sheetPaths_.end()) it = sheetPaths_.emplace(number, fmt::format("graphics/{}.png", number)).first;
  return Load(it->second);
}

gfx::Image Images::Twin(std::string_view path) {
  const std::string twin = TwinPath(path);
  if (twin.empty()) return {};
  if (auto it = cache_.find(twin); it != cache_.end()) {
    touch(it->second);
    return it->second.img;
  }
  // Looking for the file first keeps an absent twin out of the log, while a twin that exists but
  // is broken is reported by Load like any picture.
  if (files_.Stat(twin).has_value()) return Load(twin);
  failed(cache_.emplace(twin, Entry{}).first);
  return {};
}

gfx::Image Images::TwinOf(const gfx::Image& picture) {
  const auto origin = OriginOf(picture);
  if (!origin) return {};
  // The path is copied: loading the twin may evict the picture, and its path with it.
  return Twin(std::string(*origin));
}

std::optional<std::string_view> Images::OriginOf(const gfx::Image& picture) const {
  if (!picture) return std::nullopt;
  auto it = origins_.find(picture.Id());
  if (it == origins_.end()) return std::nullopt;
  // The view points into origins_ and ends with the picture's eviction, so copy it before loading
  // anything.
  return std::string_view(it->second);
}

bool Images::Holds(std::string_view path) const {
  auto it = cache_.find(path);
  // Failures are in the map too, hence the check for an image. The entry is not touched, so asking
  // does not delay its eviction.
  return it != cache_.end() && it->second.img;
}

}  // namespace tarvik::render
