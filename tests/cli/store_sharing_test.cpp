// nimbrelctl processes that change one per-user folder at the same time:
// every change reaches the store, ids stay unique, a long-running monitor
// writes nothing stale back, a writer killed mid-save leaves nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "cli/cli_test_util.h"
#include "model/store_sync.h"

extern char** environ;

namespace nimbrel::cli {
namespace {

namespace fs = std::filesystem;

// The real program, as separate processes, on the bundled data.
class Programs {
 public:
  // program_ stays empty when NIMBREL_BINARY_DIR is unset. available() then reports false, and
  // each test that uses Programs skips instead of failing.
  Programs() {
    const char* bin = std::getenv("NIMBREL_BINARY_DIR");
    if (bin) program_ = fs::path(bin) / "bin" / "nimbrelctl";
  }
  // Both must hold: a path was given, and the file is there. So a variable that points at a tree
  // with no built binary also leads to a skip.
  bool available() const { return !program_.empty() && fs::exists(program_); }
  // The per-user folder under the temporary home. The killed-writer test lists it to look for
  // leftover temporary files.
  fs::path folder() const { return home_.path() / "Nimbrel"; }

  // Starts one command; its output goes to files named after n.
  pid_t Start(const std::vector<std::string>& args, int n) {
    // Every command gets the bundled data folder of the source tree ahead of its own arguments, so
    // all processes of a test read one description.
    std::vector<std::string> all = {program_.string(), "--data-dir", (test::SourceDir() / "data").string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings held by `all`, and env points into env_text. Both vectors must
    // stay alive until posix_spawn below has returned.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child sees only these variables. The temporary home as XDG_DATA_HOME gives every process
    // of one test the same per-user folder. A 20000 ms lock wait makes concurrent commands wait
    // for each other rather than give up.
    std::vector<std::string> env_text = {"XDG_DATA_HOME=" + home_.path().string(), "NIMBREL_LOCK_WAIT_MS=20000",
                                         "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to out<n> and err<n> in the home. O_TRUNC empties the file at each start, so
    // Output(n) holds only the last command started under number n.
    const std::string out = (home_.path() / ("out" + std::to_string(n))).string();
    const std::string err = (home_.path() / ("err" + std::to_string(n))).string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn, unlike posix_spawnp, takes argv[0] as a path and does not search PATH.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    return pid;
  }
  // Turns a wait status into a shell-style code: the exit status after a normal exit, else 128
  // plus the signal number. For example, a SIGKILL (9) gives 137.
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Run always uses number 0, so Output(0) afterwards reads that command's output. Listing and the
  // single commands in the tests rely on this.
  int Run(const std::vector<std::string>& args) { return Wait(Start(args, 0)); }
  std::string Output(int n, const char* which = "out") const {
    std::ifstream in(home_.path() / (which + std::to_string(n)));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Runs two commands started together; both must succeed.
  void Pair(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Both are started before either is waited on, so the two processes overlap. Numbers 1 and 2
    // keep their outputs apart for the checks after Pair.
    const pid_t pa = Start(a, 1);
    const pid_t pb = Start(b, 2);
    EXPECT_EQ(Wait(pa), 0) << Output(1, "err");
    EXPECT_EQ(Wait(pb), 0) << Output(2, "err");
  }
  // Listing runs under number 0, so it replaces whatever out0 held before.
  std::string Listing() {
    Run({"profiles"});
    return Output(0);
  }

 private:
  test::TempDir home_;
  fs::path program_;
};

TEST(StoreSharing, PairsOfEditsStartedTogetherAllReachTheStore) {
  Programs p;
  if (!p.available()) GTEST_SKIP() << "NIMBREL_BINARY_DIR not set";
  ASSERT_EQ(p.Run({"profile", "add", "Base"}), 0);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const std::string a = "A" + std::to_string(round), b = "B" + std::to_string(round);
    // Two adds race. The listing afterwards must hold both names, so neither save dropped the
    // other's profile.
    p.Pair({"profile", "add", a}, {"profile", "add", b});
    const std::string listing = p.Listing();
    // A listing line is two blanks, the name and a newline. Matching the whole line keeps a name
    // from being found inside a longer one.
    EXPECT_TRUE(Has(listing, "  " + a + "\n")) << listing;
    EXPECT_TRUE(Has(listing, "  " + b + "\n")) << listing;
    // Two profiles added at once have ids of their own.
    EXPECT_TRUE(Has(p.Output(1), "Added \"" + a + "\""));
    // The text from the first '(' of one add's output must differ from the same part of the
    // other's output.
    EXPECT_NE(p.Output(1).substr(p.Output(1).find('(')), p.Output(2).substr(p.Output(2).find('(')));
    // Deleting both returns the listing to Base alone, so the next round adds names that are not
    // yet there.
    p.Pair({"profile", "delete", a}, {"profile", "delete", b});

    // Values alternate between rounds: 1200 and Ctrl+C in even rounds, 1600 and Ctrl+B in odd
    // ones. Each round's checks therefore need a value that the previous round did not leave
    // behind.
    const std::string dpi = round % 2 ? "1600" : "1200";
    const std::string key = round % 2 ? "Ctrl+B" : "Ctrl+C";
    // A DPI edit and a key edit race. Both changes must be found afterwards, so neither save wrote
    // back the other's field as it was before.
    p.Pair({"dpi", "set", "2", dpi}, {"key", "set", "4", "keys", key});
    ASSERT_EQ(p.Run({"dpi", "list"}), 0);
    EXPECT_TRUE(Has(p.Output(0), "  2  " + dpi + "  ")) << p.Output(0);
    ASSERT_EQ(p.Run({"key", "list"}), 0);
    // For "Ctrl+B", substr(0, 4) is "Ctrl" and substr(5) is "B", so the key list must show "Ctrl +
    // B".
    EXPECT_TRUE(Has(p.Output(0), key.substr(0, 4) + " + " + key.substr(5))) << p.Output(0);

    const std::string rate = round % 2 ? "500" : "250";
    const std::string c = "C" + std::to_string(round);
    // The rate goes to whichever profile was current when it ran: the one
    // before, or the one just added.
    ASSERT_EQ(p.Run({"profile", "select", "Base"}), 0);
    // Setting 1000 on Base first makes the racing rate, 250 or 500, differ from the value both
    // profiles start the race with.
    ASSERT_EQ(p.Run({"rate", "set", "1000"}), 0);
    p.Pair({"profile", "add", c}, {"rate", "set", rate});
    EXPECT_TRUE(Has(p.Listing(), "  " + c + "\n"));
    int with_rate = 0;
    // Each of the two profiles is selected and shown in turn. Exactly one of them must show the
    // raced rate in mode 1.
    for (const std::string& name : {std::string("Base"), c}) {
      ASSERT_EQ(p.Run({"profile", "select", name}), 0);
      ASSERT_EQ(p.Run({"show"}), 0);
      if (Has(p.Output(0), "Mode 1: report rate " + rate + " Hz")) ++with_rate;
    }
    EXPECT_EQ(with_rate, 1);
    // Base is made current again before c is deleted.
    ASSERT_EQ(p.Run({"profile", "select", "Base"}), 0);
    ASSERT_EQ(p.Run({"profile", "delete", c}), 0);
  }
}

TEST(StoreSharing, AnEditDuringMonitorIsNotOverwrittenWhenMonitorEnds) {
  Programs p;
  if (!p.available()) GTEST_SKIP() << "NIMBREL_BINARY_DIR not set";
  ASSERT_EQ(p.Run({"profile", "add", "Base"}), 0);
  // The simulated monitor runs for 3 seconds, and its output goes under number 3.
  const pid_t monitor = p.Start({"--simulate", "monitor", "--seconds", "3"}, 3);
  // The 800 ms pause puts both edits inside the monitor's run, well before its 3 seconds end.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  ASSERT_EQ(p.Run({"profile", "add", "During"}), 0) << p.Output(0, "err");
  ASSERT_EQ(p.Run({"dpi", "set", "2", "2000"}), 0) << p.Output(0, "err");
  // The monitor must exit with 0 after both edits were saved. The checks after it show that its
  // end undid neither the new profile, nor that profile being current, nor the DPI.
  EXPECT_EQ(Programs::Wait(monitor), 0) << p.Output(3, "err");
  EXPECT_TRUE(Has(p.Listing(), "* 5  ")) << p.Listing();  // "During" stayed current
  EXPECT_TRUE(Has(p.Listing(), "During"));
  ASSERT_EQ(p.Run({"dpi", "list"}), 0);
  EXPECT_TRUE(Has(p.Output(0), "  2  2000  ")) << p.Output(0);
}

TEST(StoreSharing, AKilledWriterLeavesNoTemporaryAfterTheNextSave) {
  Programs p;
  if (!p.available()) GTEST_SKIP() << "NIMBREL_BINARY_DIR not set";
  ASSERT_EQ(p.Run({"profile", "add", "Base"}), 0);
  // The fixed seed makes the sequence of kill delays the same on every run.
  std::mt19937 rng(11);
  for (int i = 0; i < 12; ++i) {
    // Alternating 1600 and 800 means each write changes the stored DPI.
    const pid_t pid = p.Start({"dpi", "set", "2", i % 2 ? "1600" : "800"}, 4);
    // A delay of 0 to 119999 µs lands each kill at a different point of the command's run.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 120000));
    kill(pid, SIGKILL);
    // Waiting reaps the killed child. Its code is ignored because the command may have finished
    // before the kill arrived.
    Programs::Wait(pid);
  }
  // What a writer killed between creating and renaming its file leaves.
  std::ofstream(p.folder() / ".pro.dct.Xk1ll3") << std::string(4096, 'x');
  std::ofstream(p.folder() / ".curid.dct.Xk1ll3") << "x";
  // A completed save follows, and it must succeed despite the planted files.
  ASSERT_EQ(p.Run({"dpi", "set", "2", "3200"}), 0) << p.Output(0, "err");
  for (const auto& e : fs::directory_iterator(p.folder())) {
    const std::string name = e.path().filename().string();
    // rfind(prefix, 0) == 0 tests whether the name starts with the prefix. Any entry starting with
    // either temporary prefix fails the test.
    EXPECT_FALSE(name.rfind(".pro.dct.", 0) == 0 || name.rfind(".curid.dct.", 0) == 0) << name;
  }
  EXPECT_TRUE(Has(p.Listing(), "Base"));
}

TEST(StoreSharing, ACommandWaitsABoundedTimeAndSaysWhoHoldsTheLock) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"profile", "add", "Base"}).rc, 0);
  const auto before = ctl.Store();
  // The test process itself takes the store lock, under a holder text. The blocked command must
  // quote this text to the user.
  StoreLockResult other = LockStores(ctl.home.path() / "Nimbrel", "pid 4242 nimbrelctl monitor");
  ASSERT_TRUE(other.ok());
  ::setenv("NIMBREL_LOCK_WAIT_MS", "150", 1);
  const CtlResult r = ctl({"profile", "add", "Blocked"});
  ::unsetenv("NIMBREL_LOCK_WAIT_MS");
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(Has(r.err, "pid 4242 nimbrelctl monitor")) << r.err;
  EXPECT_TRUE(Has(r.err, "nothing was changed"));
  EXPECT_FALSE(Has(r.out, "Added"));
  // The store's bytes must equal those read before the lock was taken.
  EXPECT_EQ(ctl.Store(), before);
}

}  // namespace
}  // namespace nimbrel::cli

