/*
 * Checks how the [OPT] section of an INI text becomes a GlobalSettings record: defaults, parsing
 * of colours, points, rects, integers and texts, and the error prompts raised on the way. Load
 * wraps LoadGlobalSettings with a recording prompt sink, so each case can compare both the record
 * and the messages. Further suites cover LoadSkinAndLangLists, which reads the lists from one file
 * and the indices from another. They also cover GetSkinDir and GetTextPath on a temporary folder,
 * LoadSkinColours layering a skin's skin.ini over cfg.ini, SetDerivedLimits, the list parsers and
 * the order of the OptKeys table.
 */
#include "descriptions/settings_loader.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <tuple>

#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::RecordedMessage;

// Pairs the record filled by one load with every prompt raised during it, so a case can assert
// both from one value.
struct Loaded {
  GlobalSettings gVar;
  std::vector<RecordedMessage> messages;
};

// Prepends the section header so cases list only keys; the prompts object lives only inside this
// call, so its messages are stored in out before it goes away.
Loaded Load(const std::string& opt_lines) {
  Loaded out;
  test::RecordingPrompts prompts;
  LoadGlobalSettings(IniFile::ParseText("[OPT]\n" + opt_lines), prompts, out.gVar);
  out.messages = prompts.messages();
  return out;
}

// Lines every case needs to stay free of the two unrelated messages.
const std::string kQuiet = "appdir=Nimbrel\nMacProtocol=1\n";

// Every message these tests expect carries the title Error, so cases only spell out the text.
RecordedMessage Error(const std::string& text) { return {"Error", text}; }

// With an empty section every checked key keeps its default: rcHomePageBtn is an empty rect and
// szTitle empty text. Because appdir and MacProtocol are absent, exactly the two messages kQuiet
// exists to suppress appear, in that order.
TEST(LoadGlobalSettings, MissingFileGivesDefaultsAndTwoMessages) {
  const Loaded l = Load("");
  const GlobalSettings d;
  EXPECT_EQ(l.gVar.nTrayIcon, 2);
  EXPECT_EQ(l.gVar.nShowDevList, 1);
  EXPECT_EQ(l.gVar.nComboRec, 1);
  EXPECT_EQ(l.gVar.nProfileNum, 3);
  EXPECT_EQ(l.gVar.nFontSize, 14);
  EXPECT_EQ(l.gVar.nPopWndTrans, 255);
  EXPECT_EQ(l.gVar.nProfileGpY, 430);
  EXPECT_EQ(l.gVar.nDevListGpY, 525);
  EXPECT_EQ(l.gVar.nAutoSaveMacro, 1);
  EXPECT_EQ(l.gVar.clrPopWndBkg, Rgb(6, 6, 7));
  EXPECT_EQ(l.gVar.clrBtnTxtDn, Rgb(67, 156, 200));
  EXPECT_EQ(l.gVar.clrEditBkg, Rgb(20, 20, 20));
  EXPECT_EQ(l.gVar.ptMinBtn, (Point{960, 12}));
  EXPECT_EQ(l.gVar.ptResetBtn, (Point{795, 600}));
  EXPECT_EQ(l.gVar.rcHomePageBtn, Rect{});
  EXPECT_EQ(l.gVar.nMsFw + l.gVar.nKbFw + l.gVar.nPadFw, 0);
  EXPECT_TRUE(l.gVar.szTitle.empty());
  EXPECT_EQ(l.messages, (std::vector<RecordedMessage>{Error("APPDATA=NULL"), Error("Macro Protocol is unknown")}));
}

// One table row: key lines to load, a check on the resulting record, and the exact message texts
// expected, in order.
struct ValueCase {
  const char* name;
  std::string lines;
  std::function<void(const GlobalSettings&)> check;
  std::vector<std::string> messages;
};

class OptValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(OptValues, Read) {
  const Loaded l = Load(GetParam().lines + kQuiet);  // the first occurrence wins
  GetParam().check(l.gVar);
  // Titles must all be Error; the texts are gathered into a list so that both order and count are
  // compared.
  std::vector<std::string> texts;
  for (const auto& m : l.messages) {
    EXPECT_EQ(m.title, "Error");
    texts.push_back(m.text);
  }
  EXPECT_EQ(texts, GetParam().messages);
}

