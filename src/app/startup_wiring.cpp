// The product's start-up hooks: each subsystem connects its loader here, so
// that both front ends run the same start-up.
#include "app/nimbrel_app.h"

namespace nimbrel {

StartupHooks DefaultStartupHooks() {
  StartupHooks hooks;
  // Sensor tables, device descriptions, profile templates, key data and the
  // product ids are connected here as their subsystems land.
  return hooks;
}

}  // namespace nimbrel
