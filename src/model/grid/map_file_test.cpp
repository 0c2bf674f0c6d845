/*
 * Holds the reader and the writer of map grid files to exact bytes and exact error texts. Files
 * are built by hand from a header, raw records and a stream from zlibOf, then passed to ReadGrid;
 * in the other direction EncodeGrid's output is compared byte for byte, or by prefix and size.
 * Failure tests go through errorOf, which reduces a read to its message. Most tests pass no shape,
 * so the default one applies.
 */
#include "model/grid/map_file.h"

#include <zlib.h>

#include <gtest/gtest.h>

namespace tarvik::grid {
namespace {

// A zlib stream made by the library itself at level 9, to hold the writer to.
std::string zlibOf(std::string_view data) {
  // Starts as the largest possible size; compress2 replaces it with the real one, to which the
  // string is then cut.
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                      reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 9),
            Z_OK);
  out.resize(size);
  return out;
}

// Sets the rain byte to 1 and checks nothing, so tests can also build headers that the reader must
// refuse. Sizes go low byte first.
std::string p4Header(uint8_t layers, uint8_t graphic, uint16_t w, uint16_t h) {
  return std::string("SKRMP4") + char(1) + char(layers) + char(graphic) + char(w) + char(w >> 8) + char(h) +
         char(h >> 8);
}

std::string errorOf(std::string_view file) {
  const auto read = ReadGrid(file, nullptr);
  return read ? "no error" : read.error().Text();
}

// Cuts or extends the default layers to n. The count is what steers the writer.
std::shared_ptr<const Shape> shapeOfLayers(size_t n) {
  auto shape = std::make_shared<Shape>(DefaultShape());
  shape->Layers.resize(n, {"objects", true});
  return shape;
}

// One P1 record: blocked with all sides, trigger 5, graphics 0x0201, 0x0403, 0, 0x0605.
const std::string kRecord("\x1f\x05\x01\x02\x03\x04\x00\x00\x05\x06", 10);
// kRecord as the reader must see it: 0x1f is bit 0 for blocked plus 15 in the four bits above it,
// and each graphic has its low byte first.
const Tile kTile{.Layers = {0x0201, 0x0403, 0, 0x0605}, .Blocked = true, .Sides = 15, .Trigger = 5};

TEST(MapFile, P1IsHeldToItsBytes) {
  std::string file = std::string("SKRMP1") + char(1) + kRecord + std::string(size_t{9999} * 10, '\0');
  ASSERT_EQ(file.size(), 7u + 10000 * 10);
  const auto grid = ReadGrid(file, nullptr);
  ASSERT_TRUE(grid) << grid.error().Text();
  EXPECT_EQ(grid->W(), 0);
  EXPECT_TRUE(grid->Rain());
  EXPECT_EQ(grid->At(1, 1), kTile);
  EXPECT_EQ(grid->At(2, 1), Tile{});
  EXPECT_EQ(EncodeGrid(*grid), file);

  // Byte 7 follows the 7-byte header, so it is the flags byte of the first record.
  file[7] = char(0xff);
  EXPECT_EQ(ReadGrid(file, nullptr)->At(1, 1).Sides, 15) << "bits 5 to 7 are ignored";
  EXPECT_TRUE(ReadGrid(file, nullptr)->At(1, 1).Blocked);
  EXPECT_EQ(errorOf(file.substr(0, file.size() - 1)), "not a map grid file");
  EXPECT_EQ(errorOf(file + '\0'), "not a map grid file");
}

TEST(MapFile, HeaderFailures) {
  // The P4 cases follow the order of the reader's checks: header length, layers, graphic size, map
  // size, then the stream's own header. The two bytes 0x78 0x9d fail the divisibility by 31, while
  // 0x78 0xbb passes it (30907 = 31 * 997) but has the dictionary bit set.
  const struct {
    std::string file;
    const char* want;
  } cases[] = {
      {"", "not a map grid file"},
      {std::string("SKRMP9\0\4\0", 9), "not a map grid file"},
      {std::string("SKRXP1\0\4\0", 9), "not a map grid file"},
      {std::string("SKRMP2\0\0\0", 9), "a map grid of 0 layers: want 1 to 6"},
      {std::string("SKRMP3\0\7\0", 9), "a map grid of 7 layers: want 1 to 6"},
      {std::string("SKRMP2\0\4\0", 9), "not a map grid file"},
      {std::string("SKRMP4\0\4\2\1\0\1", 12), "not a map grid file"},
      {p4Header(0, 2, 5, 5), "a map grid of 0 layers: want 1 to 6"},
      {p4Header(4, 3, 5, 5), "a map grid of graphics of 3 bytes"},
      {p4Header(4, 2, 0, 5), "a map grid of 0x5 tiles"},
      {p4Header(4, 2, 5, 4097), "a map grid of 5x4097 tiles"},
      {p4Header(4, 2, 5, 5), "map grid: end of stream"},
      {p4Header(4, 2, 5, 5) + "\x78", "map grid: unexpected end of stream"},
      {p4Header(4, 2, 5, 5) + "\x78\x9d", "map grid: zlib: invalid header"},
      {p4Header(4, 2, 5, 5) + "\x78\xbb", "map grid: zlib: invalid dictionary"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.file), c.want) << c.file.size();
}

