// The Linux services of the start-up: folders, process start, the instance
// lock. The GUI adds the primary screen width.
#pragma once

#include "app/nimbrel_app.h"

namespace nimbrel {

AppPlatform MakeLinuxAppPlatform();

}  // namespace nimbrel
