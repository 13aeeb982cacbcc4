/*
 * Reads a WAV file whole, accepts it only as uncompressed PCM of 8 or 16 bits, one or two channels
 * and a rate from 1000 to 192000 Hz, and plays its samples through ALSA on a worker thread.
 * PlayAsync first stops and joins any earlier sound, then starts a thread that shares ownership of
 * the decoded data and of a stop flag. Stop sets that flag, and the thread sees it between chunks
 * of up to 1024 frames, then drops what ALSA still buffers.
 */
#include "platform/alsa_sound_player.h"

#include <alsa/asoundlib.h>

#include <cstring>
#include <fstream>

#include "base/log.h"

namespace nimbrel {

namespace {

// A sound longer than this is not a notification sound; it is not read.
constexpr std::uintmax_t kMaxWavBytes = 16u * 1024u * 1024u;

// Each byte goes through unsigned char so values of 0x80 and up are not sign-extended; bytes 44 AC
// 00 00 give 44100.
std::uint32_t Le32(const char* p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}
std::uint16_t Le16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}

// Blocks until every whole frame is written or stop is seen; the unique_ptr holder closes the
// device on every return.
void PlayFrames(const WavData& wav, const std::atomic<bool>& stop) {
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
  if (err < 0) {
    g_pfnLog("PlaySound: no sound device, err=%d", err);
    return;
  }
  std::unique_ptr<snd_pcm_t, int (*)(snd_pcm_t*)> hold(pcm, snd_pcm_close);
  // ReadWav admits only 8 or 16 bits; WAV keeps 8-bit samples unsigned and 16-bit ones signed
  // little-endian.
  const snd_pcm_format_t format = wav.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  // The 1 lets ALSA resample to what the device takes; 200000 is the requested latency in
  // microseconds.
  err = snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(wav.channels),
                           static_cast<unsigned>(wav.rate), 1, 200000);
  if (err < 0) {
    g_pfnLog("PlaySound: snd_pcm_set_params err=%d", err);
    return;
  }
  // Stereo 16-bit gives 2 * 2 = 4 bytes per frame, so 4096 bytes are 1024 frames; a trailing
  // partial frame is left out.
  const std::size_t frame_bytes = static_cast<std::size_t>(wav.channels) * static_cast<std::size_t>(wav.bits / 8);
  const std::size_t total = wav.frames.size() / frame_bytes;
  const std::size_t chunk = 1024;
  for (std::size_t done = 0; done < total && !stop.load();) {
    const std::size_t n = std::min(chunk, total - done);
    snd_pcm_sframes_t w = snd_pcm_writei(pcm, wav.frames.data() + done * frame_bytes, n);
    // snd_pcm_recover returns 0 after recovering from an underrun or suspend, so the loop writes
    // the same frames again.
    if (w < 0) w = snd_pcm_recover(pcm, static_cast<int>(w), 1);
    if (w < 0) {
      g_pfnLog("PlaySound: snd_pcm_writei err=%ld", static_cast<long>(w));
      return;
    }
    done += static_cast<std::size_t>(w);
  }
  // drop discards buffered frames at once; drain waits for them to play, so the end of the sound
  // is heard.
  if (stop.load()) {
    snd_pcm_drop(pcm);
  } else {
    snd_pcm_drain(pcm);
  }
}

}  // namespace

// Gives null for files under 44 bytes or over kMaxWavBytes, files not marked RIFF/WAVE, a bad fmt
// chunk, no data chunk after fmt, or empty data.
std::unique_ptr<WavData> ReadWav(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size < 44 || size > kMaxWavBytes) return nullptr;
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return nullptr;
  if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return nullptr;
  auto wav = std::make_unique<WavData>();
  bool have_fmt = false;
  std::size_t pos = 12;
  // Chunks start at offset 12, after the RIFF header; each is a 4-byte id, a 4-byte length and a
  // body.
  while (pos + 8 <= bytes.size()) {
    const std::string id = bytes.substr(pos, 4);
    const std::uint32_t len = Le32(bytes.data() + pos + 4);
    const std::size_t body = pos + 8;
    if (len > bytes.size() - body) {
      // A data chunk cut short: play what is there.
      if (id != "data") return nullptr;
    }
    const std::size_t avail = std::min<std::size_t>(len, bytes.size() - body);
    if (id == "fmt " && avail >= 16) {
      const std::uint16_t tag = Le16(bytes.data() + body);
      wav->channels = Le16(bytes.data() + body + 2);
      wav->rate = static_cast<int>(Le32(bytes.data() + body + 4));
      wav->bits = Le16(bytes.data() + body + 14);
      // A tag of 1 marks uncompressed PCM.
      if (tag != 1 || (wav->bits != 8 && wav->bits != 16) || wav->channels < 1 || wav->channels > 2 ||
          wav->rate < 1000 || wav->rate > 192000)
        return nullptr;
      have_fmt = true;
    } else if (id == "data" && have_fmt) {
      wav->frames = bytes.substr(body, avail);
      // Only the first data chunk after fmt is used; a data chunk seen before fmt is skipped.
      return wav->frames.empty() ? nullptr : std::move(wav);
    }
    // Odd bodies carry one pad byte: a chunk at 12 with length 3 has its body at 20, and the next
    // chunk starts at 24.
    pos = body + avail + (avail & 1);
  }
  return nullptr;
}

AlsaSoundPlayer::~AlsaSoundPlayer() { Stop(); }

bool AlsaSoundPlayer::PlayAsync(const std::filesystem::path& file) {
  Stop();
  std::unique_ptr<WavData> wav = ReadWav(file);
  if (!wav) {
    g_pfnLog("PlaySound: %s is not a WAV file we can play", file.string().c_str());
    return false;
  }
  std::lock_guard lock(mutex_);
  // The thread keeps its own shared copies of the flag and data, so both outlive later replacement
  // of these members.
  stop_ = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([w = std::shared_ptr<WavData>(std::move(wav)), stop = stop_] { PlayFrames(*w, *stop); });
  return true;
}

// The thread is moved out under the lock and joined outside it, so the mutex is not held while
// playback winds down; a second Stop finds nothing to join.
void AlsaSoundPlayer::Stop() {
  std::thread t;
  {
    std::lock_guard lock(mutex_);
    if (stop_) stop_->store(true);
    t = std::move(thread_);
  }
  if (t.joinable()) t.join();
}

}  // namespace nimbrel
