/*
 * Finds, reads, writes, copies and deletes macro and bullet files under the program's folders.
 * Folder listings classify each entry by its own status, so links are never followed, and
 * ReadMacroFile reads at most one record's worth of a regular file. ScanLevel walks folders down
 * to kMaxGroupDepth, filling a MacroList and a MacroTree whose macro nodes carry each record's
 * MacroID. TreeItemToFilePath maps a node back to its file, and FlushDirty uses that path to write
 * changed records through MyCreateFile and AtomicFile. MyCreateFile creates any missing folders
 * and then tries once more.
 */
#include "model/macro_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/file_io.h"
#include "base/log.h"
#include "base/utf.h"
#include "model/macro_codec.h"
#include "model/macro_list.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

// Macro files are 1480 bytes; a larger file is read only that far.
constexpr std::uintmax_t kReadLimit = kMacroRecordSize;

// One listed entry; type comes from the entry's own status, so a link to a file or folder is
// kOther.
struct Entry {
  std::string name;
  fs::path path;
  enum Type { kFile, kFolder, kOther } type;
};

// DeleteLevel lists these entries too, since otherwise the folder could not be emptied and
// removed.
bool Ignored(const std::string& name) { return name.empty() || name[0] == '.' || name[0] == '$'; }

// The folder's entries in name order, links and special files as kOther
// (never followed), "." and "$" entries left out unless asked for.
std::vector<Entry> ListFolder(const fs::path& folder, bool include_ignored = false) {
  std::vector<Entry> out;
  std::error_code ec;
  // An error from the iterator ends the loop: a folder that cannot be opened gives an empty list,
  // and a later error keeps what was listed so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!include_ignored && Ignored(name)) continue;
    std::error_code sec;
    // symlink_status classifies a link as itself; a failed status also leaves kOther.
    const fs::file_status st = it->symlink_status(sec);
    Entry::Type type = Entry::kOther;
    if (!sec && fs::is_regular_file(st)) type = Entry::kFile;
    else if (!sec && fs::is_directory(st)) type = Entry::kFolder;
    out.push_back(Entry{name, it->path(), type});
  }
  // Byte-wise order ("B" before "a"); scans and copies follow it, so it fixes the tree's node
  // order and which records miss out when a list fills.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return out;
}

// Up to 1480 bytes of a regular file that is not a link; nothing when it
// cannot be read.
std::optional<std::vector<std::uint8_t>> ReadMacroFile(const fs::path& path) {
  // O_NOFOLLOW makes open fail on a link as the last component; fstat on the descriptor then
  // checks the very file that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::vector<std::uint8_t> data;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // The buffer is the limit, so a longer file is simply not read past 1480 bytes.
    data.resize(kReadLimit);
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
      // An interrupted read is retried without counting.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // SIZE_MAX marks a read error so it survives the close; end of file (0) keeps the short
        // count, e.g. a 1000-byte file gives 1000 bytes.
        if (n < 0) done = SIZE_MAX;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done == SIZE_MAX) return std::nullopt;
    data.resize(done);
    return data;
  }
  ::close(fd);
  return std::nullopt;
}

// "mcf" as the first three characters after the last "." of the name.
bool HasExtension(const std::string& name, const char* ext) {
  const auto dot = name.rfind('.');
  // Case-sensitive and compares at most three characters, so "a.mcfx" matches "mcf" while "a.MCF",
  // "a.mc" and a name ending in "." do not.
  return dot != std::string::npos && name.compare(dot + 1, 3, ext) == 0;
}

// The file name without its extension, cut to 39 characters.
std::string NodeLabel(const std::string& file_name) {
  const auto dot = file_name.rfind('.');
  // rfind takes the last dot: "Fire.v2.mcf" gives "Fire.v2"; a name without a dot is kept whole.
  std::string title = dot == std::string::npos ? file_name : file_name.substr(0, dot);
  // Going through SetName and Name cuts the label the same way a record's name field is cut.
  StMacro probe = ZeroMacro();
  probe.SetName(title);
  return probe.Name();
}

