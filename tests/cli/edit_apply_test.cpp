// The editing commands with --apply, end to end on the bundled product data:
// each run of nimbrelctl talks to the same virtual devices (kept across the
// runs), and what the devices hold afterwards is compared with what the
// edit set.
#include <gtest/gtest.h>

#include <sstream>

#include "base/file_io.h"
#include "cli/app_session.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "cli/cli_test_util.h"
#include "cli/device_backend.h"
#include "descriptions/sensor_tables.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

struct Ctl {
  test::TempDir home;
  KeepSimulatedDevices devices;
  const std::string data = (test::SourceDir() / "data").string();

  CtlResult operator()(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--data-dir", data, "--simulate"});
    return RunCtl(home.path(), args);
  }
  // Runs once without changing anything, so that the kept set exists.
  void Start() {
    const CtlResult r = (*this)({"dpi", "list"});
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_EQ(devices.set().access, nullptr);  // a list opens no devices
    ASSERT_EQ((*this)({"apply"}).rc, 0);
    ASSERT_NE(devices.set().mouse, nullptr);
  }
  VirtualMouseState Mouse() const { return devices.set().mouse->State(); }
  std::vector<std::uint8_t> Store() const {
    return ReadWholeFile(home.path() / "Nimbrel" / "pro.dct").value_or(std::vector<std::uint8_t>{});
  }
};

// The descriptions of the bundled data, read by the same start-up.
struct Bundled {
  std::ostringstream out, err;
  CliPrompts prompts{err};
  std::unique_ptr<AppSession> app;
  explicit Bundled(const std::string& data) {
    Invocation inv;
    inv.options.data_dir = data;
    inv.out = &out;
    inv.err = &err;
    app = AppSession::Open(inv, prompts);
  }
  const DeviceDescriptions& desc() const { return app->app().descriptions(); }
};

std::uint8_t DpiCode(int dpi) {
  SensorDpiTable table;
  BuildSensorDpiTable(table);
  return DpiToHwCode(table, 0x3360, dpi);
}

