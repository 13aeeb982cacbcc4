// The macro and bullet lists with their folders, as the main window (and the
// command line) hold them for the whole run. The main thread owns it; an
// apply copies the records it needs.
#pragma once

#include <filesystem>

#include "descriptions/global_settings.h"
#include "model/macro_list.h"
#include "model/macro_record.h"

namespace nimbrel {

struct MacroLibrary {
  MacroList macros{MacroKind::kMacro};
  MacroList bullets{MacroKind::kBullet};
  std::filesystem::path macro_dir;
  std::filesystem::path bullet_dir;
  std::filesystem::path orgmac_dir;
  MouseEventMask mouse_mask;  // switched by the macro editor's first opening

  MacroList& ListFor(MacroKind kind) { return kind == MacroKind::kBullet ? bullets : macros; }
  const std::filesystem::path& FolderFor(MacroKind kind) const {
    return kind == MacroKind::kBullet ? bullet_dir : macro_dir;
  }
};

// Start-up: sets the folders, empties the lists, takes over the records of
// the OrgMac folder, then scans the macro folder and the bullet folder
// recursively (groups as MacroDir says) into the lists, with the mask still
// at its start value.
void LoadMacroLibrary(MacroLibrary& library, const GlobalSettings& settings, const std::filesystem::path& user_dir,
                      const std::filesystem::path& product_dir);

// A product may ship macros and bullets that its default key tables name, in
// an OrgMac folder of the product data folder. The first start of a user
// (no OrgMac folder of their own yet) copies them there (valid records only),
// from where every start takes them over; later starts leave the user's
// folder alone, so a user's deletions stay deleted.
void SeedOrgMacFolder(const std::filesystem::path& orgmac, const std::filesystem::path& product_orgmac);

}  // namespace nimbrel
