#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "foundation/files/confined.h"
#include "foundation/files/disk_tree.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

using Clock = std::chrono::steady_clock;

// Should an open wait on a named pipe after all, this opens the pipe's other end after two
// seconds so that the test fails on its time instead of hanging.
class PipeRescue {
 public:
  explicit PipeRescue(Path pipe)
      : thread_([this, pipe = std::move(pipe)] {
          std::unique_lock lock(mutex_);
          if (done_.wait_for(lock, std::chrono::seconds(2), [this] { return finished_; })) return;
          const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
          if (fd >= 0) ::close(fd);
        }) {}
  ~PipeRescue() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::jthread thread_;
};

class NotRegularTest : public TestFolder {
 public:
  void SetUp() override { put("outside", "secret"), put("game/ok", "fine"); }
  Path game() const { return root() / "game"; }

  void makePipe(std::string_view name) { ASSERT_EQ(::mkfifo((game() / name).c_str(), 0644), 0); }
  void makeSocket(std::string_view name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = ToUtf8(game() / name);
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    sockets_.push_back(fd);
  }
  // A device of the zero kind inside the folder, when the tests may make one; else a link to it.
  void makeDevice(std::string_view name) {
    if (::mknod((game() / name).c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0)
      std::filesystem::create_symlink("/dev/zero", game() / name);
  }
  void makeSparse(std::string_view name, int64_t size) {
    const int fd = ::open((game() / name).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }
  ~NotRegularTest() override {
    for (const int fd : sockets_) ::close(fd);
  }

 private:
  std::vector<int> sockets_;
};

struct Hostile {
  const char* name;
  std::function<void(NotRegularTest&)> make;
  // The kind and text the confined opener gives, and the kind a plain open of the path gives.
  const ErrorKind* beneath;
  const char* text;
  const ErrorKind* plain;
};

TEST_F(NotRegularTest, RefusesWhatIsNotARegularFileAtOnceAndNamesIt) {
  const Hostile cases[] = {
      {"pipe", [](NotRegularTest& t) { t.makePipe("pipe"); }, &kNotRegular,
       "open pipe: a named pipe, not a regular file", &kNotRegular},
      {"sock", [](NotRegularTest& t) { t.makeSocket("sock"); }, &kNotRegular,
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
    const PipeRescue rescue(game() / row.name);
    const auto start = Clock::now();
    const auto opened = OpenBeneath(game(), row.name);
    const auto read = DiskTree(game()).ReadFile(row.name);
    const auto plain = Read(game() / row.name);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    ASSERT_FALSE(opened.has_value());
    EXPECT_TRUE(opened.error().Is(*row.beneath)) << opened.error().Text();
    EXPECT_EQ(opened.error().Text(), row.text);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().Text(), row.text);
    if (row.plain != nullptr) {
      ASSERT_FALSE(plain.has_value());
      EXPECT_TRUE(plain.error().Is(*row.plain)) << plain.error().Text();
      EXPECT_NE(plain.error().Text().find(ToUtf8(game() / row.name)), std::string::npos);
    }
  }
}

TEST_F(NotRegularTest, ADeviceInsideTheFolderIsRefusedUnread) {
  makeDevice("dev");
  const auto read = ReadBeneath(game(), "dev", 1 << 20);
  ASSERT_FALSE(read.has_value());
  // A link to the device leads out; the device itself is not a regular file.
  EXPECT_TRUE(read.error().Is(kNotRegular) || read.error().Is(kOutside)) << read.error().Text();
  EXPECT_TRUE(Read(game() / "dev").error().Is(kNotRegular));
}

TEST_F(NotRegularTest, ALimitIsKeptBeforeReadingAndWhileReading) {
  makeSparse("huge", int64_t{4} << 30);
  put("game/nine", "123456789");
  const auto start = Clock::now();
  const auto huge = ReadBeneath(game(), "huge", 1 << 20);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  ASSERT_FALSE(huge.has_value());
  EXPECT_TRUE(huge.error().Is(kTooLarge));
  EXPECT_EQ(huge.error().Text(), "read huge: more than 1048576 bytes");
  EXPECT_TRUE(DiskTree(game()).ReadFile("huge", 1 << 20).error().Is(kTooLarge));
  EXPECT_TRUE(Read(game() / "huge", 1 << 20).error().Is(kTooLarge));

  EXPECT_EQ(ReadBeneath(game(), "nine", 9).value(), "123456789");
  EXPECT_TRUE(ReadBeneath(game(), "nine", 8).error().Is(kTooLarge));
  EXPECT_EQ(ReadBeneath(game(), "ok", 100).value(), "fine");
}

TEST_F(NotRegularTest, AHeadIsReadWithoutTheBody) {
  makeSparse("huge", int64_t{4} << 30);
  const auto start = Clock::now();
  EXPECT_EQ(ReadHeadBeneath(game(), "huge", 8).value(), std::string(8, '\0'));
  EXPECT_EQ(DiskTree(game()).ReadHead("huge", 8).value(), std::string(8, '\0'));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(ReadHeadBeneath(game(), "ok", 100).value(), "fine");
  makePipe("pipe");
  const PipeRescue rescue(game() / "pipe");
  EXPECT_TRUE(ReadHeadBeneath(game(), "pipe", 8).error().Is(kNotRegular));
}

TEST_F(NotRegularTest, AnOpenedFileReadsAsAnyOther) {
  // The descriptor is handed on blocking: a read of a regular file sees all of it.
  put("game/long", std::string(300'000, 'x'));
  auto file = OpenBeneath(game(), "long");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(ReadWhole(*file, 300'000).value().size(), 300'000u);
  std::filesystem::create_symlink("ok", game() / "inside");
  EXPECT_EQ(ReadBeneath(game(), "inside", 10).value(), "fine");
}

}  // namespace
}  // namespace tarvik::files
