// nimbrelctl profile export/import and keycfg export/import on the bundled
// product data with a fresh per-user folder.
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

struct Ctl : BundledCtl {
  fs::path user() const { return home.path() / "Nimbrel"; }
};

TEST(ExchangeCommands, ProfileExportThenImportAddsTheProfile) {
  Ctl ctl;
  const fs::path file = ctl.home / "Game.bkm";
  CtlResult r = ctl({"profile", "export", "profile 2", file.string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Exported \"Profile 2\" to ")) << r.out;
  EXPECT_EQ(fs::file_size(file), 85856u);

  r = ctl({"profile", "import", file.string(), "--yes"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Imported \"Game\"")) << r.out;
  r = ctl({"profiles"});
  EXPECT_TRUE(Has(r.out, "(4 of 12)")) << r.out;
  EXPECT_TRUE(Has(r.out, "* 4  0x")) << r.out;

  // A second import of the same file: the name is taken.
  r = ctl({"profile", "import", file.string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "A profile with this name already exists.\n");

  const fs::path bad = ctl.home / "Short.bkm";
  ASSERT_EQ(WriteFileAtomic(bad, std::string(100, 'x')), 0);
  r = ctl({"profile", "import", bad.string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "Check profile failed.\n");

  r = ctl({"profile", "export", "Profile 1", (ctl.home / "no" / "dir" / "x.bkm").string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "Create profile failed.\n");
}

TEST(ExchangeCommands, KeyCfgExportThenImportInstallsIt) {
  Ctl ctl;
  const fs::path file = ctl.home / "mine.kyg";
  CtlResult r = ctl({"keycfg", "export", file.string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(fs::file_size(file), 27748u);
  r = ctl({"keycfg", "import", file.string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "as the default key configuration")) << r.out;
  EXPECT_EQ(ReadWholeFile(ctl.user() / "keycfg.kyg"), ReadWholeFile(file));
  EXPECT_EQ(fs::file_size(ctl.user() / "pro.dct"), 675072u);
  // The next start reads it back without complaint.
  r = ctl({"profiles"});
  EXPECT_EQ(r.rc, 0) << r.err;

  const fs::path bad = ctl.home / "bad.kyg";
  ASSERT_EQ(WriteFileAtomic(bad, std::string(27748, '\0')), 0);
  r = ctl({"keycfg", "import", bad.string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "This is not a valid keycfg\n");
  r = ctl({"keycfg", "import"});
  EXPECT_EQ(r.rc, 2);
}

}  // namespace
}  // namespace nimbrel::cli
