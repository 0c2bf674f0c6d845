// The map grid file: the tiles of one map on disk. Four versions share the magic "SKRM": P1 to
// P3 hold a classic 100 by 100 map uncompressed (16-bit graphics in four layers, 16-bit in 1 to 6
// layers, 32-bit in 1 to 6 layers); P4 holds any size up to 4096 by 4096 as one zlib stream.
// The writer picks the smallest version that keeps every graphic; its bytes feed the content
// hash, so they are the same on every platform.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "model/grid/grid.h"

namespace tarvik::grid {

inline constexpr int64_t kMaxMapSide = 4096;

// The whole file for the grid, as its overlay shows it. The record count always matches the
// header: tiles missing from a grid that is not whole are written empty, extra ones dropped.
std::string EncodeGrid(const Grid& grid);

// Decodes a map grid file; the grid gets `shape`. A P4 file grows its grid as rows arrive, so a
// header that claims more tiles than the stream holds costs no more memory than the stream.
Result<Grid> ReadGrid(std::string_view file, std::shared_ptr<const Shape> shape);

// The tiles a map grid file decodes to, from its header alone, so that a reader can judge the
// memory of many maps before it decodes any: 10000 for P1 to P3, width times height for P4; 0
// for a header that ReadGrid refuses (it says why).
uint64_t TilesOf(std::string_view file);

}  // namespace tarvik::grid
