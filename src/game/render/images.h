// The image cache of one opened game: pictures loaded by path from the game's files and kept as
// GPU images within a byte budget (4 bytes a pixel), the least recently used evicted first. A
// path that failed is logged once and remembered, so a missing or broken file is never read
// again. Graphics sheets are found by number ("graphics/<n>.png").
//
// Each picture may have a high-resolution twin, named like it with "@2x" before the extension;
// the cache answers canvases that ask for one (Twins). The same cache draws the sprite lists of
// scene building: the world itself, the shapes of sprites cut out of a layer, and the shrunken
// drawing of minimaps.
//
// Failures cost memory and log lines, and a script can name a fresh missing picture for each of
// thousands of items a frame: only the latest kFailuresKept failures are remembered, and only
// the first kFailuresLogged of a cache are logged.
//
// Images handed out stay valid while held, also after eviction and also while a batch waiting to
// be drawn holds them. The cache is used from the frame loop only.
#pragma once

#include <array>

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/error/error.h"
#include "foundation/files/tree.h"
#include "foundation/log/log.h"
#include "game/render/canvas.h"
#include "game/render/quads.h"
#include "game/scene/sprite.h"
#include "platform/image/codec.h"

namespace tarvik::render {

inline constexpr int64_t kImageBudget = int64_t{1} << 30;  // what an opened game allows
inline constexpr size_t kFailuresKept = 4096;
inline constexpr int kFailuresLogged = 100;

// The twin's path: "@2x" before the extension of the last path element (at the very end when it
// has none); empty when the path is itself a twin.
std::string TwinPath(std::string_view path);

// Reads only as far as the picture's header and checks its size against the limits.
Result<image::Header> Fits(const files::Tree& files, std::string_view path);

class Images final : public Twins {
 public:
  // `files` and `log` (which may be null) must outlive the cache.
  explicit Images(const files::Tree& files, int64_t budget = kImageBudget, log::Logger* log = nullptr);
  // A cache whose pictures may be read again from `files` after the GPU lets them go (see
  // gfx::SetSource): a picture drawn only from its copy at its drawn size (an interface
  // backdrop) then costs the GPU no texture of its own size. The pictures hold the tree weakly:
  // once it is gone, one that was let go is blank.
  Images(const std::shared_ptr<const files::Tree>& files, int64_t budget = kImageBudget,
         log::Logger* log = nullptr);
  Images(const Images&) = delete;
  Images& operator=(const Images&) = delete;

  // The picture at the path, or no image (an empty path, a failure now or before).
  gfx::Image Load(std::string_view path);
  gfx::Image Sheet(int64_t number);
  // The high-resolution twin of the picture at the path, or no image; a missing twin is
  // remembered silently.
  gfx::Image Twin(std::string_view path);
  // The twin of a picture this cache loaded and still holds; no image for any other.
  gfx::Image TwinOf(const gfx::Image& picture) override;
  // The path a picture held by this cache was loaded from.
  std::optional<std::string_view> OriginOf(const gfx::Image& picture) const;

  int64_t Used() const { return used_; }
  int64_t Budget() const { return budget_; }
  bool Holds(std::string_view path) const;

  // Draws the list in order at the offset. Labels are left to the name layer; sprites whose
  // sheet is missing are skipped. Each run of sprites of one sheet and blend is one draw; plain
  // sprites and those needing per-vertex work (tints, additive blending, rotation, stretching)
  // are batched apart, so the list's order holds and a plain sprite looks as if drawn alone.
  void Sprites(const Canvas& canvas, std::span<const scene::Sprite> sprites, double dx, double dy);
  // Cuts the shapes of the plain sprites out of the layer (destination-out at each sprite's
  // opacity), scaled by `scale` and moved by the offset. Additive and tinted sprites are left
  // out; angles and stretches are not applied.
  void Erase(const Canvas& layer, std::span<const scene::Sprite> sprites, gfx::Filter filter, double scale,
             double dx, double dy);
  // Draws the list reduced by the factor, linearly filtered, at full strength and without
  // tints, blends, angles or stretches.
  void Shrunk(const Canvas& canvas, std::span<const scene::Sprite> sprites, double factor);

 private:
  struct Entry;
  using Cache = std::map<std::string, Entry, std::less<>>;
  struct Entry {
    gfx::Image img;  // none for a failed path or a missing twin
    int64_t size = 0;
    std::optional<std::list<Cache::iterator>::iterator> at;
  };

  Result<gfx::Image> decode(std::string_view path) const;
  void touch(Entry& entry);
  void trim();
  // Remembers the failed path of a fresh entry, forgetting the oldest failure past the bound.
  void failed(Cache::iterator it);
  // The sheet of a sprite, remembered until the cache evicts anything: a frame's sprites go back
  // and forth between a few sheets, and each cache lookup formats and compares the sheet's path.
  // A remembered sheet is touched as a lookup would touch it, so it ages as if looked up.
  const gfx::Image& sheetOf(int64_t number);
  // Lets go of the sheets remembered by sheetOf.
  void forgetSheets();

  const files::Tree& files_;
  std::weak_ptr<const files::Tree> readAgain_;  // empty unless pictures may be read again
  int64_t budget_;
  log::Logger* log_;
  Cache cache_;
  std::list<Cache::iterator> recent_;     // most recent first
  std::deque<Cache::iterator> failures_;  // failed paths and missing twins, oldest first
  int logged_ = 0;                        // failures logged
  int64_t used_ = 0;
  std::unordered_map<uint64_t, std::string> origins_;  // image id to path, for the images held
  std::unordered_map<int64_t, std::string> sheetPaths_;
  struct Held {
    int64_t number = 0;
    Entry* entry = nullptr;  // of a loaded sheet; cleared before any entry is erased
  };
  std::array<Held, 64> held_;  // by sheet number modulo the size
  gfx::Image none_;
  Quads quads_;
};

}  // namespace tarvik::render
