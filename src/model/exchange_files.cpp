#include "model/exchange_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/file_io.h"
#include "base/log.h"
#include "base/utf.h"
#include "model/macro_files.h"
#include "model/macro_list.h"
#include "model/store_sync.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kProfileFileSize = sizeof(ProfileFileImage);
constexpr std::size_t kKeyCfgSize = sizeof(KeyCfgImage);
constexpr std::uint32_t kGunFunction = MakeFunID(kKindSpecial, kIdGunPreset);

bool SlotEmpty(const MacroSlot& slot) {
  return std::all_of(slot.begin(), slot.end(), [](std::uint8_t b) { return b == 0; });
}

MacroSlot SlotOf(const StMacro& record) {
  const MacroFileBytes bytes = EncodeMacro(record);
  MacroSlot slot;
  std::copy(bytes.begin(), bytes.end(), slot.begin());
  return slot;
}

// A slot written in plain form (an import keeps the decoded record there).
MacroSlot PlainSlot(const StMacro& record) {
  MacroSlot slot;
  std::memcpy(slot.data(), record.bytes(), slot.size());
  return slot;
}

StMacro PlainRecord(const MacroSlot& slot) {
  StMacro m;
  std::memcpy(m.bytes(), slot.data(), slot.size());
  return m;
}

// A slot whose name has no terminator is still the macro its keys name:
// it is taken nameless, and the import gives it a name.
constexpr DecodeOptions kSlotDecoding{.clear_unterminated_name = true};

bool IsMacroKind(std::uint32_t kind) { return kind == kKindMacro || kind == kKindBullet; }

MacroList& ListForKind(MacroLibrary& library, std::uint32_t kind) {
  return kind == kKindBullet ? library.bullets : library.macros;
}

// Key table `set` of mode `mode`: through the mouse model when there is
// one, which knows its key sets; else the record's own tables.
MouseKeySet* KeyTable(ProfileDefaults* mouse, ProfileRecord& record, int mode, int set) {
  if (mouse != nullptr) return mouse->GetKeyTable(record, mode, set);
  if (mode < 0 || mode >= kProfileMouseModes || set < 0 || set >= kMouseKeySets) return nullptr;
  return &record.Mouse().mode[mode].keys[set];
}

// Calls fn(mode, index, key) for every key of the three modes' five key sets.
template <typename Fn>
void ForEachMouseKey(ProfileDefaults* mouse, ProfileRecord& record, Fn&& fn) {
  for (int m = 0; m < kProfileMouseModes; ++m) {
    for (int s = 0; s < kMouseKeySets; ++s) {
      MouseKeySet* table = KeyTable(mouse, record, m, s);
      if (table == nullptr) continue;
      for (int i = 0; i < kMouseSetKeys; ++i) fn(m, i, (*table)[i]);
    }
  }
}

// The mouse default of a key (the default key table of the installation).
KeyInfo DefaultMouseKey(const DeviceDescriptions& desc, int mode, int index) {
  if (mode < 0 || mode >= kMouseModes || index < 0 || index >= kMaxMouseKeys) return KeyInfo{};
  return desc.g_defMsKey[mode][index];
}

struct FileRead {
  enum What { kOk, kOpenFailed, kReadFailed } what = kOk;
  int err = 0;
  bool not_plain = false;  // there, but a folder, FIFO, device or socket
  std::uintmax_t size = 0;
  std::vector<std::uint8_t> bytes;
};

