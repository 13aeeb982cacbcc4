/*
 * Tests the log routing: level 0 sends entries only to the observer, level 2 to Log.txt on the
 * given desktop folder, and level 3 to standard error with a prefix. It also covers the size check
 * at start, hex dump line layout and StrAppendF's bounds. StderrCapture swaps descriptor 2 for a
 * temp file, and the fixture resets the log after each test.
 */
#include "base/log.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <numeric>
#include <regex>

#include "support/test_support.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// Reads the file's bytes as they are; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Standard error redirected to a file while it lives.
class StderrCapture {
 public:
  // Descriptor 2 is duplicated first so it can be put back; stderr is flushed before the swap so
  // earlier buffered text stays out of the file.
  StderrCapture() : saved_(::dup(2)) {
    std::fflush(stderr);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~StderrCapture() { Restore(); }
  // Restores before reading so everything written is flushed into the file; later calls and the
  // destructor then do nothing, because saved_ is -1.
  std::string Text() {
    Restore();
    return ReadAll(file_);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  test::TempDir dir_;
  // Members are built in declaration order, so dir_ exists before file_ is formed from it.
  fs::path file_ = dir_ / "stderr.txt";
  int saved_;
};

// Every test leaves the log as a fresh process has it.
class Log : public ::testing::Test {
 protected:
  // Level 0 with an empty folder is how a fresh process starts.
  void TearDown() override { InitLog(0, {}); }
  test::TempDir desktop;
};

// Bytes 0, 1, 2 and so on, so each cell's hex shows its position; values wrap after 255.
std::vector<std::uint8_t> Counting(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  std::iota(v.begin(), v.end(), std::uint8_t{0});
  return v;
}

TEST_F(Log, LevelZeroWritesNothingAnywhere) {
  StderrCapture err;
  test::LogCapture capture;
  InitLog(0, desktop.path());
  g_pfnLog("text %d", 1);
  DebugPrint("x");
  LogFilePrint("x");
  const auto bytes = Counting(16);
  HexDump(bytes.data(), bytes.size(), 8, "p");
  HexDumpGroup("p", bytes.data(), bytes.size(), 8, 4);
  EXPECT_FALSE(fs::exists(desktop / "Log.txt"));
  EXPECT_EQ(err.Text(), "");
  // Even at level 0 the observer still gets the formatted entry.
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"text 1"});  // the observer only; no dump lines
}

TEST_F(Log, FileEntriesStartWithLineBreakAndTimeStamp) {
  InitLog(2, desktop.path());
  g_pfnLog("first %s", "entry");
  g_pfnLog("second\n");
  const std::string text = ReadAll(desktop / "Log.txt");
  // Each entry starts with a newline, an mm:ss.mmm time and three spaces; the text follows as
  // given, so "second\n" keeps its newline.
  EXPECT_TRUE(std::regex_match(text, std::regex("\n[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}   first entry"
                                                "\n[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}   second\n")))
      << text;
}

TEST_F(Log, FileOver512000BytesIsEmptiedAtStart) {
  struct Case {
    std::size_t size;
    bool kept;
  };
  for (const Case c : {Case{512000, true}, Case{512001, false}}) {
    desktop.Write("Log.txt", std::string(c.size, 'o'));
    InitLog(2, desktop.path());
    g_pfnLog("new");
    const std::string text = ReadAll(desktop / "Log.txt");
    const std::size_t old = c.kept ? c.size : 0;
    // 13 is the newline (1), the time (9) and three spaces (3); "new" adds 3. A 512000-byte file
    // is kept and a 512001-byte one is emptied first.
    ASSERT_EQ(text.size(), old + 13 + 3) << c.size;
    EXPECT_EQ(text.substr(0, old), std::string(old, 'o'));
    EXPECT_EQ(text.substr(text.size() - 3), "new");
  }
}

TEST_F(Log, MissingDesktopFallsBackToStandardError) {
  StderrCapture err;
  InitLog(2, desktop / "no-such-folder");
  g_pfnLog("still here");
  // Both the failed-open notice and the entry go to standard error with the "QX  " prefix and no
  // line break.
  EXPECT_EQ(err.Text(), "QX  Open Log failedQX  still here");
}

TEST_F(Log, DebuggerOutputHasPrefixAndIsCutAt511) {
  StderrCapture err;
  InitLog(3, desktop.path());
  g_pfnLog("%s", std::string(600, 'a').c_str());
  g_pfnLog("short");
  // The 600 letters are cut so the prefixed text is 511 characters: 4 prefix plus 507.
  EXPECT_EQ(err.Text(), "QX  " + std::string(507, 'a') + "QX  short");
  EXPECT_FALSE(fs::exists(desktop / "Log.txt"));
}