TEST(EditApply, DpiLevelsRateAndTheCurrentLevelReachTheMouse) {
  Ctl ctl;
  ctl.Start();
  // The mouse starts on its second level; an apply keeps the level the
  // mouse reports.
  ASSERT_EQ(ctl.Mouse().DpiPosition(1), 2);

  const auto trace = ctl.home.path() / "trace.txt";
  CtlResult r = ctl({"--trace", trace.string(), "dpi", "set", "2", "2000", "--colour", "00FF80", "--apply"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "Saved.\nmouse: applied\n");
  EXPECT_FALSE(Has(r.err, "%")) << "a quiet apply shows no progress: " << r.err;
  EXPECT_GT(ReadWholeFile(trace).value_or(std::vector<std::uint8_t>{}).size(), 0u);
  auto page = ctl.Mouse().general[0];
  EXPECT_EQ(page[general_byte::kDpiCodes], DpiCode(800));
  EXPECT_EQ(page[general_byte::kDpiCodes + 1], DpiCode(2000));
  EXPECT_EQ(page[general_byte::kDpiColours + 3], 0x00);  // level 2's colour, R G B
  EXPECT_EQ(page[general_byte::kDpiColours + 4], 0xFF);
  EXPECT_EQ(page[general_byte::kDpiColours + 5], 0x80);
  EXPECT_EQ(ctl.Mouse().DpiPosition(1), 2);

  const CtlResult current = ctl({"dpi", "current", "3", "--apply"});
  ASSERT_EQ(current.rc, 0) << current.err;
  EXPECT_FALSE(Has(current.out, "Saved.")) << "the level is the mouse's, the store is not written";
  EXPECT_EQ(ctl.Mouse().general[0][general_byte::kLevels], 0x36);  // position 3 of 6 levels

  ASSERT_EQ(ctl({"rate", "set", "500", "--apply"}).rc, 0);
  page = ctl.Mouse().general[0];
  EXPECT_EQ(page[general_byte::kRate] & 0x0F, 3);
  EXPECT_EQ(page[general_byte::kLevels], 0x36);  // the level stays where it was put

  // Switching the current level off moves the mouse to the next level in use.
  ASSERT_EQ(ctl({"dpi", "set", "3", "3200", "--off", "--apply"}).rc, 0);
  page = ctl.Mouse().general[0];
  EXPECT_EQ(page[general_byte::kDisabled], 0xFF & ~0x3B);  // levels 1, 2, 4, 5, 6 in use
  EXPECT_EQ(page[general_byte::kLevels], 0x35);            // level 4 is the third in use
}

TEST(EditApply, AMacroOnAButtonReachesTheMouse) {
  Ctl ctl;
  ctl.Start();
  ASSERT_EQ(ctl({"macro", "new", "Demo", "down A 50", "up A 20"}).rc, 0);
  const CtlResult r = ctl({"key", "set", "4", "macro", "Demo", "--apply"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const VirtualMouseState m = ctl.Mouse();
  // Button 4 is matrix position 4 in the bundled data; its entry points at
  // macro buffer 1.
  EXPECT_EQ((m.matrix[0][3] >> 8) & 0xFF, 1u) << std::hex << m.matrix[0][3];
  ASSERT_EQ(m.macros.count(1), 1u);
  const auto& macro = m.macros.at(1);
  EXPECT_EQ(macro[0], 0);  // two events, big-endian
  EXPECT_EQ(macro[1], 2);
  EXPECT_EQ(macro[2] & 0xF0, 0x50);  // a key press
  EXPECT_EQ(macro[4], 0x04);         // usage of A
  EXPECT_EQ(macro[5] & 0xF0, 0xD0);  // its release
  EXPECT_EQ(macro[7], 0x04);
}

TEST(EditApply, LightingReachesMousePadAndKeyboard) {
  Ctl ctl;
  ctl.Start();
  Bundled bundled(ctl.data);
  ASSERT_NE(bundled.app, nullptr) << bundled.err.str();
  // The mouse's values of the effect with hardware number 3: P at 52, the
  // colour count at 53, the colours from 54.
  const auto& slots = bundled.desc().Ms.ledSlots;
  int effect = 0;
  while (effect < kMouseLedSlots && slots[static_cast<std::size_t>(effect)].effect() != 3) ++effect;
  ASSERT_LT(effect, kMouseLedSlots);
  CtlResult r = ctl({"light", "set", std::to_string(effect), "--speed", "3", "--brightness", "2", "--colours",
                     "FF0000,00FF00", "--apply"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const auto page = ctl.Mouse().general[0];
  EXPECT_EQ(page[45], 3);
  EXPECT_EQ(page[52], 0x23);
  EXPECT_EQ(page[53], 2);
  const std::vector<std::uint8_t> colours(page.begin() + 54, page.begin() + 60);
  EXPECT_EQ(colours, (std::vector<std::uint8_t>{0xFF, 0, 0, 0, 0xFF, 0}));

  r = ctl({"pad", "light", "set", "3", "--speed", "2", "--brightness", "50", "--colours", "0000FF,FFFFFF", "--apply"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "Saved.\npad: applied\n");
  const auto pad = ctl.devices.set().pad->State().general;
  EXPECT_EQ(pad[2], 4);     // effect 3 is sent as 4
  EXPECT_EQ(pad[3], 0x22);  // speed 2, brightness step 2
  EXPECT_EQ(pad[4], 2);     // this effect's option byte counts the colours
  EXPECT_EQ(std::vector<std::uint8_t>(pad.begin() + 5, pad.begin() + 11),
            (std::vector<std::uint8_t>{0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  // The keyboard's configuration block takes the effect and its speed and
  // brightness at the offsets the description gives.
  const KeyboardDescription& kb = bundled.desc().Kb;
  r = ctl({"kb", "light", "set", "2", "--speed", "2", "--brightness", "3", "--apply"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "Saved.\nkeyboard: applied\n");
  const auto config = ctl.devices.set().tarn->State().config;
  EXPECT_EQ(config[kb.LedModeSelectOffset + 1], (2 + kb.EffectBase) & 0xFF);
  EXPECT_EQ(config[kb.UsableEffectOffset() + 2 * 2 + 1], 0x12);
}

TEST(EditApply, ModeSetSendSwitchesTheMouse) {
  Ctl ctl;
  ctl.Start();
  ASSERT_EQ(ctl.Mouse().mode, 1);
  CtlResult r = ctl({"mode", "set", "2"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(ctl.Mouse().mode, 1);  // without --send only the profile changes
  r = ctl({"mode", "set", "2", "--send"});  // the profile has it already: still sent
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "mode 2")) << r.out;
  EXPECT_EQ(ctl.Mouse().mode, 2);
  // The edits now go to the second mode's page.
  ASSERT_EQ(ctl({"dpi", "set", "1", "1600", "--apply"}).rc, 0);
  EXPECT_EQ(ctl.Mouse().general[1][general_byte::kDpiCodes], DpiCode(1600));
}

// Every mouse transfer fails from the first write of the apply on, after a
// discovery that went well: the run is measured once on a good mouse.
void FailFromTheFirstWrite(const Ctl& ctl) {
  VirtualMouse& m = *ctl.devices.set().mouse;
  m.ClearTransfers();
  ASSERT_EQ(ctl({"dpi", "set", "2", "1600", "--apply"}).rc, 0);
  const auto t = m.Transfers();
  std::size_t first = 0;
  while (first < t.size() && !(t[first].kind == VirtualTransferKind::kSet && t[first].collection == m.data_collection()))
    ++first;
  ASSERT_LT(first, t.size());
  m.FailTransfer(static_cast<int>(first) + 1, FaultRepeat::kFromThenOn);
}

TEST(EditApply, AFailedApplyKeepsTheStoreSavedAndFails) {
  const struct {
    const char* what;
    void (*fault)(const Ctl&);
    const char* outcome;
    const char* message;  // on standard error besides the note
  } cases[] = {
      {"unplugged", [](const Ctl& ctl) { ctl.devices.set().mouse->Unplug(); }, "mouse: no device", ""},
      {"transfers fail", FailFromTheFirstWrite, "mouse: failed", "Update settings failed!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ctl ctl;
    ctl.Start();
    c.fault(ctl);
    if (HasFatalFailure()) return;
    CtlResult r = ctl({"dpi", "set", "2", "2000", "--apply"});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(Has(r.out, "Saved.")) << r.out;
    EXPECT_TRUE(Has(r.out, c.outcome)) << r.out;
    EXPECT_TRUE(Has(r.err, "the change is saved")) << r.err;
    EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    r = ctl({"--json", "dpi", "list"});
    EXPECT_TRUE(Has(r.out, "\"x\": 2000")) << r.out;

    r = ctl({"mode", "set", "2", "--send"});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(Has(r.err, "did not take mode 2")) << r.err;
    r = ctl({"--json", "dpi", "list"});
    EXPECT_TRUE(Has(r.out, "\"mode\": 2")) << r.out;
  }
}

TEST(EditApply, TheCurrentLevelNeedsApplyAndNothingIsSavedWithoutIt) {
  Ctl ctl;
  ASSERT_EQ(ctl({"dpi", "set", "2", "1600"}).rc, 0);
  const auto before = ctl.Store();
  const CtlResult r = ctl({"dpi", "current", "3"});
  EXPECT_NE(r.rc, 0);
  EXPECT_TRUE(Has(r.err, "give --apply")) << r.err;
  EXPECT_EQ(ctl.Store(), before);
  EXPECT_EQ(ctl.devices.set().access, nullptr);  // no device was opened
}

}  // namespace
}  // namespace nimbrel::cli