std::string PathText(const fs::path& p) { return p.string(); }

// One path component that stays where it is put: not empty, not "." or
// "..", no separator, no control character.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const unsigned char c : name) {
    // Bytes from 0x80 up pass, so UTF-8 names are kept; a backslash is refused like a slash.
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Decodes what a reader got from `path`; a short file it cannot read
// (an enciphered record whose missing blocks would decipher into noise) is
// logged with the file and why.
std::optional<StMacro> DecodeFile(const fs::path& path, std::span<const std::uint8_t> bytes,
                                  DecodeOptions options = {}) {
  auto record = DecodeMacro(bytes, options);
  // Only a short read is logged; a full-length file that fails to decode is dropped silently here.
  if (!record && bytes.size() < kMacroRecordSize) {
    g_pfnLog("%s: %zu of %zu bytes, not a plain or rotated record; skipped (an enciphered record needs all of them)",
             PathText(path).c_str(), bytes.size(), kMacroRecordSize);
  }
  return record;
}

// A record whose time-based id came out as 0 is given an id of its own (the
// lowest one the list does not use, or a new time-based one when the scan
// makes ids), logged, and marked so that its file is written back with it.
void GiveOwnId(StMacro& record, const MacroList& list, TimeIdMaker* ids, const fs::path& path) {
  if (record.MacroID.get() != 0) return;
  std::uint32_t id = 0;
  if (ids) {
    id = NewMacroId(*ids, list);
  } else {
    // Linear search for the lowest id FindMacro does not know, starting at 1; if every id below
    // 0x1000000 is taken, the loop ends with 0x1000000.
    for (id = 1; id < 0x1000000u && list.FindMacro(id) != nullptr; ++id) {
    }
  }
  g_pfnLog("%s: macro id 0, new id 0x%x", PathText(path).c_str(), id);
  record.MacroID = id;
  record.flags = record.flags.get() | kMacroHeaderChanged;
}

const char* FlushName(MacroKind kind) {
  // Log prefix for FlushDirty's messages.
  return kind == MacroKind::kBullet ? "Flush_Dirty_Macro_MCB" : "Flush_Dirty_Macro";
}

}  // namespace

namespace {

// A user may keep the top folder on another disk through a link: it is
// resolved here, once, so that the scans and the writes (which follow no
// link below it) meet the same folder.
fs::path ResolvedTopFolder(const fs::path& folder) {
  std::error_code ec;
  // Only the top folder itself is checked; a status error counts as not a link and keeps the path.
  if (!fs::is_symlink(fs::symlink_status(folder, ec))) return folder;
  const fs::path target = fs::canonical(folder, ec);
  // A link whose target is missing or not a folder leaves the path unresolved.
  if (ec || !fs::is_directory(target, ec)) return folder;
  return target;
}

}  // namespace

fs::path FolderPathFor(MacroKind kind, const GlobalSettings& settings, const fs::path& user_dir,
                       const fs::path& product_dir) {
  // nLoadCurDir wins over nMid: with nMid 3 and no LoadCurDir the folders are user_dir/"Mac3" and
  // "BMac3"; nMid 0 or negative gives plain "Mac".
  const std::string base = kind == MacroKind::kBullet ? "BMac" : "Mac";
  if (settings.nLoadCurDir != 0) return ResolvedTopFolder(product_dir / base);
  if (settings.nMid > 0) return ResolvedTopFolder(user_dir / (base + std::to_string(settings.nMid)));
  return ResolvedTopFolder(user_dir / base);
}

fs::path MacroFolderPath(const GlobalSettings& settings, const fs::path& user_dir, const fs::path& product_dir) {
  return FolderPathFor(MacroKind::kMacro, settings, user_dir, product_dir);
}

fs::path BulletFolderPath(const GlobalSettings& settings, const fs::path& user_dir, const fs::path& product_dir) {
  return FolderPathFor(MacroKind::kBullet, settings, user_dir, product_dir);
}

fs::path OrgMacFolderPath(const fs::path& user_dir) { return user_dir / "OrgMac"; }