// Builds the expected cells: two hex digits each, then two spaces after each group of group bytes
// and one otherwise; with 0 every cell gets one space. Bytes 0-3 with group 2 give "00 01  02 03
// ". The group position counts from the start of the array, not from from.
std::string Cells(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count, std::size_t group) {
  std::string out;
  char cell[4];
  for (std::size_t i = from; i < from + count; ++i) {
    std::snprintf(cell, sizeof cell, "%02x", bytes[i]);
    out += cell;
    out += group && (i + 1) % group == 0 ? "  " : " ";
  }
  return out;
}

TEST_F(Log, HexDumpLines) {
  InitLog(2, desktop.path());
  const auto bytes = Counting(200);
  {
    test::LogCapture capture;
    HexDump(bytes.data(), 64, 8, "pfx");
    std::vector<std::string> want;
    // 64 bytes at 8 per line give 8 lines, each starting with the prefix and a space.
    for (std::size_t line = 0; line < 8; ++line) want.push_back("pfx " + Cells(bytes, line * 8, 8, 0));
    EXPECT_EQ(capture.lines(), want);
  }
  {
    test::LogCapture capture;
    HexDump(bytes.data(), 20, 8, nullptr);  // a last, shorter line
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{Cells(bytes, 0, 8, 0), Cells(bytes, 8, 8, 0),
                                                          Cells(bytes, 16, 4, 0)}));
  }
  {
    test::LogCapture capture;
    HexDump(bytes.data(), 64, 0, "pfx");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"pfx " + Cells(bytes, 0, 64, 0)});
  }
  {
    // One line until the 512-character buffer is full, then on without prefix.
    test::LogCapture capture;
    HexDump(bytes.data(), 200, 0, nullptr);
    // At 3 characters a cell, 170 cells fill 510 characters, so 200 bytes split into 170 and 30.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{Cells(bytes, 0, 170, 0), Cells(bytes, 170, 30, 0)}));
  }
  {
    test::LogCapture capture;
    HexDump(bytes.data(), 0, 8, "pfx");
    HexDump(nullptr, 8, 8, "pfx");
    // A zero length or a null pointer logs nothing.
    EXPECT_TRUE(capture.lines().empty());
  }
}

TEST_F(Log, HexDumpGroupLines) {
  InitLog(2, desktop.path());
  const auto bytes = Counting(250);
  {
    test::LogCapture capture;
    HexDumpGroup("c", bytes.data(), 63, 21, 3);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    // 63 bytes at 21 per line give 3 lines, each with 7 groups of 3.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i], "c " + Cells(bytes, i * 21, 21, 3));
  }
  {
    // The group count runs on across lines.
    test::LogCapture capture;
    HexDumpGroup(nullptr, bytes.data(), 10, 3, 4);
    // 10 bytes at 3 per line give lines of 3, 3, 3 and 1; the wider gap falls after bytes 4 and 8,
    // in the middle of lines.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{Cells(bytes, 0, 3, 4), Cells(bytes, 3, 3, 4),
                                                          Cells(bytes, 6, 3, 4), Cells(bytes, 9, 1, 4)}));
  }
  {
    // A line that reaches 509 characters ends the dump.
    test::LogCapture capture;
    HexDumpGroup(nullptr, bytes.data(), 250, 200, 4);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    // 200 bytes in groups of 4 would need 650 characters, so only the bounds of the one line and
    // its opening cells are checked.
    EXPECT_GE(lines[0].size(), 509u);
    EXPECT_LT(lines[0].size(), 513u);
    EXPECT_EQ(lines[0].rfind(Cells(bytes, 0, 8, 4), 0), 0u);
  }
}

// StrAppendF appends at the terminating zero and cuts to fit: with 8 bytes, "ab123" plus "xyz"
// gives "ab123xy". A buffer with no zero, or with only the zero's slot free, stays unchanged.
TEST(StrAppendF, AppendsAtTheZeroAndRefusesFullBuffers) {
  char buf[8] = "ab";
  StrAppendF(buf, sizeof buf, "%d", 123);
  EXPECT_STREQ(buf, "ab123");
  StrAppendF(buf, sizeof buf, "%s", "xyz");  // cut at the end
  EXPECT_STREQ(buf, "ab123xy");
  char full[4] = {'a', 'b', 'c', 'd'};  // no terminating zero
  StrAppendF(full, sizeof full, "%s", "e");
  EXPECT_EQ(std::string(full, 4), "abcd");
  char one_left[4] = "abc";
  StrAppendF(one_left, sizeof one_left, "%s", "e");
  EXPECT_STREQ(one_left, "abc");
}

}  // namespace
}  // namespace nimbrel