// The file's size, and (when its size is `want`) its bytes. Reads at most
// `want` bytes, so a huge file chosen by mistake costs nothing.
FileRead ReadExchangeFile(const fs::path& path, std::size_t want) {
  FileRead r;
  // Without blocking: a FIFO in a file's place is refused below, not
  // waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    r.what = FileRead::kOpenFailed;
    r.err = errno;
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    r.what = FileRead::kOpenFailed;
    r.not_plain = true;
    r.err = errno ? errno : EISDIR;
    ::close(fd);
    return r;
  }
  r.size = static_cast<std::uintmax_t>(st.st_size);
  r.bytes.resize(want);
  std::size_t done = 0;
  while (done < want) {
    const ssize_t n = ::read(fd, r.bytes.data() + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.what = FileRead::kReadFailed;
      r.err = errno;
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  r.bytes.resize(done);
  return r;
}

void RefuseFull(ExchangeContext& ctx) {
  const std::string& tip = ctx.texts.Text("tc_tips3");
  ctx.prompts.ShowMessage(tip.empty() ? "The number of profile has reached it's maximum" : tip);
}

std::string PathText(const fs::path& p) { return p.string(); }

// The name an imported macro without a usable one gets: from its id.
std::string MadeMacroName(std::uint32_t id) {
  char made[32];
  std::snprintf(made, sizeof made, "Imported %06X", static_cast<unsigned>(id) & 0xFFFFFFu);
  return made;
}

// Writes one imported record as a macro or bullet file. The file name comes
// from inside the imported file, so it is made safe first and the path must
// stay inside the folder it was meant for. Failures are logged; the import
// goes on.
bool WriteImportedRecord(const fs::path& folder, const fs::path& path, const StMacro& record) {
  if (!PathStaysInside(folder, path)) {
    g_pfnLog("Import: %s is outside %s, not written", PathText(path).c_str(), PathText(folder).c_str());
    return false;
  }
  return save_macro_to_file_mcb(path, record, record.protection == kMacroProtected);
}

}  // namespace

// ---------------------------------------------------------------------------
// Checks shared by the imports and the fuzz targets.

ProfileFileCheck CheckProfileFile(std::span<const std::uint8_t> bytes, int mid) {
  ProfileFileCheck out;
  if (bytes.size() != kProfileFileSize) {
    out.message = "Check profile failed.";
    return out;
  }
  auto image = std::make_unique<ProfileFileImage>();
  std::memcpy(static_cast<void*>(image.get()), bytes.data(), kProfileFileSize);
  // Names and the sound path are read as terminated strings later on: a
  // record whose fields run to their ends is refused like a wrong magic.
  if (!image->record.IsValid() || !image->record.TextsTerminated()) {
    out.message = "This is not a valid profile";
    return out;
  }
  for (MacroSlot& slot : image->slots) {
    if (SlotEmpty(slot)) continue;
    const std::optional<StMacro> m = DecodeMacro(slot, kSlotDecoding);
    if (!m) {
      slot.fill(0);  // empty from here on
      continue;
    }
    if (m->Mid != 0 && m->Mid != mid) {
      out.message = "This profile is unsupported.";
      return out;
    }
    slot = PlainSlot(*m);
  }
  out.image = std::move(image);
  return out;
}

KeyCfgCheck CheckKeyCfgFile(std::span<const std::uint8_t> bytes) {
  KeyCfgCheck out;
  // Only a whole image is taken: a short one would leave part of the key
  // tables as whatever the buffer held before.
  if (bytes.size() != kKeyCfgSize) {
    out.message = "Read keycfg failed.";
    return out;
  }
  KeyCfgImage image;
  std::memcpy(static_cast<void*>(&image), bytes.data(), kKeyCfgSize);
  if (image.magic != kKeyCfgMagic) {
    out.message = "This is not a valid keycfg";
    return out;
  }
  out.image = image;
  return out;
}

std::vector<KindedMacro> KeyCfgMacros(const KeyCfgImage& image) {
  std::vector<KindedMacro> out;
  for (const MacroSlot& slot : image.slots) {
    if (SlotEmpty(slot)) continue;
    std::optional<StMacro> m = DecodeMacro(slot, kSlotDecoding);
    if (!m) continue;
    const std::uint32_t kind = m->Buffer_ID;
    m->Buffer_ID = 0;
    m->flags = m->flags & ~kMacroChangeBits;
    if (!IsMacroKind(kind)) continue;
    out.push_back({kind, *m});
  }
  return out;
}

MouseKeyTables KeyCfgTables(const KeyCfgImage& image) {
  MouseKeyTables t{};
  for (int m = 0; m < kKeyCfgTables; ++m) {
    for (int i = 0; i < kMaxMouseKeys; ++i) t[m][i] = image.tables[m][i];
  }
  return t;
}