const char* MacroExtension(MacroKind kind) { return kind == MacroKind::kBullet ? "mcb" : "mcf"; }

std::optional<fs::path> MacroFileIn(const fs::path& folder, std::string_view name, MacroKind kind) {
  const auto safe = SafeFileName(name);
  // No path is built from the raw name when SafeFileName gives nothing.
  if (!safe) return std::nullopt;
  return folder / (*safe + "." + MacroExtension(kind));
}

bool PathStaysInside(const fs::path& folder, const fs::path& path) {
  // lexically_relative gives an empty path when the roots differ and "." when path is folder
  // itself; both are refused, and a path above folder shows up as ".." below.
  const fs::path rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
  if (rel.empty() || rel == ".") return false;
  fs::path at = folder;
  // Each component is checked from folder downwards; components that do not exist yet are not
  // links and pass, so a new file can be created, while folder itself is not checked here.
  for (const fs::path& part : rel) {
    if (part == ".." || part == ".") return false;
    at /= part;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (fs::is_symlink(st)) return false;
  }
  return true;
}

bool MakeSureFolderExist(const fs::path& folder) {
  fs::path at;
  // Built one component at a time from the root (or the current folder for a relative path);
  // folders that already exist are passed over.
  for (const fs::path& part : folder.lexically_normal()) {
    if (part.empty()) continue;
    at /= part;
    std::error_code ec;
    if (fs::is_directory(at, ec)) continue;
    int err = 0;
    if (::mkdir(at.c_str(), 0755) != 0) err = errno;
    // EEXIST means either another process made the folder meanwhile, which is fine, or a
    // non-folder is in the way, reported as ENOTDIR.
    if (err == EEXIST) err = fs::is_directory(at, ec) ? 0 : ENOTDIR;
    if (err != 0) {
      g_pfnLog("MakeSureFolderExist: create dir %s, err=0x%x", PathText(at).c_str(), err);
      return false;
    }
  }
  return true;
}

int MyCreateFile(const fs::path& path, AtomicFile& file) {
  int err = file.Open(path);
  // A missing folder, or a file where a folder should be.
  if ((err == ENOENT || err == ENOTDIR) && path.has_parent_path() && MakeSureFolderExist(path.parent_path())) {
    err = file.Open(path);
  }
  if (err != 0) g_pfnLog("MyCreateFile: %s, error=0x%x", PathText(path).c_str(), err);
  return err;
}

bool save_macro_to_file_mcb(const fs::path& path, const StMacro& record, bool protect) {
  AtomicFile file;
  if (const int err = MyCreateFile(path, file); err != 0) {
    g_pfnLog("save_macro_to_file_mcb: CreateFile err=0x%x, %s", err, PathText(path).c_str());
    return false;
  }
  const MacroFileBytes bytes = EncodeMacro(record, protect);
  int err = file.Write(bytes);
  // Commit runs only after Write succeeded, so a failed write never replaces the file.
  if (err == 0) err = file.Commit();
  if (err != 0) {
    g_pfnLog("save_macro_to_file_mcb: WriteFile err=0x%x", err);
    return false;
  }
  return true;
}

CopyResult MyCopyFile(const fs::path& destination, const fs::path& source, bool protect, bool set_mid, int mid) {
  // A link, a non-regular file or a read error is a failure (logged as EIO), not a skip.
  const auto bytes = ReadMacroFile(source);
  if (!bytes) {
    g_pfnLog("MyCopyFile: %s, error=0x%x", PathText(source).c_str(), static_cast<unsigned>(EIO));
    return CopyResult::kFailed;
  }
  // Default options: plain records are refused and a short enciphered file is skipped with a log.
  auto record = DecodeFile(source, *bytes);
  if (!record) return CopyResult::kSkipped;
  // Example with mid 2: a record of Mid 5 is skipped without set_mid and rewritten as Mid 2 with
  // it; a Mid 0 record is copied either way, and set_mid with mid 0 keeps the record's Mid.
  if (set_mid) {
    if (mid != 0) record->Mid = static_cast<std::uint8_t>(mid);
  } else if (record->Mid != 0 && record->Mid != mid) {
    return CopyResult::kSkipped;
  }
  // A missing destination folder is created by MyCreateFile.
  if (!save_macro_to_file_mcb(destination, *record, protect)) {
    g_pfnLog("MyCopyFile: %s, error=0x%x", PathText(destination).c_str(), static_cast<unsigned>(EIO));
    return CopyResult::kFailed;
  }
  return CopyResult::kCopied;
}

