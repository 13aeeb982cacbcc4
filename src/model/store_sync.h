// One writer at a time for the stores of a per-user data folder (pro.dct,
// curid.dct, keycfg.kyg, the macro and bullet folders), and how a process
// that keeps the stores in memory for a long time shares them with others.
//
// Every change of a store is read–change–write under one lock, the file
// kStoreLockFile in the per-user folder (StoreLockPath): take the lock, take
// in what is on disk, make the one change, write, release. A command of
// `nimbrelctl` takes the lock before it reads anything (LockStores) and
// keeps it until it ends; it waits kStoreLockWait at most and then says who
// holds the lock.
//
// A long-lived process (the window, `nimbrelctl monitor`) holds the lock
// only for a change. StoreSync does that for it:
//
//   StoreSync sync(store, &macros, HolderText("nimbrel"));
//   if (auto r = sync.Load(texts.Text("tc_proname")); !r.ok) prompts.MessageBox("Error", r.message);
//
//   // UiServices::Edit: the editor is made inside the change, on the current
//   // profile as it is after taking in what others wrote.
//   EditResult result;
//   const SyncResult r = sync.Change([&] {
//     ProfileEditor editor(*store.Current(), gVar, desc, macros, apply, &levels);
//     result = op(editor);
//     return result.stored();
//   });
//   if (!r.ok) prompts.MessageBox("Error", r.message);   // lock held elsewhere, or the save failed
//   if (r.taken_in) ... load every page from the profile again ...
//
//   // Profile menu (add, delete, select, import): the same, with the
//   // operation inside the change; rename, too, so that the name is saved.
//
//   // While the window is shown, a timer (about once a second) or a file
//   // watcher on the per-user folder:
//   if (sync.ChangedOnDisk()) { const SyncResult r = sync.Refresh(); if (r.taken_in) ...reload pages... }
//
//   // At exit, instead of SaveProStore and WriteCurId:
//   sync.SaveOwn();
//
// Taking in merges three versions of each profile: the one last read or
// written (the base), the one on disk (theirs) and the one in memory
// (mine). What this process changed since the base and has not saved yet
// (a DPI level the mouse reported, a change made straight on the record)
// is kept over theirs; everything else comes from disk: profiles others
// added, deleted or changed, and the current profile another process
// selected (unless this process selected one of its own since). Records
// that stay keep their address, so pointers into the list stay valid unless
// their profile was deleted elsewhere (then the head becomes current).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_lock.h"
#include "model/profile_store.h"

namespace nimbrel {

struct MacroLibrary;

inline constexpr const char* kStoreLockFile = ".store.lock";
// How long a change waits for another process's change to end.
inline constexpr std::chrono::milliseconds kStoreLockWait{10000};

std::filesystem::path StoreLockPath(const std::filesystem::path& data_dir);

// The store lock of a per-user folder, or the message that says why it
// could not be taken ("... held by pid 123 nimbrelctl monitor").
struct StoreLockResult {
  FileLock lock;
  std::string error;  // empty when held
  bool ok() const { return lock.Held(); }
};
StoreLockResult LockStores(const std::filesystem::path& data_dir, std::string_view holder,
                           std::chrono::milliseconds wait = kStoreLockWait);

struct SyncResult {
  bool ok = true;         // false: the change did not run or was not saved (message says which)
  bool taken_in = false;  // the profiles changed by what others wrote: show them again
  std::string message;    // for the user when !ok
};

class StoreSync {
 public:
  // The folders and settings are the store's. library may be none (then
  // the macro lists are not read again). Both must outlive the object.
  // holder: who this process is, for the message of a process that waits
  // in vain (HolderText).
  StoreSync(CProList& store, MacroLibrary* library, std::string holder, std::chrono::milliseconds wait = kStoreLockWait);

  // The first load under the lock: the profiles as a start loads them and
  // the macro lists. Fresh profiles of an empty store are saved at once, so
  // that every process sees the same ones.
  SyncResult Load(std::string_view proname);
  // For a process that loaded the store itself while it held the lock
  // (LockStores): records what is on disk as the base. Still under that
  // lock; an unsaved start (fresh profiles) is saved.
  SyncResult AdoptLoaded();

  // One change under the lock, after taking in what others wrote (the macro
  // lists are read again, when there is a library, so that new ids are
  // unique across processes). change returns whether it changed something;
  // then the store and the current id are written.
  SyncResult Change(const std::function<bool()>& change);
  // Whether pro.dct or curid.dct is not the file this process last read or
  // wrote (cheap: two stat calls).
  bool ChangedOnDisk() const;
  // Takes in what others wrote, under the lock; saves nothing.
  SyncResult Refresh();
  // Saves what this process changed and has not saved, merged with what
  // others wrote (at exit).
  SyncResult SaveOwn();

 private:
  struct FileStamp {
    bool exists = false;
    std::uint64_t dev = 0, ino = 0, size = 0;
    std::int64_t mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp Stamp(const std::filesystem::path& path);

  SyncResult Locked(const std::function<SyncResult()>& work);
  // Under the lock.
  bool TakeInProfiles();
  void TakeInMacros();
  SyncResult SaveLocked();
  // Base := what is on disk now (read again), and its file stamps.
  void BaseFromDisk();
  // Whether memory holds anything the base does not.
  bool DiffersFromBase() const;

  CProList& store_;
  MacroLibrary* library_;
  std::string holder_;
  std::chrono::milliseconds wait_;
  std::vector<ProfileRecord> base_;  // the records as last read or written
  std::uint32_t base_current_ = 0;
  FileStamp pro_stamp_, curid_stamp_;
};

}  // namespace nimbrel
