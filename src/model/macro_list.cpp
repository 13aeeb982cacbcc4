/*
 * Keeps one kind's records as individually owned copies in load order. Lookups by id or name scan
 * linearly and return the first match, and new ids and records are made against the list, so an id
 * already in use is not handed out.
 */
#include "model/macro_list.h"

#include <algorithm>

#include "base/utf.h"

namespace nimbrel {

StMacro* MacroList::AddMacro(const StMacro& record) {
  if (Full()) return nullptr;
  items_.push_back(std::make_unique<StMacro>(record));
  return items_.back().get();
}

StMacro* MacroList::FindMacro(std::uint32_t id) {
  for (auto& p : items_) {
    if (p->MacroID.get() == id) return p.get();
  }
  return nullptr;
}

const StMacro* MacroList::FindMacro(std::uint32_t id) const {
  // The const lookup reuses the mutable one, which only reads.
  return const_cast<MacroList*>(this)->FindMacro(id);
}

const StMacro* MacroList::FindMacroByName(std::string_view name) const {
  for (const auto& p : items_) {
    if (EqualsNoCase(p->Name(), name)) return p.get();
  }
  return nullptr;
}

bool MacroList::RemoveMacro(std::uint32_t id) {
  const auto it = std::find_if(items_.begin(), items_.end(), [id](const auto& p) { return p->MacroID.get() == id; });
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

std::uint32_t NewMacroId(TimeIdMaker& ids, const MacroList& list) {
  return ids.Make([&list](std::uint32_t id) { return list.FindMacro(id) != nullptr; });
}

StMacro InitMacro(std::string_view name, TimeIdMaker& ids, const MacroList& list) {
  // ZeroMacro clears every field first, so only the fields set below differ from zero.
  StMacro m = ZeroMacro();
  m.magic = kMacroMagic;
  m.MacroID = NewMacroId(ids, list);
  m.auto_delay = 1;
  m.SetName(name);
  m.repeat_count = 1;
  return m;
}

}  // namespace nimbrel
