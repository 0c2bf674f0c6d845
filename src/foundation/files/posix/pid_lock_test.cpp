/*
 * Takes PidLock through taking, refusal, release and the takeover of a lock file left behind. The
 * file holds a process id as decimal text, so the tests plant one with put and then ask Dead or
 * Take about it. Age is tested by moving a manual clock, which is set from the file's own time, so
 * the file must exist before wallAfter is called.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/files/lock.h"
#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

class PidLockTest : public TestFolder {
 protected:
  Path lockPath() const { return root() / "upload.lock"; }
  // The wall clock at the lock file's own time plus `minutes`.
  clock::ManualWall wallAfter(int minutes) const {
    return clock::ManualWall({Info(lockPath())->ModifiedUnixNanos + minutes * clock::kMinute, 0});
  }
  // A process id that surely does not exist now: a child that has ended and been reaped.
  static int64_t endedPid() {
    const pid_t child = fork();
    // _exit leaves the child at once, without running the exit handlers it inherited from the test
    // program.
    if (child == 0) _exit(0);
    // Until it is reaped, an ended child still has its process id and would count as alive.
    waitpid(child, nullptr, 0);
    return child;
  }
};

TEST_F(PidLockTest, HoldsTheOwnPidPrivatelyAndRefusesASecondTaker) {
  const clock::SystemWall wall;
  auto lock = PidLock::Take(lockPath(), wall);
  ASSERT_TRUE(lock.has_value());
  EXPECT_EQ(Read(lockPath()).value(), std::to_string(getpid()));
  EXPECT_EQ(Info(lockPath())->ModeBits, 0600u);
  const auto second = PidLock::Take(lockPath(), wall);
  ASSERT_FALSE(second.has_value());
  EXPECT_TRUE(second.error().Is(kLockHeld));
  ASSERT_TRUE(lock->Release().has_value());
  EXPECT_FALSE(Exists(lockPath()));
  // The temporary lock dies at the end of this statement, so the file must be gone on the next
  // line.
  EXPECT_TRUE(PidLock::Take(lockPath(), wall).has_value());  // and released again on destruction
  EXPECT_FALSE(Exists(lockPath()));
}

TEST_F(PidLockTest, TakesOverTheLockOfAnEndedProcess) {
  put("upload.lock", std::to_string(endedPid()));
  EXPECT_TRUE(PidLock::Dead(lockPath(), wallAfter(0)));
  EXPECT_TRUE(PidLock::Take(lockPath(), wallAfter(0)).has_value());
}

TEST_F(PidLockTest, KeepsTheLockOfALiveProcess) {
  // The parent is a live process other than this one; the newline must not spoil the number, and
  // an age of 60 minutes must not matter.
  put("upload.lock", std::to_string(getppid()) + "\n");
  EXPECT_FALSE(PidLock::Dead(lockPath(), wallAfter(60)));
  EXPECT_TRUE(PidLock::Take(lockPath(), wallAfter(60)).error().Is(kLockHeld));
}

TEST_F(PidLockTest, BadContentIsDeadOnlyAfterThirtyMinutes) {
  for (const std::string_view content : {"", "abc", "-5", "0", "12x"}) {
    put("upload.lock", content);
    // The bound is exclusive: at exactly 30 minutes the lock still counts. "12x" is bad as a whole
    // and is not read as 12.
    EXPECT_FALSE(PidLock::Dead(lockPath(), wallAfter(30))) << content;
    EXPECT_TRUE(PidLock::Dead(lockPath(), wallAfter(31))) << content;
  }
  // The file still holds "12x" from the last pass of the loop.
  EXPECT_TRUE(PidLock::Take(lockPath(), wallAfter(29)).error().Is(kLockHeld));
  EXPECT_TRUE(PidLock::Take(lockPath(), wallAfter(31)).has_value());
}

TEST_F(PidLockTest, TakersThatAllJudgeADeadLockDeadLeaveOneHolder) {
  const clock::SystemWall wall;
  const std::string dead = std::to_string(endedPid());
  for (int round = 0; round < 100; ++round) {
    put("upload.lock", dead);
    std::atomic<int> ready{0};
    // Sized before the threads start, so the pointers to its slots stay valid.
    std::vector<std::optional<PidLock>> taken(6);
    std::vector<std::thread> takers;
    for (auto& slot : taken) {
      takers.emplace_back([&, slot = &slot] {
        ++ready;
        // Spins until all six threads are here, so that they reach Take as close together as
        // possible.
        while (ready < static_cast<int>(taken.size())) {
        }
        // The winner's lock is kept in its slot past the end of the thread; if it were released
        // there, a later taker could rightly succeed and the count would be 2.
        if (auto lock = PidLock::Take(lockPath(), wall)) *slot = std::move(*lock);
      });
    }
    for (auto& taker : takers) taker.join();
    const auto holders =
        std::count_if(taken.begin(), taken.end(), [](auto& lock) { return lock.has_value(); });
    ASSERT_EQ(holders, 1) << "round " << round;
    for (auto& lock : taken) {
      if (lock) {
        ASSERT_TRUE(lock->Release());
      }
    }
  }
}

TEST_F(PidLockTest, AMissingLockIsNotDead) { EXPECT_FALSE(PidLock::Dead(lockPath(), clock::SystemWall())); }

}  // namespace
}  // namespace tarvik::files
