// The report descriptor a virtual device would hand to the HID stack: one
// application collection per declared collection, in declaration order, each
// with a plain byte array per report kind, so that a parser counting lengths
// the way the Windows HID stack does gets back exactly the declared lengths.
//
// The fields carry vendor usages even inside the pointer and keyboard
// collections: the kernel then makes no input device out of them, and a
// served device never moves the desktop's pointer or types.
#pragma once

#include <cstdint>
#include <vector>

#include "devices/virtual/virtual_device.h"

namespace nimbrel {

std::vector<std::uint8_t> BuildReportDescriptor(const VirtualDevice& device);

}  // namespace nimbrel