TEST(MapFile, P4IsHeldToItsBytes) {
  // Two by one tiles, one layer of 16-bit graphics: flags, trigger, graphic.
  const std::string records("\x03\x80\x34\x12\x00\x00\x00\x00", 8);
  const std::string file = p4Header(1, 2, 2, 1) + zlibOf(records);
  const auto grid = ReadGrid(file, nullptr);
  ASSERT_TRUE(grid) << grid.error().Text();
  EXPECT_EQ(grid->W(), 2);
  EXPECT_EQ(grid->H(), 1);
  // Flags 0x03 are blocked plus side bit 0, 0x80 is trigger 128, and 0x34 0x12 is 0x1234.
  EXPECT_EQ(grid->At(1, 1), (Tile{.Layers = {0x1234}, .Blocked = true, .Sides = 1, .Trigger = 128}));

  // The writer takes at least four layers: the same tiles as written by it.
  const std::string written(
      "\x03\x80\x34\x12\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
      20);
  // Each record grows from 4 to 10 bytes, hence 20 bytes for two tiles. The writer compresses row
  // by row, yet its bytes must equal those of a single call over the whole data.
  EXPECT_EQ(EncodeGrid(*grid), p4Header(4, 2, 2, 1) + zlibOf(written));
}

TEST(MapFile, P4StreamMustHoldExactlyItsRows) {
  // One row of two tiles at 4 bytes each; the header below asks for four such rows.
  const std::string row(size_t{2} * 4, '\x01');
  const std::string header = p4Header(1, 2, 2, 4);
  // The third row finds 3 of its 8 bytes.
  EXPECT_EQ(errorOf(header + zlibOf(row + row + row.substr(0, 3))),
            "map grid: row 3: unexpected end of stream");
  EXPECT_EQ(errorOf(header + zlibOf(row + row + row + row + "x")), "map grid: more tiles than its size");
  std::string badSum = header + zlibOf(row + row + row + row);
  // The last byte belongs to the stream's checksum. The four rows still arrive intact, so the
  // damage is found by the end check and not by a row.
  badSum.back() ^= 1;
  EXPECT_EQ(errorOf(badSum), "map grid: more tiles than its size");
  std::string corrupt = header + zlibOf(row + row + row + row);
  // The first byte after the two zlib header bytes. 0xff selects a block type that deflate does
  // not define, so the first row already fails.
  corrupt[header.size() + 2] = char(0xff);
  EXPECT_TRUE(errorOf(corrupt).starts_with("map grid: row 1: zlib: ")) << errorOf(corrupt);
  EXPECT_EQ(errorOf(header + zlibOf(row + row + row + row)), "no error");
  // Bytes behind a complete stream are ignored, unlike surplus data inside it, which fails above.
  EXPECT_EQ(errorOf(header + zlibOf(row + row + row + row) + "trailing"), "no error");
}

TEST(MapFile, HugeClaimFailsOnTheStreamItHas) {
  // The data holds a single row of 4096 * 26 zero bytes. Row 1 therefore succeeds and row 2 fails,
  // although the header claims 16777216 tiles.
  const std::string file = p4Header(6, 4, 4096, 4096) + zlibOf(std::string(size_t{4096} * 26, '\0'));
  EXPECT_EQ(errorOf(file), "map grid: row 2: unexpected end of stream");
}

