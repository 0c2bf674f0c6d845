/*
 * Writes small bases and mods to disk for tests and makes map files for them. The two builders
 * gather lines and files in memory through calls that chain, and nothing reaches the disk before
 * Build, which puts the manifest together and writes everything out. A base is then scanned and
 * gets its listing; a mod does not. The largest map is instead assembled byte by byte, with a
 * hand-made zlib stream, so its unpacked cells never exist in memory.
 */
#include "support/bases.h"

#include "foundation/files/file.h"
#include "model/base/listing.h"
#include "model/grid/map_file.h"

namespace tarvik::testsupport {

namespace {

// Stops at the first error and leaves the files written so far in place. Parent folders are made
// first, so relative paths may be nested.
Result<void> writeAll(const files::Path& dir, const std::map<std::string, std::string>& found) {
  for (const auto& [relative, bytes] : found) {
    const files::Path path = dir / files::FromUtf8(relative).make_preferred();
    TRY_VOID(files::MakeFolders(path.parent_path()));
    TRY_VOID(files::WriteInPlace(path, bytes));
  }
  return {};
}

void appendLines(std::string& to, std::string_view lines) { to.append(lines) += '\n'; }

constexpr std::string_view kAnim =
    R"({"graphics": {"1": {"sheet": 1, "w": 32, "h": 32}, "2": {"sheet": 1, "x": 32, "w": 32, "h": 32}}})";
constexpr std::string_view kTexts =
    "tips = [\"base tip\"]\nwounds = [\"scratch\"]\n\n[notices.hit]\ntone = \"fight\"\ntext = "
    "\"hit\"\n\n[body.head]\nmine = \"your head\"\n\n[seen]\nnewbie = \"new\"\ncitizen = \"citizen\"\n";

}  // namespace

std::string MapFile(int64_t w, int64_t h) { return grid::EncodeGrid(grid::Grid::Sized(w, h)); }

namespace {

// Bits in the order deflate packs them: from the low bit of each byte up.
class BitWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) put((value >> i) & 1);
  }
  // A Huffman code, which deflate sends from its high bit down.
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) put((code >> i) & 1);
  }
  std::string Finish() {
    // The last byte may be partly filled; its unused high bits stay zero. The buffer is moved out,
    // so the writer is spent after this.
    if (used_ > 0) out_.push_back(char(current_));
    return std::move(out_);
  }

 private:
  void put(uint32_t bit) {
    // For example, the bits 1, 1, 0 of the block header and then the literal's 0, 0, 1, 1, 0 fill
    // one byte as 0x63.
    current_ |= bit << used_;
    if (++used_ == 8) {
      out_.push_back(char(current_));
      current_ = 0;
      used_ = 0;
    }
  }
  std::string out_;
  uint32_t current_ = 0;
  int used_ = 0;
};

// A zlib stream of n zero bytes: one literal zero, then copies of 258 bytes at distance 1, then
// literal zeros for the rest; the fixed codes are those of RFC 1951, 3.2.6.
std::string zeroStream(uint64_t n) {
  BitWriter bits;
  bits.Bits(1, 1);  // the last block
  bits.Bits(1, 2);  // fixed codes
  constexpr uint32_t kLiteralZero = 0x30, kLength258 = 0xC5, kEnd = 0;
  bits.Code(kLiteralZero, 8);
  // n must be at least 1, since the first zero is already written and the subtraction is unsigned.
  uint64_t left = n - 1;
  // For n = 600, 599 are left: two copies take 516 and 83 literals follow. A copy costs 13 bits,
  // as neither code has extra bits.
  for (; left >= 258; left -= 258) {
    bits.Code(kLength258, 8);
    bits.Code(0, 5);  // distance 1
  }
  for (; left > 0; --left) bits.Code(kLiteralZero, 8);
  bits.Code(kEnd, 7);
  std::string out = std::string("\x78\x01") + bits.Finish();
  constexpr uint64_t kAdlerBase = 65521;
  // Adler-32 keeps two sums. The low one starts at 1 and zeros leave it there; the high one adds
  // it once per byte, giving n modulo 65521.
  const uint32_t adler = uint32_t((n % kAdlerBase) << 16 | 1);  // the sums of n zeros
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(adler >> shift));
  return out;
}

}  // namespace

