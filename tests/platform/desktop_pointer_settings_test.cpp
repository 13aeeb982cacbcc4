/*
 * Checks the desktop pointer adapter against GSettings running on the in-process memory backend,
 * so writes never reach the user's real session. OpenDesktop sets the backend variable before
 * building the adapter. Raw opens its own GSettings on the same schema, so each test can compare
 * the desktop's own units with the profile values the adapter reports. Tests that need the desktop
 * mouse schema skip when it is absent. The one test that names a schema that does not exist runs
 * anyway, to show that every call fails softly.
 */
#include "platform/desktop_pointer_settings.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>

#include "support/test_support.h"

namespace nimbrel {
namespace {

// The desktop's settings in a store of this process only, through the
// default backend as a user's session would pick it.
std::unique_ptr<PointerSettings> OpenDesktop() {
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  // The variable is set before the adapter is made, so its GSettings use the memory store; the
  // overwrite flag 1 replaces any backend the environment already named.
  return MakeDesktopPointerSettings();
}

bool SchemaInstalled() {
  // The default source is null when no schemas are installed at all, so the lookup is guarded;
  // TRUE also searches parent sources.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kDesktopMouseSchema, TRUE) : nullptr;
  // Only whether the lookup found the schema matters, so the reference is dropped at once.
  if (schema) g_settings_schema_unref(schema);
  return schema != nullptr;
}

// Expands to a bare if, so GTEST_SKIP returns from the test body; it must come first, before
// anything touches the schema.
#define SKIP_WITHOUT_SCHEMA()                                                                          \
  if (!SchemaInstalled())                                                                              \
  GTEST_SKIP() << "the desktop schema " << kDesktopMouseSchema                                         \
               << " is not installed (Debian package gsettings-desktop-schemas)"

// What the desktop itself holds under a key.
std::variant<int, double, std::string> Raw(const char* key) {
  // A second GSettings on the same schema shares the process's memory backend, so it sees what the
  // adapter wrote.
  GSettings* s = g_settings_new(kDesktopMouseSchema);
  GVariant* v = g_settings_get_value(s, key);
  std::variant<int, double, std::string> out;
  // Keys are tried as int32, then double; anything else is read as a string, which is how the
  // accel-profile values come back.
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) out = g_variant_get_int32(v);
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) out = g_variant_get_double(v);
  else out = std::string(g_variant_get_string(v, nullptr));
  // The string was copied into out first, so both the variant and the settings object can be
  // released here.
  g_variant_unref(v);
  g_object_unref(s);
  return out;
}

TEST(DesktopPointerSettings, SetsAndReadsBackInTheDesktopsUnits) {
  SKIP_WITHOUT_SCHEMA();
  auto pointer = OpenDesktop();
  struct Case {
    PointerSetting setting;
    int value;
    const char* key;
    std::variant<int, double, std::string> desktop;
  };
  // Speed maps 1..20 onto -1..1, with 10 at 0. Below 10 each step is 1/9, so 4 gives -6/9. Above
  // 10 each step is 1/10, so 16 gives 0.6.
  const Case cases[] = {
      {PointerSetting::kSpeed, 1, "speed", -1.0},  // the slowest
      {PointerSetting::kSpeed, 10, "speed", 0.0},  // the usual speed is the desktop's default
      {PointerSetting::kSpeed, 20, "speed", 1.0},  // the fastest
      {PointerSetting::kSpeed, 4, "speed", -6.0 / 9},
      {PointerSetting::kSpeed, 16, "speed", 0.6},
      {PointerSetting::kDoubleClickTime, 200, "double-click", 200},
      {PointerSetting::kDoubleClickTime, 900, "double-click", 900},
      {PointerSetting::kEnhancePrecision, 0, "accel-profile", std::string("flat")},
      {PointerSetting::kEnhancePrecision, 1, "accel-profile", std::string("adaptive")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PointerSettingName(c.setting)) + " " + std::to_string(c.value));
    ASSERT_TRUE(pointer->Set(c.setting, c.value));
    EXPECT_EQ(pointer->Get(c.setting), c.value);
    const auto raw = Raw(c.key);
    if (std::holds_alternative<double>(c.desktop)) {
      ASSERT_TRUE(std::holds_alternative<double>(raw));
      // -6.0/9 has no exact binary value, so doubles are compared within 1e-9.
      EXPECT_NEAR(std::get<double>(raw), std::get<double>(c.desktop), 1e-9);
    } else {
      EXPECT_EQ(raw, c.desktop);
    }
  }
  // Every speed the settings page offers comes back unchanged.
  for (int speed : {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}) {
    // With the two step sizes, reading back rounds the desktop double to the nearest profile
    // value; each offered speed must land back on itself.
    ASSERT_TRUE(pointer->Set(PointerSetting::kSpeed, speed));
    EXPECT_EQ(pointer->Get(PointerSetting::kSpeed), speed);
  }
}

