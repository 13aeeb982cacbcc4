// Macro and bullet files: the folders, creating and writing files, copying
// and deleting folders, and the folder scan that fills the lists and trees.
// Every write replaces its file atomically (temporary file, rename), so a
// failed or interrupted write leaves the old file whole. Scans, copies and
// deletes never follow symbolic links and stop kMaxGroupDepth levels below
// the folder they start in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/atomic_file.h"
#include "descriptions/global_settings.h"
#include "model/macro_list.h"
#include "model/macro_record.h"
#include "model/macro_tree.h"
#include "model/time_id.h"

namespace nimbrel {

// "Mac" (macros) or "BMac" (bullets) in the per-user data folder, with the
// Mid setting appended when it is above 0; with LoadCurDir set, in the
// program's data folder and without the suffix.
std::filesystem::path MacroFolderPath(const GlobalSettings& settings, const std::filesystem::path& user_dir,
                                      const std::filesystem::path& product_dir);
std::filesystem::path BulletFolderPath(const GlobalSettings& settings, const std::filesystem::path& user_dir,
                                       const std::filesystem::path& product_dir);
std::filesystem::path FolderPathFor(MacroKind kind, const GlobalSettings& settings,
                                    const std::filesystem::path& user_dir, const std::filesystem::path& product_dir);
// "OrgMac" in the per-user data folder (macros that came with a key
// configuration).
std::filesystem::path OrgMacFolderPath(const std::filesystem::path& user_dir);

// "mcf" or "mcb".
const char* MacroExtension(MacroKind kind);

// folder/<name>.mcf (or .mcb) with the name made safe (SafeFileName);
// nothing when the name cannot be made safe.
std::optional<std::filesystem::path> MacroFileIn(const std::filesystem::path& folder, std::string_view name,
                                                 MacroKind kind);

// True when path lies lexically under folder and none of its parts below
// folder that exist is a symbolic link: what is written or deleted there
// stays inside folder.
bool PathStaysInside(const std::filesystem::path& folder, const std::filesystem::path& path);

// Creates every missing folder of the path, top down. Logs
// "MakeSureFolderExist: create dir %s, err=0x%x" and fails at the first
// folder it cannot create.
bool MakeSureFolderExist(const std::filesystem::path& folder);

// Starts replacing the file: on success file is open on a temporary file
// beside path. When the folder is missing it is created and the file tried
// once more. Logs "MyCreateFile: %s, error=0x%x" on failure. 0 or errno.
int MyCreateFile(const std::filesystem::path& path, AtomicFile& file);

// Writes the file form of the record (protected when asked). True only when
// all 1480 bytes reached the file.
bool save_macro_to_file_mcb(const std::filesystem::path& path, const StMacro& record, bool protect);

enum class CopyResult { kCopied, kSkipped, kFailed };

// Copies one macro or bullet file: the source is read and decoded; a file
// that does not decode to a valid record is skipped. With set_mid a non-zero mid is written into the record; without
// it, a record of another family (non-zero Mid other than mid) is skipped.
// The record is written with save_macro_to_file_mcb. Failures log
// "MyCopyFile: %s, error=0x%x".
CopyResult MyCopyFile(const std::filesystem::path& destination, const std::filesystem::path& source, bool protect,
                      bool set_mid, int mid);

struct FolderCopyResult {
  int copied = 0;   // records and group images written
  int skipped = 0;  // files that are neither, links, entries too deep
  int failed = 0;
};

// Copies a macro folder into destination, keeping the relative places: files
// that decode to a valid record go through MyCopyFile, group images (a
// folder's "<folder name>.png") are copied byte for byte, everything else is
// skipped. Entries starting with "." or "$" are ignored.
FolderCopyResult CopyMacroFolder(const std::filesystem::path& destination, const std::filesystem::path& source,
                                 bool protect, bool set_mid, int mid);

struct DeleteResult {
  enum What { kOk, kFileFailed, kFolderFailed } what = kOk;
  int err = 0;  // errno of the failure
  std::filesystem::path path;
  bool ok() const { return what == kOk; }
};

// Deletes a folder with everything in it: files are made writable and
// deleted ("DeleteFile %s, err=%d" logged, stopping at the first failure),
// then each folder is removed. Links are removed, never followed. Missing
// paths count as deleted.
DeleteResult DeleteMacroFolder(const std::filesystem::path& folder);

// What a folder scan does; the named constructors give the scans the program
// runs.
struct MacroScan {
  MacroKind kind = MacroKind::kMacro;
  bool with_groups = false;   // MacroDir != 0: sub-folders are groups
  bool recursive = true;
  bool any_extension = false; // the key-function picker reads every file
  bool accept_plain = true;   // list and tree scans take plain records
  bool check_family = true;   // macros: Mid and the mouse-event mask
  int mid = 0;
  std::uint32_t mouse_mask = MouseEventMask::kBeforeEditor;
  bool new_ids = false;       // folder import: new ids, names from files

