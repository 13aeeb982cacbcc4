// The editing commands end to end on the bundled product data and a fresh
// per-user folder: what they store is read back through the list commands,
// and a refusal leaves the store file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "base/file_io.h"
#include "cli/cli.h"
#include "cli/cli_test_util.h"
#include "model/profile_record.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

namespace fs = std::filesystem;

using Ctl = BundledCtl;

TEST(EditCommands, KeysAreStoredAndListed) {
  Ctl ctl;
  auto r = ctl({"key", "set", "2", "keys", "Ctrl+Shift+A"});
  ASSERT_EQ(r.rc, 0) << r.err;
  r = ctl({"key", "set", "4", "fire", "middle", "2", "10"});
  ASSERT_EQ(r.rc, 0) << r.err;
  r = ctl({"--json", "key", "list"});
  ASSERT_EQ(r.rc, 0) << r.err;
  // The JSON prints these fields as decimal integers. In 0xF20A02 the low byte 0x02 and the next
  // byte 0x0A hold the 2 and 10 given to fire; the count is the first of the two, since a
  // non-number there is refused with "the count must be".
  EXPECT_TRUE(Has(r.out, "\"funid\": 33554593")) << r.out;  // 0x20000a1
  EXPECT_TRUE(Has(r.out, "\"param\": 15862274")) << r.out;  // 0xF20A02
}

TEST(EditCommands, RefusalsLeaveTheStoreAlone) {
  Ctl ctl;
  // The first edit writes the store, so each refusal below is compared with real bytes rather than
  // with a missing file.
  ASSERT_EQ(ctl({"key", "set", "3", "middle"}).rc, 0);
  const auto before = ctl.Store();
  ASSERT_FALSE(before.empty());
  const struct {
    std::vector<std::string> args;
    std::string message;
    int rc;  // 2: the command line cannot be read; 1: the value is refused
  } cases[] = {
      {{"key", "set", "1", "right"}, "tc_ms12", 1},
      {{"key", "set", "2", "macro", "nothing"}, "", 1},
      {{"key", "set", "2", "keys", "A+B+C"}, "at most two keys", 1},
      {{"key", "set", "2", "keys", "Ctrl+"}, "a key is missing in \"Ctrl+\"", 1},
      {{"key", "set", "2", "extra", "5"}, "Wrong Ex Key Index: the extra functions of this mouse are 1, 2", 1},
      {{"key", "set", "2", "gun", "m4", "1", "--colour"}, "--colour needs a value", 2},
      {{"key", "set", "2", "warp"}, "the functions are: left, right", 2},
      {{"key", "set", "99", "left"}, "the slot must be", 1},
      {{"key", "set", "--set", "3", "2", "left"}, "the key set must be 0, 1 or 2", 1},
      {{"key", "set", "2", "media", "jazz"}, "play, stop", 1},
      {{"dpi", "set", "1", "777"}, "it offers: ", 1},
      {{"dpi", "set", "11", "800"}, "the level must be", 1},
      {{"dpi", "set", "1", "800", "--colour", "12345G"}, "RRGGBB", 2},
      {{"dpi", "set", "1", "800", "--colour"}, "--colour needs a value", 2},
      {{"pointer", "set", "--speed", "2", "--bogus"}, "unknown option --bogus", 2},
      {{"pointer", "set"}, "give at least one of --speed, --scroll", 2},
      {{"rate", "set", "333"}, "125, 250, 500, 1000", 1},
      {{"light", "set", "nonsense"}, "the mouse offers:", 1},
      {{"pointer", "set", "--speed", "3"}, "", 1},
      {{"mode", "set", "9"}, "the mode must be", 1},
      {{"mode", "set", "one"}, "the mode must be", 2},
      {{"dpi", "set", "x", "800"}, "the level must be", 2},
      {{"dpi", "xy", "maybe"}, "use dpi xy on or dpi xy off", 2},
      {{"dpi", "move", "1"}, "usage: dpi list", 2},
      {{"key", "frob"}, "unknown key command", 2},
      {{"key", "set", "2", "fire", "left", "many", "10"}, "the count must be", 2},
      {{"light", "set", "1", "--option", "maybe"}, "use --option on or off", 2},
      {{"light", "set", "1", "--speed", "fast"}, "the speed is a number", 2},
  };
  for (const auto& c : cases) {
    auto r = ctl(c.args);
    // The command word and the last argument name the failing case in the message.
    EXPECT_EQ(r.rc, c.rc) << c.args[0] << " " << c.args.back() << ": " << r.err;
    // Cases with an empty message, or the "tc_ms12" marker, check only the exit code and the
    // store; their text on standard error is not compared.
    if (!c.message.empty() && c.message != "tc_ms12") {
      EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    }
    // The store check covers both kinds of refusal: values refused after parsing (rc 1) and
    // command lines that cannot be read (rc 2).
    EXPECT_EQ(ctl.Store(), before) << c.args[0] << " " << c.args.back();
  }
}

TEST(EditCommands, HelpShowsOneCommandsUsage) {
  Ctl ctl;
  for (const auto& args : {std::vector<std::string>{"help", "dpi"}, std::vector<std::string>{"dpi", "--help"},
                           std::vector<std::string>{"dpi", "set", "-h"}}) {
    const auto r = ctl(args);
    EXPECT_EQ(r.rc, 0) << r.err;
    // An rfind at position 0 returns 0 only when the output starts with the usage text, so this is
    // a prefix test.
    EXPECT_EQ(r.out.rfind("usage: nimbrelctl dpi list | dpi set LEVEL X [Y]", 0), 0u) << r.out;
  }
  EXPECT_TRUE(ctl.Store().empty()) << "help opens no store";
}

