// A profile store, macro library and prompts on temporary folders for the
// exchange-file tests.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "model/exchange_files.h"
#include "model/macro_codec.h"
#include "model/macro_files.h"
#include "model/macro_test_util.h"
#include "model/profile_fixtures.h"

namespace nimbrel::test {

struct ExchangeFixture : StoreFixture {
  MacroLibrary library;
  TextTable texts;
  RecordingPrompts prompts;
  TempDir files;  // where exported files go and imported ones come from
  int rebuilt = 0;

  ExchangeFixture() {
    // Groups on: an imported profile's macros get a folder of their own
    // (without groups they go to the top folder, where the lists are read).
    gVar.nMacroDir = 1;
    LoadMacroLibrary(library, gVar, data.path(), exe.path());
    texts.Set("tc_msg20", "That name is used already.");
    texts.Set("tc_tips3", "Twelve profiles at most.");
    texts.Set("tc_macro_msg8", "The macro");
    texts.Set("tc_macro_msg35", "exists. Replace it?");
    for (int m = 0; m < kMouseModes; ++m) {
      for (int i = 0; i < kMaxMouseKeys; ++i) {
        desc.g_defMsKey[m][i].FunID = MakeFunID(kKindMouseButton, 17 + i % 5);
        desc.g_defMsKey[m][i].nMatrixInx = i + 1;
      }
    }
  }
  ExchangeContext Context() {
    return ExchangeContext{*store, library, desc, gVar, texts, prompts, ids, data.path(), [this] { ++rebuilt; }};
  }
  // A profile in the store, made current.
  ProfileRecord& AddCurrent(const std::string& name) {
    ProfileRecord* r = store->AddProfileCopy(Record(store->NewProfileId(), name));
    store->SelectProfile(r->id);
    return *r;
  }
  StMacro& AddMacro(const std::string& name, MacroKind kind = MacroKind::kMacro) {
    MacroList& list = library.ListFor(kind);
    return *list.AddMacro(SampleMacro(NewMacroId(ids, list), name));
  }
};

inline KeyInfo MacroKey(const StMacro& m, std::uint32_t kind = kKindMacro) {
  KeyInfo k{};
  k.FunID = MakeFunID(kind, 0);
  k.MacroID = m.MacroID;
  return k;
}

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void PutBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  WriteBytes(p, bytes.data(), bytes.size());
}

// Rewrites the macro slot at byte `offset` of an exchange file so that its
// name fills the whole field, without a terminator.
inline void UnterminateSlotName(const std::filesystem::path& file, std::size_t offset) {
  std::vector<std::uint8_t> bytes = FileBytes(file);
  ASSERT_GE(bytes.size(), offset + kMacroRecordSize);
  std::optional<StMacro> m = DecodeMacro(std::span(bytes).subspan(offset, kMacroRecordSize));
  ASSERT_TRUE(m);
  for (le16& unit : m->name) unit = u'A';
  const MacroFileBytes coded = EncodeMacro(*m);
  std::copy(coded.begin(), coded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  PutBytes(file, bytes);
}

// Every file under the folder (recursively), relative to it.
inline std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) return out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), folder).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace nimbrel::test