TEST(MapFile, TilesAreCountedFromTheHeaderAlone) {
  auto sixLayers = std::make_shared<Shape>(DefaultShape());
  sixLayers->Layers.resize(6, {"objects", true});
  Grid p2 = Grid::Sized(100, 100);
  // Six layers make the writer choose P2, and the graphic 70000 below, above 65535, makes it
  // choose P3.
  p2.SetShape(sixLayers);
  Grid p3 = Grid::Sized(100, 100);
  p3.Set(1, 1, Tile{.Layers = {70000}});
  const struct {
    std::string file;
    uint64_t tiles;
  } cases[] = {
      {EncodeGrid(Grid()), 10000},
      {EncodeGrid(p2), 10000},
      {EncodeGrid(p3), 10000},
      {EncodeGrid(Grid::Sized(120, 80)), 9600},
      {p4Header(6, 4, 4096, 4096), 16777216},  // the claim, whatever the stream holds
      {p4Header(1, 2, 1, 1), 1},
      {p4Header(1, 2, 0, 5), 0},
      {p4Header(1, 2, 4097, 1), 0},
      {"SKRMP4\x01", 0},
      {"SKRMP9" + std::string(20, '\0'), 0},
      {"SKRN" + EncodeGrid(Grid()).substr(4), 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TilesOf(c.file), c.tiles) << c.file.substr(0, 6);
}

TEST(MapFile, WriterPicksTheVersion) {
  Grid six;
  six.SetShape(shapeOfLayers(6));
  const std::string p2 = EncodeGrid(six);
  EXPECT_EQ(p2.substr(0, 8), std::string("SKRMP2\0\6", 8));
  // Six 2-byte graphics after flags and trigger: 2 + 6 * 2 = 14 bytes a record.
  EXPECT_EQ(p2.size(), 8u + 10000 * 14);

  Grid wide;
  wide.Set(1, 1, Tile{.Layers = {65536}});
  const std::string p3 = EncodeGrid(wide);
  EXPECT_EQ(p3.substr(0, 8), std::string("SKRMP3\0\4", 8));
  // Four 4-byte graphics: 2 + 4 * 4 = 18 bytes a record.
  EXPECT_EQ(p3.size(), 8u + 10000 * 18);
  EXPECT_EQ(ReadGrid(p3, nullptr)->At(1, 1).Layers[0], 65536u);

  Grid hidden;
  // The large graphic sits in layer 6, but the default shape has the writer keep four. It neither
  // forces 4-byte graphics nor reaches the file, so the tile reads back empty.
  hidden.Set(1, 1, Tile{.Layers = {0, 0, 0, 0, 0, 65536}});
  const std::string p1 = EncodeGrid(hidden);
  EXPECT_EQ(p1.substr(0, 6), "SKRMP1");
  EXPECT_EQ(ReadGrid(p1, nullptr)->At(1, 1), Tile{});

  Grid two;
  two.SetShape(shapeOfLayers(2));
  // Two layers are raised to four, which gives P1: a 7-byte header and records of 10 bytes.
  EXPECT_EQ(EncodeGrid(two).size(), 7u + 10000 * 10);
}

TEST(MapFile, P4RoundTripsSizesAndTiles) {
  Grid grid = Grid::Sized(120, 80);
  grid.SetRain(true);
  // The last tile of the map, index 9599, so a slip in row or column order would misplace it. The
  // graphic 70000 takes the stream through 4-byte graphics.
  grid.Set(120, 80, Tile{.Layers = {1, 70000, 3, 4}, .Sides = 9, .Trigger = 17});
  const auto back = ReadGrid(EncodeGrid(grid), shapeOfLayers(4));
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(back->W(), 120);
  EXPECT_EQ(back->H(), 80);
  EXPECT_TRUE(back->Rain());
  EXPECT_EQ(back->At(120, 80), grid.At(120, 80));
  EXPECT_EQ(back->WorldShape().Layers.size(), 4u);

  // Built by hand, because the writer uses P1 to P3 for a map of this size. It must still read
  // back with its sizes stored as 0.
  const std::string classicP4 = p4Header(4, 2, 100, 100) + zlibOf(std::string(size_t{10000} * 10, '\0'));
  const auto classic = ReadGrid(classicP4, nullptr);
  ASSERT_TRUE(classic);
  EXPECT_EQ(classic->W(), 0);
  EXPECT_EQ(classic->H(), 0);
}

TEST(MapFile, WriterShowsTheOverlayAndNeverReadsPastTheTiles) {
  Grid base = Grid::Sized(3, 2);
  Grid cover = base.Cover();
  cover.SetBlocked(2, 2, true);
  EXPECT_TRUE(ReadGrid(EncodeGrid(cover), nullptr)->At(2, 2).Blocked);

  // Four tiles for six places. Index 3, tile (1, 2), is the last one stored; index 5, tile (3, 2),
  // has to be written as an empty record, which makes the grid read back whole.
  const Grid shortGrid(3, 2, std::vector<Tile>(4, Tile{.Trigger = 1}));
  const auto back = ReadGrid(EncodeGrid(shortGrid), nullptr);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(back->At(1, 2).Trigger, 1);
  EXPECT_EQ(back->At(3, 2), Tile{});
}

}  // namespace
}  // namespace tarvik::grid
