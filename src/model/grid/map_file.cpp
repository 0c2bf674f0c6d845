/*
 * Turns the bytes of a map grid file into a Grid and back. Reading goes from the magic and version
 * to one of two paths: the classic versions are decoded straight from the file once its length
 * matches exactly, while P4 is inflated one row at a time and each row decoded as it arrives.
 * Writing first settles the layer count and graphic size, since these decide the version, and then
 * emits either plain records or one zlib stream. Both directions describe a record by a Layout,
 * which the readers must check before decoding because it selects an entry in a table of decoders.
 */
#include "model/grid/map_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace tarvik::grid {
namespace {

constexpr std::string_view kMagic = "SKRM";
constexpr size_t kClassicTiles = 10000;
constexpr size_t kClassicHeader = 8;  // P2 and P3; P1 has no layer byte
constexpr size_t kP4Header = 13;
// These three settings shape the compressed bytes, and those feed the content hash: changing one
// changes the hash of maps that did not change.
constexpr int kZlibLevel = 9;
constexpr int kZlibWindowBits = 15;
constexpr int kZlibMemLevel = 8;
// Deflate expands at most about 1032 times, so a stream of n bytes cannot hold more tiles than
// this bound allows: memory is reserved by what the file can hold, not what its header claims.
constexpr size_t kMaxInflateRatio = 1032;

uint8_t byteAt(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }
// Low byte first: 0x2c 0x01 is 300. Neither helper checks the range, so callers test the file size
// before using them.
size_t u16At(std::string_view s, size_t i) { return byteAt(s, i) | size_t(byteAt(s, i + 1)) << 8; }

// The shape of one record: a flags byte, a trigger byte, then the graphics. Four layers of 2 bytes
// make 10 bytes, six layers of 4 bytes make 26.
struct Layout {
  size_t layers = 4;   // L
  size_t graphic = 2;  // G, bytes per graphic
  size_t record() const { return 2 + layers * graphic; }
};

template <size_t G>
uint32_t graphicAt(const uint8_t* g) {
  if constexpr (G == 2) {
    return g[0] | uint32_t(g[1]) << 8;
  } else {
    return g[0] | uint32_t(g[1]) << 8 | uint32_t(g[2]) << 16 | uint32_t(g[3]) << 24;
  }
}

// Layers beyond the file's read as 0. Compiled for each layer count and graphic size, since
// this loop is most of a large map's load beside inflating it.
template <size_t L, size_t G>
void decodeRecordsOf(const uint8_t* in, size_t count, std::vector<Tile>& out) {
  constexpr size_t kRecord = 2 + L * G;
  for (size_t t = 0; t < count; ++t, in += kRecord) {
    Tile& tile = out.emplace_back();
    // Bit 0 is the blocked flag and bits 1 to 4 are the sides; the upper three bits are dropped.
    // So 0x1f gives blocked with Sides 15.
    tile.Blocked = (in[0] & 1) != 0;
    tile.Sides = (in[0] >> 1) & 0x0f;
    tile.Trigger = in[1];
    for (size_t l = 0; l < L; ++l) tile.Layers[l] = graphicAt<G>(in + 2 + l * G);
  }
}

using RecordDecoder = void (*)(const uint8_t*, size_t, std::vector<Tile>&);

// Builds the table in two runs: 2-byte graphics with 1 to 6 layers, then 4-byte graphics with 1 to
// 6 layers. decodeRecords computes its index from this order.
template <size_t... L>
constexpr std::array<RecordDecoder, 2 * sizeof...(L)> decoders(std::index_sequence<L...>) {
  return {decodeRecordsOf<L + 1, 2>..., decodeRecordsOf<L + 1, 4>...};
}

// Appends `count` records to `out`; the layout is checked (1 to 6 layers, 2 or 4 bytes).
void decodeRecords(const uint8_t* in, size_t count, Layout layout, std::vector<Tile>& out) {
  static constexpr auto kDecoders = decoders(std::make_index_sequence<kTileLayers>());
  // Three layers of 4-byte graphics give 6 + 3 - 1 = 8. A layer count of 0 or above 6 would pick a
  // wrong entry or run off the table, hence the checks in the readers.
  kDecoders[(layout.graphic == 4 ? kTileLayers : 0) + layout.layers - 1](in, count, out);
}

// The inverse of decodeRecordsOf; writes exactly layout.record() bytes at `out`. Sides 15 on a
// blocked tile becomes 15 * 2 + 1 = 0x1f.
void encodeRecord(const Tile& tile, Layout layout, uint8_t* out) {
  out[0] = static_cast<uint8_t>(tile.Sides * 2 + (tile.Blocked ? 1 : 0));
  out[1] = tile.Trigger;
  uint8_t* g = out + 2;
  for (size_t l = 0; l < layout.layers; ++l) {
    const uint32_t v = tile.Layers[l];
    // Writes the low byte first. With 2-byte graphics the upper half of the value is lost, so
    // EncodeGrid must have chosen 4 bytes if a written layer needs them.
    for (size_t b = 0; b < layout.graphic; ++b) *g++ = static_cast<uint8_t>(v >> (8 * b));
  }
}

Error layersError(size_t layers) {
  return Errorf("a map grid of {} layers: want 1 to {}", layers, kTileLayers);
}
Error notAMap() { return Error("not a map grid file"); }
Error streamEnd() { return Error(kUnexpectedEnd, "unexpected end of stream"); }

// A zlib stream read in exact pieces. An error that zlib reports after the bytes asked for were
// all delivered (a bad checksum once the data is complete) belongs to the next read.
class Inflater {
 public:
  // Keeps a pointer into `in` without copying it, so the bytes must outlive the inflater. A failed
  // setup is remembered and reported by the first Fill.
  explicit Inflater(std::string_view in) {
    ok_ = inflateInit2(&z_, kZlibWindowBits) == Z_OK;
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z_.avail_in = static_cast<uInt>(in.size());
  }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  // A copy would hold the same zlib state, and both destructors would release it.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Fills `out` with exactly n bytes or fails. zlib keeps its place in the input between calls, so
  // successive calls return successive pieces of the data.
  Result<void> Fill(uint8_t* out, size_t n) {
    if (!ok_) return Fail("zlib: out of memory");
    if (pending_) return Fail(*pending_);
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(n);
    while (z_.avail_out > 0) {
      if (ended_) return Fail(streamEnd());
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_OK) continue;
      if (rc == Z_STREAM_END) {
        // The end can arrive together with the last bytes asked for. The loop condition then
        // decides: a full buffer is a success, a partly filled one fails as a short stream on the
        // next turn.
        ended_ = true;
        continue;
      }
      // The whole input was handed over at the start and output space remains, so Z_BUF_ERROR,
      // zlib's sign of no progress, means the input has run out.
      Error error = rc == Z_BUF_ERROR ? streamEnd() : Errorf("zlib: {}", z_.msg ? z_.msg : "bad stream");
      if (z_.avail_out > 0) return Fail(std::move(error));
      pending_ = std::move(error);
    }
    return {};
  }

