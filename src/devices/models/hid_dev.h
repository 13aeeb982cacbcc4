// CHidDev: the device model. A model owns its device's section of every
// profile (the defaults of a reset, sensor changes) and turns the current
// profile into what its device family understands. CDevVesk (mouse),
// CDevTarn and CDevOlm (keyboards) and CDevPad (pad) derive from it; the
// virtual operations below are the family differences, in slot order.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "app/events.h"
#include "base/user_prompts.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "descriptions/key_info.h"
#include "devices/hid/hid_drv.h"
#include "devices/hid/keyboard_protocol.h"
#include "model/apply_flags.h"
#include "model/key_context.h"
#include "model/profile_defaults.h"
#include "model/profile_record.h"

namespace nimbrel {

struct StMacro;
struct MouseDeviceState;
class MacroList;

// What every model reads: the global settings, the device descriptions, the
// prompts and the key context of the key conversions; and the mouse state
// that discovery reads (may be none), in which a mouse reset records the
// lift-off level of each mode. All must outlive the model.
struct ModelServices {
  const GlobalSettings& gVar;
  DeviceDescriptions& desc;
  UserPrompts& prompts;
  KeyContext keys;
  MouseDeviceState* mouseState = nullptr;
};

class CHidDev : public ProfileDefaults {
 public:
  // driver may be none (a model used for profile defaults only).
  explicit CHidDev(ModelServices services, std::unique_ptr<CHidDrv> driver = nullptr);
  virtual ~CHidDev();  // slot 0
  CHidDev(const CHidDev&) = delete;
  CHidDev& operator=(const CHidDev&) = delete;

  // Slot 1: the family constant (mouse 10, Tarn 130, Olm 126, others 1).
  virtual int FamilyConstant() const { return 1; }
  // Slot 2: the matrix position of the numeric-keypad Enter key.
  virtual int KeypadEnterMatrixInx() const { return 1; }
  // Slot 3: fills the device's section of the profile with its defaults.
  void ResetProfile(ProfileRecord& /*profile*/) override {}
  // Slot 4: the key matrix code of a function, -1 when the device cannot
  // store it.
  virtual std::int32_t keyinfo_to_hardware_code(const KeyInfo& /*ki*/) const { return 1; }
  // Slot 5: the device's hardware form of a macro into out; its length.
  virtual int StMacro_To_HdMacro(const StMacro& /*macro*/, std::span<std::uint8_t> /*out*/) { return 1; }
  // Slot 6: sends the profile to the device; 1 done, 0 failed. Progress
  // goes to progress_sink as ApplyProgress events (none: no progress window).
  virtual int Apply(const ProfileRecord& /*profile*/, EventSink* /*progress_sink*/, ApplyFlags /*nFlag*/) {
    return 1;
  }
  // Slot 7: makes the profile's section fit another sensor.
  virtual void SetSensor(ProfileRecord& /*profile*/, int /*sensor_id*/) {}
  // Slot 8: the 21 keys of a mode's key set; mode -1 is the current mode,
  // set -1 the mode's active set. None for anything out of range, and for
  // devices without mouse key sets.
  MouseKeySet* GetKeyTable(ProfileRecord& /*profile*/, int /*mode*/, int /*set*/) override { return nullptr; }
  const MouseKeySet* GetKeyTable(const ProfileRecord& profile, int mode, int set) {
    return GetKeyTable(const_cast<ProfileRecord&>(profile), mode, set);
  }
  // Slot 9: puts the combo's switch keys into (toMouse 1) or out of their
  // key-switch state; 1 done or nothing to do, 0 failed.
  virtual int UpdateMatrix(int /*toMouse*/) { return 0; }

  CHidDrv* driver() const { return m_pDrv.get(); }
  void SetDriver(std::unique_ptr<CHidDrv> driver) { m_pDrv = std::move(driver); }
  const ModelServices& services() const { return svc_; }

  // The macro and bullet lists the next Apply reads and numbers (Buffer_ID):
  // the apply thread hands each run its own copies, so that the shared
  // lists are never written by an apply. None: no macros.
  void SetApplyLists(MacroList* macros, MacroList* bullets) {
    m_pMacros = macros;
    m_pBullets = bullets;
  }
  // The mouse state the next Apply reads: the apply thread hands each run a
  // copy taken with the profile under the store's lock, because the main
  // thread updates the shared state when the mouse reports a change. None:
  // the shared state is read (a caller without an apply thread).
  void SetApplyState(const MouseDeviceState* state) { m_pApplyState = state; }

  // Keys the last Apply could not send: no code on this device, or a macro
  // or bullet missing from the lists. The apply thread clears the count
  // before each run and reports a run that left keys out as incomplete.
  int KeysLeftOut() const { return m_nKeysLeftOut; }
  void ClearKeysLeftOut() { m_nKeysLeftOut = 0; }

  // The model's kind word: the MsFw, KbFw or PadFw value it was made for.
  std::int32_t m_nKind = 0;
  // The next apply is a reset that writes every mode; cleared at the end of
  // every apply (set on the main thread, cleared on the apply thread).
  std::atomic<int> m_bReset{0};

 protected:
  ModelServices svc_;
  std::unique_ptr<CHidDrv> m_pDrv;
  MacroList* m_pMacros = nullptr;
  const MouseDeviceState* m_pApplyState = nullptr;
  // The run's copy where there is one, else the shared state (may be none).
  const MouseDeviceState* DeviceState() const { return m_pApplyState ? m_pApplyState : svc_.mouseState; }
  // The combo's switch keys, as the mouse description names them.
  keyboard::SwitchKeys MouseSwitchKeys() const;
  MacroList* m_pBullets = nullptr;
  int m_nKeysLeftOut = 0;
  // Tells the user about a key the apply leaves out, in the numbering the
  // pages and the command line use ("K4"), and counts it. `mode` is the
  // 0-based mouse mode, -1 for a keyboard key; `index` is the 0-based key.
  void ReportKeyLeftOut(int mode, int index, const KeyInfo& ki, const KeyContext& ctx);
};

}  // namespace nimbrel
