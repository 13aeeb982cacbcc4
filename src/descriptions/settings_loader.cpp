/*
 * Reads the global settings record from the OPT section through a table of keys, each giving a
 * kind and a member pointer into GlobalSettings. One loop dispatches on that kind to the int,
 * text, colour, point or rect readers. Colour keys are read again per skin: first the fresh
 * default, then cfg.ini, then the skin's skin.ini. Two hover and pressed text colours first copy
 * the button colours read just before them. Numbered "name,folder" entries build the skin and
 * language lists, whose chosen folders give the skin directory and the text file path. Problems
 * are reported through UserPrompts message boxes.
 */
#include "descriptions/settings_loader.h"

#include <array>
#include <climits>

#include "base/file_io.h"
#include "base/log.h"
#include "base/utf.h"

namespace nimbrel {

namespace {

using GS = GlobalSettings;
using K = OptKey::Kind;

// The order of rows matters. rcMacroList comes before rcKeyList, whose fallback is built from it,
// and rcKeyList comes before Macro_Opt_X, whose default uses its right edge. Btn_txt_clr_ov and
// Btn_txt_clr_dn come before Txt_clr_ov and Txt_clr_dn, which copy them first. The fourth number
// of a text row is the character limit handed to GetString.
const OptKey kOptKeys[] = {
    {"Debug", K::kInt, &GS::nDebug},
    {"Title", K::kText, &GS::szTitle, 99},
    {"Ver", K::kText, &GS::szVer, 9},
    {"Suwnd", K::kInt, &GS::nSuwnd},
    {"BtnTips", K::kInt, &GS::nBtnTips},
    {"ApplyNow", K::kInt, &GS::nApplyNow},
    {"FontName", K::kText, &GS::szFontName, 29},
    {"appdir", K::kText, &GS::szAppDir, 29},
    {"TrayIcon", K::kInt, &GS::nTrayIcon},
    {"GoWithNoDev", K::kInt, &GS::nGoWithNoDev},
    {"FrameDebug", K::kInt, &GS::nFrameDebug},
    {"ExitOnPlugOut", K::kInt, &GS::nExitOnPlugOut},
    {"ShowDevList", K::kInt, &GS::nShowDevList},
    {"ComboRec", K::kInt, &GS::nComboRec},
    {"ProfileNum", K::kInt, &GS::nProfileNum},
    {"FontSize", K::kInt, &GS::nFontSize},
    {"ViewKeyNum", K::kInt, &GS::nViewKeyNum},
    {"KbType", K::kInt, &GS::nKbType},
    {"PopWndTrans", K::kInt, &GS::nPopWndTrans},
    {"ClrPopWndBkg", K::kColour, &GS::clrPopWndBkg},
    {"ClrPopWndFrame", K::kColour, &GS::clrPopWndFrame},
    {"LoadCurDir", K::kInt, &GS::nLoadCurDir},
    {"NoSaveProfile", K::kInt, &GS::nNoSaveProfile},
    {"ProfileGpY", K::kInt, &GS::nProfileGpY},
    {"DevListGpY", K::kInt, &GS::nDevListGpY},
    {"DrvGpY", K::kInt, &GS::nDrvGpY},
    {"ptKeyMsDlg", K::kPoint, &GS::ptKeyMsDlg},
    {"ptMsMarkDlg", K::kPoint, &GS::ptMsMarkDlg},
    {"ptMinBtn", K::kPoint, &GS::ptMinBtn},
    {"ptDpiDlg", K::kPoint, &GS::ptDpiDlg},
    {"ptResetBtn", K::kPoint, &GS::ptResetBtn},
    {"ptViewBtn", K::kPoint, &GS::ptViewBtn},
    {"rcHomePageBtn", K::kRect, &GS::rcHomePageBtn},
    {"rcWebFacebook", K::kRect, &GS::rcWebFacebook},
    {"rcWebTwitter", K::kRect, &GS::rcWebTwitter},
    {"rcDevStatusBtn", K::kRect, &GS::rcDevStatusBtn},
    {"MsFw", K::kInt, &GS::nMsFw},
    {"KbFw", K::kInt, &GS::nKbFw},
    {"PadFw", K::kInt, &GS::nPadFw},
    {"Txt_clr", K::kColour, &GS::clrTxt},
    {"Btn_txt_clr_nr", K::kColour, &GS::clrBtnTxtNr},
    {"Btn_txt_clr_ov", K::kColour, &GS::clrBtnTxtOv},
    {"Btn_txt_clr_dn", K::kColour, &GS::clrBtnTxtDn},
    {"Txt_clr_ov", K::kColour, &GS::clrTxtOv},
    {"Txt_clr_dn", K::kColour, &GS::clrTxtDn},
    {"Menu_txt_clr_nr", K::kColour, &GS::clrMenuTxtNr},
    {"Menu_txt_clr_ov", K::kColour, &GS::clrMenuTxtOv},
    {"Menu_txt_clr_dn", K::kColour, &GS::clrMenuTxtDn},
    {"LstBox_txt_clr_nr", K::kColour, &GS::clrLstBoxTxtNr},
    {"LstBox_txt_clr_dn", K::kColour, &GS::clrLstBoxTxtDn},
    {"LstBox_bkg_clr", K::kColour, &GS::clrLstBoxBkg},
    {"LstBox_item_clr", K::kColour, &GS::clrLstBoxItem},
    {"clrMask", K::kColour, &GS::clrMask},
    {"clrDpiMaskBkg", K::kColour, &GS::clrDpiMaskBkg},
    {"clrDpiMaskTxtDn", K::kColour, &GS::clrDpiMaskTxtDn},
    {"clrEditBkg", K::kColour, &GS::clrEditBkg},
    {"MacroDir", K::kInt, &GS::nMacroDir},
    {"MacroHasMsKey", K::kInt, &GS::nMacroHasMsKey},
    {"ListTrans", K::kInt, &GS::nListTrans},
    {"MacOperBtn", K::kInt, &GS::nMacOperBtn},
    {"rcMacroList", K::kRect, &GS::rcMacroList},
    {"rcKeyList", K::kRect, &GS::rcKeyList},
    {"Macro_Opt_X", K::kInt, &GS::nMacroOptX},
    {"ShowMovingItem", K::kInt, &GS::nShowMovingItem},
    {"ShowEncryptOpt", K::kInt, &GS::nShowEncryptOpt},
    {"Mid", K::kInt, &GS::nMid},
    {"InputMethod", K::kInt, &GS::nInputMethod},
    {"AutoSaveMacro", K::kInt, &GS::nAutoSaveMacro},
    {"MacProtocol", K::kInt, &GS::nMacProtocol},
};

// Character limit for colour values and for whole skin or language entries.
constexpr std::size_t kListValueChars = 260;
// Limit for each of the name and folder parts once an entry is split at its comma.
constexpr std::size_t kListFieldChars = 29;
// Limit for point and rect values.
constexpr std::size_t kPointRectChars = 50;

// One number of a list: optional sign, digits of the base (hexadecimal also
// with a 0x prefix). Decimal values beyond 32 bits are clamped; hexadecimal
// values keep their 32-bit pattern, so 0xFFFFFFFF is stored as -1.
std::optional<std::int32_t> ParseListNumber(std::string_view token, int base) {
  // Blanks are trimmed only around the whole token, so the sign must touch the digits: "- 5"
  // leaves " 5", and the space fails as a digit.
  token = Trim(token);
  bool negative = false;
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  // The prefix is dropped only when digits follow it, so a bare "0x" keeps its 'x' and is rejected
  // below.
  if (base == 16 && token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    token.remove_prefix(2);
  }
  // A sign with no digits, such as "-", is rejected.
  if (token.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (const char c : token) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    // This turns away hexadecimal letters in base 10: "1a" fails there but gives 26 in base 16.
    if (digit >= base) return std::nullopt;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Pinning the running value at 2^32 keeps the 64-bit accumulator from overflowing on long
    // digit strings. Once pinned, the next step exceeds the limit again and it stays pinned.
    if (magnitude > 0xFFFFFFFFull) magnitude = 0x1'0000'0000ull;  // saturate, see below
  }
  // Hexadecimal negation wraps in unsigned arithmetic. "-0x1" gives the bits 0xFFFFFFFF, stored as
  // -1, and "0x80000000" is stored as INT32_MIN.
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFull) magnitude = 0xFFFFFFFFull;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  // Decimal values saturate instead. "3000000000" becomes INT32_MAX, and "-99999999999", pinned to
  // 2^32 above, becomes INT32_MIN.
  std::int64_t v = static_cast<std::int64_t>(magnitude);
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// store receives each value with its index, from 0 up; the return value is how many were stored.
template <typename Store>
std::size_t ParseList(std::string_view text, int base, std::size_t capacity, Store store) {
  // Any base other than 10 or 16 stores nothing.
  if (base != 10 && base != 16) return 0;
  std::size_t count = 0;
  // Tokens beyond the capacity are never looked at, so "1,2,3,4" with a capacity of 3 stores three
  // values and ignores the rest.
  while (count < capacity && !text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view token = text.substr(0, comma);
    // After the last token the text becomes empty, and that ends the loop.
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    // Empty tokens are skipped without using a slot: "1,,2," stores two values.
    if (Trim(token).empty()) continue;
    const auto v = ParseListNumber(token, base);
    // The first bad token ends the list, but the values before it stay stored: "10,20,x,30"
    // returns 2.
    if (!v) break;
    store(count++, *v);
  }
  return count;
}

// A present, non-empty value; missing and empty keys are the same.
std::optional<std::string> Present(const IniFile& ini, std::string_view key, std::size_t max_chars) {
  // Asks with an empty default, so a missing key and an empty value both come back empty.
  std::string v = ini.GetString(kOptSection, key, {}, max_chars);
  if (v.empty()) return std::nullopt;
  return v;
}

// out changes only when the key holds at least three numbers; further numbers are ignored because
// the capacity is 3.
void ReadColour(const IniFile& cfg, const char* key, Colour& out) {
  const auto v = Present(cfg, key, kListValueChars);
  if (!v) return;
  std::array<std::int32_t, 3> c{};
  // A colour needs all three components; a shorter list keeps the default.
  if (ParseIntList(*v, 10, c.data(), c.size()) < 3) return;
  out = Rgb(c[0], c[1], c[2]);
}

// A missing key is silent, while one holding fewer than two numbers gives a message; in both cases
// out keeps its value.
void ReadPoint(const IniFile& cfg, const char* key, Point& out, UserPrompts& prompts) {
  const auto v = Present(cfg, key, kPointRectChars);
  if (!v) return;
  std::array<std::int32_t, 2> p{};
  if (ParseIntList(*v, 10, p.data(), p.size()) < 2) {
    prompts.MessageBox("Error", "Wrong POINT num");
    return;
  }
  out = {p[0], p[1]};
}

// True when the key held four numbers.
bool ReadRect(const IniFile& cfg, const char* key, Rect& out, UserPrompts& prompts) {
  const auto v = Present(cfg, key, kPointRectChars);
  if (!v) return false;
  std::array<std::int32_t, 4> r{};
  // A false return also tells the caller to build rcKeyList's fallback.
  if (ParseIntList(*v, 10, r.data(), r.size()) < 4) {
    prompts.MessageBox("Error", "Wrong rect num");
    return false;
  }
  out = {r[0], r[1], r[2], r[3]};
  return true;
}

// The captions that stand on the background (links, text-only buttons, list
// items) take the image buttons' over and pressed colours unless a file sets
// their own: a light skin needs dark ones where its button faces keep light
// captions.
Colour GS::* FollowedColour(Colour GS::* field) {
  if (field == &GS::clrTxtOv) return &GS::clrBtnTxtOv;
  if (field == &GS::clrTxtDn) return &GS::clrBtnTxtDn;
  // Every other colour follows none; nullptr means nothing is copied.
  return nullptr;
}

// Reads one colour key from cfg.ini, then from the skin's own file when one
// is given; a key that neither sets and that follows another takes that
// one's value, read just before it.
void ReadColourKey(const IniFile& cfg, const IniFile* skin, const OptKey& key, GlobalSettings& settings) {
  // key must be a colour row, since std::get throws when the variant holds another member pointer.
  const auto field = std::get<Colour GS::*>(key.field);
  // The copy comes before cfg.ini is read, so a value set in the file still wins. The followed
  // button colour was already finished earlier in the same pass, because its row comes first.
  if (const auto followed = FollowedColour(field)) settings.*field = settings.*followed;
  ReadColour(cfg, key.name, settings.*field);
  // clrDefaultSkinTxt keeps cfg.ini's text colour, or the default, from before any skin file
  // overrides it.
  if (field == &GS::clrTxt) settings.clrDefaultSkinTxt = settings.clrTxt;
  // The skin file only replaces keys it sets, through the same three-number rule.
  if (skin) ReadColour(*skin, key.name, settings.*field);
}

// Counts UTF-8 lead bytes and skips continuation bytes (10xxxxxx).
std::string Cut(std::string_view text, std::size_t max_chars) {
  // Counted in characters, not bytes: continuation bytes do not count.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The cut falls at the start of the next character, so a multi-byte character is never split.
    // With a limit of 2, "aéb" stops before 'b' and returns "aé", which is three bytes.
    if (chars == max_chars) return std::string(text.substr(0, i));
    ++chars;
  }
  return std::string(text);
}

// Reads "<prefix>1", "<prefix>2", ... as "name,folder" entries. Returns false
// (after the message) on an entry without a comma or without a folder.
bool ReadList(const IniFile& cfg, const char* prefix, std::vector<ListEntry>& out, UserPrompts& prompts) {
  // Clearing first means a short or failed read never leaves entries from an earlier load.
  out.clear();
  // Numbering starts at 1 and stops at the first missing or empty number, so Skins1 and Skins3
  // with no Skins2 give one entry. At most kMaxSkins entries are read, for languages as well.
  for (int n = 1; n <= kMaxSkins; ++n) {
    const std::string key = prefix + std::to_string(n);
    const std::string value = cfg.GetString(kOptSection, key, {}, kListValueChars);
    if (value.empty()) break;
    const std::size_t comma = value.find(',');
    // The split is at the first comma, so the folder part may hold further commas. An empty name
    // is accepted; only a missing comma or an empty folder is rejected.
    if (comma == std::string::npos || Trim(std::string_view(value).substr(comma + 1)).empty()) {
      prompts.MessageBox("Error", key + " is invalidate");
      // Entries read before the bad one are dropped too, so the list is empty after any failure.
      out.clear();
      return false;
    }
    out.push_back({Cut(Trim(std::string_view(value).substr(0, comma)), kListFieldChars),
                   Cut(Trim(std::string_view(value).substr(comma + 1)), kListFieldChars)});
  }
  return true;
}

}  // namespace