  // Whether the stream ends cleanly here: no further byte, no error, a good checksum.
  bool AtEnd() {
    // Offers zlib room for one more byte. Getting it means surplus data, while reaching the end
    // without it means zlib has also verified the checksum. Call this last, since a surplus byte
    // is consumed. Bytes after the end of the stream are not looked at.
    if (pending_) return false;
    uint8_t extra = 0;
    z_.next_out = &extra;
    z_.avail_out = 1;
    bool clean = true;
    while (clean && !ended_) {
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (z_.avail_out == 0 || (rc != Z_OK && rc != Z_STREAM_END)) clean = false;
      ended_ = rc == Z_STREAM_END;
    }
    z_.next_out = nullptr;  // `extra` ends here
    z_.avail_out = 0;
    return clean;
  }

 private:
  z_stream z_{};
  bool ok_ = false;
  bool ended_ = false;
  std::optional<Error> pending_;
};

// The stream's two header bytes are checked before any row is read, so that a bad header is
// told apart from a short first row.
Result<void> checkZlibHeader(std::string_view in) {
  if (in.size() < 2) return Fail(in.empty() ? Error(kEndOfStream, "end of stream") : streamEnd());
  const unsigned cmf = byteAt(in, 0), flg = byteAt(in, 1);
  // The low four bits name the method and the high four the window size, at most 7 for 32 KB. Both
  // bytes read as one big-endian number must be divisible by 31: 0x789c is 30876 = 31 * 996.
  if ((cmf & 0x0f) != Z_DEFLATED || (cmf >> 4) > 7 || (cmf << 8 | flg) % 31 != 0) {
    return Fail("zlib: invalid header");
  }
  if (flg & 0x20) return Fail("zlib: invalid dictionary");
  return {};
}