// Colour traces: 255,0,0 puts red in the low byte, giving 0xFF; in 300,,-1, 256 the empty token is
// skipped and each number keeps its low eight bits, so 300 becomes 44, -1 becomes 255 and 256
// becomes 0. ListTrans keeps only 16 bits, so 65537 becomes 1. Both InputMethod and KbType being
// nonzero raises a message, as does a MacProtocol other than 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptValues,
    ::testing::Values(
        ValueCase{"ColourRedInLowByte", "ClrPopWndBkg=255,0,0\n",
                  [](const GlobalSettings& g) { EXPECT_EQ(g.clrPopWndBkg, 0xFFu); }, {}},
        ValueCase{"ColourLow8BitsEmptyTokensSkipped", "Txt_clr=300,,-1, 256\n",
                  [](const GlobalSettings& g) { EXPECT_EQ(g.clrTxt, Rgb(44, 255, 0)); }, {}},
        ValueCase{"ColourShortOrTrailingKeepsDefault", "Txt_clr=255,0\nclrMask=1,2x,3\nclrEditBkg=\n",
                  [](const GlobalSettings& g) {
                    // Txt_clr with only two numbers keeps its default of 200,200,200; clrMask
                    // stops at the token 2x and keeps its zero default rather than taking the 1
                    // read before it; an empty clrEditBkg keeps 20,20,20.
                    EXPECT_EQ(g.clrTxt, Rgb(200, 200, 200));
                    EXPECT_EQ(g.clrMask, 0u);
                    EXPECT_EQ(g.clrEditBkg, Rgb(20, 20, 20));
                  },
                  {}},
        ValueCase{"PointWithOneNumber", "ptMinBtn=100\n",
                  [](const GlobalSettings& g) { EXPECT_EQ(g.ptMinBtn, (Point{960, 12})); }, {"Wrong POINT num"}},
        ValueCase{"PointExtraNumbersIgnored", "ptDpiDlg=1,2,3\nptViewBtn=-5,7\n",
                  [](const GlobalSettings& g) {
                    // A point needs at least two numbers: 100 alone keeps 960,12 and raises Wrong
                    // POINT num, while 1,2,3 uses the first two and negative values such as -5 are
                    // accepted.
                    EXPECT_EQ(g.ptDpiDlg, (Point{1, 2}));
                    EXPECT_EQ(g.ptViewBtn, (Point{-5, 7}));
                  },
                  {}},
        ValueCase{"RectsMissing", "",
                  [](const GlobalSettings& g) {
                    // Without rect keys the macro list defaults to 40,46,230,356, the key list to
                    // 250,46,440,356 and nMacroOptX to 490.
                    EXPECT_EQ(g.rcMacroList, (Rect{40, 46, 230, 356}));
                    EXPECT_EQ(g.rcKeyList, (Rect{250, 46, 440, 356}));
                    EXPECT_EQ(g.nMacroOptX, 490);
                  },
                  {}},
        ValueCase{"KeyListFollowsMacroList", "rcMacroList=10,20,100,200\n",
                  [](const GlobalSettings& g) {
                    // The key list is placed from the macro list: its left is the macro list's
                    // right plus 20 and its width 190, so a right of 100 gives 120 and 310, with
                    // top and bottom copied. nMacroOptX is the key list's right plus 50, so 310
                    // gives 360, as 440 gives the default 490.
                    EXPECT_EQ(g.rcKeyList, (Rect{120, 20, 310, 200}));
                    EXPECT_EQ(g.nMacroOptX, 360);
                  },
                  {}},
        ValueCase{"ShortRectsCountAsMissing", "rcHomePageBtn=1,2,3\nrcMacroList=5\nrcKeyList=1,2,3,4\nMacro_Opt_X=7\n",
                  [](const GlobalSettings& g) {
                    // A rect with fewer than four numbers raises Wrong rect num and counts as
                    // missing: rcHomePageBtn stays empty and rcMacroList takes its default. A full
                    // rcKeyList and an explicit Macro_Opt_X are used as given instead of being
                    // placed.
                    EXPECT_EQ(g.rcHomePageBtn, Rect{});
                    EXPECT_EQ(g.rcMacroList, (Rect{40, 46, 230, 356}));
                    EXPECT_EQ(g.rcKeyList, (Rect{1, 2, 3, 4}));
                    EXPECT_EQ(g.nMacroOptX, 7);
                  },
                  {"Wrong rect num", "Wrong rect num"}},
        ValueCase{"SignedDecimalIntegers", "Debug= -5abc\nMsFw=0x10\nKbFw=20\nTrayIcon=\nFontSize=+12\n",
                  [](const GlobalSettings& g) {
                    // Integers are read as signed decimal after leading blanks and stop at the
                    // first non-digit: " -5abc" gives -5, "0x10" gives 0 at the x, "+12" gives 12.
                    // An empty value keeps the default, so TrayIcon stays 2, unlike a colour,
                    // where trailing text rejects the value.
                    EXPECT_EQ(g.nDebug, -5);
                    EXPECT_EQ(g.nMsFw, 0);
                    EXPECT_EQ(g.nKbFw, 20);
                    EXPECT_EQ(g.nTrayIcon, 2);
                    EXPECT_EQ(g.nFontSize, 12);
                  },
                  {}},
        ValueCase{"TextsCut", "Ver=1.0.0-beta-long\nTitle=\"" + std::string(120, 'T') + "\"\nFontName=" +
                                  std::string(40, 'F') + "\n",
                  [](const GlobalSettings& g) {
                    // Texts are cut to fixed lengths: Ver keeps 9 characters, Title 99 with its
                    // surrounding quotes removed, FontName 29.
                    EXPECT_EQ(g.szVer, "1.0.0-bet");
                    EXPECT_EQ(g.szTitle, std::string(99, 'T'));
                    EXPECT_EQ(g.szFontName, std::string(29, 'F'));
                  },
                  {}},
        ValueCase{"ListTransKeeps16Bits", "ListTrans=65537\n",
                  [](const GlobalSettings& g) { EXPECT_EQ(g.nListTrans, 1); }, {}},
        ValueCase{"InputMethodAndKbTypeBoth", "InputMethod=1\nKbType=2\n", [](const GlobalSettings&) {},
                  {"nInputMethod and nKbType can't be nozero all"}},
        ValueCase{"MacProtocolUnknown", "MacProtocol=3\n", [](const GlobalSettings&) {},
                  {"Macro Protocol is unknown"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fourth argument runs once, right after Ver is read: Debug and Title, which come before Ver,
// are already set, SUWND is not, and no prompt has been raised yet. The lower-case section name
// still matches. Messages then follow reading order, with APPDATA=NULL first; MacProtocol=0 also
// counts as unknown.
TEST(LoadGlobalSettings, MessagesInReadingOrderAndLogInitAfterVer) {
  test::RecordingPrompts prompts;
  GlobalSettings g;
  std::vector<std::string> seen;
  LoadGlobalSettings(IniFile::ParseText("[opt]\nSUWND=1\nptMinBtn=3\nDebug=2\nTitle=T\nVer=9\n"
                                        "MacProtocol=0\nInputMethod=1\nKbType=1\n"),
                     prompts, g, [&](const GlobalSettings& at) {
                       seen.push_back(at.szVer);
                       EXPECT_EQ(at.nDebug, 2);
                       EXPECT_EQ(at.szTitle, "T");
                       EXPECT_EQ(at.nSuwnd, 0);  // not read yet
                       EXPECT_TRUE(prompts.messages().empty());
                     });
  EXPECT_EQ(seen, std::vector<std::string>{"9"});
  EXPECT_EQ(g.nSuwnd, 1);
  EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"APPDATA=NULL", "Wrong POINT num", "Macro Protocol is unknown",
                                                        "nInputMethod and nKbType can't be nozero all"}));
}

