// Small fixtures shared by the macro and bullet tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/pacer.h"
#include "model/macro_codec.h"
#include "model/macro_record.h"
#include "model/time_id.h"

namespace nimbrel::test {

class CountingPacer : public Pacer {
 public:
  void Wait(int ms) override { waits.push_back(ms); }
  std::vector<int> waits;
};

// A clock that answers from a script, then repeats its last answer.
class ScriptClock : public TimeOfDayClock {
 public:
  explicit ScriptClock(std::vector<TimeOfDay> times = {{13, 5, 9, 300}}) : times_(std::move(times)) {}
  TimeOfDay Now() override {
    const TimeOfDay t = times_[std::min(next_, times_.size() - 1)];
    ++next_;
    return t;
  }

 private:
  std::vector<TimeOfDay> times_;
  std::size_t next_ = 0;
};

// A valid record with a few key events.
inline StMacro SampleMacro(std::uint32_t id, const std::string& name, int events = 3) {
  StMacro m = ZeroMacro();
  m.magic = kMacroMagic;
  m.MacroID = id;
  m.auto_delay = 1;
  m.repeat_count = 1;
  m.SetName(name);
  for (int i = 0; i < events; ++i) {
    m.events[i].code = static_cast<std::uint8_t>(0x41 + i % 26);
    m.events[i].state = static_cast<std::uint16_t>(i % 2 == 0 ? 1 : 0);
    m.events[i].delay = 50;
  }
  return m;
}

inline void WriteBytes(const std::filesystem::path& p, const std::uint8_t* data, std::size_t n) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
}

// Writes the file form of the record (no fsync: fixtures only).
inline void WriteEncoded(const std::filesystem::path& p, const StMacro& m) {
  const MacroFileBytes b = EncodeMacro(m);
  WriteBytes(p, b.data(), b.size());
}

}  // namespace nimbrel::test
