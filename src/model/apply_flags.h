// What an apply sends to its device, as one set of bits. The bit values are
// the ones the apply requests have always carried: the log prints them as a
// number ("nFlag=0x802f"), so Bits() must keep them.
//
//   ApplyFlags f = ApplyFlags::kKeys | ApplyFlags::kGeneral;
//   if (f.Has(ApplyFlags::kKeys)) ...;        // any of the bits given
//   g_pfnLog("nFlag=0x%x", f.Bits());
//
// Requests that wait are or-ed together; kProgress asks for the progress
// window and is dropped from every request but a full apply (Quiet()).
#pragma once

#include <cstdint>

namespace nimbrel {

class ApplyFlags {
 public:
  enum Bit : std::uint32_t {
    kKeys = 0x0001,         // key assignments (and their macros and bullets)
    kGeneral = 0x0002,      // DPI, rate, lighting, sliders, the mode
    kKbLedMatrix = 0x0004,  // the keyboard's effect, option, direction, colours
    kPointer = 0x0008,      // the desktop's pointer values (mouse system page)
    kKbLedGroup = 0x0010,   // the keyboard's per-key colours
    kDebounce = 0x0020,     // the mouse's debounce time
    kLiftOff = 0x0040,      // the mouse's lift-off distance
    kProgress = 0x8000,     // show the progress window
  };

  constexpr ApplyFlags() = default;
  constexpr ApplyFlags(Bit bit) : bits_(bit) {}  // NOLINT: a bit is a set of one
  static constexpr ApplyFlags FromBits(std::uint32_t bits) {
    ApplyFlags f;
    f.bits_ = bits;
    return f;
  }

  constexpr std::uint32_t Bits() const { return bits_; }
  constexpr bool Empty() const { return bits_ == 0; }
  // Whether any of the bits of `any` is set.
  constexpr bool Has(ApplyFlags any) const { return (bits_ & any.bits_) != 0; }
  // The same request without the progress window.
  constexpr ApplyFlags Quiet() const { return FromBits(bits_ & ~std::uint32_t{kProgress}); }
  // Exactly these bits and no other (progress not counted): applies that
  // stop early when only one part was asked for.
  constexpr bool Only(ApplyFlags part) const { return Quiet().bits_ == part.bits_; }

  constexpr ApplyFlags operator|(ApplyFlags o) const { return FromBits(bits_ | o.bits_); }
  constexpr ApplyFlags& operator|=(ApplyFlags o) {
    bits_ |= o.bits_;
    return *this;
  }
  friend constexpr bool operator==(ApplyFlags, ApplyFlags) = default;

 private:
  std::uint32_t bits_ = 0;
};

constexpr ApplyFlags operator|(ApplyFlags::Bit a, ApplyFlags::Bit b) { return ApplyFlags(a) | ApplyFlags(b); }

// The requests the pages make after a stored change (quiet: no progress).
inline constexpr ApplyFlags kApplyKeys = ApplyFlags::kKeys;
inline constexpr ApplyFlags kApplyKeysGuns = ApplyFlags::kKeys | ApplyFlags::kGeneral;  // keys and gun colours
inline constexpr ApplyFlags kApplyGeneral = ApplyFlags::kGeneral;
inline constexpr ApplyFlags kApplySystem = ApplyFlags::kPointer;
inline constexpr ApplyFlags kApplyDebounce = ApplyFlags::kDebounce;
inline constexpr ApplyFlags kApplyLod = ApplyFlags::kLiftOff;
inline constexpr ApplyFlags kApplyKbEffect = ApplyFlags::kGeneral | ApplyFlags::kKbLedMatrix;
inline constexpr ApplyFlags kApplyKbKeyColours = ApplyFlags::kGeneral | ApplyFlags::kKbLedGroup;

// Full applies as the Apply button requests them. The mouse's carries the
// keyboard's matrix bit as it always has; the mouse does not read it.
inline constexpr ApplyFlags kFullApplyMouse = ApplyFlags::kProgress | ApplyFlags::kKeys | ApplyFlags::kGeneral |
                                              ApplyFlags::kKbLedMatrix | ApplyFlags::kPointer |
                                              ApplyFlags::kDebounce;
inline constexpr ApplyFlags kFullApplyKeyboard =
    ApplyFlags::kProgress | ApplyFlags::kKeys | ApplyFlags::kGeneral | ApplyFlags::kKbLedMatrix;
inline constexpr ApplyFlags kFullApplyPad = kFullApplyKeyboard;

static_assert(kFullApplyMouse.Bits() == 0x802F && kFullApplyKeyboard.Bits() == 0x8007);
static_assert(kApplyKeysGuns.Bits() == 3 && kApplyKbEffect.Bits() == 6 && kApplyKbKeyColours.Bits() == 0x12);

}  // namespace nimbrel