Result<Grid> readClassic(std::string_view file, Layout layout, size_t header) {
  // An exact match, so decoding cannot run past the file and surplus bytes are refused. For P1
  // this is 7 + 10000 * 10 = 100007 bytes.
  if (file.size() != header + kClassicTiles * layout.record()) return Fail(notAMap());
  std::vector<Tile> tiles;
  tiles.reserve(kClassicTiles);
  decodeRecords(reinterpret_cast<const uint8_t*>(file.data()) + header, kClassicTiles, layout, tiles);
  Grid grid(0, 0, std::move(tiles));
  grid.SetRain(byteAt(file, 6) != 0);
  return grid;
}

Result<Grid> readP4(std::string_view file) {
  if (file.size() < kP4Header) return Fail(notAMap());
  const Layout layout{byteAt(file, 7), byteAt(file, 8)};
  if (layout.layers < 1 || layout.layers > kTileLayers) return Fail(layersError(layout.layers));
  if (layout.graphic != 2 && layout.graphic != 4) {
    return Fail("a map grid of graphics of {} bytes", layout.graphic);
  }
  const size_t width = u16At(file, 9), height = u16At(file, 11);
  if (width < 1 || width > kMaxMapSide || height < 1 || height > kMaxMapSide) {
    return Fail("a map grid of {}x{} tiles", width, height);
  }
  const std::string_view stream = file.substr(kP4Header);
  TRY_VOID(checkZlibHeader(stream).transform_error(Wrap("map grid")));

  const size_t rowBytes = width * layout.record();
  // An upper bound on the rows the stream can fill, plus one for a part row. A 100-byte stream
  // yields at most 103200 bytes; with rows of 4096 * 26 = 106496 bytes that reserves one row,
  // whatever height is claimed.
  const size_t plausibleRows = stream.size() * kMaxInflateRatio / rowBytes + 1;
  std::vector<Tile> tiles;
  tiles.reserve(std::min(height, plausibleRows) * width);
  std::vector<uint8_t> row(rowBytes);
  Inflater inflater(stream);
  // Counts from 1 because the number goes into the error text.
  for (size_t y = 1; y <= height; ++y) {
    TRY_VOID(inflater.Fill(row.data(), rowBytes).transform_error([y](const Error& e) {
      return Wrapf(e, "map grid: row {}", y);
    }));
    decodeRecords(row.data(), width, layout, tiles);
  }
  // AtEnd also answers false for a bad checksum or a missing stream end, so those give this
  // message too.
  if (!inflater.AtEnd()) return Fail("map grid: more tiles than its size");

  // A 100 by 100 map is stored with sizes 0, so it is the same classic grid that P1 to P3 produce.
  const bool classic = width == size_t(kClassicSize) && height == size_t(kClassicSize);
  Grid grid(classic ? 0 : int64_t(width), classic ? 0 : int64_t(height), std::move(tiles));
  grid.SetRain(byteAt(file, 6) != 0);
  return grid;
}

Result<Grid> readAny(std::string_view file) {
  const bool magic = file.substr(0, 4) == kMagic;
  // The size test comes first because substr throws when its start lies past the end of the view.
  const std::string_view version = file.size() >= 6 ? file.substr(4, 2) : std::string_view();
  if (file.size() >= 7 && magic && version == "P4") return readP4(file);
  if (file.size() >= 8 && magic && version == "P1") return readClassic(file, {4, 2}, kClassicHeader - 1);
  if (file.size() >= 9 && magic && (version == "P2" || version == "P3")) {
    const Layout layout{byteAt(file, 7), version == "P2" ? size_t(2) : size_t(4)};
    // Checked before readClassic compares lengths, so a bad layer count gets its own message
    // instead of a size mismatch.
    if (layout.layers < 1 || layout.layers > kTileLayers) return Fail(layersError(layout.layers));
    return readClassic(file, layout, kClassicHeader);
  }
  return Fail(notAMap());
}

}  // namespace

uint64_t TilesOf(std::string_view file) {
  if (file.size() < 7 || file.substr(0, 4) != kMagic) return 0;
  const std::string_view version = file.substr(4, 2);
  if (version == "P1" || version == "P2" || version == "P3") return kClassicTiles;
  if (version != "P4" || file.size() < kP4Header) return 0;
  const size_t width = u16At(file, 9), height = u16At(file, 11);
  if (width < 1 || width > kMaxMapSide || height < 1 || height > kMaxMapSide) return 0;
  return uint64_t{width} * height;
}

