// The macro and bullet lists as key conversion and key names see them.
#pragma once

#include "model/key_context.h"
#include "model/macro_list.h"

namespace nimbrel {

class MacroListLookup : public MacroLookup {
 public:
  // The lists must outlive the lookup.
  MacroListLookup(const MacroList& macros, const MacroList& bullets) : macros_(macros), bullets_(bullets) {}

  std::optional<MacroSummary> FindMacro(std::uint32_t id) const override { return Summary(macros_.FindMacro(id)); }
  std::optional<MacroSummary> FindBullet(std::uint32_t id) const override {
    return Summary(bullets_.FindBullet(id));
  }

  static std::optional<MacroSummary> Summary(const StMacro* record) {
    if (!record) return std::nullopt;
    return MacroSummary{record->Name(), record->loop_mode.get(), record->repeat_count.get()};
  }

 private:
  const MacroList& macros_;
  const MacroList& bullets_;
};

}  // namespace nimbrel
