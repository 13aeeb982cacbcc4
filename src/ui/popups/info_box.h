// The two formatted system message boxes for rare diagnostic messages:
// InfoBox (at most 259 characters, title "Info", information icon) and
// WarnBox (at most 1023 characters, title "Warning"). No owner. GUI thread
// only; workers go through the window's UserPrompts.
#pragma once

#include "base/log.h"

namespace nimbrel {

void InfoBox(const char* format, ...) NIMBREL_PRINTF(1, 2);
void WarnBox(const char* format, ...) NIMBREL_PRINTF(1, 2);

}  // namespace nimbrel
