/*
 * Puts things that are not ordinary small files where ReadDelta looks for a delta, and checks that
 * each ends quickly in an error of the right kind and text. denseList supplies texts of an exact
 * size, used one byte over the cap, where reading must fail, and at the cap, where it must
 * succeed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/posix/odd_files.h"
#include "foundation/files/test_folder.h"
#include "model/stack/delta.h"

namespace tarvik::stack {
namespace {

using files::testing::MakePipe;
using files::testing::MakeSparse;

constexpr std::string_view kName = "data/graphics.delta.toml";

// A delta of one list as dense as TOML can write it ("0,0,0,"), of exactly `size` bytes.
std::string denseList(size_t size) {
  // The 5 bytes kept back are room for one more "0,", the closing "0]" and at least one newline.
  // For size 32 the head of 25 bytes takes two "0," to reach 29, "0]" makes 31 and one newline
  // fills the rest. A size below 27 would cut the text short.
  std::string text = "[[add]]\nid = 1\nframes = [";
  while (text.size() + 5 <= size) text += "0,";
  text += "0]";
  text.resize(size, '\n');
  return text;
}

class DeltaOddFiles : public files::TestFolder {
 public:
  files::Path file() const { return root() / kName; }
  // Returns void because ASSERT_TRUE needs it; a failure leaves this method only, and the calling
  // test goes on.
  void write(std::string_view text) const { ASSERT_TRUE(files::WriteInPlace(file(), text)); }
};

struct Row {
  const char* name;
  std::function<void(const DeltaOddFiles&)> make;
  const ErrorKind* kind;
  std::string text;
};

TEST_F(DeltaOddFiles, ReadingEndsAtOnceInAnErrorNamingTheFile) {
  const std::string tooLarge = fmt::format("read {}: more than {} bytes", kName, files::kTomlCap);
  // The link to a device is expected to fail for leading outside, not for being no regular file.
  // The 4 GiB are computed as int64_t, since 4 << 30 does not fit a 32-bit int.
  const Row rows[] = {
      {"pipe in place of the delta", [](auto& t) { MakePipe(t.file()); }, &files::kNotRegular,
       fmt::format("open {}: a named pipe, not a regular file", kName)},
      {"delta linked to an endless device",
       [](auto& t) { std::filesystem::create_symlink("/dev/zero", t.file()); }, &files::kOutside,
       fmt::format("open {}: leads outside its folder", kName)},
      {"delta of 4 GiB that holds nothing", [](auto& t) { MakeSparse(t.file(), int64_t{4} << 30); },
       &files::kTooLarge, tooLarge},
      {"dense list one byte over the cap", [](auto& t) { t.write(denseList(files::kTomlCap + 1)); },
       &files::kTooLarge, tooLarge},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs the delta's name free, so what the row before made there is removed first.
    std::filesystem::remove_all(root() / "data");
    std::filesystem::create_directories(root() / "data");
    row.make(*this);
    const files::testing::PipeRescue rescue(root() / kName);
    const auto start = std::chrono::steady_clock::now();
    const auto read = ReadDelta(root(), "graphics");
    // The time limit catches a read that waits on the pipe or works through the 4 GiB before it
    // fails.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().Is(*row.kind)) << read.error().Text();
    EXPECT_EQ(read.error().Text(), row.text);
  }
}

TEST_F(DeltaOddFiles, ADenseDeltaAtTheCapStillReads) {
  const std::string text = denseList(files::kTomlCap);
  ASSERT_EQ(text.size(), files::kTomlCap);
  std::filesystem::create_directories(root() / "data");
  write(text);
  const auto read = ReadDelta(root(), "graphics");
  ASSERT_TRUE(read.has_value()) << read.error().Text();
  ASSERT_EQ(read.value()->Add.size(), 1u);
  const json::Value* frames = read.value()->Add[0].Find("frames");
  ASSERT_NE(frames, nullptr);
  // The head of the text has no "0", so the zeros counted are exactly the items of the list.
  EXPECT_EQ(frames->Items().size(), size_t(std::count(text.begin(), text.end(), '0')));
}

}  // namespace
}  // namespace tarvik::stack
