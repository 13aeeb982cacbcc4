/*
 * Reads and writes the record's fixed UTF-16 fields through the utf helpers, each bounded by its
 * unit count, and checks or forces their terminators.
 */
#include "model/profile_record.h"

#include "base/utf.h"

namespace nimbrel {

std::string ProfileRecord::Name() const { return ReadFixedUtf16(szName, kProfileNameUnits); }

bool ProfileRecord::SetName(std::string_view name) { return WriteFixedUtf16(szName, kProfileNameUnits, name); }

std::string ProfileRecord::SoundPath() const { return ReadFixedUtf16(szSound, kSoundPathUnits); }

bool ProfileRecord::SetSoundPath(std::string_view path) { return WriteFixedUtf16(szSound, kSoundPathUnits, path); }

bool ProfileRecord::TextsTerminated() const {
  return IsTerminated(szSound, kSoundPathUnits) && IsTerminated(szName, kProfileNameUnits);
}

bool ProfileRecord::TerminateTexts() {
  // Checked before writing, since the writes leave both fields terminated; e.g. a 20-unit name
  // with no zero gets unit 19 zeroed and reads as 19 characters.
  const bool was = TextsTerminated();
  szSound[kSoundPathUnits - 1] = 0;
  szName[kProfileNameUnits - 1] = 0;
  return !was;
}

}  // namespace nimbrel