std::optional<KeyCfgImage> ReadKeyCfg(const fs::path& data_dir, std::string* problem) {
  const fs::path path = data_dir / kKeyCfgFile;
  const FileRead r = ReadExchangeFile(path, kKeyCfgSize);
  // A longer file gives its first 27748 bytes; a shorter one nothing.
  if (r.what != FileRead::kOk || r.bytes.size() != kKeyCfgSize) {
    std::string why;
    if (r.not_plain) {
      why = "is not a plain file";
    } else if (r.what == FileRead::kOpenFailed && r.err != ENOENT) {
      why = "could not be opened (" + std::string(std::strerror(r.err)) + ")";
    } else if (r.what == FileRead::kReadFailed) {
      why = "could not be read (" + std::string(std::strerror(r.err)) + ")";
    } else if (r.what == FileRead::kOk) {
      why = "is damaged (" + std::to_string(r.size) + " bytes instead of " + std::to_string(kKeyCfgSize) + ")";
    }
    if (!why.empty()) {
      g_pfnLog("ReadKeyCfg: %s %s", PathText(path).c_str(), why.c_str());
      if (problem)
        *problem = "The key configuration " + PathText(path) + " " + why +
                   " and was not read; the mouse's default keys come from the product data.";
    }
    return std::nullopt;
  }
  KeyCfgImage image;
  std::memcpy(static_cast<void*>(&image), r.bytes.data(), kKeyCfgSize);
  return image;
}

bool WriteKeyCfg(const fs::path& data_dir, const KeyCfgImage& image) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&image);
  return WriteFileAtomic(data_dir / kKeyCfgFile, std::span<const std::uint8_t>(p, kKeyCfgSize)) == 0;
}

// ---------------------------------------------------------------------------

fs::path WithDefaultExtension(const fs::path& chosen, const char* extension) {
  if (chosen.has_extension() || chosen.filename().empty()) return chosen;
  fs::path named = chosen;
  named += extension;
  return named;
}

