/*
 * Serialises changes to the per-user profile and macro stores across processes with a lock file,
 * and merges what other processes wrote into a long-lived in-memory store. Each public StoreSync
 * call runs inside Locked. It takes in the disk state with a three-way merge in TakeInProfiles
 * (base, theirs, mine), runs the requested work, and writes through SaveLocked. Every save or
 * take-in refreshes base_, base_current_ and the two file stamps together, and ChangedOnDisk and
 * DiffersFromBase compare against that shared state.
 */
#include "model/store_sync.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "base/log.h"
#include "model/macro_library.h"

namespace nimbrel {

namespace fs = std::filesystem;

fs::path StoreLockPath(const fs::path& data_dir) { return data_dir / kStoreLockFile; }

// On failure, r.error holds a message for the user and r.ok() stays false.
StoreLockResult LockStores(const fs::path& data_dir, std::string_view holder, std::chrono::milliseconds wait) {
  StoreLockResult r;
  const fs::path path = StoreLockPath(data_dir);
  // The first command of a new user may come before anything made the
  // folder.
  std::error_code ec;
  // The error is ignored here. If the folder still cannot be made, Acquire fails and that error is
  // what gets reported.
  fs::create_directories(data_dir, ec);
  const int err = r.lock.Acquire(path, wait, holder);
  if (err == 0) return r;
  if (err == ETIMEDOUT) {
    const std::string who = r.lock.OtherHolder().empty() ? "another process" : r.lock.OtherHolder();
    g_pfnLog("LockStores: %s held by %s", path.c_str(), who.c_str());
    // The wait is rounded up to whole seconds: 10000 ms gives 10 and 1500 ms gives 2.
    r.error = "the profiles and macros in " + data_dir.string() + " are being changed by " + who + " (waited " +
              std::to_string((wait.count() + 999) / 1000) + " s); nothing was changed, try again";
  } else {
    g_pfnLog("LockStores: %s err=%d", path.c_str(), err);
    r.error = "the lock file " + path.string() + " cannot be used: " + std::strerror(err);
  }
  return r;
}

namespace {

auto Bytes(const ProfileRecord& r) { return reinterpret_cast<const std::uint8_t*>(&r); }
auto Bytes(ProfileRecord& r) { return reinterpret_cast<std::uint8_t*>(&r); }

// Compares every byte, so two records count as the same only when they are byte-identical.
bool Same(const ProfileRecord& a, const ProfileRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Linear search. It returns a pointer into records, which is valid only while that vector is
// unchanged.
const ProfileRecord* FindIn(const std::vector<ProfileRecord>& records, std::uint32_t id) {
  for (const ProfileRecord& r : records)
    if (r.id == id) return &r;
  return nullptr;
}

// Puts what mine changed against base over out. Words of four bytes are
// the unit (every number field of a record is whole inside one, so a value
// is never half one side's), and each text field is taken whole.
void Overlay(ProfileRecord& out, const ProfileRecord& mine, const ProfileRecord& base) {
  static_assert(sizeof(ProfileRecord) % 4 == 0);
  std::uint8_t* o = Bytes(out);
  const std::uint8_t* m = Bytes(mine);
  const std::uint8_t* b = Bytes(base);
  for (std::size_t i = 0; i < sizeof(ProfileRecord); i += 4) {
    // Example: if the word at offset 8 differs between mine and base, out takes mine's four bytes
    // there. If it is equal, out keeps its own bytes, which are theirs.
    if (std::memcmp(m + i, b + i, 4) != 0) std::memcpy(o + i, m + i, 4);
  }
  const std::size_t texts[][2] = {{offsetof(ProfileRecord, szSound), sizeof mine.szSound},
                                  {offsetof(ProfileRecord, szName), sizeof mine.szName}};
  for (const auto& [at, size] : texts) {
    // The word loop above may have copied only some words of a text field. Copying the field whole
    // whenever any byte differs replaces such a mix with mine's full text.
    if (std::memcmp(m + at, b + at, size) != 0) std::memcpy(o + at, m + at, size);
  }
}

// Copies the records by value, in list order, so the result does not depend on the list's later
// changes.
std::vector<ProfileRecord> Records(const CProList& list) {
  std::vector<ProfileRecord> out;
  for (const ProfileRecord* r : list.List()) out.push_back(*r);
  return out;
}

}  // namespace

StoreSync::StoreSync(CProList& store, MacroLibrary* library, std::string holder, std::chrono::milliseconds wait)
    : store_(store), library_(library), holder_(std::move(holder)), wait_(wait) {}

StoreSync::FileStamp StoreSync::Stamp(const fs::path& path) {
  struct stat st {};
  // A missing or unreadable file gives the default stamp (exists false). A later appearance of the
  // file therefore counts as a change.
  if (::stat(path.c_str(), &st) != 0) return {};
  return FileStamp{true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// A file that was replaced (new inode) or rewritten (new size or mtime) counts as changed.
bool StoreSync::ChangedOnDisk() const {
  return Stamp(store_.ProStorePath()) != pro_stamp_ || Stamp(store_.CurIdPath()) != curid_stamp_;
}

SyncResult StoreSync::Locked(const std::function<SyncResult()>& work) {
  // The lock object lives until work returns, so all of work runs under the lock.
  StoreLockResult lock = LockStores(store_.folders().data_dir, holder_, wait_);
  if (!lock.ok()) return SyncResult{false, false, lock.error};
  return work();
}

void StoreSync::BaseFromDisk() {
  // The disk is read into a separate list, so the in-memory store is left untouched.
  CProList disk(store_.gVar(), store_.folders(), store_.ids(), store_.descriptions());
  const int count = disk.LoadProStore();
  // Nothing readable on disk gives an empty base, so any profiles in memory then differ from it
  // and get saved.
  base_ = count > 0 ? Records(disk) : std::vector<ProfileRecord>{};
  base_current_ = store_.ReadCurId();
  pro_stamp_ = Stamp(store_.ProStorePath());
  curid_stamp_ = Stamp(store_.CurIdPath());
}

bool StoreSync::DiffersFromBase() const {
  auto lock = store_.Lock();
  // The size check must come first, because the loop indexes base_ by position. Equal counts in a
  // different order also count as a difference.
  if (store_.Count() != static_cast<int>(base_.size())) return true;
  std::size_t i = 0;
  for (const ProfileRecord* r : store_.List()) {
    if (!Same(*r, base_[i++])) return true;
  }
  return store_.Current() != nullptr && store_.Current()->id != base_current_;
}

SyncResult StoreSync::Load(std::string_view proname) {
  return Locked([&] {
    // The store is loaded first, then the macros, and only then is the base read. If the load made
    // fresh profiles, memory differs from disk and AdoptLoaded saves them.
    store_.LoadProfiles(proname);
    TakeInMacros();
    return AdoptLoaded();
  });
}

SyncResult StoreSync::AdoptLoaded() {
  BaseFromDisk();
  if (!DiffersFromBase()) return {};
  return SaveLocked();
}

bool StoreSync::TakeInProfiles() {
  CProList theirs(store_.gVar(), store_.folders(), store_.ids(), store_.descriptions());
  theirs.SetPrompts(store_.prompts());
  const int count = theirs.LoadProStore();
  // The current id and both stamps are read right after the store, inside the same lock, so they
  // describe one disk state.
  const std::uint32_t their_current = store_.ReadCurId();
  const FileStamp pro = Stamp(store_.ProStorePath());
  const FileStamp curid = Stamp(store_.CurIdPath());
  if (count == 0) {
    // Missing or unreadable: there is nothing to take in, and the next save
    // writes what this process holds.
    g_pfnLog("StoreSync: no profiles on disk to take in");
    return false;
  }
  const std::vector<ProfileRecord> disk = Records(theirs);
  if (disk.size() == base_.size() && std::equal(disk.begin(), disk.end(), base_.begin(), Same) &&
      their_current == base_current_) {
    // Disk content matches the base, so only the stamps move on. ChangedOnDisk then stops
    // reporting a file that was merely rewritten.
    pro_stamp_ = pro;
    curid_stamp_ = curid;
    return false;
  }

  bool changed = false;
  auto lock = store_.Lock();
  // Taken before the merge, because removals below may change which profile is current.
  const std::uint32_t mine_current = store_.Current() ? static_cast<std::uint32_t>(store_.Current()->id) : 0;
  std::vector<ProfileRecord*> mine;
  // The pointers are copied first because RemoveProfile changes the list while this loop runs.
  for (ProfileRecord* r : store_.List()) mine.push_back(r);
  for (ProfileRecord* r : mine) {
    const ProfileRecord* base = FindIn(base_, r->id);
    const ProfileRecord* their = FindIn(disk, r->id);
    if (base && !their) {
      // Deleted by another process; what this one changed in it goes too.
      g_pfnLog("StoreSync: profile 0x%x was deleted elsewhere", static_cast<std::uint32_t>(r->id));
      store_.RemoveProfile(r);
      changed = true;
    } else if (base && their) {
      if (Same(*their, *base)) continue;  // only this process changed it, if anyone
      ProfileRecord merged = *their;
      Overlay(merged, *r, *base);
      // Example: base named A, theirs renamed to B, and mine changed only a DPI word. The merge
      // starts from theirs and overlays that word, and the name stays B because mine's name equals
      // base's.
      if (!Same(merged, *r)) {
        *r = merged;
        changed = true;
      }
    } else if (!base && their) {
      // Added here without saving, with an id another process has given
      // meanwhile: this one takes a new id.
      const std::uint32_t old_id = r->id;
      // The new id must be free both in memory and among the profiles on disk.
      r->id = store_.ids().Make([&](std::uint32_t id) { return store_.FindProfileById(id) || FindIn(disk, id); });
      g_pfnLog("StoreSync: id 0x%x given elsewhere too, new id 0x%x", old_id, static_cast<std::uint32_t>(r->id));
    }
  }
  for (const ProfileRecord& t : disk) {
    // A disk profile that is in the base but not in memory was deleted here, so it is not brought
    // back.
    if (FindIn(base_, t.id) || store_.FindProfileById(t.id)) continue;  // deleted here, or already merged
    if (store_.AddProfileCopy(t) == nullptr) {
      g_pfnLog("StoreSync: no room for profile 0x%x added elsewhere", static_cast<std::uint32_t>(t.id));
      continue;
    }
    changed = true;
  }
  // The current profile: this process's own choice when it made one since
  // the base, else the one on disk, else the head.
  std::uint32_t want = mine_current;
  // Example: base current 5, mine 5 and theirs 7 (present) gives 7. If mine is 9, this process
  // chose since the base, so 9 is kept.
  if (mine_current == base_current_ && store_.FindProfileById(their_current)) want = their_current;
  // If the wanted profile is gone, the head is used. With an empty list, want stays as it is.
  if (!store_.FindProfileById(want) && store_.GetFirstProfile()) want = store_.GetFirstProfile()->id;
  if (store_.Current() == nullptr || store_.Current()->id != want) {
    store_.SelectProfile(want);
    changed = true;
  }
  // The base becomes the disk state while memory keeps its unsaved edits, so DiffersFromBase still
  // reports them.
  base_ = disk;
  base_current_ = their_current;
  pro_stamp_ = pro;
  curid_stamp_ = curid;
  if (changed) g_pfnLog("StoreSync: took in the profiles written by another process");
  return changed;
}

void StoreSync::TakeInMacros() {
  if (!library_) return;
  LoadMacroLibrary(*library_, store_.gVar(), store_.folders().data_dir, store_.folders().exe_dir);
}

SyncResult StoreSync::SaveLocked() {
  SyncResult r;
  // The current id is written only after the store was saved. If the store save fails, neither
  // file is touched.
  const int saved = store_.SaveProStore();
  const int id_saved = saved ? store_.WriteCurId() : 0;
  if (!saved) {
    r.ok = false;
    r.message = "the profiles could not be written to " + store_.ProStorePath().string() + " (the file there is unchanged)";
    return r;
  }
  {
    auto lock = store_.Lock();
    // After a save the base is what memory held, so DiffersFromBase returns false until the next
    // edit.
    base_ = Records(store_);
    pro_stamp_ = Stamp(store_.ProStorePath());
    if (id_saved) {
      // With no current profile, the previous base id is kept.
      base_current_ = store_.Current() ? static_cast<std::uint32_t>(store_.Current()->id) : base_current_;
      curid_stamp_ = Stamp(store_.CurIdPath());
    }
  }
  if (!id_saved) {
    r.ok = false;
    r.message = "the profiles were saved, but the current profile could not be recorded in " +
                store_.CurIdPath().string();
  }
  return r;
}

SyncResult StoreSync::Change(const std::function<bool()>& change) {
  return Locked([&] {
    const bool taken = TakeInProfiles();
    TakeInMacros();
    // When change reports nothing changed, nothing is written, but taken_in still says whether the
    // take-in altered the profiles.
    if (!change()) return SyncResult{true, taken, {}};
    SyncResult r = SaveLocked();
    r.taken_in = taken;
    return r;
  });
}

SyncResult StoreSync::Refresh() {
  // Saves nothing, even when the take-in merged changes into memory.
  return Locked([&] { return SyncResult{true, TakeInProfiles(), {}}; });
}

SyncResult StoreSync::SaveOwn() {
  return Locked([&] {
    const bool taken = TakeInProfiles();
    // Unlike Change, it does not read the macros again, and it writes only when memory holds
    // something the base does not.
    if (!DiffersFromBase()) return SyncResult{true, taken, {}};
    SyncResult r = SaveLocked();
    r.taken_in = taken;
    return r;
  });
}

}  // namespace nimbrel
