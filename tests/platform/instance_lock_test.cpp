/*
 * Checks FileInstanceLock, which lets one holder per name run in a folder. Acquire takes a lock on
 * the file <name>.lock, which a plain flock(LOCK_EX) on that same file also holds off. It also
 * serves <name>.sock, through which a later start of the same name learns the holder's process id
 * and wakes it. Each test works in its own temporary folder.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "support/test_support.h"

namespace nimbrel {
namespace {

using Result = InstanceLock::Result;

TEST(FileInstanceLock, SecondStartLearnsOneRunsAndWakesTheFirst) {
  test::TempDir dir;
  std::atomic<int> shown{0};
  FileInstanceLock first(dir.path());
  first.SetShowRequestHandler([&] { ++shown; });
  ASSERT_EQ(first.Acquire("MUTEX_QX_COMBOVesk"), Result::kAcquired);
  EXPECT_TRUE(first.Held());
  EXPECT_TRUE(std::filesystem::exists(dir / "MUTEX_QX_COMBOVesk.lock"));

  FileInstanceLock second(dir.path());
  EXPECT_EQ(second.Acquire("MUTEX_QX_COMBOVesk"), Result::kAlreadyRunning);
  EXPECT_FALSE(second.Held());
  // Both locks live in this one process, so the holder's id is this process's own.
  EXPECT_EQ(second.OtherInstance(), static_cast<long>(::getpid()));
  EXPECT_EQ(shown.load(), 1);  // the answer is sent after the handler ran

  first.Release();
  EXPECT_FALSE(first.Held());
  // The same object that was refused before may try again once the first holder lets go.
  EXPECT_EQ(second.Acquire("MUTEX_QX_COMBOVesk"), Result::kAcquired);
}

TEST(FileInstanceLock, DifferentDeviceCombinationsRunSideBySide) {
  test::TempDir dir;
  FileInstanceLock mouse(dir.path()), keyboard(dir.path());
  EXPECT_EQ(mouse.Acquire("MUTEX_QX_MS_0A01"), Result::kAcquired);
  EXPECT_EQ(keyboard.Acquire("MUTEX_QX_KB_0B02"), Result::kAcquired);
}

TEST(FileInstanceLock, StaleSocketIsReplacedAndSilentHolderStillCounts) {
  test::TempDir dir;
  // A plain file sits where the socket goes; Acquire must still succeed and, at the end of the
  // scope, leave no socket file behind.
  dir.Write("MUTEX_QX_MS_0001.sock", "left over");
  {
    FileInstanceLock lock(dir.path());
    ASSERT_EQ(lock.Acquire("MUTEX_QX_MS_0001"), Result::kAcquired);
    FileInstanceLock other(dir.path());
    EXPECT_EQ(other.Acquire("MUTEX_QX_MS_0001"), Result::kAlreadyRunning);
    EXPECT_NE(other.OtherInstance(), 0);  // no handler set: still answers
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "MUTEX_QX_MS_0001.sock"));

  // A holder that does not listen: the second start still learns one runs.
  const int fd = ::open((dir / "MUTEX_QX_KB_0002.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  FileInstanceLock second(dir.path());
  EXPECT_EQ(second.Acquire("MUTEX_QX_KB_0002"), Result::kAlreadyRunning);
  // Zero: the lock file is held but no socket answers, so no process id is learned.
  EXPECT_EQ(second.OtherInstance(), 0);
  ::close(fd);
}

TEST(FileInstanceLock, UnusableFolderFailsWithoutHolding) {
  FileInstanceLock lock("/nonexistent-nimbrel-folder");
  EXPECT_EQ(lock.Acquire("MUTEX_QX_COMBOVesk"), Result::kFailed);
  EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace nimbrel
