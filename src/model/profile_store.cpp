#include "model/profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/atomic_file.h"
#include "base/bytes.h"
#include "base/file_io.h"
#include "base/log.h"
#include "base/user_prompts.h"
#include "base/utf.h"
#include "descriptions/device_descriptions.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

// An open file descriptor, closed when it goes.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly size bytes; false on an error or an early end.
bool ReadExactly(int fd, std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

CProList::CProList(const GlobalSettings& gVar, ProfileFolders folders, TimeIdMaker& ids,
                   const DeviceDescriptions* descriptions)
    : m_gVar(gVar), m_folders(std::move(folders)), m_ids(ids), m_pDesc(descriptions) {}

CProList::~CProList() { Clear(); }

void CProList::SetModels(ProfileDefaults* mouse, ProfileDefaults* keyboard, ProfileDefaults* pad) {
  m_pMs = mouse;
  m_pKb = keyboard;
  m_pPad = pad;
}

fs::path CProList::ProStorePath() const {
  return (m_gVar.nLoadCurDir ? m_folders.exe_dir : m_folders.data_dir) / kProStoreFile;
}

fs::path CProList::CurIdPath() const { return m_folders.data_dir / kCurIdFile; }

void CProList::Clear() {
  auto lock = Lock();
  m_pCurPro = nullptr;
  m_list.RemoveAll();
}

namespace {

bool AllZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

void CProList::KeepDamagedStore(const std::string& why, bool move) {
  const fs::path path = ProStorePath();
  const KeptFile kept = KeepDamagedFile(path, move);
  std::string text;
  if (kept.error != 0) {
    g_pfnLog("LoadProStore: keeping the damaged %s failed, err=%d", path.c_str(), kept.error);
    text = "The profile store " + path.string() + " is damaged (" + why +
           ") and could not be kept aside; it will be replaced at the next save.";
  } else {
    m_damagedCopy = kept.path;
    g_pfnLog("LoadProStore: damaged store (%s) kept as %s", why.c_str(), kept.path.c_str());
    text = "The profile store " + path.string() + " is damaged (" + why + "). " +
           (move ? "It was moved to " : "A copy of it was kept as ") + kept.path.string() +
           (move ? "; the profiles start afresh." : "; the readable profiles are used.");
  }
  if (m_pPrompts) m_pPrompts->MessageBox("Warning", text);
}

int CProList::LoadProStore() {
  m_damagedCopy.clear();
  const fs::path path = ProStorePath();
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    g_pfnLog("Open pro file err=%d", errno);
    Clear();
    return 0;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // Nothing of ours to keep: a folder, a FIFO or a device is never read.
    g_pfnLog("Profile has wrong size");
    g_pfnLog("LoadProStore: %s is not a plain file", path.c_str());
    if (m_pPrompts)
      m_pPrompts->MessageBox("Warning", "The profile store " + path.string() + " is not a plain file and was not read.");
    return 0;
  }
  if (static_cast<std::uintmax_t>(st.st_size) != kProStoreSize) {
    g_pfnLog("Profile has wrong size");
    KeepDamagedStore(std::to_string(st.st_size) + " bytes instead of " + std::to_string(kProStoreSize), true);
    return 0;
  }
  std::vector<std::uint8_t> image(kProStoreSize);
  if (!ReadExactly(fd.get(), image.data(), image.size())) {
    g_pfnLog("LoadProStore: read err=%d", errno);
    KeepDamagedStore("it could not be read whole", true);
    return 0;
  }
  const int count = LoadProStoreImage(image);
  // A slot that is neither a record nor all zero is something we did not
  // write; it would be gone after the next save.
  int unreadable = 0;
  for (int slot = 0; slot < kMaxProfiles; ++slot) {
    const auto bytes = std::span<const std::uint8_t>(image).subspan(slot * sizeof(ProfileRecord), sizeof(ProfileRecord));
    ProfileRecord probe;
    std::memcpy(static_cast<void*>(&probe), bytes.data(), sizeof probe);
    if (!probe.IsValid() && !AllZero(bytes)) ++unreadable;
  }
  // A second link already kept (a copy from an earlier start that made no
  // save yet) is not made again.
  if (unreadable > 0 && (count == 0 || st.st_nlink == 1)) {
    KeepDamagedStore(std::to_string(unreadable) + (unreadable == 1 ? " slot holds" : " slots hold") + " no valid profile",
                     count == 0);
  }
  return count;
}

int CProList::LoadProStoreImage(std::span<const std::uint8_t> image) {
  if (image.size() != kProStoreSize) {
    g_pfnLog("Profile has wrong size");
    return 0;
  }
  auto lock = Lock();
  Clear();
  int count = 0;
  for (int slot = 0; slot < kMaxProfiles; ++slot) {
    auto record = std::make_unique<ProfileRecord>();
    std::memcpy(static_cast<void*>(record.get()), image.data() + slot * sizeof(ProfileRecord), sizeof(ProfileRecord));
    if (!record->IsValid()) continue;
    // A record from a file is used only with its texts ending inside their
    // fields, and with an id of its own: a damaged or hand-made store may
    // repeat one, and every lookup, selection and deletion goes by id.
    if (record->TerminateTexts()) g_pfnLog("LoadProStore: slot %d, text without terminator cut", slot);
    if (FindProfileById(record->id) != nullptr) {
      const std::uint32_t old_id = record->id;
      record->id = NewProfileId();
      g_pfnLog("LoadProStore: slot %d, id 0x%x used twice, new id 0x%x", slot, old_id,
               static_cast<std::uint32_t>(record->id));
    }
    if (m_list.Append(std::move(record)) != nullptr) ++count;
  }
  return count;
}

std::vector<std::uint8_t> CProList::BuildProStoreImage() const {
  auto lock = Lock();
  std::vector<std::uint8_t> image(kProStoreSize, 0);
  int slot = 0;
  for (const ProfileRecord* record : m_list) {
    if (slot >= kMaxProfiles) break;
    if (record->id == 0) continue;
    std::memcpy(image.data() + slot * sizeof(ProfileRecord), record, sizeof(ProfileRecord));
    ++slot;
  }
  return image;
}

int CProList::SaveProStore() {
  if (m_gVar.nNoSaveProfile) return 1;
  const std::vector<std::uint8_t> image = BuildProStoreImage();
  // The new store goes to a temporary file beside the old one and replaces
  // it only when complete: a failed or interrupted save leaves the old
  // store whole.
  if (const int stale = RemoveStaleTemporaries(ProStorePath()); stale > 0)
    g_pfnLog("Save pro: %d stale temporary files removed", stale);
  AtomicFile file;
  if (const int err = file.Open(ProStorePath()); err != 0) {
    g_pfnLog("Save pro: CreateFile err=%d", err);
    return 0;
  }
  int err = file.Write(image);
  if (err == 0) err = file.Commit();
  if (err != 0) {
    g_pfnLog("Save pro: WriteFile err=%d", err);
    return 0;
  }
  return 1;
}

std::uint32_t CProList::ReadCurId() const {
  const auto data = ReadWholeFile(CurIdPath(), 4);
  if (!data || data->size() != 4) return 0;
  return GetLe32(data->data());
}

int CProList::WriteCurId() const {
  std::uint8_t bytes[4];
  {
    auto lock = Lock();
    if (m_pCurPro == nullptr) return 1;
    PutLe32(bytes, m_pCurPro->id);
  }
  RemoveStaleTemporaries(CurIdPath());
  if (const int err = WriteFileAtomic(CurIdPath(), std::span<const std::uint8_t>(bytes, 4)); err != 0) {
    g_pfnLog("Save curid: err=%d", err);
    return 0;
  }
  return 1;
}

std::uint32_t CProList::NewProfileId() {
  return m_ids.Make([this](std::uint32_t id) { return FindProfileById(id) != nullptr; });
}

void CProList::NewProfile(ProfileRecord& buffer, std::string_view name) {
  buffer = ProfileRecord{};
  buffer.magic = kProfileMagic;
  buffer.id = NewProfileId();
  for (ProfileDefaults* model : {m_pMs, m_pKb, m_pPad}) {
    if (model) model->ResetProfile(buffer);
  }
  buffer.SetName(name);
}

ProfileRecord* CProList::AddProfileCopy(const ProfileRecord& record) {
  auto lock = Lock();
  if (m_list.Count() >= kMaxProfiles) return nullptr;
  std::unique_ptr<ProfileRecord> copy(new (std::nothrow) ProfileRecord(record));
  if (!copy) return nullptr;
  return m_list.Append(std::move(copy));
}

ProfileRecord* CProList::FindProfileById(std::uint32_t id) const {
  auto lock = Lock();
  for (ProfileRecord* record : m_list) {
    if (record->id == id) return record;
  }
  return nullptr;
}

ProfileRecord* CProList::FindProfileByName(std::string_view name) const {
  auto lock = Lock();
  for (ProfileRecord* record : m_list) {
    if (EqualsNoCase(record->Name(), name)) return record;
  }
  return nullptr;
}

ProfileRecord* CProList::LoadProfiles(std::string_view proname) {
  auto lock = Lock();
  Clear();
  const int count = LoadProStore();
  const std::uint32_t cur_id = ReadCurId();
  {
    // A folder, FIFO or device in its place is never read; the user is told,
    // as for the store itself, since the choice of profile seems lost.
    std::error_code ec;
    const fs::file_status st = fs::status(CurIdPath(), ec);
    if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
      g_pfnLog("LoadProfiles: %s is not a plain file", CurIdPath().c_str());
      if (m_pPrompts)
        m_pPrompts->MessageBox("Warning", "The current profile id " + CurIdPath().string() +
                                              " is not a plain file and was not read; the first profile is current.");
    }
  }
  // Fresh profiles only for an empty store: a store with profiles whose
  // current id is missing or damaged takes its first profile as current
  // (below), instead of gaining ProfileNum more at every start.
  if (count == 0) {
    std::error_code ec;
    const fs::path sound = ResolveNoCase(m_folders.exe_dir / kProfileSoundFile);
    const bool has_sound = fs::is_regular_file(sound, ec);
    for (int i = 1; i <= m_gVar.nProfileNum && m_list.Count() < kMaxProfiles; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "%.*s%d", static_cast<int>(std::min<std::size_t>(proname.size(), 40)),
                    proname.data(), i);
      auto fresh = std::make_unique<ProfileRecord>();
      NewProfile(*fresh, name);
      // A path that does not fit the field would name another file: leave
      // the sound out then.
      if (has_sound && !fresh->SetSoundPath(sound.string())) fresh->SetSoundPath("");
      ProfileRecord* copy = AddProfileCopy(*fresh);
      if (copy) ResetKey2(*copy);
    }
  }
  m_pCurPro = cur_id != 0 ? FindProfileById(cur_id) : nullptr;
  if (m_pCurPro == nullptr) {
    m_pCurPro = GetFirstProfile();
    if (count > 0) g_pfnLog("LoadProfiles: current id 0x%x not in the store, the first profile is current", cur_id);
  }
  m_nShownId = m_pCurPro ? static_cast<std::uint32_t>(m_pCurPro->id) : 0;
  return m_pCurPro;
}