// A load first resets the whole record, so values and skin entries set before the call do not
// survive, even for keys the file leaves out.
TEST(LoadGlobalSettings, ReloadStartsFromAFreshRecord) {
  test::RecordingPrompts prompts;
  GlobalSettings g;
  g.nMsFw = 7;
  g.skins.push_back({"a", "b"});
  LoadGlobalSettings(IniFile::ParseText("[OPT]\n" + kQuiet), prompts, g);
  EXPECT_EQ(g.nMsFw, 0);
  EXPECT_TRUE(g.skins.empty());
}

// The 10 MB title raises no message and is cut to 99 characters. The UTF-16 text has a zero byte
// after every character, so no key is recognised: MsFw=1 is not applied and the two missing-key
// messages appear. The garbage bytes follow (i*131+7) mod 256 and yield the same two messages;
// LoadSkinAndLangLists adds none for any of the three.
TEST(LoadGlobalSettings, HostileFilesGiveDefaultsAndTheMessages) {
  // A 10 MB line, UTF-16 without byte-order mark, binary garbage.
  std::string utf16;
  for (const char c : std::string("[OPT]\nappdir=N\nMacProtocol=1\nMsFw=1\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  std::string garbage(4096, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 + 7);
  const std::string files[] = {"[OPT]\nTitle=" + std::string(10 << 20, 'x') + "\nappdir=N\nMacProtocol=1\n", utf16,
                               garbage};
  const std::vector<std::vector<std::string>> messages = {
      {}, {"APPDATA=NULL", "Macro Protocol is unknown"}, {"APPDATA=NULL", "Macro Protocol is unknown"}};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    test::RecordingPrompts prompts;
    GlobalSettings g;
    const IniFile ini =
        IniFile::Parse(std::span(reinterpret_cast<const std::uint8_t*>(files[i].data()), files[i].size()));
    LoadGlobalSettings(ini, prompts, g);
    LoadSkinAndLangLists(ini, ini, prompts, g);
    EXPECT_EQ(prompts.texts(), messages[i]) << i;
    EXPECT_LE(g.szTitle.size(), 99u);
    EXPECT_EQ(g.nMsFw, 0) << i;
  }
}

// skin_index and lang_index are the values stored from the file; used_skin and used_lang are what
// UsedSkinIndex and UsedLangIndex return, with -1 for an empty list.
struct ListCase {
  const char* name;
  std::string cfg;
  std::string lang;
  std::vector<std::string> skin_folders;
  std::vector<std::string> lang_folders;
  int skin_index, lang_index;  // stored
  int used_skin, used_lang;
  std::vector<std::string> messages;
};

class SkinAndLangLists : public ::testing::TestWithParam<ListCase> {};

// Builds entries from 1 to count such as Lang1=N1,f1, so the folder of entry n is fn.
std::string NumberedKeys(const char* prefix, int count) {
  std::string s;
  for (int n = 1; n <= count; ++n) s += std::string(prefix) + std::to_string(n) + "=N" + std::to_string(n) + ",f" + std::to_string(n) + "\n";
  return s;
}

TEST_P(SkinAndLangLists, Read) {
  const ListCase& c = GetParam();
  test::RecordingPrompts prompts;
  GlobalSettings g;
  // The lists come from the first file and the stored indices from the second.
  LoadSkinAndLangLists(IniFile::ParseText("[OPT]\n" + c.cfg), IniFile::ParseText("[OPT]\n" + c.lang), prompts, g);
  std::vector<std::string> skins, langs;
  for (const auto& e : g.skins) skins.push_back(e.folder);
  for (const auto& e : g.languages) langs.push_back(e.folder);
  EXPECT_EQ(skins, c.skin_folders);
  EXPECT_EQ(langs, c.lang_folders);
  EXPECT_EQ(g.nSkinsIndex, c.skin_index);
  EXPECT_EQ(g.nLangIndex, c.lang_index);
  EXPECT_EQ(g.UsedSkinIndex(), c.used_skin);
  EXPECT_EQ(g.UsedLangIndex(), c.used_lang);
  EXPECT_EQ(prompts.texts(), c.messages);
  for (const auto& m : prompts.messages()) EXPECT_EQ(m.title, "Error");
}

// Two valid skins and two languages, with HideDrvOpt=0 so that both lists are read.
const std::string kTwo = "HideDrvOpt=0\nSkins1=Dark,skins\nSkins2=Light,skins_light\nLang1=English,en\nLang2=Deutsch,de\n";

// Traces: without HideDrvOpt neither list is read, and HideDrvOpt=2 reads skins only. One bad skin
// entry empties both lists and is reported; a bad language empties only the languages. At most ten
// languages are listed, and a gap in the numbering stops reading. An index outside its list is
// stored as given and reported, and entry 0 is used; with an empty list the index is neither
// checked nor used, giving -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinAndLangLists,
    ::testing::Values(
        ListCase{"Good", kTwo, "SkinsIndex=1\nLangIndex=1\n", {"skins", "skins_light"}, {"en", "de"}, 1, 1, 1, 1, {}},
        ListCase{"HideDrvOptMissing", "Skins1=Dark,skins\nLang1=English,en\n", "", {}, {}, 0, 0, -1, -1, {}},
        ListCase{"HideDrvOptBit1Only", "HideDrvOpt=2\nSkins1=Dark,skins\n", "", {"skins"}, {}, 0, 0, 0, -1, {}},
        ListCase{"SkinWithoutComma", "HideDrvOpt=0\nSkins1=Blue\nLang1=English,en\n", "LangIndex=0\n", {}, {}, 0, 0,
                 -1, -1, {"Skins1 is invalidate"}},
        ListCase{"SkinWithNothingAfterComma", "HideDrvOpt=0\nSkins1=Dark,skins\nSkins2=Blue,\nLang1=English,en\n",
                 "SkinsIndex=1\n", {}, {}, 0, 0, -1, -1, {"Skins2 is invalidate"}},
        ListCase{"BadLanguageKeepsSkins", "HideDrvOpt=0\nSkins1=Dark,skins\nLang1=English,en\nLang2=Deutsch\n",
                 "LangIndex=1\n", {"skins"}, {}, 0, 0, 0, -1, {"Lang2 is invalidate"}},
        ListCase{"ElevenLanguagesTenListed", "HideDrvOpt=0\n" + NumberedKeys("Lang", 11), "", {},
                 {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"}, 0, 0, -1, 0, {}},
        ListCase{"IndexOutOfRangeUsesEntryZero", "HideDrvOpt=0\n" + NumberedKeys("Skins", 3) + "Lang1=E,en\n",
                 "SkinsIndex=5\nLangIndex=-1\n", {"f1", "f2", "f3"}, {"en"}, 5, -1, 0, 0,
                 {"SkinsIndex is invalidate", "LangIndex is invalidate"}},
        ListCase{"IndexIgnoredForEmptyList", "HideDrvOpt=0\n", "SkinsIndex=5\n", {}, {}, 5, 0, -1, -1, {}},
        ListCase{"GapEndsTheList", "HideDrvOpt=0\nSkins1=A,a\nSkins3=C,c\n", "", {"a"}, {}, 0, 0, 0, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Name and folder are each trimmed of the blanks around the comma and cut to 29 characters;
// PlaySound is taken from the second file.
TEST(SkinAndLangLists, NamesAndFoldersCutAndTrimmedPlaySoundRead) {
  test::RecordingPrompts prompts;
  GlobalSettings g;
  LoadSkinAndLangLists(
      IniFile::ParseText("[OPT]\nHideDrvOpt=0\nSkins1=" + std::string(35, 'n') + " , " + std::string(35, 'f') + "\n"),
      IniFile::ParseText("[OPT]\nPlaySound=1\n"), prompts, g);
  ASSERT_EQ(g.skins.size(), 1u);
  EXPECT_EQ(g.skins[0].name, std::string(29, 'n'));
  EXPECT_EQ(g.skins[0].folder, std::string(29, 'f'));
  EXPECT_EQ(g.nPlaySound, 1);
}

// Folder names from the lists are matched against the disk ignoring case, so skins_light finds
// Skins_Light and de/Text.xml finds DE/Text.xml. With empty lists the skin folder falls back to
// skins, even though no such folder exists, and the text file falls back to text.xml directly
// under the given folder.
TEST(Folders, SkinDirAndTextPathMatchCaseAndFallBack) {
  test::TempDir exe;
  exe.Write("Skins_Light/bk.png", "");
  exe.Write("text/DE/Text.xml", "");
  GlobalSettings g;
  EXPECT_EQ(GetSkinDir(g, exe.path()), exe.path() / "skins" / "");
  EXPECT_EQ(GetTextPath(g, exe.path()), exe.path() / "text.xml");
  g.skins = {{"Dark", "skins"}, {"Light", "skins_light"}};
  g.languages = {{"English", "en"}, {"Deutsch", "de"}};
  g.nSkinsIndex = 1;
  g.nLangIndex = 1;
  EXPECT_EQ(GetSkinDir(g, exe.path()), exe.path() / "Skins_Light" / "");
  EXPECT_EQ(GetTextPath(g, exe.path()), exe.path() / "text" / "DE" / "Text.xml");
  g.nSkinsIndex = 9;  // reported invalid: entry 0
  EXPECT_EQ(GetSkinDir(g, exe.path()), exe.path() / "skins" / "");
}

// A skin folder's skin.ini sets that skin's own colours over cfg.ini's; a
// skin without one, or a key it does not set, keeps cfg.ini's (or the
// default); switching back takes cfg.ini's again.
TEST(SkinColours, TheSkinsOwnOverCfgIni) {
  test::TempDir exe;
  exe.Write("dark/main_nr.png", "");
  exe.Write("light/skin.ini", "[OPT]\r\nTxt_clr=40,48,60\r\nClrPopWndBkg=232,236,241\r\nMsFw=99\r\n");
  const IniFile cfg = IniFile::ParseText("[OPT]\nTxt_clr=200,200,200\nBtn_txt_clr_nr=1,2,3\n");
  GlobalSettings g;
  g.skins = {{"Dark", "dark"}, {"Light", "light"}};
  g.nSkinsIndex = 1;
  LoadSkinColours(cfg, GetSkinDir(g, exe.path()), g);
  EXPECT_EQ(g.clrTxt, Rgb(40, 48, 60));
  EXPECT_EQ(g.clrDefaultSkinTxt, Rgb(200, 200, 200));  // on the default skin's pop-ups
  EXPECT_EQ(g.clrPopWndBkg, Rgb(232, 236, 241));
  EXPECT_EQ(g.clrBtnTxtNr, Rgb(1, 2, 3));                   // cfg.ini's
  EXPECT_EQ(g.clrPopWndFrame, GlobalSettings{}.clrPopWndFrame);  // the default
  EXPECT_EQ(g.nMsFw, 0);                                    // only colours
  g.nSkinsIndex = 0;
  LoadSkinColours(cfg, GetSkinDir(g, exe.path()), g);
  EXPECT_EQ(g.clrTxt, Rgb(200, 200, 200));
  EXPECT_EQ(g.clrPopWndBkg, GlobalSettings{}.clrPopWndBkg);
}

// The captions on the background take the image buttons' over and pressed
// colours until a file sets their own; a skin's own follow-up colours win
// over cfg.ini's button colours, and a skin that sets none follows them.
TEST(SkinColours, BackgroundCaptionColoursFollowButtonsUntilSet) {
  // Each case gets a fresh temporary folder, so a skin.ini written for one case cannot be found by
  // the next.
  const IniFile cfg = IniFile::ParseText("[OPT]\nBtn_txt_clr_ov=9,9,9\nBtn_txt_clr_dn=8,8,8\nMacProtocol=1\n");
  const struct {
    const char* skin_ini;  // the chosen skin's file; null: none
    Colour over, down;
  } cases[] = {
      {nullptr, Rgb(9, 9, 9), Rgb(8, 8, 8)},                              // cfg.ini's button colours
      {"[OPT]\r\nTxt_clr_ov=20,96,150\r\n", Rgb(20, 96, 150), Rgb(8, 8, 8)},  // the skin's own
      {"[OPT]\r\nBtn_txt_clr_dn=7,7,7\r\n", Rgb(9, 9, 9), Rgb(7, 7, 7)},      // the skin's buttons
  };
  for (const auto& c : cases) {
    test::TempDir exe;
    exe.Write("skin/main_nr.png", "");
    if (c.skin_ini) exe.Write("skin/skin.ini", c.skin_ini);
    GlobalSettings g;
    g.skins = {{"Skin", "skin"}};
    LoadSkinColours(cfg, GetSkinDir(g, exe.path()), g);
    EXPECT_EQ(g.clrTxtOv, c.over) << (c.skin_ini ? c.skin_ini : "no skin.ini");
    EXPECT_EQ(g.clrTxtDn, c.down) << (c.skin_ini ? c.skin_ini : "no skin.ini");
  }
  // At start, read in order from cfg.ini alone.
  test::RecordingPrompts prompts;
  GlobalSettings read;
  LoadGlobalSettings(IniFile::ParseText("[OPT]\nBtn_txt_clr_ov=9,9,9\nTxt_clr_dn=1,2,3\nMacProtocol=1\n"), prompts, read);
  // Without its own caption colour, clrTxtOv copies Btn_txt_clr_ov, while an explicit Txt_clr_dn
  // overrides the pressed colour.
  EXPECT_EQ(read.clrTxtOv, Rgb(9, 9, 9));
  EXPECT_EQ(read.clrTxtDn, Rgb(1, 2, 3));
}

// The expected limits differ by which of nMsFw and nKbFw are nonzero; nPadFw is held at 40 in
// every row. std::tie compares all six fields at once, and the streamed pair names the failing
// row.
TEST(DerivedLimits, PerDeviceCombination) {
  struct Case {
    int ms, kb;
    DerivedLimits want;
  };
  const Case cases[] = {{1, 0, {1, 4095, 168, 506, 255, 20}},
                        {1, 20, {1, 25627, 32, 128, 255, 64}},
                        {0, 20, {1, 65280, 60, 128, 65535, 32}},
                        {0, 0, {1, 0, 0, 128, 65535, 0}}};
  for (const Case& c : cases) {
    GlobalSettings g;
    g.nMsFw = c.ms;
    g.nKbFw = c.kb;
    g.nPadFw = 40;
    SetDerivedLimits(g);
    const DerivedLimits& l = g.limits;
    EXPECT_EQ(std::tie(l.nMacroMinDelay, l.nMacroMaxDelay, l.nMacroMaxEvents, l.nMacroBufferSize, l.nMacroMaxLoop,
                       l.nMaxAssignedMacros),
              std::tie(c.want.nMacroMinDelay, c.want.nMacroMaxDelay, c.want.nMacroMaxEvents, c.want.nMacroBufferSize,
                       c.want.nMacroMaxLoop, c.want.nMaxAssignedMacros))
        << c.ms << "/" << c.kb;
  }
}

TEST(ParseLists, Table) {
  struct Case {
    const char* text;
    int base;
    std::size_t capacity;
    std::vector<std::int32_t> want;
  };
  // Traces: empty tokens are skipped, but a token with trailing text ends the list, so 1,2x,3
  // yields only 1 and 1a nothing. Blanks around numbers are allowed, capacity caps the count, and
  // out-of-range decimals saturate to INT32_MAX or INT32_MIN. In base 16 a 0x prefix is accepted
  // and FFFFFFFF wraps to -1; base 7 yields nothing.
  const Case cases[] = {
      {"1,2,3", 10, 8, {1, 2, 3}},
      {"1,,2,", 10, 8, {1, 2}},
      {"1,2x,3", 10, 8, {1}},
      {"1a", 10, 8, {}},
      {" 7 , 8 ", 10, 8, {7, 8}},
      {"1,2,3", 10, 2, {1, 2}},
      {"", 10, 8, {}},
      {"-1,+4", 10, 8, {-1, 4}},
      {"99999999999,-99999999999", 10, 8, {INT32_MAX, INT32_MIN}},
      {"ff,10,0x1F", 16, 8, {255, 16, 31}},
      {"FFFFFFFF", 16, 8, {-1}},
      {"fg", 16, 8, {}},
      {"1,2", 7, 8, {}},
  };
  for (const Case& c : cases) {
    // Filling with 12345 and then resizing to the returned count makes the comparison check the
    // count as well as the values written.
    std::vector<std::int32_t> out(8, 12345);
    const std::size_t n = ParseIntList(c.text, c.base, out.data(), c.capacity);
    out.resize(n);
    EXPECT_EQ(out, c.want) << c.text;
  }
  std::uint8_t bytes[4] = {};
  // ParseByteList keeps the low byte: 256 read in base 16 is 0x256, giving 0x56, and -1 gives
  // 0xFF; read in base 10, 300 gives 44.
  ASSERT_EQ(ParseByteList("256,-1,0x7f", 16, bytes, 4), 3u);
  EXPECT_EQ(bytes[0], 0x56);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 0x7F);
  ASSERT_EQ(ParseByteList("300,7", 10, bytes, 4), 2u);
  EXPECT_EQ(bytes[0], 44);
}

// The key table holds 69 unique names, with Debug first, Ver third and MacProtocol last, matching
// the order the loader reads keys in.
TEST(OptKeysTable, NamesUniqueAndInReadingOrder) {
  std::vector<std::string> names;
  for (const auto& k : OptKeys()) names.push_back(k.name);
  ASSERT_EQ(names.size(), 69u);
  EXPECT_EQ(names.front(), "Debug");
  EXPECT_EQ(names[2], "Ver");
  EXPECT_EQ(names.back(), "MacProtocol");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

}  // namespace
}  // namespace nimbrel
