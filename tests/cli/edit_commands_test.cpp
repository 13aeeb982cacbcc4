// The editing commands end to end on the bundled product data and a fresh
// per-user folder: what they store is read back through the list commands,
// and a refusal leaves the store file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "base/file_io.h"
#include "cli/cli.h"
#include "cli/cli_test_util.h"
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
  EXPECT_TRUE(Has(r.out, "\"funid\": 33554593")) << r.out;  // 0x20000a1
  EXPECT_TRUE(Has(r.out, "\"param\": 15862274")) << r.out;  // 0xF20A02
}

TEST(EditCommands, RefusalsLeaveTheStoreAlone) {
  Ctl ctl;
  ASSERT_EQ(ctl({"key", "set", "3", "middle"}).rc, 0);
  const auto before = ctl.Store();
  ASSERT_FALSE(before.empty());
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"key", "set", "1", "right"}, "tc_ms12"},
      {{"key", "set", "2", "macro", "nothing"}, ""},
      {{"key", "set", "2", "keys", "A+B+C"}, "at most two keys"},
      {{"key", "set", "2", "warp"}, "the functions are: left, right"},
      {{"key", "set", "99", "left"}, "the slot must be"},
      {{"key", "set", "2", "media", "jazz"}, "play, stop"},
      {{"dpi", "set", "1", "777"}, "it offers: "},
      {{"dpi", "set", "11", "800"}, "the level must be"},
      {{"dpi", "set", "1", "800", "--colour", "12345G"}, "RRGGBB"},
      {{"rate", "set", "333"}, "125, 250, 500, 1000"},
      {{"light", "set", "nonsense"}, "the mouse offers:"},
      {{"pointer", "set", "--speed", "3"}, ""},
      {{"mode", "set", "9"}, "the mode must be"},
  };
  for (const auto& c : cases) {
    auto r = ctl(c.args);
    EXPECT_NE(r.rc, 0) << c.args[0] << " " << c.args.back();
    if (!c.message.empty() && c.message != "tc_ms12") {
      EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    }
    EXPECT_EQ(ctl.Store(), before) << c.args[0] << " " << c.args.back();
  }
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
  EXPECT_EQ(ctl({"rate", "set", "1000"}).rc, 0);
  r = ctl({"light", "set", "1", "--speed", "3", "--colours", "FF0000"});
  ASSERT_EQ(r.rc, 0) << r.err;
  r = ctl({"--json", "light", "list"});
  EXPECT_TRUE(Has(r.out, "\"current\": 1")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"page\": \"standard\"")) << r.out;
}

}  // namespace
}  // namespace nimbrel::cli