TEST(DesktopPointerSettings, DesktopValuesReadAsTheNearestProfileValue) {
  SKIP_WITHOUT_SCHEMA();
  auto pointer = OpenDesktop();
  GSettings* s = g_settings_new(kDesktopMouseSchema);
  g_settings_set_double(s, "speed", 0.53);
  // 0.53 lies on the upper side: 10 + 0.53 × 10 = 15.3, which rounds to 15. -1.0 gives the bottom
  // value, 1.
  EXPECT_EQ(pointer->Get(PointerSetting::kSpeed), 15);
  g_settings_set_double(s, "speed", -1.0);
  EXPECT_EQ(pointer->Get(PointerSetting::kSpeed), 1);
  // A profile of "default" reads as precision on (1), not off.
  g_settings_set_string(s, "accel-profile", "default");  // the device's own: adaptive for mice
  EXPECT_EQ(pointer->Get(PointerSetting::kEnhancePrecision), 1);
  g_object_unref(s);
}

TEST(DesktopPointerSettings, WhatTheDesktopLacksOrCannotTakeIsRefused) {
  SKIP_WITHOUT_SCHEMA();
  auto pointer = OpenDesktop();
  // Known values are stored first, so the refused writes below can be shown to leave them
  // untouched.
  ASSERT_TRUE(pointer->Set(PointerSetting::kSpeed, 10));
  ASSERT_TRUE(pointer->Set(PointerSetting::kDoubleClickTime, 550));
  // Neither setting has a key on this desktop: Get gives nullopt and Set reports false.
  for (PointerSetting s : {PointerSetting::kScrollLines, PointerSetting::kTrails}) {
    EXPECT_EQ(pointer->Get(s), std::nullopt) << PointerSettingName(s);
    EXPECT_FALSE(pointer->Set(s, 3)) << PointerSettingName(s);
  }
  // Values a damaged profile may hold are not passed on.
  const std::pair<PointerSetting, int> refused[] = {{PointerSetting::kSpeed, 0},
                                                    {PointerSetting::kSpeed, 21},
                                                    {PointerSetting::kDoubleClickTime, 0},
                                                    {PointerSetting::kDoubleClickTime, -1},
                                                    {PointerSetting::kDoubleClickTime, 5001}};
  // Speeds 0 and 21 and double-click times 0, -1 and 5001 must all be refused before anything is
  // written.
  for (const auto& [setting, value] : refused) EXPECT_FALSE(pointer->Set(setting, value)) << value;
  EXPECT_EQ(pointer->Get(PointerSetting::kSpeed), 10);
  EXPECT_EQ(pointer->Get(PointerSetting::kDoubleClickTime), 550);
}

TEST(DesktopPointerSettings, WithoutTheSchemaNothingIsSupportedAndNothingAborts) {
  test::LogCapture log;
  // Runs without the skip, because the schema named here never exists. g_settings_new aborts the
  // process on an unknown schema, so this test passes only if the adapter never opens the schema
  // unchecked.
  auto pointer = MakeGSettingsPointerSettings("org.nimbrel.test.NotInstalled", PointerSettingsStore::kMemory);
  for (PointerSetting s : {PointerSetting::kDoubleClickTime, PointerSetting::kScrollLines,
                           PointerSetting::kEnhancePrecision, PointerSetting::kSpeed, PointerSetting::kTrails}) {
    EXPECT_EQ(pointer->Get(s), std::nullopt) << PointerSettingName(s);
    EXPECT_FALSE(pointer->Set(s, 1)) << PointerSettingName(s);
  }
  // The missing schema is logged by name.
  EXPECT_TRUE(log.Contains("PointerSettings: schema org.nimbrel.test.NotInstalled not installed"));
}

TEST(DesktopPointerSettings, MemoryStoreLeavesTheDesktopAlone) {
  SKIP_WITHOUT_SCHEMA();
  auto desktop = OpenDesktop();
  ASSERT_TRUE(desktop->Set(PointerSetting::kDoubleClickTime, 400));
  // The second adapter uses its own memory store. Its write of 830 shows up through it, while the
  // desktop adapter keeps 400.
  auto simulated = MakeDesktopPointerSettings(PointerSettingsStore::kMemory);
  ASSERT_TRUE(simulated->Set(PointerSetting::kDoubleClickTime, 830));
  EXPECT_EQ(simulated->Get(PointerSetting::kDoubleClickTime), 830);
  EXPECT_EQ(desktop->Get(PointerSetting::kDoubleClickTime), 400);
}

}  // namespace
}  // namespace nimbrel
