// nimbrelctl check: the bundled data is clean; each kind of fault in a copy of
// it is named under its file; an empty, missing or half-broken folder gives
// findings and exit code 1, never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "cli/cli_test_util.h"
#include "cli/data_check.h"

namespace nimbrel::cli {
namespace {

namespace fs = std::filesystem;

// A file that cannot be read gives an empty string instead of an error, so a later search in it
// simply finds nothing.
std::string ReadText(const fs::path& path) {
  const auto bytes = ReadWholeFile(path).value_or(std::vector<std::uint8_t>{});
  return std::string(bytes.begin(), bytes.end());
}

// Binary mode writes the text byte for byte, so the CRLF line ends that the skin.ini edits search
// for stay as they were; trunc drops the old content.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Replaces the first occurrence of `from` in a file.
void Edit(const fs::path& path, const std::string& from, const std::string& to) {
  std::string text = ReadText(path);
  const auto at = text.find(from);
  // An assertion inside a void helper ends only this helper, not the test; the file then stays
  // unspoilt, the expected finding is absent and the calling case fails as well.
  ASSERT_NE(at, std::string::npos) << from << " in " << path;
  text.replace(at, from.size(), to);
  WriteText(path, text);
}

// Each test gets its own copy of the source tree's data folder, so spoiling files never touches
// the real data.
class CheckData : public ::testing::Test {
 protected:
  CheckData() { fs::copy(test::SourceDir() / "data", data.path(), fs::copy_options::recursive); }
  // The rule path is set to the copy's rule file, so the udev check reads the copied and possibly
  // edited rule rather than one from the system folders.
  CheckReport Check() {
    CheckOptions options;
    options.rule = data.path() / "70-nimbrel.rules";
    return CheckProductData(data.path(), options);
  }
  // Renders every finding as "file | kind | text", one per line, so a failing expectation shows
  // the whole report.
  static std::string List(const CheckReport& r) {
    std::string out;
    for (const auto& f : r.findings) out += f.file + " | " + f.kind + " | " + f.text + "\n";
    return out;
  }
  test::TempDir home;  // never written: the check keeps its own scratch folder
  test::TempDir data;
};

TEST_F(CheckData, TheBundledDataIsClean) {
  const CheckReport report = Check();
  EXPECT_TRUE(report.findings.empty()) << List(report);
  // The report names the rule it checked, which must be the one passed in the options.
  EXPECT_EQ(report.rule, data.path() / "70-nimbrel.rules");

  // The command-line path runs on the source folder itself; it must exit 0 and print the clean
  // message.
  const auto r = RunCtl(home.path(), {"check", (test::SourceDir() / "data").string(), "--rule",
                                      (test::SourceDir() / "data" / "70-nimbrel.rules").string()});
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "No findings.")) << r.out;
  EXPECT_TRUE(fs::is_empty(home.path())) << "the check wrote into the user's data folder";
}

