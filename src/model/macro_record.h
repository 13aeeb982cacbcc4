// StMacro: the 1480-byte macro record, the same bytes in memory and (once
// decoded) in .mcf and .mcb files. Bullets use the same layout with their own
// event meanings. Little-endian whatever the host is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace nimbrel {

inline constexpr std::uint32_t kMacroMagic = 0xFAFB88A0;
inline constexpr std::size_t kMacroRecordSize = 1480;
inline constexpr std::size_t kMacroEventSlots = 171;  // 1368 bytes of events
inline constexpr int kMacroMaxEventsWalked = 171;     // a macro's event walk
inline constexpr int kBulletMaxEventsWalked = 170;    // a bullet's event walk
inline constexpr std::size_t kMacroNameUnits = 40;    // 39 characters + zero
inline constexpr std::size_t kMacroNameMaxChars = 39;
inline constexpr std::size_t kMaxMacros = 2000;       // per list

// Flag bits at offset 8: what changed since the record was last written.
inline constexpr std::uint32_t kMacroEventsChanged = 0x80000000u;
inline constexpr std::uint32_t kMacroHeaderChanged = 0x40000000u;
inline constexpr std::uint32_t kMacroChangeBits = kMacroEventsChanged | kMacroHeaderChanged;

inline constexpr std::uint8_t kMacroProtected = 199;

// Event codes (1-239 are keyboard virtual-key codes).
namespace macro_code {
inline constexpr std::uint8_t kLeft = 240;
inline constexpr std::uint8_t kRight = 241;
inline constexpr std::uint8_t kMiddle = 242;
inline constexpr std::uint8_t kForward = 243;
inline constexpr std::uint8_t kBack = 244;
inline constexpr std::uint8_t kScrollUp = 245;
inline constexpr std::uint8_t kScrollDown = 246;
inline constexpr std::uint8_t kMoveXNeg = 247;  // first axis, negative (left)
inline constexpr std::uint8_t kMoveXPos = 248;  // first axis, positive (right)
inline constexpr std::uint8_t kMoveYNeg = 249;  // second axis, negative (up)
inline constexpr std::uint8_t kMoveYPos = 250;  // second axis, positive (down)
inline constexpr std::uint8_t kBulletStep = 252;
}  // namespace macro_code

enum class MacroKind { kMacro, kBullet };

struct MacroEvent {
  std::uint8_t code;    // key, button, scroll or move code (table above)
  std::uint8_t amount;  // 0-127: scroll or move distance; bullets: 1 = press/release line
  le16 state;           // 1 press, 0 release; bullets: step X|Y<<8 or fire hold time
  le32 delay;           // milliseconds to wait after this event
};
static_assert(sizeof(MacroEvent) == 8);
static_assert(offsetof(MacroEvent, code) == 0);
static_assert(offsetof(MacroEvent, amount) == 1);
static_assert(offsetof(MacroEvent, state) == 2);
static_assert(offsetof(MacroEvent, delay) == 4);

struct StMacro {
  le32 magic;              // kMacroMagic
  le32 MacroID;            // 24 significant bits
  le32 flags;              // bits 31/30: events/header changed since the last write
  le32 auto_delay;         // macros: 1 = editor inserts delays; bullets: fire code
  le32 loop_mode;          // 0 = repeat count times; 1, 2 = the device's other modes
  le16 name[kMacroNameUnits];  // UTF-16LE, zero-terminated, equals the file title
  std::uint8_t Buffer_ID;  // device macro buffer during an apply, 0 = none
  std::uint8_t Mid;        // macro family; 0 = any
  std::uint8_t protection; // kMacroProtected = content hidden in the editor
  std::uint8_t reserved_103;
  le16 repeat_count;       // devices treat 0 as 1
  MacroEvent events[kMacroEventSlots];
  std::uint8_t reserved_1474[6];

  std::string Name() const;  // up to the terminator (or the whole field)
  // Sets the name cut to 39 characters; false when it had to be cut.
  bool SetName(std::string_view utf8);
  bool NameTerminated() const;
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};
static_assert(sizeof(StMacro) == kMacroRecordSize);
static_assert(offsetof(StMacro, magic) == 0);
static_assert(offsetof(StMacro, MacroID) == 4);
static_assert(offsetof(StMacro, flags) == 8);
static_assert(offsetof(StMacro, auto_delay) == 12);
static_assert(offsetof(StMacro, loop_mode) == 16);
static_assert(offsetof(StMacro, name) == 20);
static_assert(offsetof(StMacro, Buffer_ID) == 100);
static_assert(offsetof(StMacro, Mid) == 101);
static_assert(offsetof(StMacro, protection) == 102);
static_assert(offsetof(StMacro, reserved_103) == 103);
static_assert(offsetof(StMacro, repeat_count) == 104);
static_assert(offsetof(StMacro, events) == 106);
static_assert(offsetof(StMacro, reserved_1474) == 1474);

// A record of all zero bytes (not a valid macro).
StMacro ZeroMacro();

// The events walked as devices and editors walk them: up to the first event
// whose code and delay are both 0, and never past the kind's limit (171 for
// macros, 170 for bullets), whatever the record holds.
int MaxEventsWalked(MacroKind kind);
int CountEvents(const StMacro& m, MacroKind kind);

// A record fit for use: the magic, a non-zero id and a name terminated inside
// its field.
bool IsValidMacro(const StMacro& m);

// Mouse-event permission: codes 240-246 map to bits 0x01 ... 0x40. A record
// is unsupported when it holds an event whose bit is not in the mask.
std::uint32_t MouseEventBit(std::uint8_t code);  // 0 for other codes
bool HoldsOnlyAllowedMouseEvents(const StMacro& m, std::uint32_t mask);

// The mask in force: 0x07 (left, right, middle) until the macro editor is
// opened for the first time, from then on the MacroHasMsKey setting.
class MouseEventMask {
 public:
  static constexpr std::uint32_t kBeforeEditor = 0x07;
  std::uint32_t Current() const { return mask_; }
  void EditorOpened(int nMacroHasMsKey) { mask_ = static_cast<std::uint32_t>(nMacroHasMsKey); }

 private:
  std::uint32_t mask_ = kBeforeEditor;
};

// A name (from a record, an imported file or the user) made safe as a file
// name without extension: path separators, control characters and the
// characters Windows refuses in names (: * ? " < > |) become "_", leading
// "." and "$" (which the folder scans skip) and trailing dots and blanks are
// removed, and the result is cut to max_chars characters (UTF-16 units, as
// the record counts them). Nothing when no name is left; "." and ".." never
// survive.
std::optional<std::string> SafeFileName(std::string_view name, std::size_t max_chars = kMacroNameMaxChars);

// The user-typed name rule of the editors: refused ("Invalid name.") when
// empty or holding any of / \ ? + = - * & % ! #; everything from the last
// "." on is cut off.
std::optional<std::string> EditorName(std::string_view typed);

}  // namespace nimbrel