std::span<const OptKey> OptKeys() { return kOptKeys; }

// Each value keeps its low 8 bits: "300" stores 44 and "-1" stores 255.
std::size_t ParseByteList(std::string_view text, int base, std::uint8_t* out, std::size_t capacity) {
  return ParseList(text, base, capacity,
                   [out](std::size_t i, std::int32_t v) { out[i] = static_cast<std::uint8_t>(v & 0xFF); });
}

std::size_t ParseIntList(std::string_view text, int base, std::int32_t* out, std::size_t capacity) {
  return ParseList(text, base, capacity, [out](std::size_t i, std::int32_t v) { out[i] = v; });
}

bool LoadGlobalSettings(const IniFile& cfg, UserPrompts& prompts, GlobalSettings& settings,
                        const std::function<void(const GlobalSettings&)>& init_log) {
  // Every field restarts from its default, so nothing from an earlier load survives.
  settings = GlobalSettings{};
  bool key_list_read = false;
  for (const OptKey& key : kOptKeys) {
    const std::string_view name = key.name;
    switch (key.kind) {
      case K::kInt: {
        int& field = settings.*std::get<int GS::*>(key.field);
        // Its default follows the event list: 50 pixels right of it.
        if (name == "Macro_Opt_X") field = settings.rcKeyList.right + 50;
        // The field's current value, the fresh default or the Macro_Opt_X value computed above, is
        // the default when the key is absent.
        field = cfg.GetInt(kOptSection, name, field);
        // Only the low 16 bits are kept: 65537 becomes 1 and -1 becomes 65535.
        if (name == "ListTrans") field &= 0xFFFF;
        break;
      }
      case K::kText:
        // Text keys pass an empty default rather than the field's fresh value.
        settings.*std::get<std::string GS::*>(key.field) =
            cfg.GetString(kOptSection, name, {}, static_cast<std::size_t>(key.max_chars));
        break;
      case K::kColour:
        ReadColourKey(cfg, nullptr, key, settings);
        break;
      case K::kPoint:
        ReadPoint(cfg, key.name, settings.*std::get<Point GS::*>(key.field), prompts);
        break;
      case K::kRect: {
        // A rect that is missing or reported wrong keeps its default.
        const bool read = ReadRect(cfg, key.name, settings.*std::get<Rect GS::*>(key.field), prompts);
        // Remembers whether rcKeyList came from the file, for the fallback below.
        if (name == "rcKeyList") key_list_read = read;
        break;
      }
    }
    // init_log sees only the keys read so far, Debug to Ver, and none after them.
    if (name == "Ver" && init_log) init_log(settings);
    if (name == "appdir" && settings.szAppDir.empty()) prompts.MessageBox("Error", "APPDATA=NULL");
    // The fallback sits 20 right of the macro list, is 190 wide and shares its top and bottom. A
    // macro list with right edge 300, top 40 and bottom 400 gives {320, 40, 510, 400}, and
    // Macro_Opt_X then defaults to 560.
    if (name == "rcKeyList" && !key_list_read) {
      const Rect& m = settings.rcMacroList;
      settings.rcKeyList = {m.right + 20, m.top, m.right + 210, m.bottom};
    }
  }
  // These checks run after every key is read; they only show messages and change nothing.
  if (settings.nMacProtocol != 1 && settings.nMacProtocol != 2) {
    prompts.MessageBox("Error", "Macro Protocol is unknown");
  }
  if (settings.nInputMethod != 0 && settings.nKbType != 0) {
    prompts.MessageBox("Error", "nInputMethod and nKbType can't be nozero all");
  }
  return true;
}

