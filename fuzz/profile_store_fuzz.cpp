// pro.dct is a file anyone can replace: whatever it holds, loading it must
// end without a fault, with at most 12 records, each valid, with texts that
// end inside their fields and an id of its own; saving what was loaded and
// loading that again must give the same records.
//
// The input is used twice: as a whole store image, and spread over the
// record headers of an otherwise empty store (two mask bytes say which of
// the 12 slots get the right magic), so that small inputs reach the slot
// checks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "model/profile_store.h"
#include "model/time_id.h"
#include "support/test_pacer.h"

namespace {

using namespace nimbrel;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A clock that moves with the pacer, so that new ids come quickly.
class PacedClock final : public TimeOfDayClock {
 public:
  explicit PacedClock(TestPacer& pacer) : pacer_(pacer) {}
  TimeOfDay Now() override {
    const long long ms = 11LL * 3600000 + pacer_.now_ms();
    return {static_cast<int>(ms / 3600000 % 24), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms % 1000)};
  }

 private:
  TestPacer& pacer_;
};

void LoadAndCheck(std::span<const std::uint8_t> image) {
  GlobalSettings gVar;
  TestPacer pacer;
  PacedClock clock(pacer);
  TimeIdMaker ids(pacer, clock);
  CProList store(gVar, ProfileFolders{"/nonexistent", "/nonexistent"}, ids);
  const int count = store.LoadProStoreImage(image);
  Check(count >= 0 && count <= kMaxProfiles && count == store.Count());
  std::vector<std::uint32_t> seen;
  for (const ProfileRecord* r : store.List()) {
    Check(r->IsValid() && r->TextsTerminated());
    for (std::uint32_t id : seen) Check(id != r->id);
    seen.push_back(r->id);
    (void)r->Name();
    (void)r->SoundPath();
  }
  const std::vector<std::uint8_t> saved = store.BuildProStoreImage();
  CProList again(gVar, ProfileFolders{"/nonexistent", "/nonexistent"}, ids);
  Check(again.LoadProStoreImage(saved) == count);
  Check(again.BuildProStoreImage() == saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LoadAndCheck(std::span<const std::uint8_t>(data, size));

  std::vector<std::uint8_t> image(kProStoreSize, 0);
  if (size >= 2) {
    const unsigned mask = data[0] | (data[1] << 8);
    const std::uint8_t* rest = data + 2;
    const std::size_t rest_size = size - 2;
    constexpr std::size_t kHeader = offsetof(ProfileRecord, kb);
    for (int slot = 0; slot < kMaxProfiles; ++slot) {
      std::uint8_t* at = image.data() + slot * sizeof(ProfileRecord);
      const std::size_t from = (slot * kHeader) % (rest_size ? rest_size : 1);
      const std::size_t n = rest_size ? std::min(kHeader, rest_size - from) : 0;
      if (n) std::memcpy(at, rest + from, n);
      if (mask & (1u << slot)) {
        ProfileRecord probe{};
        probe.magic = kProfileMagic;
        std::memcpy(at + offsetof(ProfileRecord, magic), &probe.magic, sizeof probe.magic);
      }
    }
  }
  LoadAndCheck(image);
  return 0;
}