void CProList::ResetKey2(ProfileRecord& record) {
  const int index = IndexOf(&record);
  if (m_pDesc == nullptr || !m_pDesc->HasTemplates() || index < 0 || index >= kProfileTemplates) {
    g_pfnLog("ResetKey2: nIndex=%d", index);
    return;
  }
  for (int m = 0; m < kProfileMouseModes; ++m) record.Mouse().mode[m].keys[0] = m_pDesc->templates[index][m];
}

ProfileRecord* CProList::SelectProfile(std::uint32_t id) {
  ProfileRecord* record;
  {
    auto lock = Lock();
    record = FindProfileById(id);
    if (record == nullptr) return nullptr;
    m_pCurPro = record;
    m_nShownId = id;
  }
  if (onSelect) onSelect(*record);
  return record;
}

bool CProList::RemoveProfile(ProfileRecord* record) {
  auto lock = Lock();
  if (record == nullptr) return false;
  if (record == m_pCurPro) m_pCurPro = nullptr;
  return m_list.RemoveElement(record);
}

std::unique_ptr<ProfileRecord> CProList::CopyCurrent() const {
  auto lock = Lock();
  if (m_pCurPro == nullptr) return nullptr;
  return std::make_unique<ProfileRecord>(*m_pCurPro);
}

}  // namespace nimbrel
