/*
 * Fills a game folder with pipes, sockets, devices, links and sparse files, and checks that
 * confined opens, tree reads and plain reads refuse them with the right kind or keep to their
 * limits. Time is part of what is checked: calls that might block or read too much are measured
 * against one second. Where a pipe is opened, a PipeRescue has to be running first, so that a
 * blocked open ends and the test can report it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <functional>

#include "foundation/files/confined.h"
#include "foundation/files/disk_tree.h"
#include "foundation/files/file.h"
#include "foundation/files/posix/odd_files.h"
#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

using Clock = std::chrono::steady_clock;
using testing::MakePipe;
using testing::MakeSparse;
using testing::PipeRescue;

class NotRegularTest : public TestFolder {
 public:
  // "outside" lies beside the game folder and really exists, so refusing a link to "../outside"
  // cannot come from a missing target.
  void SetUp() override { put("outside", "secret"), put("game/ok", "fine"); }
  Path game() const { return root() / "game"; }
};

struct Hostile {
  const char* name;
  // Called in the loop with the running fixture, so an odd file is made only when its row's turn
  // comes.
  std::function<void(NotRegularTest&)> make;
  // The kind and text the confined opener gives, and the kind a plain open of the path gives.
  const ErrorKind* beneath;
  // Expected in full from both OpenBeneath and the tree's ReadFile, which name the file relative
  // to the folder.
  const char* text;
  // Null where the plain open is not checked, as for "out", whose link ends at an ordinary file.
  const ErrorKind* plain;
};

TEST_F(NotRegularTest, RefusesWhatIsNotARegularFileAtOnceAndNamesIt) {
  // "zero" gives two kinds: the confined open stops at the link because it leads out, while the
  // plain open follows it and finds a device.
  const Hostile cases[] = {
      {"pipe", [](NotRegularTest& t) { MakePipe(t.game() / "pipe"); }, &kNotRegular,
       "open pipe: a named pipe, not a regular file", &kNotRegular},
      {"sock", [](NotRegularTest& t) { testing::MakeSocket(t.game() / "sock"); }, &kNotRegular,
       "open sock: a socket, not a regular file", &kNotRegular},
      {"zero", [](NotRegularTest& t) { std::filesystem::create_symlink("/dev/zero", t.game() / "zero"); },
       &kOutside, "open zero: leads outside its folder", &kNotRegular},
      {"folder", [](NotRegularTest& t) { std::filesystem::create_directory(t.game() / "folder"); },
       &kNotRegular, "open folder: a folder, not a regular file", &kNotRegular},
      {"out", [](NotRegularTest& t) { std::filesystem::create_symlink("../outside", t.game() / "out"); },
       &kOutside, "open out: leads outside its folder", nullptr},
  };
  for (const Hostile& row : cases) {
    SCOPED_TRACE(row.name);
    row.make(*this);
    // Must stand before the opens, since a blocked open would never reach a later line. Its
    // destructor wakes the waiting thread, so a row that passes does not spend the two seconds.
    const PipeRescue rescue(game() / row.name);
    const auto start = Clock::now();
    const auto opened = OpenBeneath(game(), row.name);
    const auto read = DiskTree(game()).ReadFile(row.name);
    const auto plain = Read(game() / row.name);
    // One bound covers all three opens. It is below the two seconds after which the rescue acts,
    // so an open that had to be rescued still fails here.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    ASSERT_FALSE(opened.has_value());
    EXPECT_TRUE(opened.error().Is(*row.beneath)) << opened.error().Text();
    EXPECT_EQ(opened.error().Text(), row.text);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().Text(), row.text);
    if (row.plain != nullptr) {
      ASSERT_FALSE(plain.has_value());
      EXPECT_TRUE(plain.error().Is(*row.plain)) << plain.error().Text();
      // The plain open was given the whole path and must name it, unlike the relative name in
      // row.text.
      EXPECT_NE(plain.error().Text().find(ToUtf8(game() / row.name)), std::string::npos);
    }
  }
}

TEST_F(NotRegularTest, EveryWayOfOpeningRefusesAPipeAtOnce) {
  MakePipe(game() / "pipe");
  const PipeRescue rescue(game() / "pipe");
  const Path pipe = game() / "pipe";
  const DiskTree tree(game());
  const struct {
    const char* name;
    // The ways return different value types; transform drops the value and passes an error on
    // unchanged, so that all fit one signature.
    std::function<Result<void>()> open;
  } ways[] = {
      {"File::Open", [&] { return File::Open(pipe).transform([](auto&&) {}); }},
      {"Read", [&] { return Read(pipe).transform([](auto&&) {}); }},
      {"Read with a limit", [&] { return Read(pipe, 10).transform([](auto&&) {}); }},
      {"OpenBeneath", [&] { return OpenBeneath(game(), "pipe").transform([](auto&&) {}); }},
      {"ReadBeneath", [&] { return ReadBeneath(game(), "pipe", 10).transform([](auto&&) {}); }},
      {"ReadHeadBeneath", [&] { return ReadHeadBeneath(game(), "pipe", 10).transform([](auto&&) {}); }},
      {"a tree's ReadFile", [&] { return tree.ReadFile("pipe").transform([](auto&&) {}); }},
      {"a tree's ReadHead", [&] { return tree.ReadHead("pipe", 10).transform([](auto&&) {}); }},
  };
  for (const auto& way : ways) {
    const auto start = Clock::now();
    const Result<void> opened = way.open();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << way.name;
    ASSERT_FALSE(opened.has_value()) << way.name;
    EXPECT_TRUE(opened.error().Is(kNotRegular)) << way.name << ": " << opened.error().Text();
  }
}

TEST_F(NotRegularTest, ADeviceInsideTheFolderIsRefusedUnread) {
  // A device of the zero kind inside the folder, where the test may make one; else a link to it.
  if (::mknod((game() / "dev").c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0)
    std::filesystem::create_symlink("/dev/zero", game() / "dev");
  const auto read = ReadBeneath(game(), "dev", 1 << 20);
  ASSERT_FALSE(read.has_value());
  // A link to the device leads out; the device itself is not a regular file.
  EXPECT_TRUE(read.error().Is(kNotRegular) || read.error().Is(kOutside)) << read.error().Text();
  // A plain read follows a link, so the kind is the same whether "dev" is the device or a link to
  // it.
  EXPECT_TRUE(Read(game() / "dev").error().Is(kNotRegular));
}

TEST_F(NotRegularTest, ALimitIsKeptBeforeReadingAndWhileReading) {
  // The size is 4 GiB, 4294967296 bytes; shifting an int64_t keeps it from overflowing an int.
  // Reading all of it would take far longer than refusing it by its size.
  MakeSparse(game() / "huge", int64_t{4} << 30);
  put("game/nine", "123456789");
  const auto start = Clock::now();
  const auto huge = ReadBeneath(game(), "huge", 1 << 20);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  ASSERT_FALSE(huge.has_value());
  EXPECT_TRUE(huge.error().Is(kTooLarge));
  // The limit 1 << 20 is 1048576, and the text gives it in bytes.
  EXPECT_EQ(huge.error().Text(), "read huge: more than 1048576 bytes");
  EXPECT_TRUE(DiskTree(game()).ReadFile("huge", 1 << 20).error().Is(kTooLarge));
  EXPECT_TRUE(Read(game() / "huge", 1 << 20).error().Is(kTooLarge));

  // The limit is inclusive: nine bytes pass with 9 and fail with 8.
  EXPECT_EQ(ReadBeneath(game(), "nine", 9).value(), "123456789");
  EXPECT_TRUE(ReadBeneath(game(), "nine", 8).error().Is(kTooLarge));
  EXPECT_EQ(ReadBeneath(game(), "ok", 100).value(), "fine");
}

TEST_F(NotRegularTest, AHeadIsReadWithoutTheBody) {
  MakeSparse(game() / "huge", int64_t{4} << 30);
  const auto start = Clock::now();
  // A hole in a sparse file reads as zero bytes, so the head is eight NULs rather than an empty
  // string.
  EXPECT_EQ(ReadHeadBeneath(game(), "huge", 8).value(), std::string(8, '\0'));
  EXPECT_EQ(DiskTree(game()).ReadHead("huge", 8).value(), std::string(8, '\0'));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  // A count beyond the end is no error: the four bytes there are come back.
  EXPECT_EQ(ReadHeadBeneath(game(), "ok", 100).value(), "fine");
  MakePipe(game() / "pipe");
  const PipeRescue rescue(game() / "pipe");
  EXPECT_TRUE(ReadHeadBeneath(game(), "pipe", 8).error().Is(kNotRegular));
}

TEST_F(NotRegularTest, AnOpenedFileReadsAsAnyOther) {
  // The descriptor is handed on blocking: a read of a regular file sees all of it.
  put("game/long", std::string(300'000, 'x'));
  auto file = OpenBeneath(game(), "long");
  ASSERT_TRUE(file.has_value());
  // The limit equals the file's size, so the read must succeed, and a read that stopped early
  // would show as a smaller size.
  EXPECT_EQ(ReadWhole(*file, 300'000).value().size(), 300'000u);
  // Only links that lead out are refused; this one points at "ok" in the same folder.
  std::filesystem::create_symlink("ok", game() / "inside");
  EXPECT_EQ(ReadBeneath(game(), "inside", 10).value(), "fine");
}

}  // namespace
}  // namespace tarvik::files
