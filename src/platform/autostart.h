// Start at login, hidden in the tray: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/nimbrel.desktop (default ~/.config/autostart)
// that runs `nimbrel --minimized`. Off by default: nothing is written until
// the user switches it on (tray menu or `nimbrelctl autostart on`), and off
// removes the entry.
#pragma once

#include <filesystem>
#include <string>

namespace nimbrel {

inline constexpr const char* kAutostartFileName = "nimbrel.desktop";

// $XDG_CONFIG_HOME/autostart when XDG_CONFIG_HOME is an absolute path,
// else ~/.config/autostart.
std::filesystem::path AutostartDir();

// The window program to start: `nimbrel` beside the running program when
// it is there, else `nimbrel` from the PATH.
std::string AutostartProgram();

// The entry's text for a program (quoted for the Exec key when needed).
std::string AutostartEntryText(const std::string& program);

struct AutostartStatus {
  bool on = false;
  std::filesystem::path file;  // the entry's path, whether it exists or not
  std::string exec;            // the entry's Exec value when one exists
  // Why an existing entry counts as off (hidden or disabled by the desktop).
  std::string note;
};

// On when the entry exists, starts the program minimized, and the desktop
// has not hidden or disabled it.
AutostartStatus ReadAutostart(const std::filesystem::path& dir);

struct AutostartChange {
  bool ok = false;
  // What happened, for the user: "Start at login is on: ..." or why not
  // ("Cannot create the autostart folder ...: Permission denied").
  std::string message;
};

// Writes the entry (creating the folder when missing) or removes it. The
// entry is replaced atomically; a failure leaves the old state and is
// logged with its operation.
AutostartChange SetAutostart(const std::filesystem::path& dir, bool on, const std::string& program);

}  // namespace nimbrel