namespace {

// top stays the destination root at every level for the link check; depth counts levels below the
// source root.
void CopyFolderLevel(const fs::path& top, const fs::path& destination, const fs::path& source, int depth,
                     bool protect, bool set_mid, int mid, FolderCopyResult& result) {
  const std::string folder_name = source.filename().string();
  for (const Entry& e : ListFolder(source)) {
    // Checked before anything else, so an existing link in the destination is never written
    // through, for folders as well as files.
    if (!PathStaysInside(top, destination / e.name)) {
      ++result.skipped;  // a link in the destination: never written through
      continue;
    }
    if (e.type == Entry::kFolder) {
      // A folder too deep is skipped whole and counts as one skip.
      if (depth + 1 > kMaxGroupDepth) {
        ++result.skipped;
        continue;
      }
      CopyFolderLevel(top, destination / e.name, e.path, depth + 1, protect, set_mid, mid, result);
    } else if (e.type != Entry::kFile) {
      ++result.skipped;
    } else if (EqualsNoCase(e.name, folder_name + ".png")) {
      // The group's picture, copied as it is.
      const auto bytes = ReadWholeFile(e.path, 16u << 20);
      int err = bytes ? 0 : EIO;
      // Pictures do not go through MyCreateFile, so the folder is made here.
      if (err == 0 && !MakeSureFolderExist(destination)) err = ENOENT;
      if (err == 0) err = WriteFileAtomic(destination / e.name, *bytes);
      if (err != 0) {
        g_pfnLog("MyCopyFile: %s, error=0x%x", PathText(e.path).c_str(), err);
        ++result.failed;
      } else {
        ++result.copied;
      }
    } else {
      // Every other regular file goes to MyCopyFile whatever its extension; one that does not
      // decode is counted as skipped.
      switch (MyCopyFile(destination / e.name, e.path, protect, set_mid, mid)) {
        case CopyResult::kCopied: ++result.copied; break;
        case CopyResult::kSkipped: ++result.skipped; break;
        case CopyResult::kFailed: ++result.failed; break;
      }
    }
  }
}

bool DeleteLevel(const fs::path& folder, int depth, DeleteResult& result) {
  // include_ignored: "." and "$" entries must go too, or rmdir would find the folder not empty.
  for (const Entry& e : ListFolder(folder, true)) {
    if (e.type == Entry::kFolder) {
      // Deeper than the tree can nest: left alone, so the folder above stays.
      if (depth + 1 > kMaxGroupDepth) continue;
      // The first failure anywhere below ends the whole delete; that level has already filled
      // result.
      if (!DeleteLevel(e.path, depth + 1, result)) return false;
      continue;
    }
    // Files are made writable and unlinked; links go as themselves.
    if (e.type == Entry::kFile) ::chmod(e.path.c_str(), 0644);
    // ENOENT means the entry vanished meanwhile and counts as deleted.
    if (::unlink(e.path.c_str()) != 0 && errno != ENOENT) {
      result = DeleteResult{DeleteResult::kFileFailed, errno, e.path};
      g_pfnLog("DeleteFile %s, err=%d", PathText(e.path).c_str(), result.err);
      return false;
    }
  }
  // A too-deep sub-folder left in place makes this fail, reported as kFolderFailed with this
  // folder.
  if (::rmdir(folder.c_str()) != 0 && errno != ENOENT) {
    result = DeleteResult{DeleteResult::kFolderFailed, errno, folder};
    return false;
  }
  return true;
}

}  // namespace

