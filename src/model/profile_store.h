// The profile store: CProList holds every profile record (at most 12, in
// display order), knows which one is current, and loads and saves the two
// files of the store: pro.dct (12 record slots) and curid.dct (the id of the
// current profile). The device models fill their sections of new records.
//
// The main thread owns the store. An apply thread never reads the live
// current record: it takes a copy with CopyCurrent, which holds the store's
// lock, as does every operation that changes the list or the current
// pointer.
//
//   CProList store(gVar, {exe_dir, data_dir}, ids, &descriptions);
//   store.SetModels(mouse, keyboard, pad);
//   ProfileRecord* cur = store.LoadProfiles(texts.Text("tc_proname"));
//   ... edit *cur ...
//   store.SaveProStore();
//   store.WriteCurId();
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "descriptions/global_settings.h"
#include "model/my_list.h"
#include "model/profile_defaults.h"
#include "model/profile_record.h"
#include "model/time_id.h"

namespace nimbrel {

class DeviceDescriptions;
class UserPrompts;

inline constexpr const char* kProStoreFile = "pro.dct";
inline constexpr const char* kCurIdFile = "curid.dct";
inline constexpr const char* kProfileSoundFile = "DrvSound.wav";

struct ProfileFolders {
  std::filesystem::path exe_dir;   // the product data folder (szExeDir)
  std::filesystem::path data_dir;  // the per-user data folder (szDataDir)
};

class CProList {
 public:
  // gVar gives ProfileNum, LoadCurDir and NoSaveProfile; ids makes profile
  // ids; descriptions (may be none) give the profile templates. All must
  // outlive the store.
  CProList(const GlobalSettings& gVar, ProfileFolders folders, TimeIdMaker& ids,
           const DeviceDescriptions* descriptions = nullptr);
  ~CProList();
  CProList(const CProList&) = delete;
  CProList& operator=(const CProList&) = delete;

  // The device models that fill their sections of new profiles (each may be
  // none), in the order mouse, keyboard, pad.
  void SetModels(ProfileDefaults* mouse, ProfileDefaults* keyboard, ProfileDefaults* pad);
  ProfileDefaults* mouse() const { return m_pMs; }
  ProfileDefaults* keyboard() const { return m_pKb; }
  ProfileDefaults* pad() const { return m_pPad; }

  // pro.dct: in the product data folder when LoadCurDir is set, else in the
  // per-user data folder. curid.dct is always in the per-user data folder.
  std::filesystem::path ProStorePath() const;
  std::filesystem::path CurIdPath() const;

  // Where the store tells the user about a damaged file (a Warning box);
  // none: the log only. Must outlive the store.
  void SetPrompts(UserPrompts* prompts) { m_pPrompts = prompts; }

  // Reads pro.dct into the list: the number of records read (0..12). A
  // file that cannot be opened empties the list; one of the wrong size, or
  // one that cannot be read whole, leaves the list as it was. Only a plain
  // file is read (a FIFO or a device in its place never blocks the load).
  // A damaged file (wrong size, short, or slots that are neither a record
  // nor empty) would be lost at the next save: it is first moved aside (a
  // copy kept, when some records were read) under a name that is never
  // overwritten, and the user is told where. Run it under the store lock.
  int LoadProStore();
  // Where the last load kept a damaged store; empty when it kept none.
  const std::filesystem::path& DamagedCopy() const { return m_damagedCopy; }
  // The same from the file's bytes (the loader's second half).
  int LoadProStoreImage(std::span<const std::uint8_t> image);
  // Writes every record with an id (at most 12) into pro.dct, packed from
  // slot 0, the rest zero, replacing the old file only when the new one is
  // complete. 1 when written or when NoSaveProfile is set, 0 when the write
  // failed (logged; the old file stays whole). Temporary files that a
  // killed writer left beside pro.dct are removed first: a caller that
  // shares the folder with other processes holds the store lock.
  int SaveProStore();
  // The 675072 bytes that SaveProStore writes.
  std::vector<std::uint8_t> BuildProStoreImage() const;

