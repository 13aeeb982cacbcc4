// The user's own switches that live in lang.ini beside the language and
// skin choices, written when the user flips them (tray menu, command line).
#pragma once

#include <filesystem>

namespace nimbrel {

// Writes ReapplyOnArrival=1 or 0 to the OPT section of lang.ini in the
// per-user data folder, leaving every other line as it was. 0 or an errno
// value; a failure is logged with its operation.
int SaveReapplyOnArrival(const std::filesystem::path& data_dir, bool on);

}  // namespace nimbrel
