/*
 * Builds, reads and writes the XDG autostart desktop entry that starts the program minimized at
 * login. AutostartEntryText composes the entry with the program quoted for the Exec key.
 * SetAutostart writes that text through AtomicFile, creating the folder when missing, or removes
 * the file when switched off, and returns a message for the user either way. ReadAutostart loads
 * an existing entry with IniFile and counts it on only when it is not hidden or disabled and its
 * Exec asks for a minimized start.
 */
#include "platform/autostart.h"

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/atomic_file.h"
#include "base/ini_file.h"
#include "base/log.h"
#include "platform/folders.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

constexpr const char* kEntrySection = "Desktop Entry";
constexpr const char* kMinimizedOption = "--minimized";

std::string ErrorText(int error) { return std::strerror(error); }

// Exec values are split at blanks; a program path with blanks or any of the
// reserved characters goes in double quotes, inside which " ` $ \ are
// escaped with a backslash.
std::string ExecQuoted(const std::string& program) {
  // A path with none of these characters goes in as it is; /opt/my app/nimbrel becomes "/opt/my
  // app/nimbrel", and a$b becomes "a\$b" with the quotes.
  if (program.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos) return program;
  std::string out = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Any other value counts as neither, so Hidden=yes does not hide the entry and
// X-GNOME-Autostart-enabled=no does not disable it.
bool IsFalse(const std::string& value) { return value == "false" || value == "False" || value == "0"; }
bool IsTrue(const std::string& value) { return value == "true" || value == "True" || value == "1"; }

}  // namespace

fs::path AutostartDir() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative XDG_CONFIG_HOME is passed over for the home folder default.
  if (config && config[0] == '/') return fs::path(config) / "autostart";
  return HomeDir() / ".config" / "autostart";
}

std::string AutostartProgram() {
  // Only a regular file beside the executable is named by its path; otherwise the bare name leaves
  // the lookup to PATH at login.
  if (const auto dir = ExecutableDir()) {
    std::error_code ec;
    const fs::path beside = *dir / "nimbrel";
    if (fs::is_regular_file(beside, ec)) return beside.string();
  }
  return "nimbrel";
}

std::string AutostartEntryText(const std::string& program) {
  return std::string("[Desktop Entry]\n") +
         "Type=Application\n"
         "Name=Nimbrel\n"
         "Comment=Keeps the device settings at hand in the tray\n"
         "Exec=" + ExecQuoted(program) + " " + kMinimizedOption + "\n"
         "Icon=nimbrel\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

// A missing file gives on false with empty exec and note; the checks run in order, so an entry
// both hidden and disabled reports hidden.
AutostartStatus ReadAutostart(const fs::path& dir) {
  AutostartStatus status;
  status.file = dir / kAutostartFileName;
  std::error_code ec;
  if (!fs::is_regular_file(status.file, ec)) return status;
  const IniFile entry = IniFile::Load(status.file);
  status.exec = entry.GetString(kEntrySection, "Exec");
  if (IsTrue(entry.GetString(kEntrySection, "Hidden"))) {
    status.note = "the entry is hidden (Hidden=true)";
  } else if (IsFalse(entry.GetString(kEntrySection, "X-GNOME-Autostart-enabled", "true"))) {
    status.note = "the desktop switched the entry off (X-GNOME-Autostart-enabled=false)";
  } else if (status.exec.find(kMinimizedOption) == std::string::npos) {
    status.note = "the entry does not start the window minimized";
  } else {
    status.on = true;
  }
  return status;
}

AutostartChange SetAutostart(const fs::path& dir, bool on, const std::string& program) {
  AutostartChange change;
  const fs::path file = dir / kAutostartFileName;
  std::error_code ec;
  if (!on) {
    // Switching off with no entry present succeeds and touches nothing.
    if (!fs::exists(file, ec)) {
      change.ok = true;
      change.message = "Start at login is off.";
      return change;
    }
    if (!fs::remove(file, ec)) {
      g_pfnLog("SetAutostart: remove %s, err=%d", file.c_str(), ec.value());
      change.message = "Cannot remove " + file.string() + ": " + ec.message();
      return change;
    }
    g_pfnLog("SetAutostart: removed %s", file.c_str());
    change.ok = true;
    change.message = "Start at login is off (removed " + file.string() + ").";
    return change;
  }
  // The folder is the desktop's; a missing one is made as every desktop
  // makes it.
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    // The second check catches a path that exists but is not a folder; with no error code set it
    // is reported as ENOTDIR.
    if (ec || !fs::is_directory(dir)) {
      const int err = ec ? ec.value() : ENOTDIR;
      g_pfnLog("SetAutostart: create folder %s, err=%d", dir.c_str(), err);
      change.message = "Cannot create the autostart folder " + dir.string() + ": " + ErrorText(err);
      return change;
    }
  }
  const std::string text = AutostartEntryText(program);
  AtomicFile out;
  // Each step runs only after the one before returned 0, so the first error number is the one
  // logged and shown.
  int err = out.Open(file);
  if (err == 0) err = out.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  if (err == 0) err = out.Commit();
  if (err != 0) {
    g_pfnLog("SetAutostart: write %s, err=%d", file.c_str(), err);
    change.message = "Cannot write " + file.string() + ": " + ErrorText(err) + " (is the autostart folder read-only?)";
    return change;
  }
  g_pfnLog("SetAutostart: wrote %s", file.c_str());
  change.ok = true;
  change.message = "Start at login is on: " + file.string() + " starts " + ExecQuoted(program) + " " +
                   kMinimizedOption + ".";
  return change;
}

}  // namespace nimbrel