TEST(EditCommands, DpiRateAndLight) {
  Ctl ctl;
  auto r = ctl({"dpi", "set", "2", "1600", "--colour", "FF8000", "--off"});
  ASSERT_EQ(r.rc, 0) << r.err;
  r = ctl({"--json", "dpi", "list"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"x\": 1600")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"colour\": \"FF8000\"")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"on\": false")) << r.out;
  r = ctl({"dpi", "list"});
  // The plain list shows level, X, colour and state in fixed columns; the two leading spaces are
  // part of the match.
  EXPECT_TRUE(Has(r.out, "  2  1600  FF8000  off\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Values the sensor offers: 500, 800, 1000, 1200, 1600,")) << r.out << "every value, not a range";
  // 1000 is one of the rates offered, unlike the 333 refused in RefusalsLeaveTheStoreAlone.
  EXPECT_EQ(ctl({"rate", "set", "1000"}).rc, 0);
  r = ctl({"light", "set", "1", "--speed", "3", "--colours", "FF0000"});
  ASSERT_EQ(r.rc, 0) << r.err;
  r = ctl({"--json", "light", "list"});
  // Setting effect 1 also makes it the current effect.
  EXPECT_TRUE(Has(r.out, "\"current\": 1")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"page\": \"standard\"")) << r.out;
}

// The lighting page follows the mouse's variant word: the bundled data with
// MsFw changed to a two-light and a one-light mouse.
TEST(EditCommands, LightingPagesFollowTheMouseVariant) {
  test::TempDir data;
  // The bundled data is copied to a temporary folder so that rewriting cfg.ini does not touch the
  // source tree.
  fs::copy(test::SourceDir() / "data", data.path(), fs::copy_options::recursive);
  const fs::path cfg = data.path() / "cfg.ini";
  auto bytes = ReadWholeFile(cfg);
  ASSERT_TRUE(bytes);
  const std::string text(bytes->begin(), bytes->end());
  const std::string line = "\nMsFw=1\n";
  // The newlines on both sides make the search match only a whole MsFw=1 line; the assertion stops
  // the test if the bundled data no longer has it.
  const std::size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  // Each call rebuilds the file from the original text and position, so a later call replaces the
  // original line and not the value the previous call wrote.
  auto with_fw = [&](const char* fw) {
    ASSERT_EQ(WriteFileAtomic(cfg, text.substr(0, at) + "\nMsFw=" + fw + "\n" + text.substr(at + line.size())), 0);
  };
  test::TempDir home;
  // These runs have no --simulate and share one home, so the store written under the first variant
  // is the one the second variant edits.
  auto ctl = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-dir", data.path().string()});
    return RunCtl(home.path(), args);
  };
  // Reads the ProfileRecord from the start of pro.dct and returns the mouse block of its current
  // mode. A store shorter than the record leaves the record zeroed.
  auto mode0 = [&] {
    ProfileRecord pro{};
    const auto store = ReadWholeFile(home.path() / "Nimbrel" / "pro.dct").value_or(std::vector<std::uint8_t>{});
    if (store.size() >= sizeof pro) std::memcpy(static_cast<void*>(&pro), store.data(), sizeof pro);
    return pro.Mouse().mode[static_cast<std::size_t>(pro.Mouse().nCurMode.get())];
  };

  with_fw("769");  // 0x301: two lights
  auto r = ctl({"light", "list"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Lighting page: two-light")) << r.out;
  r = ctl({"light", "set", "1", "--light", "2", "--speed", "4", "--colours", "FF0000,0000FF"});
  ASSERT_EQ(r.rc, 0) << r.err;
  auto block = mode0();
  // On the two-light page the effect of light 2 sits in the upper 16 bits of nLedEffect; led is
  // indexed by effect number, here 1.
  EXPECT_EQ(block.nLedEffect.get() >> 16, 1);
  EXPECT_EQ(block.led[1].nSpeed.get(), 4);
  EXPECT_EQ(block.led[1].clr[1].get(), 0xFF0000u);
  EXPECT_EQ(block.led[1].dwColorMask.get(), 0x83u);
  // Light 3 is refused because this page has only two lights.
  r = ctl({"light", "set", "1", "--light", "3"});
  EXPECT_TRUE(Has(r.err, "--light 1 or 2")) << r.err;

  with_fw("257");  // 0x101: one light with timed effects
  r = ctl({"light", "set", "2", "--speed", "5", "--sub", "3", "--value1", "7", "--value2", "2"});
  ASSERT_EQ(r.rc, 0) << r.err;
  block = mode0();
  // On the one-light page the effect is stored as is, so effect 2 reads back as 2 and its values
  // sit in led[2].
  EXPECT_EQ(block.nLedEffect.get(), 2);
  EXPECT_EQ(block.led[2].nSpeed.get(), 5);
  // The options pack the values high byte to low: value2 2, value1 7, sub 3 give 0x02, 0x07, 0x03.
  EXPECT_EQ(block.led[2].dwOptions.get(), 0x020703u);
  // Effect 3 accepts only sub-effects 2 and 3.
  r = ctl({"light", "set", "3", "--sub", "1"});
  EXPECT_TRUE(Has(r.err, "one of: 2, 3")) << r.err;
}

}  // namespace
}  // namespace nimbrel::cli