  // Start-up (list), the editor (tree): plain records taken; macros checked
  // for Mid and mask, bullets not.
  static MacroScan Load(MacroKind kind, const GlobalSettings& settings, std::uint32_t mouse_mask);
  // The key-function picker: every file, always decoded, magic only.
  static MacroScan Picker(MacroKind kind, const GlobalSettings& settings);
  // Folder import: as Load, with new ids and names from the file names.
  static MacroScan Import(MacroKind kind, const GlobalSettings& settings, std::uint32_t mouse_mask);
};

// Scans folder in name order. Sub-folders become group nodes (with the image
// "<group>/<group>.png") when groups are on, and are scanned beneath them
// when recursive. Files with the kind's extension are read and decoded;
// accepted records are added to the list (while it has room) and/or as
// macro nodes labelled with the file name without extension (at most 39
// characters) under parent. ids is needed only for new_ids. Returns the
// number of records taken.
int ScanMacroFolder(const std::filesystem::path& folder, MacroTree* tree, TreeNode parent, MacroList* list,
                    const MacroScan& scan, TimeIdMaker* ids = nullptr);
// The same for the bullet folder (scan.kind is taken as bullet).
int ScanBulletFolder(const std::filesystem::path& folder, MacroTree* tree, TreeNode parent, MacroList* list,
                     MacroScan scan, TimeIdMaker* ids = nullptr);

// Reads the .mcf and .mcb files of the OrgMac folder (not its sub-folders)
// into the macro and bullet lists. Returns the number of records added.
int LoadOrgMacFolder(const std::filesystem::path& orgmac, MacroList& macros, MacroList& bullets);

// The path of a tree node's file: the folder, then each group's name, then
// "<name>.mcf" (or .mcb) for a macro node; at most 20 levels. Nothing for a
// missing node, too deep a tree, or a node text that is not a safe file name.
std::optional<std::filesystem::path> TreeItem_To_FilePath(const MacroTree& tree, TreeNode node,
                                                          const std::filesystem::path& folder);
std::optional<std::filesystem::path> TreeItem_To_FilePath_MCB(const MacroTree& tree, TreeNode node,
                                                              const std::filesystem::path& folder);
std::optional<std::filesystem::path> TreeItemToFilePath(const MacroTree& tree, TreeNode node,
                                                        const std::filesystem::path& folder, MacroKind kind);

// Writes the node's record back to its file when flag bit 30 or 31 is set;
// a path that would pass through a link is refused like one that cannot be
// built.
// The bits are cleared only once all 1480 bytes are written; after a failure
// they stay set so that a later flush tries again. Group nodes are left
// alone. Returns false when something failed (logged).
bool Flush_Dirty_Macro(const MacroTree& tree, TreeNode node, MacroList& macros, const std::filesystem::path& folder);
bool Flush_Dirty_Macro_MCB(const MacroTree& tree, TreeNode node, MacroList& bullets,
                           const std::filesystem::path& folder);

}  // namespace nimbrel

namespace nimbrel {

// The single-file import of the editors: exactly 1480 bytes, decoded (never
// taken plain), then checked. On refusal record is empty and message holds
// the user's text: "Open macro file failed. error=0x%x", "Read macro file
// failed. error=0x%x" (also for a read of other than 1480 bytes), "This is
// not a valid macro file.", "This macro contains unsupported key." (macros:
// a mouse event outside the mask) or "This macro is unsupported." (a
// non-zero Mid other than mid). The caller names the record after the file
// and gives it a new id.
struct MacroImport {
  std::optional<StMacro> record;
  std::string message;
};
MacroImport ReadMacroForImport(const std::filesystem::path& file, MacroKind kind, int mid, std::uint32_t mouse_mask);

}  // namespace nimbrel