FolderCopyResult CopyMacroFolder(const fs::path& destination, const fs::path& source, bool protect, bool set_mid,
                                 int mid) {
  FolderCopyResult result;
  std::error_code ec;
  // A source that is a link or not a folder gives all-zero counts.
  if (!fs::is_directory(fs::symlink_status(source, ec))) return result;
  CopyFolderLevel(destination, destination, source, 0, protect, set_mid, mid, result);
  return result;
}

DeleteResult DeleteMacroFolder(const fs::path& folder) {
  DeleteResult result;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(folder, ec);
  // A missing path or one whose status cannot be read leaves result at kOk.
  if (ec || !fs::exists(st)) return result;
  if (!fs::is_directory(st)) {
    // A link or a file where the folder was: removed as itself.
    if (::unlink(folder.c_str()) != 0 && errno != ENOENT) result = DeleteResult{DeleteResult::kFolderFailed, errno, folder};
    return result;
  }
  // The bool is not needed here: result already holds the outcome.
  DeleteLevel(folder, 0, result);
  return result;
}

MacroScan MacroScan::Load(MacroKind kind, const GlobalSettings& settings, std::uint32_t mouse_mask) {
  MacroScan s;
  s.kind = kind;
  // Groups only when nMacroDir is set; family and mouse-mask checks only for macros.
  s.with_groups = settings.nMacroDir != 0;
  s.check_family = kind == MacroKind::kMacro;
  s.mid = settings.nMid;
  s.mouse_mask = mouse_mask;
  return s;
}

MacroScan MacroScan::Picker(MacroKind kind, const GlobalSettings& settings) {
  MacroScan s = Load(kind, settings, 0);
  // any_extension also becomes require_exact in ScanLevel, so the picker takes only reads of
  // exactly 1480 bytes.
  s.any_extension = true;
  s.accept_plain = false;
  s.check_family = false;
  return s;
}

MacroScan MacroScan::Import(MacroKind kind, const GlobalSettings& settings, std::uint32_t mouse_mask) {
  MacroScan s = Load(kind, settings, mouse_mask);
  // new_ids only takes effect when ScanLevel is given a TimeIdMaker.
  s.new_ids = true;
  return s;
}

namespace {

int ScanLevel(const fs::path& folder, int depth, MacroTree* tree, TreeNode parent, MacroList* list,
              const MacroScan& scan, TimeIdMaker* ids) {
  int taken = 0;
  const char* ext = MacroExtension(scan.kind);
  for (const Entry& e : ListFolder(folder)) {
    if (e.type == Entry::kFolder) {
      // With groups off, sub-folders are ignored whole; their records are never taken, whatever
      // recursive says.
      if (!scan.with_groups || depth + 1 > kMaxGroupDepth) continue;
      TreeNode group = kTreeTop;
      if (tree) {
        // The group node is made before its folder is scanned; without a tree, group stays
        // kTreeTop and the scan still descends.
        group = tree->InsertNode(parent, true, e.path / (e.name + ".png"), e.name, 0);
        if (group == kTreeTop) continue;  // refused: nested too deep
      }
      if (scan.recursive) taken += ScanLevel(e.path, depth + 1, tree, group, list, scan, ids);
      continue;
    }
    if (e.type != Entry::kFile) continue;
    if (!scan.any_extension && !HasExtension(e.name, ext)) continue;
    const auto bytes = ReadMacroFile(e.path);
    if (!bytes) continue;
    // The picker takes only whole records; the other scans read a shorter
    // plain or rotated file as if the rest were zero.
    auto record = DecodeFile(e.path, *bytes, DecodeOptions{scan.accept_plain, scan.any_extension});
    if (!record) continue;
    if (scan.check_family) {
      // Mid 0 fits every family.
      if (record->Mid != 0 && record->Mid != scan.mid) continue;
      if (!HoldsOnlyAllowedMouseEvents(*record, scan.mouse_mask)) continue;
    }
    const std::string label = NodeLabel(e.name);
    if (scan.new_ids && ids) {
      // Without a list the id comes from the maker alone, with no check against used ids.
      record->MacroID = list ? NewMacroId(*ids, *list) : ids->Make();
      record->flags = record->flags.get() | kMacroHeaderChanged;
      // The file's label replaces the name unless they differ only in case: file "Heal.mcf" with
      // record name "HEAL" keeps "HEAL".
      if (!EqualsNoCase(record->Name(), label)) record->SetName(label);
    }
    // When ids is null (the Load scans) a record with id 0 gets the lowest free id in the list.
    if (list) GiveOwnId(*record, *list, ids, e.path);
    // A record the full list refuses gets no tree node either, so every macro node has its record.
    if (list && !list->AddMacro(*record)) {
      g_pfnLog("ScanMacroFolder: list full, %s skipped", PathText(e.path).c_str());
      continue;
    }
    // The node's value is the MacroID, which FlushDirty later looks up in the list.
    if (tree) tree->InsertNode(parent, false, fs::path(), label, record->MacroID.get());
    ++taken;
  }
  return taken;
}

}  // namespace