  // The id in curid.dct; 0 when the file is missing, unreadable or not 4
  // bytes long.
  std::uint32_t ReadCurId() const;
  // Writes the current profile's id; nothing without a current profile.
  // 1 written or nothing to write, 0 failed (logged).
  int WriteCurId() const;

  // A new id, made again while it is 0 or already in the list.
  std::uint32_t NewProfileId();
  // Fills buffer as a fresh profile: magic, a new id, each model's section
  // defaults (mouse, keyboard, pad), the name cut to 19 characters.
  void NewProfile(ProfileRecord& buffer, std::string_view name);
  // Appends a copy; the copy, or none when the list holds 12 records or no
  // memory is left.
  ProfileRecord* AddProfileCopy(const ProfileRecord& record);
  ProfileRecord* FindProfileById(std::uint32_t id) const;
  // The first record whose name equals name without regard to case.
  ProfileRecord* FindProfileByName(std::string_view name) const;
  ProfileRecord* GetFirstProfile() const { return m_list.Head(); }
  // The record's position from the head, -1 when it is not in the list.
  int IndexOf(const ProfileRecord* record) const { return m_list.IndexOf(record); }

  // The profiles of a start: the store's records and the current id. An
  // empty store gets ProfileNum fresh profiles named "<proname><n>" (never
  // more than 12), each with DrvSound.wav when the product folder has it,
  // and its template keys. Returns the current profile: the one with the
  // stored id, else the head (logged when the id is missing or unknown: a
  // store that holds profiles gets none added, so it never fills up).
  ProfileRecord* LoadProfiles(std::string_view proname);
  // Copies the template keys of the record's position (0..3) over key set 0
  // of its three mouse modes; logs "ResetKey2: nIndex=%d" instead when
  // there are no templates or the position has none.
  void ResetKey2(ProfileRecord& record);

  // Makes the record with the id current and runs the select hook (the
  // window shows its name and rebuilds its pages). None when no record has
  // the id (the current one stays).
  ProfileRecord* SelectProfile(std::uint32_t id);
  ProfileRecord* Current() const { return m_pCurPro; }
  // The id the profile selector shows.
  std::uint32_t ShownId() const { return m_nShownId; }
  // Removes and frees the record; when it was current, there is no current
  // profile until the next SelectProfile.
  bool RemoveProfile(ProfileRecord* record);
  void Clear();

  int Count() const { return m_list.Count(); }
  const CMyList<ProfileRecord>& List() const { return m_list; }

  // A copy of the current record taken under the store's lock; none without
  // a current profile.
  std::unique_ptr<ProfileRecord> CopyCurrent() const;
  std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(m_lock); }

  // Run by SelectProfile with the new current record.
  std::function<void(ProfileRecord&)> onSelect;

  const GlobalSettings& gVar() const { return m_gVar; }
  const ProfileFolders& folders() const { return m_folders; }
  TimeIdMaker& ids() const { return m_ids; }
  const DeviceDescriptions* descriptions() const { return m_pDesc; }
  UserPrompts* prompts() const { return m_pPrompts; }

 private:
  // Keeps the damaged pro.dct aside (moved, or a second link) and tells
  // the user where.
  void KeepDamagedStore(const std::string& why, bool move);

  const GlobalSettings& m_gVar;
  ProfileFolders m_folders;
  TimeIdMaker& m_ids;
  const DeviceDescriptions* m_pDesc;
  ProfileRecord* m_pCurPro = nullptr;
  CMyList<ProfileRecord> m_list{ListMode::kOwning};
  ProfileDefaults* m_pMs = nullptr;
  ProfileDefaults* m_pKb = nullptr;
  ProfileDefaults* m_pPad = nullptr;
  std::uint32_t m_nShownId = 0;
  UserPrompts* m_pPrompts = nullptr;
  std::filesystem::path m_damagedCopy;
  mutable std::recursive_mutex m_lock;
};

}  // namespace nimbrel
