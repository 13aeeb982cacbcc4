// SoundPlayer through ALSA: the WAV file's PCM data (8 or 16 bit, mono or
// stereo, any rate ALSA takes) is played on a thread of its own on the
// "default" device. Files that are not such WAV files, and systems without
// a sound device, are logged and not played.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "app/sound_player.h"

namespace nimbrel {

class AlsaSoundPlayer final : public SoundPlayer {
 public:
  AlsaSoundPlayer() = default;
  ~AlsaSoundPlayer() override;  // stops and joins
  AlsaSoundPlayer(const AlsaSoundPlayer&) = delete;
  AlsaSoundPlayer& operator=(const AlsaSoundPlayer&) = delete;

  bool PlayAsync(const std::filesystem::path& file) override;
  void Stop() override;

 private:
  std::mutex mutex_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::thread thread_;
};

// The PCM part of a WAV file; none when the file is not one we play.
struct WavData {
  int channels = 0;
  int rate = 0;
  int bits = 0;  // 8 or 16
  std::string frames;
};
std::unique_ptr<WavData> ReadWav(const std::filesystem::path& file);

}  // namespace nimbrel
