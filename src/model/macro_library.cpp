/*
 * Builds the start-up macro library: folders come from the settings, and the user's OrgMac folder
 * is seeded from the product once. Both lists are then emptied and refilled, OrgMac records first,
 * then the macro and bullet folders.
 */
#include "model/macro_library.h"

#include "model/macro_files.h"

#include "base/log.h"

namespace nimbrel {

void SeedOrgMacFolder(const std::filesystem::path& orgmac, const std::filesystem::path& product_orgmac) {
  std::error_code ec;
  // Errors land in ec and read as false, so a failed check never throws.
  if (std::filesystem::exists(orgmac, ec) || !std::filesystem::is_directory(product_orgmac, ec)) return;
  const FolderCopyResult r = CopyMacroFolder(orgmac, product_orgmac, false, false, 0);
  g_pfnLog("SeedOrgMacFolder: %d copied", r.copied);
}

void LoadMacroLibrary(MacroLibrary& library, const GlobalSettings& settings, const std::filesystem::path& user_dir,
                      const std::filesystem::path& product_dir) {
  library.macro_dir = MacroFolderPath(settings, user_dir, product_dir);
  library.bullet_dir = BulletFolderPath(settings, user_dir, product_dir);
  library.orgmac_dir = OrgMacFolderPath(user_dir);
  SeedOrgMacFolder(library.orgmac_dir, product_dir / "OrgMac");
  library.macros.Clear();
  library.bullets.Clear();
  // OrgMac goes first, so FindMacro meets its records before any scanned record with the same id.
  LoadOrgMacFolder(library.orgmac_dir, library.macros, library.bullets);
  const auto mask = library.mouse_mask.Current();
  ScanMacroFolder(library.macro_dir, nullptr, kTreeTop, &library.macros,
                  MacroScan::Load(MacroKind::kMacro, settings, mask));
  ScanBulletFolder(library.bullet_dir, nullptr, kTreeTop, &library.bullets,
                   MacroScan::Load(MacroKind::kBullet, settings, mask));
}

}  // namespace nimbrel
