// CDrvOlm: the driver of the second keyboard family. One 505-byte report on
// the matrix collection reads and writes the key matrix; the light, colour
// and macro handles are never opened and stay 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "devices/hid/hid_drv.h"
#include "devices/hid/keyboard_protocol.h"

namespace nimbrel {

class CDrvOlm final : public CHidDrv {
 public:
  CDrvOlm(HidAccess& access, Pacer& pacer, UsbId usb);
  ~CDrvOlm() override;

  Discovery FindDev() override;
  int IsPresent() override;
  std::uint32_t GetHandle() override;
  void ClearHandle() override;

  std::optional<keyboard::OlmMatrix> OlmGetData();
  int OlmSendData(const keyboard::OlmMatrix& matrix);

  // Puts the combo's switch keys into (to_mouse) or out of their key-switch
  // state by rewriting their codes in the key matrix.
  int UpdateMatrix(bool to_mouse, const keyboard::SwitchKeys& keys, const keyboard::VkToHidFunction& vk_to_hid);

 private:
  UsbId usb_;
  DrvHandle m_hMatrix;
  DrvHandle m_hLed;
  DrvHandle m_hColor;
  DrvHandle m_hMacro;
};

}  // namespace nimbrel