namespace nimbrel::cli {
namespace {

// A FIFO where a store or the key configuration belongs: every command
// still runs (a blocking open would wait for a writer for ever).
TEST(StoreSharing, AFifoInAStoresPlaceDoesNotHangACommand) {
  BundledCtl ctl;
  const fs::path user = ctl.home.path() / "Nimbrel";
  fs::create_directories(user);
  // FIFOs take the places of the key configuration, the profile store and the current profile id.
  ASSERT_EQ(mkfifo((user / "keycfg.kyg").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((user / "pro.dct").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((user / "curid.dct").c_str(), 0600), 0);
  // Listing profiles must still exit with 0 while all three are FIFOs.
  CtlResult r = ctl({"profiles"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // Each is named to the user, on standard error and in --json.
  const std::string said[] = {"The profile store " + (user / "pro.dct").string() + " is not a plain file",
                              "The key configuration " + (user / "keycfg.kyg").string() + " is not a plain file",
                              "The current profile id " + (user / "curid.dct").string() + " is not a plain file"};
  for (const std::string& s : said) EXPECT_TRUE(Has(r.err, "Warning: " + s)) << r.err;
  const CtlResult json = ctl({"--json", "profiles"});
  for (const std::string& s : said) EXPECT_TRUE(Has(json.out, s)) << json.out;
  // Adding a profile must also succeed, and the new profile must appear in the listing afterwards.
  r = ctl({"profile", "add", "After"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(ctl({"profiles"}).out, "After"));
  // Importing from the FIFO must end with code 1 rather than block.
  r = ctl({"profile", "import", (user / "keycfg.kyg").string()});
  EXPECT_EQ(r.rc, 1);
}

}  // namespace
}  // namespace nimbrel::cli
