/*
 * Checks XkbKeyboardLayout, which compiles a keymap from layout names and gives the text a key
 * code types under it, falling back to the us layout with a log line when the names have no
 * keymap. It also checks UserLayoutNames, which takes the names from the XKB_DEFAULT_ variables
 * first, then from a keyboard file, then us. Tests that compile keymaps skip when the system
 * keyboard data is missing.
 */
#include "platform/xkb_keyboard_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/test_support.h"

namespace nimbrel {
namespace {

bool HaveKeyboardData() { return std::filesystem::exists("/usr/share/X11/xkb/symbols/us"); }

XkbLayoutNames Layout(const char* layout, const char* variant = "") {
  XkbLayoutNames names;
  names.layout = layout;
  names.variant = variant;
  return names;
}

TEST(XkbKeyboardLayout, CharactersOfTheUsersLayout) {
  if (!HaveKeyboardData()) GTEST_SKIP() << "no keyboard data installed";
  struct Case {
    const char* layout;
    int vk;
    const char* text;
  } cases[] = {
      {"us", 'A', "A"},          {"us", '1', "1"},          {"us", 0xBA, ";"},
      {"us", 0xC0, "`"},         {"us", 0xDE, "'"},         {"us", 0x20, ""},
      {"de", 'Y', "Z"},          {"de", 0xBA, "\xC3\x96"},  {"de", 0xC0, "^"},
      {"de", 0xDB, "\xC3\x9C"},  {"fr", 'A', "Q"},          {"fr", '1', "&"},
      {"ru", 'F', "\xD0\x90"},
  };
  // A layout is compiled only when the case's layout changes; emplace destroys the previous one
  // first.
  std::string current;
  std::optional<XkbKeyboardLayout> layout;
  for (const Case& c : cases) {
    if (current != c.layout) {
      layout.emplace(Layout(c.layout));
      current = c.layout;
      // compiled_layout reports the layout actually compiled, so a silent fallback to us would
      // fail here.
      ASSERT_EQ(layout->compiled_layout(), c.layout);
    }
    EXPECT_EQ(layout->CharacterOf(static_cast<std::uint8_t>(c.vk)), c.text) << c.layout << " " << c.vk;
  }
}

TEST(XkbKeyboardLayout, UnknownLayoutFallsBackToUs) {
  if (!HaveKeyboardData()) GTEST_SKIP() << "no keyboard data installed";
  test::LogCapture log;
  XkbKeyboardLayout layout(Layout("no-such-layout"));
  EXPECT_EQ(layout.compiled_layout(), "us");
  EXPECT_EQ(layout.CharacterOf(0xBA), ";");
  EXPECT_TRUE(log.Contains("no keymap for layout \"no-such-layout\""));
}

class ScopedEnv {
 public:
  // A null value unsets the variable for the object's lifetime; the old value, if any, comes back
  // in the destructor.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(XkbKeyboardLayout, UserLayoutFromTheEnvironmentThenTheSystemFile) {
  // The file mixes a comment, double and single quotes and leading spaces, all of which the parser
  // must handle.
  test::TempDir dir;
  auto file = dir.Write("keyboard", "# comment\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"de,us\"\n  XKBVARIANT='nodeadkeys'\n");
  {
    ScopedEnv layout("XKB_DEFAULT_LAYOUT", "fr");
    ScopedEnv variant("XKB_DEFAULT_VARIANT", "azerty");
    XkbLayoutNames names = UserLayoutNames(file);
    EXPECT_EQ(names.layout, "fr");
    EXPECT_EQ(names.variant, "azerty");
  }
  // With the layout variable unset, the names come from the file, model included, quotes stripped.
  ScopedEnv layout("XKB_DEFAULT_LAYOUT", nullptr);
  XkbLayoutNames names = UserLayoutNames(file);
  EXPECT_EQ(names.layout, "de,us");
  EXPECT_EQ(names.model, "pc105");
  EXPECT_EQ(names.variant, "nodeadkeys");
  EXPECT_EQ(UserLayoutNames(dir / "missing").layout, "us");
}

}  // namespace
}  // namespace nimbrel
