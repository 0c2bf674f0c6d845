#include "foundation/files/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace tarvik::files {
namespace {

// Gives a text in pieces of at most `piece` bytes, then fails once when `failing`, else ends.
class PieceReader final : public Reader {
 public:
  PieceReader(std::string text, size_t piece, bool failing = false)
      : text_(std::move(text)), piece_(piece), failing_(failing) {}
  Result<size_t> Read(std::span<std::byte> buffer) override {
    ++calls;
    const size_t n = std::min({buffer.size(), piece_, text_.size() - at_});
    if (n == 0 && failing_) return Fail(kClosed, "gone");
    std::memcpy(buffer.data(), text_.data() + at_, n);
    at_ += n;
    return n;
  }
  int calls = 0;

 private:
  std::string text_;
  size_t piece_, at_ = 0;
  bool failing_;
};

std::string pattern(size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return out;
}

// Whole texts around the first room and its doublings, in pieces large and small, with a guess
// of the size that is right, short or none.
TEST(ReadAll, ReadsEveryByteWhateverThePieces) {
  struct Case {
    size_t size, piece, expected;
  } const cases[] = {
      {0, 64, 0},
      {1, 1, 0},
      {4095, 4096, 0},
      {4096, 4096, 0},
      {4097, 1000, 0},
      {100'000, 3, 0},
      {100'000, 1 << 20, 100'000},
      {100'000, 1 << 20, 10},
      {8192, 8192, 0},
  };
  for (const Case& c : cases) {
    const std::string text = pattern(c.size);
    PieceReader reader(text, c.piece);
    const auto all = ReadAll(reader, c.size, c.expected);
    ASSERT_TRUE(all.has_value()) << c.size << " in " << c.piece << ": " << all.error().Text();
    EXPECT_EQ(*all, text) << c.size << " in " << c.piece;
  }
}

TEST(ReadAll, RefusesMoreThanTheLimitAndPassesErrorsOn) {
  for (const size_t size : {size_t{1}, size_t{4096}, size_t{4097}, size_t{50'000}}) {
    PieceReader reader(pattern(size), 1 << 20);
    const auto over = ReadAll(reader, size - 1);
    ASSERT_FALSE(over.has_value()) << size;
    EXPECT_TRUE(over.error().Is(kTooLarge)) << size;
    EXPECT_EQ(over.error().Text(), fmt::format("files: more than {} bytes", size - 1));
  }
  // A guess far above the limit does not make the reader be asked for more than one byte past it.
  PieceReader small(pattern(10), 1 << 20);
  EXPECT_EQ(ReadAll(small, 10, size_t{1} << 40).value(), pattern(10));

  PieceReader failing(pattern(5000), 700, true);
  const auto failed = ReadAll(failing);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().Is(kClosed));
}

// The reader is handed the whole room left, not a fixed piece: a large text takes few calls.
TEST(ReadAll, HandsTheReaderTheWholeRoom) {
  PieceReader reader(pattern(1 << 20), size_t{1} << 30);
  ASSERT_EQ(ReadAll(reader).value().size(), size_t{1} << 20);
  EXPECT_LE(reader.calls, 10);  // 4 KiB doubled up to 1 MiB, and the end

  PieceReader guessed(pattern(1 << 20), size_t{1} << 30);
  ASSERT_EQ(ReadAll(guessed, size_t{1} << 20, size_t{1} << 20).value().size(), size_t{1} << 20);
  EXPECT_EQ(guessed.calls, 2);  // the whole text, then its end
}

}  // namespace
}  // namespace tarvik::files
