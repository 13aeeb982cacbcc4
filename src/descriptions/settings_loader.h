// Reading the global settings record from the OPT section of cfg.ini and the
// user's choices from lang.ini, and the limits derived from the device
// combination. Every message is a plain box titled "Error" through
// UserPrompts; none of them stops the start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/ini_file.h"
#include "base/user_prompts.h"
#include "descriptions/global_settings.h"

namespace nimbrel {

inline constexpr const char* kOptSection = "OPT";

// One key of the OPT section as it is read, in reading order. The field is
// where the value goes; its default is the field's value in a fresh record.
struct OptKey {
  enum class Kind { kInt, kText, kColour, kPoint, kRect };
  const char* name;
  Kind kind;
  std::variant<int GlobalSettings::*, std::string GlobalSettings::*, Colour GlobalSettings::*,
               Point GlobalSettings::*, Rect GlobalSettings::*>
      field;
  int max_chars = 0;  // text keys: longer values are cut
};

// The OPT keys of the settings record in the order they are read.
std::span<const OptKey> OptKeys();

// Fills settings from the OPT section: the record is reset first, then every
// key is read in order. init_log runs right after Ver is read (the log
// opens there). The device descriptions are loaded by the caller right
// after this returns. Always returns true.
bool LoadGlobalSettings(const IniFile& cfg, UserPrompts& prompts, GlobalSettings& settings,
                        const std::function<void(const GlobalSettings&)>& init_log = {});

// Reads PlaySound and ReapplyOnArrival (lang.ini), HideDrvOpt (cfg.ini), the skin list and
// SkinsIndex, the language list and LangIndex.
void LoadSkinAndLangLists(const IniFile& cfg, const IniFile& lang, UserPrompts& prompts,
                          GlobalSettings& settings);

// The chosen skin's colours. Every colour key of OPT is read from cfg.ini
// (its default when missing), then from "skin.ini" in the skin folder where
// that file's OPT section sets it: a skin drawn light carries dark texts of
// its own while the others keep cfg.ini's. Run at start once the skin is
// known, and again after every change of skin.
void LoadSkinColours(const IniFile& cfg, const std::filesystem::path& skin_dir, GlobalSettings& settings);

// The macro limits of the device combination.
void SetDerivedLimits(GlobalSettings& settings);

// The chosen skin's folder with a trailing separator: <exe dir>/<folder>/
// when the skin list is not empty, else <exe dir>/skins/. The folder name is
// matched without case when the exact spelling does not exist.
std::filesystem::path GetSkinDir(const GlobalSettings& settings, const std::filesystem::path& exe_dir);

// The language file: <exe dir>/Text/<folder>/text.xml when the language list
// is not empty, else <exe dir>/text.xml (names matched without case).
std::filesystem::path GetTextPath(const GlobalSettings& settings, const std::filesystem::path& exe_dir);

// Comma-separated numbers in the given base (10 or 16): empty tokens are
// skipped, blanks around a token are ignored; the list stops at the first
// token with anything after its digits, or when the capacity is reached.
// Returns the count of values stored. Bytes keep the low 8 bits.
std::size_t ParseByteList(std::string_view text, int base, std::uint8_t* out, std::size_t capacity);
std::size_t ParseIntList(std::string_view text, int base, std::int32_t* out, std::size_t capacity);

// A path under folder, each part matched without case when the exact
// spelling does not exist.
std::filesystem::path ResolvePathNoCase(const std::filesystem::path& folder, const std::filesystem::path& relative);

}  // namespace nimbrel
