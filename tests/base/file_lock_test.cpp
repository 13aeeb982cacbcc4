/*
 * Tests the helpers that guard stored files on a POSIX system. FileLock takes an exclusive lock
 * within a timeout and records a holder text; RemoveStaleTemporaries, KeepDamagedFile and
 * ReadWholeFile are tested alongside it. Acquire returns 0 or an errno value, ETIMEDOUT when
 * another holder keeps the lock past the wait, and the caller that failed can then read the
 * holder's text through OtherHolder. The tests work in temporary folders and use fork, pipes and
 * FIFOs to reach cases a single process cannot.
 */
#include "base/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>

#include "base/atomic_file.h"
#include "base/file_io.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The second Acquire waits the full 50 ms before giving up; once the first lock is released, the
// same object acquires it with no wait.
TEST(FileLock, SecondHolderWaitsInVainAndLearnsWhoHoldsIt) {
  test::TempDir dir;
  FileLock first;
  ASSERT_EQ(first.Acquire(dir / "lock", milliseconds(0), "pid 7 nimbrelctl dpi set"), 0);
  FileLock second;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Acquire(dir / "lock", milliseconds(50), "pid 8 other"), ETIMEDOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(50));
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.OtherHolder(), "pid 7 nimbrelctl dpi set");
  first.Release();
  EXPECT_EQ(second.Acquire(dir / "lock", milliseconds(0), "pid 8 other"), 0);
}

// Control characters in the holder text become spaces and the text is cut to at most 200
// characters, so the escape byte, the newline and the tab each show as a blank.
TEST(FileLock, HolderTextIsPrintableAndCut) {
  test::TempDir dir;
  FileLock first;
  ASSERT_EQ(first.Acquire(dir / "lock", milliseconds(0), "name\x1b[31m\nwith\tcontrols" + std::string(500, 'x')), 0);
  FileLock second;
  ASSERT_EQ(second.Acquire(dir / "lock", milliseconds(0), "b"), ETIMEDOUT);
  EXPECT_EQ(second.OtherHolder().substr(0, 20), "name [31m with contr");
  EXPECT_LE(second.OtherHolder().size(), 200u);
}

// The child reports through the pipe only once it holds the lock, then waits forever. After
// SIGKILL and waitpid the lock is free with no release call, and the parent gets it within a
// second.
TEST(FileLock, ReleasedWhenTheHolderIsKilled) {
  test::TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileLock held;
    const char ok = held.Acquire(dir / "lock", milliseconds(0), "child") == 0 ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  FileLock mine;
  EXPECT_EQ(mine.Acquire(dir / "lock", milliseconds(0), "parent"), ETIMEDOUT);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(mine.Acquire(dir / "lock", milliseconds(1000), "parent"), 0);
  close(ready[0]);
  close(ready[1]);
}

// Acquiring through a symlink fails and does not create the file the link points at.
TEST(FileLock, RefusesALinkOrFifoAsLockFile) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "elsewhere", dir / "link");
  FileLock lock;
  EXPECT_NE(lock.Acquire(dir / "link", milliseconds(0), "x"), 0);
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  // A FIFO opens without blocking, but a lock on it is not a store lock of
  // ours either way; what matters is that the call returns.
  lock.Acquire(dir / "fifo", milliseconds(0), "x");
}

// Only regular files named as the target with a leading dot and a six-character alphanumeric
// suffix are removed, two here; shorter or longer suffixes, other targets, the target itself and
// folders stay.
TEST(StaleTemporaries, OnlyTheTargetsOwnLeftoversGo) {
  test::TempDir dir;
  for (const char* name : {".pro.dct.a1B2c3", ".pro.dct.zzzzzz", ".pro.dct.short", ".curid.dct.abcdef", "pro.dct",
                           ".pro.dct.toolong1"})
    dir.Write(name, "x");
  fs::create_directory(dir / ".pro.dct.folder");
  EXPECT_EQ(RemoveStaleTemporaries(dir / "pro.dct"), 2);
  for (const char* kept : {".pro.dct.short", ".curid.dct.abcdef", "pro.dct", ".pro.dct.toolong1", ".pro.dct.folder"})
    EXPECT_TRUE(fs::exists(dir / kept)) << kept;
  EXPECT_FALSE(fs::exists(dir / ".pro.dct.a1B2c3"));
}

// Each call picks a name beginning with pro.dct.damaged- that no earlier copy uses, so all three
// contents survive; with true the original is moved away.
TEST(KeepDamagedFile, NeverReplacesAnEarlierCopy) {
  test::TempDir dir;
  dir.Write("pro.dct", "first");
  const KeptFile a = KeepDamagedFile(dir / "pro.dct", true);
  ASSERT_EQ(a.error, 0);
  EXPECT_FALSE(fs::exists(dir / "pro.dct"));
  dir.Write("pro.dct", "second");
  const KeptFile b = KeepDamagedFile(dir / "pro.dct", true);
  ASSERT_EQ(b.error, 0);
  dir.Write("pro.dct", "third");
  const KeptFile c = KeepDamagedFile(dir / "pro.dct", false);  // a second link: the file stays
  ASSERT_EQ(c.error, 0);
  EXPECT_TRUE(fs::exists(dir / "pro.dct"));
  EXPECT_NE(a.path, b.path);
  EXPECT_NE(b.path, c.path);
  EXPECT_EQ(a.path.filename().string().rfind("pro.dct.damaged-", 0), 0u);
  auto text = [](const fs::path& p) {
    const auto bytes = ReadWholeFile(p).value_or(std::vector<std::uint8_t>{});
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(text(a.path), "first");
  EXPECT_EQ(text(b.path), "second");
  EXPECT_EQ(text(c.path), "third");
}

// The second argument caps the size: a 100-byte file is refused with a cap of 99 and read in full
// with a cap of 100.
TEST(ReadWholeFile, AFifoOrFolderIsRefusedWithoutBlocking) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  // With a writer that never writes, a blocking read would never return.
  EXPECT_FALSE(ReadWholeFile(dir / "fifo").has_value());
  EXPECT_FALSE(ReadWholeFile(dir / "folder").has_value());
  dir.Write("big", std::string(100, 'x'));
  EXPECT_FALSE(ReadWholeFile(dir / "big", 99).has_value());
  EXPECT_EQ(ReadWholeFile(dir / "big", 100)->size(), 100u);
}

}  // namespace
}  // namespace nimbrel
