// ProfileRecord: one complete set of settings for every configured device,
// 56256 bytes, the same in memory, in each slot of pro.dct and in exported
// profiles. The header (magic, id, start-up sound, name) belongs to the
// profile store; each device section belongs to its device model, which
// alone fills and reads it.
//
//   ProfileRecord pro{};            // all zero: an empty slot
//   pro.SetName("Work");
//   pro.Mouse().mode[0].nReportRate = 0x1000;
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/bytes.h"
#include "model/profile_keyboard.h"
#include "model/profile_mouse.h"
#include "model/profile_pad.h"

namespace nimbrel {

inline constexpr std::uint32_t kProfileMagic = 0xFCFB7797;
inline constexpr int kSoundPathUnits = 260;
inline constexpr int kProfileNameUnits = 20;  // 19 characters and the terminator
inline constexpr int kMaxProfileNameChars = kProfileNameUnits - 1;
inline constexpr int kMaxProfiles = 12;

struct ProfileRecord {
  le32 reserved0{};  // written as 0
  le32 magic{};      // kProfileMagic in every valid record
  le32 id{};         // 0: an empty slot
  char16_t szSound[kSoundPathUnits]{};     // file played when the window opens; empty: none
  char16_t szName[kProfileNameUnits]{};
  std::uint8_t reserved572[44]{};          // belongs to no device; zero in new records
  KeyboardSection kb{};
  MouseSection ms{};
  PadSection pad{};

  // A slot that holds a profile: the magic is right and the id is not 0.
  bool IsValid() const { return magic == kProfileMagic && id != 0; }

  std::string Name() const;
  // Cut to 19 characters; false when it had to be cut.
  bool SetName(std::string_view name);
  std::string SoundPath() const;
  bool SetSoundPath(std::string_view path);
  // Whether every fixed text field ends with a zero unit in its last unit
  // or before it.
  bool TextsTerminated() const;
  // Puts a zero into the last unit of every fixed text field, so that a
  // record from a file can never be read past a field's end. Returns true
  // when a field had no terminator before.
  bool TerminateTexts();

  KeyboardSection& Keyboard() { return kb; }
  const KeyboardSection& Keyboard() const { return kb; }
  MouseSection& Mouse() { return ms; }
  const MouseSection& Mouse() const { return ms; }
  PadSection& Pad() { return pad; }
  const PadSection& Pad() const { return pad; }
};

static_assert(std::is_standard_layout_v<ProfileRecord> && std::is_trivially_copyable_v<ProfileRecord>);
static_assert(sizeof(ProfileRecord) == 56256);
static_assert(offsetof(ProfileRecord, reserved0) == 0);
static_assert(offsetof(ProfileRecord, magic) == 4);
static_assert(offsetof(ProfileRecord, id) == 8);
static_assert(offsetof(ProfileRecord, szSound) == 12);
static_assert(offsetof(ProfileRecord, szName) == 532);
static_assert(offsetof(ProfileRecord, reserved572) == 572);
static_assert(offsetof(ProfileRecord, kb) == 616);
static_assert(offsetof(ProfileRecord, ms) == 24476);
static_assert(offsetof(ProfileRecord, pad) == 55516);

// The tabled fields at their places in the whole record.
static_assert(offsetof(ProfileRecord, kb) + offsetof(KeyboardSection, keys) == 624);
static_assert(offsetof(ProfileRecord, kb) + offsetof(KeyboardSection, pageState) == 12240);
static_assert(offsetof(ProfileRecord, kb) + offsetof(KeyboardSection, effect) == 13824);
static_assert(offsetof(ProfileRecord, kb) + offsetof(KeyboardSection, nCurGameGroup) == 14840);
static_assert(offsetof(ProfileRecord, kb) + offsetof(KeyboardSection, groupUsed) == 14842);
static_assert(offsetof(ProfileRecord, kb) + offsetof(KeyboardSection, groupColour) == 14860);
static_assert(offsetof(ProfileRecord, kb) + offsetof(KeyboardSection, gestures) == 23860);
static_assert(offsetof(ProfileRecord, ms) + offsetof(MouseSection, nSensor) == 24480);
static_assert(offsetof(ProfileRecord, ms) + offsetof(MouseSection, nDebounce) == 24484);
static_assert(offsetof(ProfileRecord, ms) + offsetof(MouseSection, mode) == 24496);
static_assert(offsetof(ProfileRecord, pad) + sizeof(PadSection) == sizeof(ProfileRecord));

// pro.dct: 12 slots of one record each, slot 0 first.
inline constexpr std::size_t kProStoreSize = kMaxProfiles * sizeof(ProfileRecord);
static_assert(kProStoreSize == 675072);

}  // namespace nimbrel
