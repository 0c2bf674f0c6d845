// Drawing map areas into CPU pictures with the base's own graphics, as the game shows them
// without characters, with a numbered grid and coloured marks for creatures, ground objects,
// exits and blocked tiles. Reads the base folder's animation table and sheets; the area's tiles
// come from the caller.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/content/anim.h"
#include "model/grid/shape.h"
#include "platform/image/picture.h"

namespace tarvik::graficos {

inline constexpr int kTile = 32;
inline constexpr int kLeftMargin = 34, kTopMargin = 16;  // with the grid: row and column numbers

// The base's animation table and its sheets, each decoded once on first use and kept, also when
// it failed: a missing or broken sheet is not tried again.
class Art {
 public:
  Art(files::Path dir, content::Anim anim) : dir_(std::move(dir)), anim_(std::move(anim)) {}
  const files::Path& Dir() const { return dir_; }
  const content::Anim& Anim() const { return anim_; }
  // graphics/<n>.png of the base folder.
  Result<image::Picture> Sheet(int64_t n);

 private:
  files::Path dir_;
  content::Anim anim_;
  std::mutex mutex_;
  std::map<int64_t, Result<image::Picture>> sheets_;
};

Result<std::shared_ptr<Art>> LoadArt(const files::Path& base);

struct Mark {
  int64_t X = 0, Y = 0;
  std::string Kind;  // "npc", "item" or "exit"
};

struct AreaTiles {
  int64_t X = 0, Y = 0, W = 0, H = 0;
  std::vector<grid::Layer> Layers;
  std::vector<std::vector<int64_t>> Graphics;  // one W×H list per layer, row by row; 0 empty
  std::vector<bool> Blocked;                   // W×H, or empty
  std::vector<Mark> Marks;
};

struct Switches {
  bool Grid = false, Blocked = false, Roofs = false;
};

// The tiles x0..x1, y0..y1 (ends excluded; the whole area when either range is empty), at most
// 254 each way. Cells missing from short lists count as empty.
image::Picture DrawArea(Art& art, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Switches on,
                        const AreaTiles& area);

}  // namespace tarvik::graficos
