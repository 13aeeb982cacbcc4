// The global settings record (gVar): the OPT section of cfg.ini, the user's
// choices from lang.ini, the skin and language lists and the limits derived
// from the device combination. Filled once at start; the driver settings
// dialog later rewrites the lang.ini values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel {

using Colour = std::uint32_t;  // 0x00BBGGRR, red in the low byte

constexpr Colour Rgb(int r, int g, int b) {
  return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct ListEntry {
  std::string name;    // display name, at most 29 characters
  std::string folder;  // folder, at most 29 characters
};

inline constexpr int kMaxSkins = 10;
inline constexpr int kMaxLanguages = 10;

struct DerivedLimits {
  int nMacroMinDelay = 1;
  int nMacroMaxDelay = 0;
  int nMacroMaxEvents = 0;
  int nMacroBufferSize = 128;
  int nMacroMaxLoop = 65535;
  int nMaxAssignedMacros = 0;
};

struct GlobalSettings {
  // OPT of cfg.ini, in reading order.
  int nDebug = 0;
  std::string szTitle;  // Title, 99 characters
  std::string szVer;    // Ver, 9 characters
  int nSuwnd = 0;
  int nBtnTips = 0;
  int nApplyNow = 0;
  std::string szFontName;  // 29 characters
  std::string szAppDir;    // appdir, 29 characters
  int nTrayIcon = 2;
  int nGoWithNoDev = 0;
  int nFrameDebug = 0;
  int nExitOnPlugOut = 0;
  int nShowDevList = 1;
  int nComboRec = 1;
  int nProfileNum = 3;
  int nFontSize = 14;
  int nViewKeyNum = 0;
  int nKbType = 0;
  int nPopWndTrans = 255;
  Colour clrPopWndBkg = Rgb(6, 6, 7);
  Colour clrPopWndFrame = Rgb(35, 35, 35);
  int nLoadCurDir = 0;
  int nNoSaveProfile = 0;
  int nProfileGpY = 430;
  int nDevListGpY = 525;
  int nDrvGpY = 0;
  Point ptKeyMsDlg{30, 40};
  Point ptMsMarkDlg{340, 63};
  Point ptMinBtn{960, 12};
  Point ptDpiDlg{743, 41};
  Point ptResetBtn{795, 600};
  Point ptViewBtn{0, 0};
  Rect rcHomePageBtn;
  Rect rcWebFacebook;
  Rect rcWebTwitter;
  Rect rcDevStatusBtn;
  int nMsFw = 0;
  int nKbFw = 0;
  int nPadFw = 0;
  Colour clrTxt = Rgb(200, 200, 200);
  // Txt_clr as cfg.ini gives it, whatever the chosen skin's skin.ini sets:
  // the texts on the pictures that always come from the default skins folder
  // (the message pop-ups' and the driver settings' backgrounds).
  Colour clrDefaultSkinTxt = Rgb(200, 200, 200);
  Colour clrBtnTxtNr = Rgb(200, 200, 200);
  Colour clrBtnTxtOv = Rgb(255, 255, 255);
  Colour clrBtnTxtDn = Rgb(67, 156, 200);
  // Captions on the background itself (links, text-only buttons, list
  // items), mouse over and pressed; when no file sets them, the image
  // buttons' Btn_txt_clr_ov and Btn_txt_clr_dn.
  Colour clrTxtOv = Rgb(255, 255, 255);
  Colour clrTxtDn = Rgb(67, 156, 200);
  Colour clrMenuTxtNr = Rgb(200, 200, 200);
  Colour clrMenuTxtOv = Rgb(255, 255, 255);
  Colour clrMenuTxtDn = Rgb(67, 156, 200);
  Colour clrLstBoxTxtNr = Rgb(200, 200, 200);
  Colour clrLstBoxTxtDn = Rgb(0, 0, 0);
  Colour clrLstBoxBkg = Rgb(0, 0, 0);
  Colour clrLstBoxItem = Rgb(0, 0, 0);
  Colour clrMask = Rgb(0, 0, 0);
  Colour clrDpiMaskBkg = Rgb(9, 9, 9);
  Colour clrDpiMaskTxtDn = Rgb(255, 255, 255);
  Colour clrEditBkg = Rgb(20, 20, 20);
  int nMacroDir = 0;
  int nMacroHasMsKey = 0;
  int nListTrans = 0;
  int nMacOperBtn = 0;
  Rect rcMacroList{40, 46, 230, 356};
  Rect rcKeyList{250, 46, 440, 356};
  int nMacroOptX = 490;  // Macro_Opt_X
  int nShowMovingItem = 0;
  int nShowEncryptOpt = 0;
  int nMid = 0;
  int nInputMethod = 0;
  int nAutoSaveMacro = 1;
  int nMacProtocol = 0;

  // Skin and language lists (OPT of cfg.ini) and the user's choices (lang.ini).
  int nHideDrvOpt = 1;
  int nPlaySound = 0;
  // Not 0: the current profile is sent again, quietly, to a configured
  // device after it arrived and after the system woke from sleep.
  int nReapplyOnArrival = 0;
  std::vector<ListEntry> skins;
  std::vector<ListEntry> languages;
  int nSkinsIndex = 0;  // as stored in lang.ini, possibly out of range
  int nLangIndex = 0;

  DerivedLimits limits;

  // The skin and language actually used: the stored index when it is in
  // range, else entry 0 (-1 when the list is empty).
  int UsedSkinIndex() const;
  int UsedLangIndex() const;
};

}  // namespace nimbrel
