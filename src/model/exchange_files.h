// The two exchange files that carry settings out of the program and back:
//
// - a profile file (.bkm, 85856 bytes): one ProfileRecord followed by 20
//   macro slots holding, in file form, the macros and bullets its keys use;
// - a key-configuration file (.kyg, 27748 bytes): a magic, 15 macro slots
//   and the first key table of the three mouse modes. Imported, it becomes
//   keycfg.kyg in the per-user data folder, the default mouse keys of this
//   installation, read at every start.
//
// File choices and questions go through UserPrompts, so the same code runs
// behind the skinned dialogs, on the command line and in tests.
//
//   ExchangeContext ctx{store, library, desc, gVar, texts, prompts, ids, data_dir};
//   ExportProfile(ctx);          // the current profile as .bkm
//   ImportProfile(ctx);          // adds a profile from a .bkm
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "base/user_prompts.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "descriptions/text_table.h"
#include "model/macro_codec.h"
#include "model/macro_library.h"
#include "model/profile_store.h"
#include "model/time_id.h"

namespace nimbrel {

inline constexpr std::uint32_t kKeyCfgMagic = 0x7A3CEE01;
inline constexpr int kProfileFileSlots = 20;
inline constexpr int kKeyCfgSlots = 15;
inline constexpr int kKeyCfgTables = 3;
inline constexpr const char* kKeyCfgFile = "keycfg.kyg";

using MacroSlot = std::array<std::uint8_t, kMacroRecordSize>;

// .bkm: the profile as in memory, then the slots (used ones first, the rest
// zero).
struct ProfileFileImage {
  ProfileRecord record;
  MacroSlot slots[kProfileFileSlots];
};
static_assert(std::is_standard_layout_v<ProfileFileImage>);
static_assert(sizeof(ProfileFileImage) == 85856);
static_assert(offsetof(ProfileFileImage, record) == 0);
static_assert(offsetof(ProfileFileImage, slots) == 56256);

// .kyg and keycfg.kyg.
struct KeyCfgImage {
  le32 magic;
  MacroSlot slots[kKeyCfgSlots];
  MouseKeySet tables[kKeyCfgTables];  // key table 0 of mode 0, 1 and 2
};
static_assert(std::is_standard_layout_v<KeyCfgImage>);
static_assert(sizeof(KeyCfgImage) == 27748);
static_assert(offsetof(KeyCfgImage, magic) == 0);
static_assert(offsetof(KeyCfgImage, slots) == 4);
static_assert(offsetof(KeyCfgImage, tables) == 22204);

// Everything the four operations work on. All references must outlive the
// call.
struct ExchangeContext {
  CProList& store;
  MacroLibrary& library;
  DeviceDescriptions& desc;  // the mouse default keys (g_defMsKey) and nUIKeyNum
  const GlobalSettings& gVar;
  const TextTable& texts;
  UserPrompts& prompts;
  TimeIdMaker& ids;
  std::filesystem::path data_dir;  // the per-user data folder
  // Rebuilds the pages from the current profile after a key-configuration
  // import (the window's "Init UI Layout"); may be empty.
  std::function<void()> rebuild_pages;
  // An export may replace a file that exists: the caller asked the user
  // (the window's save dialog does; the command line's --force says so).
  bool may_replace = false;
  // The file an export wrote (the chosen name with its default extension).
  std::filesystem::path written = {};
  // Whether an import may ask the user (replace a macro file that exists);
  // when not, such an import is refused whole before it writes anything.
  bool may_ask = true;
  // Set when an export or import was refused because a file exists.
  bool refused_existing = false;
};

// The name an export writes to: the chosen one, with extension (".bkm",
// ".kyg") added when it has none.
std::filesystem::path WithDefaultExtension(const std::filesystem::path& chosen, const char* extension);

enum class ExchangeResult {
  kDone,        // written, or imported and saved
  kRefused,     // a check failed; the user was told why
  kCancelled,   // no file chosen, or nothing to work on
  kSaveFailed,  // imported, but the profile store could not be written
};

// Saves the current profile with the macros and bullets its keys use as a
// .bkm file. "Create profile failed." when the file cannot be written.
// Both exports refuse (with a message) a file of the program's own (the
// profile store, the current id, keycfg.kyg, anything in the macro, bullet
// and OrgMac folders) and, unless may_replace, a file that exists.
ExchangeResult ExportProfile(ExchangeContext& ctx);
// Adds the profile of a .bkm file, named after the file, writes its macros
// into "<macro folder>/<profile>/" and its bullets into "<bullet
// folder>/<profile>/", makes it current and saves the store.
ExchangeResult ImportProfile(ExchangeContext& ctx);
// Saves the first key tables of the current profile's three mouse modes with
// their macros and bullets as a .kyg file. "Create keycfg failed." when the
// file cannot be written.
ExchangeResult ExportKeyCfg(ExchangeContext& ctx);
// Installs a .kyg file as the default key configuration: its macros go to
// the OrgMac folder, the file to keycfg.kyg, its tables over the mouse
// default keys, and the current profile's mouse section is reset. Does
// nothing unless the mouse is the device selected.
ExchangeResult ImportKeyCfg(ExchangeContext& ctx, bool mouse_selected);

// keycfg.kyg in the per-user data folder: its first 27748 bytes, when it
// has that many and they were all read; nothing otherwise. When a file is
// there but cannot be used (not a plain file, too short, unreadable),
// `problem` (when given) gets a sentence for the user; a missing file is
// no problem.
std::optional<KeyCfgImage> ReadKeyCfg(const std::filesystem::path& data_dir, std::string* problem = nullptr);
// Replaces keycfg.kyg (atomically); false when it could not be written.
bool WriteKeyCfg(const std::filesystem::path& data_dir, const KeyCfgImage& image);
// The three key tables of an image in the form of the mouse default keys.
MouseKeyTables KeyCfgTables(const KeyCfgImage& image);

// The checks of the two imports on a file's bytes, for the importers and
// the fuzz targets. Each gives the image when the bytes pass, else the
// user's message.
struct ProfileFileCheck {
  std::unique_ptr<ProfileFileImage> image;  // slots decoded; invalid ones zeroed
  std::string message;                      // the refusal when no image
};
// Length, record (magic, id, terminated texts), then each slot: decoded when
// not empty; a valid one of another owner number (non-zero, not mid) refuses
// the file.
ProfileFileCheck CheckProfileFile(std::span<const std::uint8_t> bytes, int mid);

struct KeyCfgCheck {
  std::optional<KeyCfgImage> image;
  std::string message;
};
// Exactly 27748 bytes ("Read keycfg failed." otherwise) and the magic ("This
// is not a valid keycfg").
KeyCfgCheck CheckKeyCfgFile(std::span<const std::uint8_t> bytes);
// The valid records of a key-configuration image's slots with their kind
// byte (offset 100) taken out: 5 macro, 12 bullet; other kinds are left out.
struct KindedMacro {
  std::uint32_t kind;
  StMacro record;
};
std::vector<KindedMacro> KeyCfgMacros(const KeyCfgImage& image);

}  // namespace nimbrel
