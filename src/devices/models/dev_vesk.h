// CDevVesk: the mouse model. It owns the mouse section of every profile:
// the defaults of a reset (keys from the default key table, the sensor's
// DPI levels and report rates, pointer values, lift-off, lighting records
// from the lighting slots and the LedParam overrides) and the change to
// another sensor.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "devices/hid/mouse_protocol.h"
#include "devices/models/hid_dev.h"
#include "devices/models/pointer_settings.h"

namespace nimbrel {

class CDevVesk : public CHidDev {
 public:
  using CHidDev::CHidDev;
  using CHidDev::GetKeyTable;

  int FamilyConstant() const override { return 10; }
  int KeypadEnterMatrixInx() const override { return 1; }
  void ResetProfile(ProfileRecord& profile) override;
  std::int32_t keyinfo_to_hardware_code(const KeyInfo& ki) const override;
  void SetSensor(ProfileRecord& profile, int sensor_id) override;
  MouseKeySet* GetKeyTable(ProfileRecord& profile, int mode, int set) override;
  int StMacro_To_HdMacro(const StMacro& macro, std::span<std::uint8_t> out) override;
  int Apply(const ProfileRecord& profile, EventSink* progress_sink, ApplyFlags nFlag) override;

  // The desktop's pointer settings (none: "not supported" in the log).
  void SetPointerSettings(PointerSettings* pointer) { m_pPointer = pointer; }

  // --- The conversions of an apply, public for the tests ---
  static constexpr int kMatrixKeys = 20;
  static constexpr std::uint32_t kKeyDisabled = 0x00000150;  // the matrix entry of a key switched off
  using KeyMatrix = std::array<std::uint32_t, kMatrixKeys>;
  // A hardware macro: 2-byte big-endian count, 3 bytes per event.
  static constexpr int kHdMacroMax = 506;
  // Bullet form of a bullet record into out (at least kHdMacroMax bytes).
  int StBullet_To_HdMacro(const StMacro& bullet, std::span<std::uint8_t> out) const;
  // The matrix of one mode's key set (mode: 0-based, for the messages);
  // keys that cannot be sent are counted in KeysLeftOut().
  KeyMatrix BuildKeyMatrix(const MouseKeySet& keys, int mode = 0);
  // Buffer numbers and hardware forms of the macros and bullets of the key
  // sets in use in modes 0..modes-1, written into the matrices.
  struct MacroBuffers {
    std::vector<std::array<std::uint8_t, 512>> macros;
    std::vector<std::array<std::uint8_t, 512>> bullets;
  };
  MacroBuffers AllocMacroBuffers(const MouseSection& ms, int modes, std::span<KeyMatrix> matrices);
  // General data of a mode, over the bytes read from the mouse.
  void FillGeneral(const MouseSection& ms, int mode, mouse::GeneralPage& data, bool reset) const;
  // Gun colours of a mode: empty when no key uses them.
  std::optional<std::array<std::uint32_t, 21>> BuildGunData(const MouseSection& ms, int mode,
                                                            const KeyMatrix& matrix) const;
  void ApplySystem(const MouseModeBlock& block);
  // Modes the mouse keeps: 2 on the gun-capable lines, else the sensor's.
  int ModeCount() const;
  // Hardware value of the mode's current lift-off level; a level beyond the
  // mode's levels takes the first level's value (logged).
  static std::uint8_t CurrentLodValue(const MouseModeBlock& block);

 private:
  int Apply_M_STD_Vesk_1(const ProfileRecord& profile, EventSink* progress_sink, ApplyFlags nFlag);
  void WriteBufferNumbers(const MouseSection& ms, int modes, std::span<KeyMatrix> matrices);
  // The parts of a mode's general data.
  void WriteDpiLevels(const MouseModeBlock& block, int mode, mouse::GeneralPage& data) const;
  std::uint8_t DpiCode(const MouseModeBlock& block, int level, std::int32_t dpi) const;
  void WriteDpiColours(const MouseModeBlock& block, mouse::GeneralPage& data) const;
  void WriteLighting(const MouseModeBlock& block, mouse::GeneralPage& data) const;
  void WriteLiftOff(const MouseModeBlock& block, mouse::GeneralPage& data) const;

  PointerSettings* m_pPointer = nullptr;
};

}  // namespace nimbrel