int ScanMacroFolder(const fs::path& folder, MacroTree* tree, TreeNode parent, MacroList* list, const MacroScan& scan,
                    TimeIdMaker* ids) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return 0;
  return ScanLevel(folder, 0, tree, parent, list, scan, ids);
}

int ScanBulletFolder(const fs::path& folder, MacroTree* tree, TreeNode parent, MacroList* list, MacroScan scan,
                     TimeIdMaker* ids) {
  scan.kind = MacroKind::kBullet;
  scan.check_family = false;
  return ScanMacroFolder(folder, tree, parent, list, scan, ids);
}

int LoadOrgMacFolder(const fs::path& orgmac, MacroList& macros, MacroList& bullets) {
  int added = 0;
  for (const Entry& e : ListFolder(orgmac)) {
    if (e.type != Entry::kFile) continue;
    // Case-sensitive; the length check refuses a bare ".mcb", and sub-folders are not read.
    const bool is_bullet = e.name.size() > 4 && e.name.ends_with(".mcb");
    const bool is_macro = e.name.size() > 4 && e.name.ends_with(".mcf");
    if (!is_bullet && !is_macro) continue;
    const auto bytes = ReadMacroFile(e.path);
    if (!bytes) continue;
    auto record = DecodeFile(e.path, *bytes);
    if (!record) continue;
    MacroList& list = is_bullet ? bullets : macros;
    // With no TimeIdMaker, an id of 0 becomes the lowest id free in that kind's own list.
    GiveOwnId(*record, list, nullptr, e.path);
    // A record the full list refuses is dropped without a log.
    if (list.AddMacro(*record)) ++added;
  }
  return added;
}

std::optional<fs::path> TreeItemToFilePath(const MacroTree& tree, TreeNode node, const fs::path& folder,
                                           MacroKind kind) {
  constexpr int kMaxLevels = 20;
  if (node == kTreeTop || !tree.Contains(node)) return std::nullopt;
  std::vector<std::string> parts;
  for (TreeNode at = node; at != kTreeTop; at = tree.Parent(at)) {
    // The 20-level cap also ends the walk if parent links never reach kTreeTop; a 21st level
    // refuses the node.
    if (parts.size() >= kMaxLevels || !tree.Contains(at)) return std::nullopt;
    const std::string text = tree.Text(at);
    // Node texts come from file names and checked user input; anything that
    // could leave the folder is refused rather than written.
    if (!IsPlainName(text)) return std::nullopt;
    // Only the starting node, when it is not a group, gets the extension; ancestors are used as
    // folder names unchanged.
    parts.push_back(at == node && !tree.IsGroup(at) ? text + "." + MacroExtension(kind) : text);
  }
  fs::path path = folder;
  // Parts are gathered leaf first and appended reversed: groups "A" then "B" holding macro "X"
  // give folder/A/B/X.mcf.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) path /= *it;
  return path;
}

std::optional<fs::path> TreeItem_To_FilePath(const MacroTree& tree, TreeNode node, const fs::path& folder) {
  return TreeItemToFilePath(tree, node, folder, MacroKind::kMacro);
}