// Each colour is reset to its fresh default before it is read. A key the previous skin set
// therefore does not carry over to a skin that leaves it out, while other fields of settings stay
// as they are.
void LoadSkinColours(const IniFile& cfg, const std::filesystem::path& skin_dir, GlobalSettings& settings) {
  const GlobalSettings defaults{};
  const IniFile skin = IniFile::Load(ResolveNoCase(skin_dir / "skin.ini"));
  for (const OptKey& key : kOptKeys) {
    if (key.kind != K::kColour) continue;
    const auto field = std::get<Colour GS::*>(key.field);
    settings.*field = defaults.*field;
    ReadColourKey(cfg, &skin, key, settings);
  }
}

// Lists and indexes are reset first, so any early return leaves empty lists with index 0.
void LoadSkinAndLangLists(const IniFile& cfg, const IniFile& lang, UserPrompts& prompts,
                          GlobalSettings& settings) {
  settings.skins.clear();
  settings.languages.clear();
  settings.nSkinsIndex = 0;
  settings.nLangIndex = 0;
  settings.nPlaySound = lang.GetInt(kOptSection, "PlaySound", 0);
  settings.nReapplyOnArrival = lang.GetInt(kOptSection, "ReapplyOnArrival", 0);
  settings.nHideDrvOpt = cfg.GetInt(kOptSection, "HideDrvOpt", 1);
  // When bit 0 of HideDrvOpt is set, which the default of 1 does, no lists are read; a value of 2
  // reads them.
  if (settings.nHideDrvOpt & 1) return;

  // A bad skin entry stops the whole load: no language list either.
  if (!ReadList(cfg, "Skins", settings.skins, prompts)) return;
  settings.nSkinsIndex = lang.GetInt(kOptSection, "SkinsIndex", 0);
  // An index out of range is only reported and kept as read; with an empty list no check is made.
  if (!settings.skins.empty() &&
      (settings.nSkinsIndex < 0 || static_cast<std::size_t>(settings.nSkinsIndex) >= settings.skins.size())) {
    prompts.MessageBox("Error", "SkinsIndex is invalidate");
  }

  // A bad language entry keeps the skin list already read but leaves languages empty and
  // nLangIndex at 0.
  if (!ReadList(cfg, "Lang", settings.languages, prompts)) return;
  settings.nLangIndex = lang.GetInt(kOptSection, "LangIndex", 0);
  if (!settings.languages.empty() &&
      (settings.nLangIndex < 0 || static_cast<std::size_t>(settings.nLangIndex) >= settings.languages.size())) {
    prompts.MessageBox("Error", "LangIndex is invalidate");
  }
}