std::string LargestMapFile() {
  constexpr uint16_t kSide = 4096;
  constexpr uint64_t kRecord = 2 + 6 * 4;
  // The zero is appended as a char because a string literal would end at it. Each side goes low
  // byte first: 4096 becomes 0x00, 0x10.
  std::string file = std::string("SKRMP4") + char(0) + char(6) + char(4) + char(kSide & 0xff) +
                     char(kSide >> 8) + char(kSide & 0xff) + char(kSide >> 8);
  // 4096 * 4096 cells of 26 bytes make 436,207,616 zeros, packed into under 3 MB.
  return file + zeroStream(uint64_t{kSide} * kSide * kRecord);
}

BaseBuilder::BaseBuilder(files::Path dir, std::string id, std::string version)
    : dir_(std::move(dir)), id_(std::move(id)), version_(std::move(version)) {}

BaseBuilder& BaseBuilder::Top(std::string_view lines) { return appendLines(top_, lines), *this; }
BaseBuilder& BaseBuilder::Assets(std::string_view lines) { return appendLines(assets_, lines), *this; }
BaseBuilder& BaseBuilder::Tables(std::string_view tables) { return appendLines(tables_, tables), *this; }
BaseBuilder& BaseBuilder::File(std::string relative, std::string bytes) {
  // A later call with the same path replaces the bytes, so a test can call Content first and then
  // swap one of its files.
  files_[std::move(relative)] = std::move(bytes);
  return *this;
}

BaseBuilder& BaseBuilder::Content() {
  File("shared/anim.json", std::string(kAnim));
  File("shared/maps/1.map", MapFile(3, 2));
  File("shared/maps/2.map", MapFile(3, 2));
  return File("text/es.toml", std::string(kTexts));
}

Result<files::Path> BaseBuilder::Build() const {
  std::string manifest = fmt::format("id = \"{}\"\nversion = \"{}\"\nname = \"Demo\"\n", id_, version_);
  // The default is added only when the caller's lines do not contain the word, as TOML forbids
  // defining a key twice.
  if (top_.find("engine") == std::string::npos) manifest += "engine = \">=1.0, <2.0\"\n";
  // The order matters: in TOML a key belongs to the table header above it, so the top lines must
  // precede [assets] and the caller's tables come last.
  manifest += top_ + "\n[assets]\n";
  if (assets_.find("mode") == std::string::npos) manifest += "mode = \"bundled\"\n";
  manifest += assets_ + "\n" + tables_;
  std::map<std::string, std::string> all = files_;
  // try_emplace lets a base.toml given through File win over the composed one.
  all.try_emplace("base.toml", manifest);
  TRY_VOID(writeAll(dir_, all));
  TRY(const base::Files listing, base::Scan(dir_));
  TRY_VOID(base::Write(listing, dir_));
  return dir_;
}

ModBuilder::ModBuilder(files::Path dir, std::string id, std::string version, std::string base,
                       std::string baseRange)
    : dir_(std::move(dir)),
      id_(std::move(id)),
      version_(std::move(version)),
      base_(std::move(base)),
      baseRange_(std::move(baseRange)) {}

ModBuilder& ModBuilder::Top(std::string_view lines) { return appendLines(top_, lines), *this; }
ModBuilder& ModBuilder::File(std::string relative, std::string bytes) {
  files_[std::move(relative)] = std::move(bytes);
  return *this;
}

Result<files::Path> ModBuilder::Build() const {
  std::map<std::string, std::string> all = files_;
  // The top lines stand before [base] so that they stay top-level keys; a mod.toml given through
  // File takes precedence here too.
  all.try_emplace("mod.toml",
                  fmt::format("id = \"{}\"\nversion = \"{}\"\nlicense = \"CC0\"\n{}\n[base]\nid = \"{}\"\n"
                              "version = \"{}\"\n",
                              id_, version_, top_, base_, baseRange_));
  TRY_VOID(writeAll(dir_, all));
  return dir_;
}

}  // namespace tarvik::testsupport
