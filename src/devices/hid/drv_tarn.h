// CDrvTarn: the driver of the first keyboard family. A small command report
// on the command collection and a 1032-byte data report on the data
// collection (m_hDevice).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "devices/hid/hid_drv.h"
#include "devices/hid/keyboard_protocol.h"

namespace nimbrel {

class CDrvTarn final : public CHidDrv {
 public:
  CDrvTarn(HidAccess& access, Pacer& pacer, UsbId usb);
  ~CDrvTarn() override;

  Discovery FindDev() override;
  int IsPresent() override;
  std::uint32_t GetHandle() override;
  void ClearHandle() override;

  // Transfers (three tries, 200 ms apart; no log lines of their own).
  int TarnSendCommand(const keyboard::TarnCmd& command);
  int TarnSendData(const keyboard::TarnDataReport& report);
  std::optional<keyboard::TarnDataReport> TarnGetData();

  // Operations; 1/0 or the block read.
  std::optional<keyboard::TarnConfig> ReadConfig();
  int WriteConfig(std::span<const std::uint8_t> config);
  std::optional<keyboard::TarnMatrix> ReadKeyMatrix();
  int SetKeyMatrix(std::span<const std::uint8_t> matrix);
  // page: 0xCC, 0xD0, 0xD4, 0xD8 for the first to fourth kilobyte of macros.
  int SetMacroData(std::uint8_t page, std::span<const std::uint8_t> data);
  int SetEffectColors(std::span<const std::uint8_t> colours);
  int SetLedMatrix(std::uint8_t area, std::span<const std::uint8_t> leds);

  // Puts the combo's switch keys into (to_mouse) or out of their key-switch
  // state by rewriting their codes in the key matrix.
  int UpdateMatrix(bool to_mouse, const keyboard::SwitchKeys& keys, const keyboard::VkToHidFunction& vk_to_hid);

 private:
  UsbId usb_;
  DrvHandle m_hDevice;
  DrvHandle m_hCmd;
};

}  // namespace nimbrel