Result<Grid> ReadGrid(std::string_view file, std::shared_ptr<const Shape> shape) {
  TRY(Grid grid, readAny(file));
  grid.SetShape(std::move(shape));
  return grid;
}

std::string EncodeGrid(const Grid& grid) {
  Layout layout;
  // The shape decides how many layers are written: 2 become 4, and more than 6 become 6. Graphics
  // in tile layers above that count are left out.
  layout.layers = std::clamp<size_t>(grid.Layers().size(), 4, kTileLayers);
  const bool classic = grid.Width() == kClassicSize && grid.Height() == kClassicSize;
  const size_t width = classic ? size_t(kClassicSize) : uint16_t(grid.Width());
  const size_t height = classic ? size_t(kClassicSize) : uint16_t(grid.Height());
  const size_t count = width * height;
  const size_t stored = std::min(count, grid.TileCount());
  // Reads through the overlay but not through At, which would answer blocked for every tile of a
  // grid that is not whole. AtIndex does no check, so `stored` is what keeps it in range.
  auto tileAt = [&](size_t i) { return i < stored ? grid.AtIndex(i) : Tile{}; };

  // Looks for one graphic that needs more than 16 bits, in the written layers alone: 65535 still
  // fits, 65536 does not. The raw tiles will do, as the overlay changes nothing but the blocked
  // flag.
  for (size_t i = 0; i < stored && layout.graphic == 2; ++i) {
    const auto& layers = grid.Tiles()[i].Layers;
    if (std::any_of(layers.begin(), layers.begin() + layout.layers, [](uint32_t g) { return g >= 65536; })) {
      layout.graphic = 4;
    }
  }

  std::string out;
  if (classic) {
    // P1 has no layer byte, so it can stand for nothing but four layers of 2-byte graphics. Five
    // or six such layers need P2, and 4-byte graphics need P3.
    const bool p1 = layout.graphic == 2 && layout.layers == 4;
    const size_t header = p1 ? kClassicHeader - 1 : kClassicHeader;
    out.resize(header + count * layout.record());
    std::memcpy(out.data(), kMagic.data(), kMagic.size());
    out[4] = 'P';
    out[5] = layout.graphic == 4 ? '3' : p1 ? '1' : '2';
    out[6] = grid.Rain() ? 1 : 0;
    if (!p1) out[7] = static_cast<char>(layout.layers);
    auto* records = reinterpret_cast<uint8_t*>(out.data()) + header;
    for (size_t i = 0; i < count; ++i) encodeRecord(tileAt(i), layout, records + i * layout.record());
    return out;
  }

  const size_t rowBytes = width * layout.record();
  z_stream z{};
  if (deflateInit2(&z, kZlibLevel, Z_DEFLATED, kZlibWindowBits, kZlibMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  out.resize(kP4Header + deflateBound(&z, static_cast<uLong>(count * layout.record())));
  std::memcpy(out.data(), kMagic.data(), kMagic.size());
  const uint8_t header[] = {'P',
                            '4',
                            uint8_t(grid.Rain() ? 1 : 0),
                            uint8_t(layout.layers),
                            uint8_t(layout.graphic),
                            uint8_t(width),
                            uint8_t(width >> 8),
                            uint8_t(height),
                            uint8_t(height >> 8)};
  std::memcpy(out.data() + 4, header, sizeof header);
  z.next_out = reinterpret_cast<Bytef*>(out.data()) + kP4Header;
  z.avail_out = static_cast<uInt>(out.size() - kP4Header);
  std::vector<uint8_t> row(rowBytes);
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x)
      encodeRecord(tileAt(y * width + x), layout, row.data() + x * layout.record());
    // deflate moves next_in forward, so it is set again for each row. With enough output room a
    // call takes in the whole row, which lets the next one reuse the buffer.
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(rowBytes);
    deflate(&z, Z_NO_FLUSH);  // the output is sized by deflateBound: it never runs out
  }
  // Flushes what zlib still holds and writes the final block and checksum; total_out is the true
  // length only after this.
  deflate(&z, Z_FINISH);
  out.resize(kP4Header + z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace tarvik::grid