namespace {

// Whether path is at or below folder, both as the file system resolves
// them (links, "..").
bool IsAtOrBelow(const fs::path& path, const fs::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path f = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

// The file an export may write, or none after telling the user why not.
std::optional<fs::path> ExportTarget(ExchangeContext& ctx, const fs::path& chosen, const char* extension) {
  const fs::path target = WithDefaultExtension(chosen, extension);
  const fs::path own_files[] = {ctx.store.ProStorePath(), ctx.store.CurIdPath(), ctx.data_dir / kKeyCfgFile,
                                StoreLockPath(ctx.data_dir)};
  bool own = false;
  for (const fs::path& f : own_files) own = own || IsAtOrBelow(target, f);
  for (const fs::path* folder : {&ctx.library.macro_dir, &ctx.library.bullet_dir, &ctx.library.orgmac_dir})
    own = own || IsAtOrBelow(target, *folder);
  if (own) {
    g_pfnLog("Export: %s is a file of the program's own, refused", PathText(target).c_str());
    ctx.prompts.ShowMessage(PathText(target) +
                            " is one of the program's own files (profiles, keys, macros or bullets); choose another file.");
    return std::nullopt;
  }
  std::error_code ec;
  if (!ctx.may_replace && fs::exists(fs::symlink_status(target, ec))) {
    g_pfnLog("Export: %s exists, not replaced", PathText(target).c_str());
    ctx.prompts.ShowMessage(PathText(target) + " exists already and was not replaced.");
    ctx.refused_existing = true;
    return std::nullopt;
  }
  return target;
}

}  // namespace

ExchangeResult ExportProfile(ExchangeContext& ctx) {
  const std::unique_ptr<ProfileRecord> current = ctx.store.CopyCurrent();
  if (!current) return ExchangeResult::kCancelled;
  FileChoice choice;
  choice.save = true;
  choice.filter = "bkm(*.bkm)|*.bkm|";
  choice.default_name = current->Name() + ".bkm";
  const std::optional<fs::path> chosen = ctx.prompts.ChooseFile(choice);
  if (!chosen) return ExchangeResult::kCancelled;
  const std::optional<fs::path> target = ExportTarget(ctx, *chosen, ".bkm");
  if (!target) return ExchangeResult::kRefused;

  auto image = std::make_unique<ProfileFileImage>();
  std::memset(static_cast<void*>(image.get()), 0, sizeof(ProfileFileImage));
  image->record = *current;

  std::vector<StMacro> slots;
  auto collect = [&](const KeyInfo& key) {
    const std::uint32_t kind = key.kind();
    if (!IsMacroKind(kind) || slots.size() >= kProfileFileSlots) return;
    const std::uint32_t id = key.MacroID;
    const StMacro* found = ListForKind(ctx.library, kind).FindMacro(id);
    if (found == nullptr) return;
    for (const StMacro& s : slots) {
      if (s.MacroID == id) return;
    }
    StMacro copy = *found;
    copy.flags = copy.flags & ~kMacroChangeBits;
    copy.Buffer_ID = static_cast<std::uint8_t>(kind);
    slots.push_back(copy);
  };
  ForEachMouseKey(ctx.store.mouse(), *current, [&](int, int, KeyInfo& key) { collect(key); });
  for (const KeyInfo& key : current->Keyboard().keys) {
    if (key.kind() == kKindMacro) collect(key);
  }
  for (std::size_t i = 0; i < slots.size(); ++i) image->slots[i] = SlotOf(slots[i]);

  const auto* p = reinterpret_cast<const std::uint8_t*>(image.get());
  const int err = WriteFileAtomic(*target, std::span<const std::uint8_t>(p, sizeof(ProfileFileImage)));
  if (err != 0) {
    g_pfnLog("ExportProfile: %s, err=%d", PathText(*target).c_str(), err);
    ctx.prompts.ShowMessage("Create profile failed.");
    return ExchangeResult::kRefused;
  }
  ctx.written = *target;
  return ExchangeResult::kDone;
}

ExchangeResult ImportProfile(ExchangeContext& ctx) {
  FileChoice choice;
  choice.filter = "bkm(*.bkm)|*.bkm|";
  const std::optional<fs::path> source = ctx.prompts.ChooseFile(choice);
  if (!source) return ExchangeResult::kCancelled;

  // The new profile's name is the file's title, as a record holds it.
  ProfileRecord probe{};
  probe.SetName(source->stem().string());
  const std::string name = probe.Name();
  if (ctx.store.FindProfileByName(name) != nullptr) {
    ctx.prompts.ShowMessage(ctx.texts.Text("tc_msg20"));
    return ExchangeResult::kRefused;
  }
  if (ctx.store.Count() >= kMaxProfiles) {
    RefuseFull(ctx);
    return ExchangeResult::kRefused;
  }

  const FileRead read = ReadExchangeFile(*source, kProfileFileSize);
  if (read.what == FileRead::kOpenFailed) {
    g_pfnLog("ImportProfile: open %s, err=%d", PathText(*source).c_str(), read.err);
    ctx.prompts.ShowMessage("Open profile failed");
    return ExchangeResult::kRefused;
  }
  if (read.size != kProfileFileSize) {
    ctx.prompts.ShowMessage("Check profile failed.");
    return ExchangeResult::kRefused;
  }
  if (read.what == FileRead::kReadFailed || read.bytes.size() != kProfileFileSize) {
    g_pfnLog("ImportProfile: read %s, err=%d", PathText(*source).c_str(), read.err);
    ctx.prompts.ShowMessage("Open profile failed.");
    return ExchangeResult::kRefused;
  }
  ProfileFileCheck check = CheckProfileFile(read.bytes, ctx.gVar.nMid);
  if (!check.image) {
    ctx.prompts.ShowMessage(check.message);
    return ExchangeResult::kRefused;
  }
  ProfileRecord& record = check.image->record;

  // The profile's macros go into a folder named after it; the name came from
  // a file name, so it is made safe like any other.
  const std::string folder_name = SafeFileName(name, kMaxProfileNameChars).value_or("_");
  ProfileDefaults* mouse = ctx.store.mouse();

  // Keyboard keys that are asked to give up a macro take the keyboard
  // model's default for their place.
  std::unique_ptr<ProfileRecord> kb_defaults;
  auto keyboard_default = [&](int index) -> KeyInfo {
    if (!kb_defaults) {
      kb_defaults = std::make_unique<ProfileRecord>();
      if (ctx.store.keyboard() != nullptr) ctx.store.keyboard()->ResetProfile(*kb_defaults);
    }
    return kb_defaults->Keyboard().keys[index];
  };

  std::vector<bool> mouse_done(kProfileMouseModes * kMouseKeySets * kMouseSetKeys, false);
  std::vector<bool> kb_done(kProfileKbKeys, false);
  std::set<std::string> names_used;  // file names this import writes, lower case
  // Where each macro of the file goes, worked out before anything is
  // written: a caller that cannot ask (may_ask false) is refused as a whole
  // when one of them would meet a file that exists.
  struct Planned {
    StMacro macro;
    std::uint32_t kind;
    MacroKind mkind;
    fs::path top;
    std::optional<fs::path> path;
    bool made_name;
  };
  std::vector<Planned> planned;
  for (MacroSlot& slot : check.image->slots) {
    if (SlotEmpty(slot)) continue;
    StMacro macro = PlainRecord(slot);
    const std::uint32_t kind = macro.Buffer_ID;
    macro.Buffer_ID = 0;
    const MacroKind mkind = kind == kKindBullet ? MacroKind::kBullet : MacroKind::kMacro;
    const fs::path top = ctx.library.FolderFor(mkind);
    // Without groups (MacroDir 0) the lists are read from the top folder
    // only: the macros go there, or their keys would find nothing.
    const fs::path folder = ctx.gVar.nMacroDir != 0 ? top / folder_name : top;
    // The record's name becomes its file name only once it is safe; the
    // record takes that name, so that it stays equal to its file's title.
    // A slot without a usable name gets one made from its id, and two slots
    // of one name get two files, so that every imported key keeps working.
    std::string base = SafeFileName(macro.Name()).value_or("");
    const bool made_name = base.empty();
    if (made_name) base = MadeMacroName(macro.MacroID);
    std::string safe = base;
    for (int n = 2; names_used.count(AsciiLower(folder.string() + "/" + safe)) != 0; ++n) {
      safe = SafeFileName(base + " " + std::to_string(n), kMacroNameMaxChars + 8).value_or(base);
    }
    names_used.insert(AsciiLower(folder.string() + "/" + safe));
    macro.SetName(safe);
    planned.push_back({macro, kind, mkind, top, folder / (safe + "." + MacroExtension(mkind)), made_name});
  }
  if (!ctx.may_ask) {
    for (const Planned& p : planned) {
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(*p.path, ec))) continue;
      g_pfnLog("ImportProfile: %s exists, no answer to replace it", PathText(*p.path).c_str());
      ctx.prompts.ShowMessage("The macro file " + PathText(*p.path) +
                              " exists already; nothing was imported, as no one said whether to replace it.");
      ctx.refused_existing = true;
      return ExchangeResult::kRefused;
    }
  }
  for (Planned& p : planned) {
    StMacro& macro = p.macro;
    const std::uint32_t kind = p.kind;
    const fs::path& top = p.top;
    const std::optional<fs::path>& path = p.path;
    if (p.made_name) {
      g_pfnLog("ImportProfile: macro 0x%x has no usable name, imported as %s", static_cast<unsigned>(macro.MacroID),
               macro.Name().c_str());
      ctx.prompts.ShowMessage("A macro of the file has no usable name; it was imported as \"" + macro.Name() + "\".");
    }

    bool asked = false;
    bool keep = true;
    std::error_code ec;
    if (path && fs::exists(fs::symlink_status(*path, ec))) {
      asked = true;
      const std::string question =
          ctx.texts.Text("tc_macro_msg8") + "  " + macro.Name() + ",  " + ctx.texts.Text("tc_macro_msg35");
      keep = ctx.prompts.AskYesNo(question);
    }

    MacroList& list = ListForKind(ctx.library, kind);
    const std::uint32_t key_kind = kind == kKindBullet ? kKindBullet : kKindMacro;
    const std::uint32_t old_id = macro.MacroID;
    const std::uint32_t new_id = NewMacroId(ctx.ids, list);
    // A key is moved once, by the slot of its own kind: a new id may equal
    // the old id of a later slot, which must not take this key along.
    int n = 0;
    ForEachMouseKey(mouse, record, [&](int m, int i, KeyInfo& key) {
      const int at = n++;
      if (key.kind() != key_kind || key.MacroID != old_id || mouse_done[at]) return;
      mouse_done[at] = true;
      if (asked && !keep) {
        key = DefaultMouseKey(ctx.desc, m, i);
      } else {
        key.MacroID = new_id;
      }
    });
    // The export also carries the keyboard's macros: their keys follow the
    // new id as well, so that none points at a macro that does not exist.
    auto& kb_keys = record.Keyboard().keys;
    for (int i = 0; i < kProfileKbKeys; ++i) {
      KeyInfo& key = kb_keys[i];
      if (key_kind != kKindMacro || key.kind() != kKindMacro || key.MacroID != old_id || kb_done[i]) continue;
      kb_done[i] = true;
      if (asked && !keep) {
        key = keyboard_default(i);
      } else {
        key.MacroID = new_id;
      }
    }
    macro.MacroID = new_id;
    if (path) WriteImportedRecord(top, *path, macro);
    if (list.AddMacro(macro) == nullptr) {
      g_pfnLog("ImportProfile: the %s list is full", kind == kKindBullet ? "bullet" : "macro");
    }
  }

  // Bullets and the gun function live on the user keys only.
  const int user_keys = ctx.desc.nUIKeyNum();
  ForEachMouseKey(mouse, record, [&](int m, int i, KeyInfo& key) {
    const bool bullet_or_gun = key.kind() == kKindBullet || key.FunID == kGunFunction;
    if (bullet_or_gun && i >= user_keys) key = DefaultMouseKey(ctx.desc, m, i);
  });

  record.id = ctx.store.NewProfileId();
  record.SetName(name);
  ProfileRecord* added = ctx.store.AddProfileCopy(record);
  if (added == nullptr) {
    RefuseFull(ctx);
    return ExchangeResult::kRefused;
  }
  const std::uint32_t id = added->id;
  ctx.store.SelectProfile(id);
  const int saved = ctx.store.SaveProStore();
  const int id_saved = ctx.store.WriteCurId();
  return saved && id_saved ? ExchangeResult::kDone : ExchangeResult::kSaveFailed;
}

