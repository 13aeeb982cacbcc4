#include "descriptions/global_settings.h"

namespace nimbrel {

namespace {

// An index reported invalid never picks a folder: entry 0 is used instead.
int UsedIndex(int stored, std::size_t count) {
  if (count == 0) return -1;
  if (stored < 0 || static_cast<std::size_t>(stored) >= count) return 0;
  return stored;
}

}  // namespace

int GlobalSettings::UsedSkinIndex() const { return UsedIndex(nSkinsIndex, skins.size()); }
int GlobalSettings::UsedLangIndex() const { return UsedIndex(nLangIndex, languages.size()); }

}  // namespace nimbrel
