// The second keyboard family's only write: the combo's switch keys moved to
// the mouse's side of the matrix and back. Shared by the driver test on the
// virtual keyboard and the model's test through real hidraw nodes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "devices/hid/keyboard_protocol.h"
#include "devices/virtual/virtual_olm_keyboard.h"
#include "support/test_pacer.h"

namespace nimbrel::test {

// Switch key A at matrix slot 7.
inline const keyboard::SwitchKeys kOlmSwitchKeys{{0x41, 0, 0}, {7, 0, 0}};

// `update(to_mouse)` sends kOlmSwitchKeys (with A as HID code 4).
inline void ExpectOlmSwitchKeysMoved(const std::function<int(bool to_mouse)>& update, const VirtualOlmKeyboard& kb,
                                     const TestPacer& pacer) {
  EXPECT_EQ(update(true), 1);
  EXPECT_EQ(kb.State().matrix[7], 0x41300001u);
  EXPECT_EQ(update(false), 1);
  EXPECT_EQ(kb.State().matrix[7], 0x00040000u);
  EXPECT_EQ(pacer.waits(), (std::vector<int>{15, 15}));
}

}  // namespace nimbrel::test