ExchangeResult ExportKeyCfg(ExchangeContext& ctx) {
  const std::unique_ptr<ProfileRecord> current = ctx.store.CopyCurrent();
  if (!current) return ExchangeResult::kCancelled;
  FileChoice choice;
  choice.save = true;
  choice.filter = "kyg(*.kyg)|*.kyg|";
  choice.default_name = kKeyCfgFile;
  const std::optional<fs::path> chosen = ctx.prompts.ChooseFile(choice);
  if (!chosen) return ExchangeResult::kCancelled;
  const std::optional<fs::path> target = ExportTarget(ctx, *chosen, ".kyg");
  if (!target) return ExchangeResult::kRefused;

  auto image = std::make_unique<KeyCfgImage>();
  std::memset(static_cast<void*>(image.get()), 0, sizeof(KeyCfgImage));
  image->magic = kKeyCfgMagic;
  for (int m = 0; m < kKeyCfgTables; ++m) {
    const MouseKeySet* table = KeyTable(ctx.store.mouse(), *current, m, 0);
    if (table != nullptr) image->tables[m] = *table;
  }
  int used = 0;
  for (int m = 0; m < kKeyCfgTables; ++m) {
    for (KeyInfo& key : image->tables[m]) {
      const std::uint32_t kind = key.kind();
      if (!IsMacroKind(kind) || used >= kKeyCfgSlots) continue;
      MacroList& list = ListForKind(ctx.library, kind);
      const StMacro* found = list.FindMacro(key.MacroID);
      if (found == nullptr) continue;
      // Each key gets its own copy and id, even of a macro another key uses.
      StMacro copy = *found;
      copy.MacroID = NewMacroId(ctx.ids, list);
      copy.Buffer_ID = static_cast<std::uint8_t>(kind);
      key.MacroID = copy.MacroID;
      image->slots[used++] = SlotOf(copy);
    }
  }

  const auto* p = reinterpret_cast<const std::uint8_t*>(image.get());
  const int err = WriteFileAtomic(*target, std::span<const std::uint8_t>(p, sizeof(KeyCfgImage)));
  if (err != 0) {
    g_pfnLog("ExportKeyCfg: %s, err=%d", PathText(*target).c_str(), err);
    ctx.prompts.ShowMessage("Create keycfg failed.");
    return ExchangeResult::kRefused;
  }
  ctx.written = *target;
  return ExchangeResult::kDone;
}

