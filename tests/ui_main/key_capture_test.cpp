// The key-capture rules of the message pop-up, on the plain capture: each
// case is a sequence of key events with their times and the combination it
// must leave, and the name it shows.
#include <gtest/gtest.h>

#include "ui/popups/key_capture.h"

namespace nimbrel {
namespace {

// One key event as the capture receives it: the key's code, whether it is a release, and its time
// in milliseconds. The times matter because a press more than a second after the previous one
// starts a new combination.
struct Event {
  int vk;
  bool up;
  std::int64_t ms;
};

// The fields single, combo and kb_type become the capture's bSingleKey, bComboRec and nKbType.
// Expected is compared with capture(), and name with CaptureName of that result.
struct Case {
  const char* what;
  std::vector<Event> events;
  bool single = false;
  bool combo = false;
  int kb_type = 0;
  Combination expected;
  const char* name;
};

// Every text id resolves to an empty string, so CaptureName keeps its own names such as "L-Ctrl".
// CtrlNameFromTheLanguage shows a non-empty "tc_ctrl" text replacing them.
KeyContext Keys() {
  KeyContext k;
  k.texts = [](std::string_view) { return std::string(); };
  return k;
}

TEST(KeyCapture, Cases) {
  const Case cases[] = {
      {"Ctrl then A within a second", {{162, false, 10000}, {65, false, 10300}}, false, false, 0, {0x01, 65, 0, 0},
       "L-Ctrl + A"},
      {"A again after more than a second starts anew",
       {{162, false, 10000}, {65, false, 10300}, {65, true, 10400}, {65, false, 11500}}, false, false, 0,
       {0, 65, 0, 0}, "A"},
      {"right Alt", {{165, false, 20000}}, false, false, 0, {0x40, 0, 0, 0}, "R-Alt"},
      {"plain 17 counts as the left Ctrl", {{17, false, 20000}}, false, false, 0, {0x01, 0, 0, 0}, "L-Ctrl"},
      {"with modifier boxes a Ctrl key changes nothing", {{162, false, 30000}, {65, false, 30100}}, false, true, 0,
       {0, 65, 0, 0}, "A"},
      {"single key: Ctrl then A gives A", {{162, false, 40000}, {65, false, 40100}}, true, false, 0, {0, 65, 0, 0},
       "A"},
      {"a key held down repeats: taken once", {{162, false, 50000}, {162, false, 50050}, {66, false, 50100}}, false,
       false, 0, {0x01, 66, 0, 0}, "L-Ctrl + B"},
      {"the same modifier again restarts", {{160, false, 60000}, {161, false, 60100}}, false, false, 0,
       {0x20, 0, 0, 0}, "R-Shift"},
      {"a second key replaces the first", {{65, false, 70000}, {66, false, 70100}}, false, false, 0, {0, 66, 0, 0},
       "B"},
      {"KbType 1 takes Z for Y", {{89, false, 80000}}, false, false, 1, {0, 90, 0, 0}, "Z"},
      {"all four left modifiers in order", {{162, false, 90000}, {164, false, 90010}, {160, false, 90020},
                                           {91, false, 90030}},
       false, false, 0, {0x0F, 0, 0, 0}, "L-Ctrl + L-Alt + L-Shift + L-Win"},
  };
  const KeyContext keys = Keys();
  for (const Case& c : cases) {
    // Each case gets a fresh history, so a key left down by an earlier case is not taken as still
    // held.
    KeyCaptureHistory history;
    KeyCapture capture(history);
    capture.bSingleKey = c.single;
    capture.bComboRec = c.combo;
    capture.nKbType = c.kb_type;
    // Worked trace of the second case: Ctrl at 10000 and A at 10300 give L-Ctrl + A. A is released
    // at 10400 and pressed again at 11500, 1200 ms later, so the capture starts anew and is A
    // alone.
    for (const Event& e : c.events) capture.OnKey(e.vk, e.up, e.ms);
    EXPECT_EQ(capture.capture(), c.expected) << c.what;
    const Combination& got = capture.capture();
    EXPECT_EQ(CaptureName(got.modifiers, got.key1, got.key2, keys), c.name) << c.what;
  }
}

TEST(KeyCapture, HistoryIsSharedBetweenCaptures) {
  // A key still down when one pop-up closed is not new to the next one.
  KeyCaptureHistory history;
  KeyCapture first(history);
  first.OnKey(65, false, 1000);
  KeyCapture second(history);
  // A pressed in the first capture was never released, so the shared history holds it down: OnKey
  // returns false and nothing is captured. After the release at 1200, the press at 1300 counts as
  // new and returns true.
  EXPECT_FALSE(second.OnKey(65, false, 1100));
  EXPECT_TRUE(second.capture().empty());
  second.OnKey(65, true, 1200);
  EXPECT_TRUE(second.OnKey(65, false, 1300));
}

TEST(KeyCapture, CtrlNameFromTheLanguage) {
  KeyContext k;
  k.texts = [](std::string_view id) { return id == "tc_ctrl" ? std::string("Strg") : std::string(); };
  // 0x11 is the L-Ctrl bit 0x01 from the cases above plus the bit the expected name shows as
  // R-Ctrl. The "tc_ctrl" text replaces Ctrl on both sides.
  EXPECT_EQ(CaptureName(0x11, 0, 0, k), "L-Strg + R-Strg");
}

}  // namespace
}  // namespace nimbrel
