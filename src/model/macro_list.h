// The macro list and the bullet list: every record known to the program, as
// owned copies in load order, at most 2000 each. The main thread owns the
// lists; pointers returned stay valid until that record is removed or the
// list is cleared (records are held individually, so adding never moves
// them). Key pages, pickers and the apply look records up by id here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "model/macro_record.h"
#include "model/time_id.h"

namespace nimbrel {

class MacroList {
 public:
  explicit MacroList(MacroKind kind = MacroKind::kMacro) : kind_(kind) {}

  MacroKind kind() const { return kind_; }

  // Adds a copy; nothing (nullptr) when the list holds 2000 records already.
  StMacro* AddMacro(const StMacro& record);
  // The first record with the id, or nullptr.
  StMacro* FindMacro(std::uint32_t id);
  const StMacro* FindMacro(std::uint32_t id) const;
  // The first record whose name equals name without regard to ASCII case.
  const StMacro* FindMacroByName(std::string_view name) const;
  bool RemoveMacro(std::uint32_t id);
  void Clear() { items_.clear(); }

  std::size_t Count() const { return items_.size(); }
  bool Full() const { return items_.size() >= kMaxMacros; }

  // In load order.
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    for (const auto& p : items_) fn(*p);
  }
  const StMacro& At(std::size_t index) const { return *items_[index]; }
  StMacro& At(std::size_t index) { return *items_[index]; }

  // The bullet list reads better with its own words.
  StMacro* AddBullet(const StMacro& record) { return AddMacro(record); }
  StMacro* FindBullet(std::uint32_t id) { return FindMacro(id); }
  const StMacro* FindBullet(std::uint32_t id) const { return FindMacro(id); }
  bool RemoveBullet(std::uint32_t id) { return RemoveMacro(id); }

 private:
  MacroKind kind_;
  std::vector<std::unique_ptr<StMacro>> items_;
};

// A new macro or bullet id, made again while it is 0 or already used in the
// list.
std::uint32_t NewMacroId(TimeIdMaker& ids, const MacroList& list);

// A new record: magic, a new id, flags 0, auto delay 1, loop mode 0, the
// name (cut to 39 characters), Buffer_ID 0, repeat count 1, no events.
StMacro InitMacro(std::string_view name, TimeIdMaker& ids, const MacroList& list);

}  // namespace nimbrel
