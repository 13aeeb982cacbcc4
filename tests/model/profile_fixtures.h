// A profile store on temporary folders with a clock that the test pacer
// drives, so that making ids never sleeps.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "descriptions/text_table.h"
#include "model/profile_store.h"
#include "model/time_id.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel::test {

// Time of day = start + the pacer's virtual milliseconds; or a clock that
// stands still when stopped.
class PacerClock : public TimeOfDayClock {
 public:
  explicit PacerClock(TestPacer& pacer) : pacer_(pacer) {}
  TimeOfDay Now() override {
    const long long ms = stopped ? start_ms : start_ms + pacer_.now_ms();
    return TimeOfDay{static_cast<int>(ms / 3600000 % 24), static_cast<int>(ms / 60000 % 60),
                     static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
  }
  long long start_ms = 10LL * 3600 * 1000;
  bool stopped = false;

 private:
  TestPacer& pacer_;
};

struct StoreFixture {
  TempDir exe, data;
  GlobalSettings gVar;
  TestPacer pacer;
  PacerClock clock{pacer};
  TimeIdMaker ids{pacer, clock};
  DeviceDescriptions desc;
  std::unique_ptr<CProList> store;

  StoreFixture() {
    gVar.nProfileNum = 3;
    Reopen();
  }
  // A new store object over the same folders (a new start of the program).
  CProList& Reopen() {
    store = std::make_unique<CProList>(gVar, ProfileFolders{exe.path(), data.path()}, ids, &desc);
    return *store;
  }
  std::filesystem::path ProPath() const { return data.path() / "pro.dct"; }
};

// A valid record with the id and name.
inline ProfileRecord Record(std::uint32_t id, const std::string& name) {
  ProfileRecord r{};
  r.magic = kProfileMagic;
  r.id = id;
  r.SetName(name);
  return r;
}

// A pro.dct image with the records in the given slots.
inline std::vector<std::uint8_t> Image(const std::vector<std::pair<int, ProfileRecord>>& slots) {
  std::vector<std::uint8_t> image(kProStoreSize, 0);
  for (const auto& [slot, record] : slots) {
    std::memcpy(image.data() + slot * sizeof(ProfileRecord), &record, sizeof record);
  }
  return image;
}

inline std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline std::vector<std::string> Names(const CProList& store) {
  std::vector<std::string> names;
  for (const ProfileRecord* r : store.List()) names.push_back(r->Name());
  return names;
}

}  // namespace nimbrel::test