std::optional<fs::path> TreeItem_To_FilePath_MCB(const MacroTree& tree, TreeNode node, const fs::path& folder) {
  return TreeItemToFilePath(tree, node, folder, MacroKind::kBullet);
}

namespace {

bool FlushDirty(const MacroTree& tree, TreeNode node, MacroList& list, const fs::path& folder, MacroKind kind) {
  const char* fn = FlushName(kind);
  if (node == kTreeTop || !tree.Contains(node)) {
    g_pfnLog("%s: pItem=0x%0x(%s) error", fn, static_cast<unsigned>(node), "");
    return false;
  }
  // A group has no file of its own, so it succeeds with no write.
  if (tree.IsGroup(node)) return true;
  auto path = TreeItemToFilePath(tree, node, folder, kind);
  // The lexical build is then checked against links in existing parts below folder.
  if (path && !PathStaysInside(folder, *path)) path.reset();
  if (!path) {
    if (kind == MacroKind::kBullet) g_pfnLog("Flush_Dirty_Macro_MCB: TreeItem_To_FilePath_MCB_MCB failed");
    else g_pfnLog("Flush_Dirty_Macro: TreeItem_To_FilePath failed");
    return false;
  }
  StMacro* record = list.FindMacro(tree.Value(node));
  if (!record) {
    g_pfnLog("%s: pItem=0x%0x(%s) error", fn, static_cast<unsigned>(node), tree.Text(node).c_str());
    return false;
  }
  // No change bit set: nothing to write, which counts as success.
  if ((record->flags.get() & kMacroChangeBits) == 0) return true;
  AtomicFile file;
  int err = MyCreateFile(*path, file);
  // Written without protect, so a flush never marks the file protected.
  if (err == 0) err = file.Write(EncodeMacro(*record));
  if (err == 0) err = file.Commit();
  if (err != 0) {
    g_pfnLog("%s: WriteFile err=0x%x, %s", fn, err, PathText(*path).c_str());
    return false;
  }
  // Only a complete write clears the marks; until then a later flush retries.
  record->flags = record->flags.get() & ~kMacroChangeBits;
  return true;
}

}  // namespace

bool Flush_Dirty_Macro(const MacroTree& tree, TreeNode node, MacroList& macros, const fs::path& folder) {
  return FlushDirty(tree, node, macros, folder, MacroKind::kMacro);
}

bool Flush_Dirty_Macro_MCB(const MacroTree& tree, TreeNode node, MacroList& bullets, const fs::path& folder) {
  return FlushDirty(tree, node, bullets, folder, MacroKind::kBullet);
}

}  // namespace nimbrel

namespace nimbrel {

MacroImport ReadMacroForImport(const fs::path& file, MacroKind kind, int mid, std::uint32_t mouse_mask) {
  MacroImport out;
  char text[96];
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::snprintf(text, sizeof text, "Open macro file failed. error=0x%x", static_cast<unsigned>(errno));
    out.message = text;
    return out;
  }
  // One byte more than a record, to see a file that is too long.
  std::vector<std::uint8_t> bytes(kMacroRecordSize + 1);
  std::size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // The errno is kept while n stays negative, and the loop ends on the next line.
    if (n < 0) err = errno;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A wrong length reports err 0: a 1000-byte or an over-long file gives "error=0x0".
  if (err != 0 || done != kMacroRecordSize) {
    std::snprintf(text, sizeof text, "Read macro file failed. error=0x%x", static_cast<unsigned>(err));
    out.message = text;
    return out;
  }
  bytes.resize(done);
  // Positional options: no plain records, exactly 1480 bytes, and names are not cleared.
  auto record = DecodeMacro(bytes, DecodeOptions{false, true});
  if (!record) {
    out.message = "This is not a valid macro file.";
  } else if (kind == MacroKind::kMacro && !HoldsOnlyAllowedMouseEvents(*record, mouse_mask)) {
    out.message = "This macro contains unsupported key.";
  } else if (record->Mid != 0 && record->Mid != mid) {
    out.message = "This macro is unsupported.";
  } else {
    out.record = record;
  }
  return out;
}

}  // namespace nimbrel