ExchangeResult ImportKeyCfg(ExchangeContext& ctx, bool mouse_selected) {
  if (!mouse_selected || ctx.store.Current() == nullptr) return ExchangeResult::kCancelled;
  FileChoice choice;
  choice.filter = "kyg(*.kyg)|*.kyg|";
  const std::optional<fs::path> source = ctx.prompts.ChooseFile(choice);
  if (!source) return ExchangeResult::kCancelled;

  const FileRead read = ReadExchangeFile(*source, kKeyCfgSize);
  if (read.what == FileRead::kOpenFailed) {
    g_pfnLog("ImportKeyCfg: open %s, err=%d", PathText(*source).c_str(), read.err);
    ctx.prompts.ShowMessage("Open keycfg failed");
    return ExchangeResult::kRefused;
  }
  // The first 27748 bytes of a longer file are the image; a shorter one
  // is refused.
  const bool whole = read.what == FileRead::kOk && read.bytes.size() == kKeyCfgSize;
  if (whole && read.size > kKeyCfgSize) {
    g_pfnLog("ImportKeyCfg: %s has %ju bytes, the first %zu are read", PathText(*source).c_str(), read.size,
             kKeyCfgSize);
  }
  KeyCfgCheck check = CheckKeyCfgFile(whole ? std::span<const std::uint8_t>(read.bytes)
                                            : std::span<const std::uint8_t>());
  if (!check.image) {
    ctx.prompts.ShowMessage(check.message);
    return ExchangeResult::kRefused;
  }

  const fs::path orgmac = OrgMacFolderPath(ctx.data_dir);
  std::set<fs::path> written;
  for (KindedMacro& km : KeyCfgMacros(*check.image)) {
    const MacroKind mkind = km.kind == kKindBullet ? MacroKind::kBullet : MacroKind::kMacro;
    std::optional<std::string> safe = SafeFileName(km.record.Name());
    if (!safe) {
      // Its keys name it by id: it is written under a name of its own
      // rather than left out, which would leave those keys without a macro.
      safe = MadeMacroName(km.record.MacroID);
      km.record.SetName(*safe);
      g_pfnLog("ImportKeyCfg: macro 0x%x has no usable name, imported as %s", static_cast<unsigned>(km.record.MacroID),
               safe->c_str());
      ctx.prompts.ShowMessage("A macro of the file has no usable name; it was imported as \"" + *safe + "\".");
    }
    fs::path path = orgmac / (*safe + "." + MacroExtension(mkind));
    // The same macro on two keys comes as two records of one name; each
    // needs its own file, or the first would be lost at the next start.
    if (written.count(path) != 0) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "_%06X", static_cast<unsigned>(km.record.MacroID));
      const std::string longer = SafeFileName(*safe + suffix, kMacroNameMaxChars + 8).value_or(*safe);
      path = orgmac / (longer + "." + MacroExtension(mkind));
    }
    if (!WriteImportedRecord(orgmac, path, km.record)) continue;
    written.insert(path);
    if (ListForKind(ctx.library, km.kind).AddMacro(km.record) == nullptr) {
      g_pfnLog("ImportKeyCfg: the %s list is full", km.kind == kKindBullet ? "bullet" : "macro");
    }
  }

  if (!WriteKeyCfg(ctx.data_dir, *check.image)) {
    g_pfnLog("ImportKeyCfg: write %s failed", PathText(ctx.data_dir / kKeyCfgFile).c_str());
  }
  ctx.desc.g_defMsKey = KeyCfgTables(*check.image);

  int saved = 1;
  {
    auto lock = ctx.store.Lock();
    ProfileRecord* current = ctx.store.Current();
    if (current != nullptr && ctx.store.mouse() != nullptr) ctx.store.mouse()->ResetProfile(*current);
  }
  saved = ctx.store.SaveProStore();
  if (ctx.rebuild_pages) ctx.rebuild_pages();
  return saved ? ExchangeResult::kDone : ExchangeResult::kSaveFailed;
}

}  // namespace nimbrel
