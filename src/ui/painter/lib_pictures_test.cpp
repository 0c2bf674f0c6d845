#include "ui/painter/lib_pictures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace tarvik::painter {
namespace {

using namespace std::chrono_literals;

// A load function whose reads wait for the test to let them through, counting each name asked
// for (as soon as the reader asks, before the gate lets it through) and each name read.
struct Gate {
  std::mutex mu;
  std::condition_variable changed;
  int open = 0;  // reads allowed
  size_t asked = 0;
  std::vector<std::string> read;

  LibPictures::Load load(int side) {
    return [this, side](std::string_view name) -> Result<image::Picture> {
      std::unique_lock lock(mu);
      ++asked;
      changed.wait(lock, [&] { return open > 0; });
      --open;
      read.emplace_back(name);
      changed.notify_all();
      if (name.find("broken") != std::string_view::npos) return Fail("no such picture");
      return image::Picture(image::Rect{5, 5, 5 + side, 5 + side});
    };
  }
  void let(int n) {
    std::scoped_lock lock(mu);
    open += n;
    changed.notify_all();
  }
  size_t count() {
    std::scoped_lock lock(mu);
    return read.size();
  }
  size_t askedFor() {
    std::scoped_lock lock(mu);
    return asked;
  }
};

bool settled(LibPictures& pictures) {
  for (int i = 0; i < 2000 && pictures.Reading(); ++i) std::this_thread::sleep_for(1ms);
  return !pictures.Reading();
}

TEST(LibPictures, AMissingPictureAskedEveryFrameIsQueuedOnceAndReadOnce) {
  tasks::Crew crew;
  Gate gate;
  auto pictures = LibPictures::New(gate.load(8), crew);
  for (int frame = 0; frame < 50; ++frame) EXPECT_EQ(pictures->Picture("lib/a-000000000001"), nullptr);
  // The name waits in the queue or is already with the reader, never both, never twice.
  EXPECT_LE(pictures->Waiting() + gate.askedFor(), 1u);
  gate.let(1);
  ASSERT_TRUE(settled(*pictures));
  const auto got = pictures->Picture("lib/a-000000000001");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Pixels.Bounds(), (image::Rect{0, 0, 8, 8}));  // moved to (0, 0)
  EXPECT_EQ(gate.count(), 1u);
  EXPECT_EQ(gate.askedFor(), 1u);
  EXPECT_EQ(crew.WaitIdle(2 * clock::kSecond), 0u);
}

TEST(LibPictures, NewestFirstAndAFailureIsNeverReadAgain) {
  tasks::Crew crew;
  Gate gate;
  auto pictures = LibPictures::New(gate.load(4), crew);
  pictures->Picture("lib/first");  // the reader starts and waits inside this read
  while (pictures->Waiting() != 0) std::this_thread::sleep_for(1ms);
  pictures->Picture("lib/broken");
  pictures->Picture("lib/second");
  gate.let(3);
  ASSERT_TRUE(settled(*pictures));
  EXPECT_EQ(gate.read, (std::vector<std::string>{"lib/first", "lib/second", "lib/broken"}));
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(pictures->Picture("lib/broken"), nullptr);
  EXPECT_FALSE(pictures->Reading());
  EXPECT_EQ(gate.count(), 3u);
  crew.WaitIdle(2 * clock::kSecond);
}

TEST(LibPictures, FailuresAreRememberedWithinABound) {
  tasks::Crew crew;
  Gate gate;
  auto pictures = LibPictures::New(gate.load(4), crew);
  const auto name = [](size_t i) { return fmt::format("lib/broken{}", i); };
  const size_t names = kLibraryFailuresKept + 1;
  pictures->Picture(name(0));  // the reader starts and waits inside this read
  while (pictures->Waiting() != 0) std::this_thread::sleep_for(1ms);
  for (size_t i = 1; i < names; ++i) pictures->Picture(name(i));
  gate.let(int(names));
  ASSERT_TRUE(settled(*pictures));
  ASSERT_EQ(gate.count(), names);
  // The first one read failed before the bound was passed, and is read again.
  pictures->Picture(name(0));
  gate.let(1);
  ASSERT_TRUE(settled(*pictures));
  EXPECT_EQ(gate.count(), names + 1);
  crew.WaitIdle(2 * clock::kSecond);
}

TEST(LibPictures, KeepingEvictsTheLeastRecentlyUsedButNeverTheNewest) {
  tasks::Crew crew;
  auto pictures = LibPictures::New({}, crew, 48 << 20);
  const auto picture = [](std::string name, int side) {
    return std::make_shared<LibPicture>(LibPicture{std::move(name), image::Picture(side, side), {}});
  };
  pictures->Keep(picture("lib/a", 2048));  // 16 MiB each
  pictures->Keep(picture("lib/b", 2048));
  pictures->Keep(picture("lib/c", 2048));
  EXPECT_EQ(pictures->Used(), 48 << 20);           // exactly the budget: nothing goes
  ASSERT_NE(pictures->Picture("lib/a"), nullptr);  // a is now the most recent
  pictures->Keep(picture("lib/d", 1024));          // 4 MiB more: b, the least recent, goes
  EXPECT_EQ(pictures->Picture("lib/b"), nullptr);
  EXPECT_NE(pictures->Picture("lib/c"), nullptr);
  EXPECT_EQ(pictures->Used(), (48 + 4 - 16) << 20);
  EXPECT_EQ(pictures->TakeEvicted().size(), 1u);
  // One picture over the whole budget is still kept, alone.
  pictures->Keep(picture("lib/huge", 4000));
  EXPECT_NE(pictures->Picture("lib/huge"), nullptr);
  EXPECT_EQ(pictures->Used(), int64_t(4000) * 4000 * 4);
  EXPECT_EQ(pictures->TakeEvicted().size(), 3u);
  // Without a load function nothing is ever queued.
  EXPECT_EQ(pictures->Picture("lib/zzz"), nullptr);
  EXPECT_EQ(pictures->Waiting(), 0u);
  EXPECT_FALSE(pictures->Reading());
}

TEST(LibPictures, TheReaderOutlivesTheLastHandleAndFinishesItsNames) {
  tasks::Crew crew;
  Gate gate;
  std::weak_ptr<LibPictures> watch;
  {
    auto pictures = LibPictures::New(gate.load(4), crew);
    watch = pictures;
    pictures->Picture("lib/one");
    pictures->Picture("lib/two");
  }
  EXPECT_FALSE(watch.expired());  // the reader holds it
  gate.let(2);
  EXPECT_EQ(crew.WaitIdle(2 * clock::kSecond), 0u);
  EXPECT_EQ(gate.count(), 2u);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace tarvik::painter