// Each case spoils exactly one thing in a fresh copy, then expects one finding that carries the
// given file, kind and text fragment together.
TEST_F(CheckData, EachFaultIsNamedUnderItsFile) {
  const fs::path d = data.path();
  // In the Mark1 case the expected 45,30,945,140 is the edited 45,30,900,110 with the last two
  // numbers added to the first two: 45+900 and 30+110.
  const struct {
    const char* name;
    // Runs against d, which holds a fresh copy when the case starts.
    std::function<void()> spoil;
    // Path relative to the data folder, as the finding reports it.
    const char* file;
    const char* kind;
    // A fragment that the finding's text must contain, not the whole text.
    const char* text;
  } cases[] = {
      {"skin file gone", [&] { fs::remove(d / "skins/main_nr.png"); }, "skins/main_nr.png", "missing skin file",
       "main window"},
      {"second skin lacks a DPI tile", [&] { fs::remove(d / "skins_light/mouse/dpigrid_dn.png"); },
       "skins_light/mouse/dpigrid_dn.png", "missing skin file", "DPI page"},
      {"key number image gone", [&] { fs::remove(d / "skins/mouse/number3.png"); }, "skins/mouse/number3.png",
       "missing skin file", "key numbers"},
      {"image that is no image", [&] { WriteText(d / "skins/check_ov.png", "not a picture"); }, "skins/check_ov.png",
       "unreadable image", "check boxes"},
      {"button set of two sizes", [&] { fs::copy_file(d / "skins/main_nr.png", d / "skins/check_dn.png", fs::copy_options::overwrite_existing); },
       "skins/check_dn.png", "image size", "one button set, one size"},
      {"mark map of another size",
       [&] { fs::copy_file(d / "skins/main_nr.png", d / "skins/mouse/ms_mk.skn", fs::copy_options::overwrite_existing); },
       "skins/mouse/ms_mk.skn", "mark map size", "skins/mouse/mouse_nr.png"},
      {"pad mark map of another size",
       [&] { fs::copy_file(d / "skins/main_nr.png", d / "skins/pd_mk.skn", fs::copy_options::overwrite_existing); },
       "skins/pd_mk.skn", "mark map size", "skins/pad_nr.png"},
      {"mouse key outside its picture", [&] { Edit(d / "cfg.ini", "Mark1=45,30,90,110", "Mark1=45,30,900,110"); },
       "cfg.ini", "key outside picture", "Mark1 = 45,30,945,140"},
      {"keyboard key outside its picture", [&] { Edit(d / "cfg.ini", "K1=6,4,31,30,", "K1=6,4,3100,30,"); }, "cfg.ini",
       "key outside picture", "[KBKEY] K1"},
      {"misspelt key", [&] { Edit(d / "cfg.ini", "FontSize=14", "FontSzie=14"); }, "cfg.ini", "unknown key",
       "[OPT] FontSzie is read by nothing (did you mean FontSize?)"},
      {"skin colour key misspelt", [&] { Edit(d / "skins_light/skin.ini", "Txt_clr=", "Txt_clor="); },
       "skins_light/skin.ini", "unknown key", "[OPT] Txt_clor is read by nothing (did you mean Txt_clr?)"},
      {"skin sets a key that is no colour", [&] { Edit(d / "skins_light/skin.ini", "[OPT]\r\n", "[OPT]\r\nTitle=X\r\n"); },
       "skins_light/skin.ini", "unknown key", "[OPT] Title is not a colour"},
      {"skin colour of two numbers", [&] { Edit(d / "skins_light/skin.ini", "Txt_clr=40,48,60", "Txt_clr=40,48"); },
       "skins_light/skin.ini", "bad colour", "[OPT] Txt_clr = 40,48 is not three numbers"},
      {"skin colour out of range", [&] { Edit(d / "skins_light/skin.ini", "clrEditBkg=255,255,255", "clrEditBkg=256,255,255"); },
       "skins_light/skin.ini", "bad colour", "clrEditBkg = 256,255,255"},
      {"skin colour with a word", [&] { Edit(d / "skins_light/skin.ini", "Txt_clr_dn=47,132,182", "Txt_clr_dn=blue"); },
       "skins_light/skin.ini", "bad colour", "Txt_clr_dn = blue"},
      {"skin colours in another section", [&] { Edit(d / "skins_light/skin.ini", "[OPT]", "[Colours]"); },
       "skins_light/skin.ini", "unknown section", "[Colours] is read by nothing"},
      {"message of the load", [&] { Edit(d / "cfg.ini", "ptMinBtn=960,12", "ptMinBtn=960"); }, "cfg.ini", "message",
       "Error: Wrong POINT num"},
      {"text missing in one language", [&] {
         // Both tags are renamed, so the German file stays well-formed XML and only tc_ok is
         // missing from it.
         Edit(d / "Text/de/text.xml", "<tc_ok>", "<tc_gone>");
         Edit(d / "Text/de/text.xml", "</tc_ok>", "</tc_gone>");
       },
       "Text/de/text.xml", "missing text", "tc_ok (present in Text/en/text.xml)"},
      {"empty text", [&] { Edit(d / "Text/en/text.xml", "<tc_cancel>Cancel</tc_cancel>", "<tc_cancel> </tc_cancel>"); },
       "Text/en/text.xml", "empty text", "tc_cancel"},
      {"misspelt text id", [&] { Edit(d / "Text/en/text.xml", "</config>", "<tc_okk>x</tc_okk></config>"); },
       "Text/en/text.xml", "unknown text id", "tc_okk is read by nothing (did you mean tc_ok?)"},
      {"language file not XML", [&] { WriteText(d / "Text/de/text.xml", "<config><tc_ok>"); }, "Text/de/text.xml",
       "unreadable file", "not well-formed XML"},
      {"id the rule does not cover",
       [&] { Edit(d / "70-nimbrel.rules", "ATTRS{idProduct}==\"0050\"", "ATTRS{idProduct}==\"0051\""); },
       "70-nimbrel.rules", "udev rule", "258a:0050 (pad) is not covered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is removed before copying, so the copy starts from nothing and no file changed by
    // an earlier case is left behind.
    fs::remove_all(d);
    fs::copy(test::SourceDir() / "data", d, fs::copy_options::recursive);
    c.spoil();
    const CheckReport report = Check();
    bool named = false;
    for (const auto& f : report.findings) {
      // A case file given with a slash must match exactly. One without a slash, such as "cfg.ini",
      // also matches a finding whose path merely ends in that file name.
      const bool file = f.file == c.file || (fs::path(f.file).filename() == fs::path(c.file).filename() &&
                                              std::string(c.file).find('/') == std::string::npos);
      // Kind and file must match on the same finding that contains the text, so a right text under
      // a wrong file does not count.
      named = named || (file && f.kind == c.kind && f.text.find(c.text) != std::string::npos);
    }
    EXPECT_TRUE(named) << List(report);
  }
}

// None of these folders may crash the check; each gives findings and exit code 1.
TEST_F(CheckData, EmptyMissingAndBrokenFoldersGiveFindingsNotCrashes) {
  test::TempDir empty;
  // The rule comes from the good copy, so the findings for the empty folder are about its own
  // missing files.
  auto r = RunCtl(home.path(), {"check", empty.path().string(), "--rule", (data.path() / "70-nimbrel.rules").string()});
  EXPECT_EQ(r.rc, 1) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "missing file: no cfg.ini")) << r.out;

  // A folder that does not exist still counts as findings with code 1, not as a usage error with
  // code 2.
  r = RunCtl(home.path(), {"check", (empty.path() / "nowhere").string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(Has(r.out, "is not a folder that can be read")) << r.out;

  // Half a product: no skins at all, a language folder gone, a picture that
  // is a folder.
  fs::remove_all(data.path() / "skins_light");
  // Only the German language folder goes, so its text file is reported missing while English
  // stays.
  fs::remove_all(data.path() / "Text" / "de");
  fs::remove(data.path() / "skins" / "keyimg.png");
  // A folder takes the picture's place, so the file exists by name but cannot be read as an image.
  fs::create_directory(data.path() / "skins" / "keyimg.png");
  // The JSON form must report clean as false and give each finding's kind and file as separate
  // fields.
  r = RunCtl(home.path(), {"--json", "check", data.path().string(), "--rule", (data.path() / "70-nimbrel.rules").string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(Has(r.out, "\"clean\": false")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"kind\": \"missing skin folder\"")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"file\": \"skins/keyimg.png\"")) << r.out;
  EXPECT_TRUE(Has(r.out, "Text/de/text.xml")) << r.out;
}

// With no rule in the data and only a nonexistent folder searched for installed rules, the
// udev-rule finding is the only one, and it points to the udev-rule command.
TEST_F(CheckData, WithoutAnyRuleTheDevicesWouldBeRefused) {
  fs::remove(data.path() / "70-nimbrel.rules");
  CheckOptions options;
  options.rule_folders = {data.path() / "nowhere"};
  const CheckReport report = CheckProductData(data.path(), options);
  // ASSERT stops here, so findings[0] is only read when exactly one finding exists.
  ASSERT_EQ(report.findings.size(), 1u) << List(report);
  EXPECT_EQ(report.findings[0].kind, "udev rule");
  EXPECT_TRUE(Has(report.findings[0].text, "nimbrelctl udev-rule"));
}

// Each of these exits 2: two folders, --rule with no value, and an unknown option.
TEST_F(CheckData, UsageErrors) {
  EXPECT_EQ(RunCtl(home.path(), {"check", "a", "b"}).rc, 2);
  EXPECT_EQ(RunCtl(home.path(), {"check", "--rule"}).rc, 2);
  EXPECT_EQ(RunCtl(home.path(), {"check", "--frobnicate"}).rc, 2);
}

}  // namespace
}  // namespace nimbrel::cli
