/*
 * Tests the profile-style ini reader and writer. Section and key lookups ignore case and read only
 * the first occurrence. Integers are parsed up to the first non-digit. The reader decodes UTF-16
 * with a BOM, UTF-8, and non-UTF-8 bytes as Windows-1252. WriteProfileString edits one key of a
 * file in place, or creates the file if it is missing.
 */
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "base/ini_file.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

TEST(IniFile, FollowsProfileSemantics) {
  // Quotes around a whole value are dropped but Half's lone quote stays, Num stops at 'a' to give
  // -42, and an empty value falls back to the default.
  const IniFile ini = IniFile::ParseText(
      "; comment\n"
      "[Opt]\r\n"
      "  Title = \"Quoted Title\"  \n"
      "title=second occurrence ignored\n"
      "Num = -42abc\n"
      "Empty =\n"
      "Half='x\n"
      "[OPT]\n"
      "Late=in a repeated section: not read\n"
      "Num=1\n"
      "[other]\nTitle=other\n");
  EXPECT_EQ(ini.GetString("OPT", "TITLE"), "Quoted Title");
  EXPECT_EQ(ini.GetInt("opt", "num", 7), -42);
  EXPECT_EQ(ini.GetInt("opt", "empty", 7), 7);
  EXPECT_EQ(ini.GetInt("opt", "missing", 7), 7);
  EXPECT_EQ(ini.GetString("opt", "half"), "'x");
  // Lookups read the first occurrence of a section only.
  EXPECT_EQ(ini.GetString("opt", "late", "absent"), "absent");
  EXPECT_EQ(ini.Keys("opt"), (std::vector<std::string>{"Title", "Num", "Empty", "Half"}));
  EXPECT_EQ(ini.GetString("OTHER", "title"), "other");
  // The last argument caps the length: 6 characters of Quoted Title give Quoted.
  EXPECT_EQ(ini.GetString("opt", "Title", "", 6), "Quoted");
  EXPECT_EQ(ini.GetString("none", "x", "dflt"), "dflt");
}

TEST(IniFile, ProfileIntegers) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"12", 12}, {"+7", 7}, {"-3", -3}, {"0x10", 0}, {"9x", 9}, {"abc", 0}, {"4294967297", 1}};
  for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

TEST(IniFile, ReadsUtf16WithBomAndSurvivesGarbage) {
  // Little-endian UTF-16: the BOM FF FE, then each ASCII character followed by a zero byte.
  std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
  for (char c : std::string("[OPT]\r\nLang1=Deutsch,de\r\n")) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0);
  }
  EXPECT_EQ(IniFile::Parse(bytes).GetString("OPT", "Lang1"), "Deutsch,de");

  std::vector<std::uint8_t> garbage(4096);
  // i * 131 + 7 kept to 8 bits gives a repeatable spread of bytes, which parsing must get through
  // without throwing.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 131 + 7);
  EXPECT_NO_THROW(IniFile::Parse(garbage).GetInt("OPT", "Debug", 0));

  // A 10 MiB value read with a cap of 99 must come back as exactly 99 characters.
  std::string long_line = "[OPT]\nTitle=" + std::string(10 << 20, 'x') + "\n";
  EXPECT_EQ(IniFile::ParseText(long_line).GetString("OPT", "Title", "", 99).size(), 99u);
}

// A product file saved in a Windows code page (no BOM, not UTF-8) keeps its
// letters: it is read as Windows-1252, and the log says so. UTF-8 files and
// files with a BOM are read as before.
TEST(IniFile, AFileThatIsNotUtf8IsReadAsWindows1252) {
  test::TempDir dir;
  const std::string cp1252 = "[OPT]\r\nTitle=Souris \xE9t\xE9 \x80 \x93 \x9F\r\nUSBString=M\xFCnchen\r\n";
  const auto path = dir.Write("cfg.ini", cp1252);
  test::LogCapture log;
  const IniFile ini = IniFile::Load(path);
  // 0x80, 0x93 and 0x9F map to the euro sign, a left double quote and Y with diaeresis, as
  // Windows-1252 defines them, rather than to C1 controls.
  EXPECT_EQ(ini.GetString("OPT", "Title"), "Souris \u00E9t\u00E9 \u20AC \u201C \u0178");
  EXPECT_EQ(ini.GetString("OPT", "USBString"), "M\u00FCnchen");
  EXPECT_TRUE(log.Contains("cfg.ini: no byte-order mark and not UTF-8, read as Windows-1252"));

  const struct {
    const char* name;
    std::string bytes;
    const char* title;
  } same[] = {
      {"UTF-8", "[OPT]\nTitle=\xC3\xA9t\xC3\xA9\n", "\u00E9t\u00E9"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF[OPT]\nTitle=\xC3\xA9\n", "\u00E9"},
      {"ASCII", "[OPT]\nTitle=plain\n", "plain"},
  };
  for (const auto& c : same) {
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(IniFile::Parse(bytes).GetString("OPT", "Title"), c.title) << c.name;
  }
}

TEST(IniFile, WritesOneKeyInPlace) {
  test::TempDir dir;
  const auto path = dir.Write("lang.ini", "; mine\r\n[OPT]\r\nPlaySound=1\r\nLangIndex=0\r\n\r\n[Other]\r\nA=b\r\n");
  // Section and key match ignoring case. The existing line takes the written key's spelling,
  // langindex, and its CRLF ending is kept.
  ASSERT_EQ(WriteProfileString(path, "opt", "langindex", "2"), 0);
  // A new key goes after the section's last key, before the blank line.
  ASSERT_EQ(WriteProfileString(path, "OPT", "SkinsIndex", "1"), 0);
  // A section that does not exist is appended at the end of the file.
  ASSERT_EQ(WriteProfileString(path, "New", "K", "v"), 0);
  const auto bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()),
            "; mine\r\n[OPT]\r\nPlaySound=1\r\nlangindex=2\r\nSkinsIndex=1\r\n\r\n[Other]\r\nA=b\r\n[New]\r\nK=v\r\n");
  const IniFile ini = IniFile::Load(path);
  EXPECT_EQ(ini.GetInt("OPT", "LangIndex", 0), 2);

  // A file that does not exist is created, and the call still returns 0.
  ASSERT_EQ(WriteProfileString(dir / "fresh.ini", "OPT", "LangIndex", "1"), 0);
  EXPECT_EQ(IniFile::Load(dir / "fresh.ini").GetInt("OPT", "LangIndex", 0), 1);
}

}  // namespace
}  // namespace nimbrel
