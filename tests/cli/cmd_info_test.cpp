/*
 * Runs nimbrelctl info in-process, and once as the built binary, against bundled, broken, minimal
 * and garbage data folders. It checks the JSON fields the bundled configuration yields, and the
 * exact messages and empty values that a broken cfg.ini and text.xml give. It also checks which
 * device families the firmware values list, that random bytes never crash the load, and that a
 * missing folder exits 1.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_test_util.h"
#include "descriptions/text_table.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

namespace fs = std::filesystem;

CtlResult Ctl(const test::TempDir& home, const std::vector<std::string>& args) { return RunCtl(home.path(), args); }

TEST(CmdInfo, BundledDataLoadsWithoutMessage) {
  test::TempDir home;
  const fs::path data = test::SourceDir() / "data";
  const CtlResult r = Ctl(home, {"--data-dir", data.string(), "--json", "info"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Has(r.out, "\"messages\": []")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"MsFw\": 1,"));
  EXPECT_TRUE(Has(r.out, "\"KbFw\": 20,"));
  EXPECT_TRUE(Has(r.out, "\"PadFw\": 40,"));
  EXPECT_TRUE(Has(r.out, "\"ptMinBtn\": [\n    960,\n    12\n  ]"));
  // JSON prints colours in decimal, so the expected value is built from 0x070606.
  EXPECT_TRUE(Has(r.out, "\"ClrPopWndBkg\": " + std::to_string(0x070606)));
  EXPECT_TRUE(Has(r.out, "\"name\": \"Deutsch\""));
  EXPECT_TRUE(Has(r.out, "\"nMacroMaxEvents\": 32"));
  // info creates the Nimbrel folder under XDG_DATA_HOME; the last line checks that it now exists.
  EXPECT_TRUE(Has(r.out, "\"dataDir\": \"" + (home.path() / "Nimbrel").string() + "\""));
  // Every known text id must appear as a JSON key, even one with no text.
  for (const auto& id : TextTable::Ids()) EXPECT_TRUE(Has(r.out, "\"" + id + "\": ")) << id;
  EXPECT_TRUE(fs::is_directory(home / "Nimbrel"));
}

TEST(CmdInfo, BrokenDataFolderListsEveryMessage) {
  test::TempDir home, data;
  // A line of binary garbage, then a section with bad values.
  data.Write("cfg.ini", std::string("\x01\x00\xff\xc3garbage\n", 12) +
                            "[OPT]\nptMinBtn=100\nHideDrvOpt=0\nSkins1=Blue\nLang1=English,en\n");
  // The XML is cut off and has a bare &, so tc_title and the title come out empty below.
  data.Write("text.xml", "<config><tc_title>Broken & bad");
  const CtlResult r = Ctl(home, {"--data-dir", data.path().string(), "--json", "info"});
  EXPECT_EQ(r.rc, 0);
  // One message per fault, in this order, and the exit code stays 0; ptMinBtn=100 has one number
  // where the bundled data has the pair 960,12.
  EXPECT_EQ(r.err, "Error: APPDATA=NULL\nError: Wrong POINT num\nError: Macro Protocol is unknown\n"
                   "Error: Skins1 is invalidate\n");
  EXPECT_TRUE(Has(r.out, "\"text\": \"Skins1 is invalidate\"")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"skins\": []"));
  EXPECT_TRUE(Has(r.out, "\"tc_title\": \"\""));
  EXPECT_TRUE(Has(r.out, "\"title\": \"\""));
}

TEST(CmdInfo, NamesEachConfiguredFamilyWithItsFirmwareValue) {
  struct Case {
    const char* firmware;  // the [OPT] lines
    const char* devices;   // the line info prints
  };
  const Case cases[] = {
      {"MsFw=1\nKbFw=20\nPadFw=40\n", "Devices: mouse (MsFw=1) keyboard (KbFw=20) pad (PadFw=40)\n"},
      {"MsFw=0\nKbFw=0\nPadFw=0\n", "Devices: (none)\n"},
      // Configured under a value without a device of its own: still listed.
      {"MsFw=0\nKbFw=21\nPadFw=0\n", "Devices: keyboard (KbFw=21)\n"},
      {"MsFw=513\nKbFw=0\nPadFw=41\n", "Devices: mouse (MsFw=513) pad (PadFw=41)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firmware);
    test::TempDir home, data;
    data.Write("cfg.ini", std::string("[OPT]\n") + c.firmware);
    const CtlResult r = Ctl(home, {"--data-dir", data.path().string(), "info"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(Has(r.out, c.devices)) << r.out;
  }
}

TEST(CmdInfo, GarbageConfigurationIsNeverACrash) {
  test::TempDir home, data;
  // 64 KiB of bytes, which the loop fills with a fixed pseudo-random pattern.
  std::string garbage(1 << 16, '\0');
  // Each byte is (i*7919)>>3 cut to a char; for example, i=1 gives 989, which is stored as 0xDD.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) >> 3);
  data.Write("cfg.ini", garbage);
  data.Write("text.xml", garbage);
  const CtlResult r = Ctl(home, {"--data-dir", data.path().string(), "info"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(Has(r.out, "Messages:"));
}

TEST(CmdInfo, MissingDataFolderFails) {
  test::TempDir home;
  const CtlResult r = Ctl(home, {"--data-dir", (home / "none").string(), "info"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(Has(r.err, "product data folder not found"));
}

// Skipped unless the build folder is given; the binary runs without --data-dir, so it must find
// the bundled data by itself.
TEST(CmdInfo, BinaryRunsOnTheBundledData) {
  const char* bin = std::getenv("NIMBREL_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "NIMBREL_BINARY_DIR not set";
  test::TempDir home;
  const std::string cmd = "XDG_DATA_HOME='" + home.path().string() + "' '" + bin +
                          "/bin/nimbrelctl' info > '" + (home / "out.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(home / "out.txt");
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Has(out, "Messages: (none)")) << out;
  EXPECT_TRUE(Has(out, "Title: Nimbrel"));
}

}  // namespace
}  // namespace nimbrel::cli
