// CDrvPad: the driver of the lighted mouse pad: one collection with a
// 27-byte feature report that reads and writes the pad's general data.
#pragma once

#include <cstdint>
#include <optional>

#include "devices/hid/hid_drv.h"
#include "devices/hid/pad_protocol.h"

namespace nimbrel {

class CDrvPad final : public CHidDrv {
 public:
  CDrvPad(HidAccess& access, Pacer& pacer, UsbId usb);
  ~CDrvPad() override;

  Discovery FindDev() override;
  int IsPresent() override { return 1; }
  std::uint32_t GetHandle() override;
  void ClearHandle() override;

  std::optional<pad::General> PadGetData();
  int PadSendData(const pad::General& general);

  // The general data that the last discovery read.
  std::optional<pad::General> Discovered() const;

 private:
  UsbId usb_;
  DrvHandle m_hGeneral;
  std::optional<pad::General> discovered_;
};

}  // namespace nimbrel
