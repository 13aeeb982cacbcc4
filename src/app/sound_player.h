// Playing the profile's sound (a WAV file) without waiting for it. The
// platform layer plays it through the system's audio library; tests record.
#pragma once

#include <filesystem>
#include <string>

namespace nimbrel {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts playing the file and returns at once; a sound already playing
  // stops first. False when it could not be started (logged).
  virtual bool PlayAsync(const std::filesystem::path& file) = 0;
  // Stops any playing sound; nothing when none plays.
  virtual void Stop() = 0;
};

// Whether a profile's sound path may be played: it names a regular file
// (never a FIFO, a device node or a folder, whose reading could block or
// never end). A path in the other system's form (a drive letter, a
// backslash) names nothing here and counts as missing.
bool PlayableSoundFile(const std::string& path);

}  // namespace nimbrel