// One of four rows is chosen by whether nMsFw and nKbFw are nonzero; nPadFw plays no part. With
// nMsFw 2 and nKbFw 0 the mouse-only row is used.
void SetDerivedLimits(GlobalSettings& settings) {
  const bool mouse = settings.nMsFw != 0;
  const bool keyboard = settings.nKbFw != 0;
  DerivedLimits& l = settings.limits;
  l.nMacroMinDelay = 1;
  if (mouse && !keyboard) {
    l = {1, 4095, 168, 506, 255, 20};
  } else if (mouse && keyboard) {
    l = {1, 25627, 32, 128, 255, 64};
  } else if (keyboard) {
    l = {1, 65280, 60, 128, 65535, 32};
  } else {
    l = {1, 0, 0, 128, 65535, 0};
  }
}

// Each part is resolved against the path built so far; empty and "." parts are skipped.
std::filesystem::path ResolvePathNoCase(const std::filesystem::path& folder, const std::filesystem::path& relative) {
  std::filesystem::path p = folder;
  for (const auto& part : relative) {
    if (part.empty() || part == ".") continue;
    p = ResolveNoCase(p / part);
  }
  return p;
}

std::filesystem::path GetSkinDir(const GlobalSettings& settings, const std::filesystem::path& exe_dir) {
  const int i = settings.UsedSkinIndex();
  // A negative index falls back to the folder "skins".
  const std::string folder = i >= 0 ? settings.skins[static_cast<std::size_t>(i)].folder : std::string("skins");
  // Appending an empty part adds the trailing separator.
  return ResolvePathNoCase(exe_dir, folder) / "";
}

std::filesystem::path GetTextPath(const GlobalSettings& settings, const std::filesystem::path& exe_dir) {
  const int i = settings.UsedLangIndex();
  if (i < 0) return ResolvePathNoCase(exe_dir, "text.xml");
  return ResolvePathNoCase(exe_dir, std::filesystem::path("Text") /
                                        settings.languages[static_cast<std::size_t>(i)].folder / "text.xml");
}

}  // namespace nimbrel
