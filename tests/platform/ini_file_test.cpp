#include <gtest/gtest.h>

#include "base/file_io.h"
#include "platform/ini_file.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

TEST(IniFile, FollowsProfileSemantics) {
  const IniFile ini = IniFile::ParseText(
      "; comment\n"
      "[Opt]\r\n"
      "  Title = \"Quoted Title\"  \n"
      "title=second occurrence ignored\n"
      "Num = -42abc\n"
      "Empty =\n"
      "Half='x\n"
      "[OPT]\n"
      "Late=section repeated, merged into the first\n"
      "[other]\nTitle=other\n");
  EXPECT_EQ(ini.GetString("OPT", "TITLE"), "Quoted Title");
  EXPECT_EQ(ini.GetInt("opt", "num", 7), -42);
  EXPECT_EQ(ini.GetInt("opt", "empty", 7), 7);
  EXPECT_EQ(ini.GetInt("opt", "missing", 7), 7);
  EXPECT_EQ(ini.GetString("opt", "half"), "'x");
  EXPECT_EQ(ini.GetString("opt", "late"), "section repeated, merged into the first");
  EXPECT_EQ(ini.GetString("OTHER", "title"), "other");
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
  std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
  for (char c : std::string("[OPT]\r\nLang1=Deutsch,de\r\n")) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0);
  }
  EXPECT_EQ(IniFile::Parse(bytes).GetString("OPT", "Lang1"), "Deutsch,de");

  std::vector<std::uint8_t> garbage(4096);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 131 + 7);
  EXPECT_NO_THROW(IniFile::Parse(garbage).GetInt("OPT", "Debug", 0));

  std::string long_line = "[OPT]\nTitle=" + std::string(10 << 20, 'x') + "\n";
  EXPECT_EQ(IniFile::ParseText(long_line).GetString("OPT", "Title", "", 99).size(), 99u);
}

TEST(IniFile, WritesOneKeyInPlace) {
  test::TempDir dir;
  const auto path = dir.Write("lang.ini", "; mine\r\n[OPT]\r\nPlaySound=1\r\nLangIndex=0\r\n\r\n[Other]\r\nA=b\r\n");
  ASSERT_EQ(WriteProfileString(path, "opt", "langindex", "2"), 0);
  ASSERT_EQ(WriteProfileString(path, "OPT", "SkinsIndex", "1"), 0);
  ASSERT_EQ(WriteProfileString(path, "New", "K", "v"), 0);
  const auto bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()),
            "; mine\r\n[OPT]\r\nPlaySound=1\r\nlangindex=2\r\nSkinsIndex=1\r\n\r\n[Other]\r\nA=b\r\n[New]\r\nK=v\r\n");
  const IniFile ini = IniFile::Load(path);
  EXPECT_EQ(ini.GetInt("OPT", "LangIndex", 0), 2);

  ASSERT_EQ(WriteProfileString(dir / "fresh.ini", "OPT", "LangIndex", "1"), 0);
  EXPECT_EQ(IniFile::Load(dir / "fresh.ini").GetInt("OPT", "LangIndex", 0), 1);
}

}  // namespace
}  // namespace nimbrel
