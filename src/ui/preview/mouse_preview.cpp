/*
 * Computes the mouse picture's lighting preview one frame at a time and lays each frame over the
 * picture. Set copies the request, keeps the colours the kind uses (at most eight, scaled by
 * brightness for kinds 4, 5, 8 and 9), resets every counter and picks the frame interval. Each
 * Step then writes one colour per band into the frame and advances that kind's counters, so Step
 * must follow Set. IndexMarks records the mark map's nonzero runs once, and BlendMouseFrame copies
 * the picture and blends each marked pixel with the colour of its three-row band, through those
 * runs when they exist.
 */
#include "ui/preview/mouse_preview.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nimbrel {
namespace {

// Byte i of a 0x00BBGGRR colour: 0 is red, 1 green, 2 blue.
constexpr int Channel(PreviewColour c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }
// Keeps only the low eight bits of each channel, so 300 packs as 44.
constexpr PreviewColour Pack(int r, int g, int b) {
  return static_cast<PreviewColour>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}

// The frame intervals of speed 1, 2 and 3.
int IntervalOf(int speed, int slow, int middle, int fast, int other) {
  // Any speed other than 1, 2 or 3 takes `other`: speed 0 for kind 9 gives 500 ms.
  switch (speed) {
    case 1: return slow;
    case 2: return middle;
    case 3: return fast;
    default: return other;
  }
}

// Length of the whole-area gradient of kinds 2 and 6; the position restarts at 0 on reaching it.
constexpr int kKind2Total = 200;
// Length of kind 5's gradient; each band keeps its own position along it.
constexpr int kKind5Total = 1000;
// Kind 9 places band b at 3 × b along this length, so bands 140 and later (3 × 140 = 420) hold the
// last rotated colour.
constexpr int kKind9Total = 420;
constexpr int kCometFade = 420;  // units from the colour to black
constexpr int kCometTail = 5;    // units per band behind the head
// Breathing levels, used as the numerator over kBreathMax: 255 is the full colour and 20 the
// dimmest.
constexpr int kBreathMin = 20;
constexpr int kBreathMax = 255;
constexpr int kBreathStep = 5;

}  // namespace

// A denominator of zero or below gives black. Otherwise each channel is multiplied, then divided
// with truncation: channel 200 at step 8 of 10 gives 160.
PreviewColour ScaleColour(PreviewColour c, int numerator, int denominator) {
  if (denominator <= 0) return 0;
  auto ch = [&](int i) { return Channel(c, i) * numerator / denominator; };
  return Pack(ch(0), ch(1), ch(2));
}

// The n colours split total into n − 1 equal segments, blended linearly. With eight colours over
// 200 units a segment is 200/7 ≈ 28.57; position 40 lies in segment 1 at offset ≈ 11.43, so a
// channel going from 0 to 255 gives 11.43 × 255 / 28.57 = 102. No colours gives black; one colour
// or a total of zero or below gives the first.
PreviewColour PreviewGradient(std::span<const PreviewColour> colours, double total, double position) {
  const std::size_t n = colours.size();
  if (n == 0) return 0;
  if (n == 1 || total <= 0) return colours[0] & 0xFFFFFF;
  const double segment = total / static_cast<double>(n - 1);
  // Negative positions are clamped to the first colour.
  const double at = std::max(0.0, position);
  const auto i = static_cast<std::size_t>(at / segment);
  // At or past the end of the gradient there is no next colour to blend
  // towards: the last colour stands.
  if (i >= n - 1) return colours[n - 1] & 0xFFFFFF;
  // Offset inside segment i, from 0 up to just under one segment.
  const double f = at - static_cast<double>(i) * segment;
  auto ch = [&](int k) {
    const int a = Channel(colours[i], k);
    const int b = Channel(colours[i + 1], k);
    return static_cast<int>(a + f * (b - a) / segment);
  };
  return Pack(ch(0), ch(1), ch(2));
}

// Also clears the frame to unlit, so nothing shows until the first Step, which then starts the
// animation from its beginning.
void MousePreview::Set(const MousePreviewInput& input) {
  input_ = input;
  frame_ = MousePreviewFrame{};
  colours_.clear();
  position_ = 0;
  index_ = 0;
  level_ = kBreathMax;
  rising_ = false;
  head_ = 0;
  fade_ = 0;
  // Any direction other than 1 is treated as 2.
  direction_ = input.direction == 1 ? 1 : 2;
  const std::size_t given = std::min<std::size_t>(input.colours.size(), kPreviewMaxColours);
  const std::span<const PreviewColour> list(input.colours.data(), given);
  // Steps outside 0..10 are clamped first: 12 acts as 10, and −1 as 0 (black).
  const int step = std::clamp(input.brightness, 0, 10);
  auto scaled = [&](std::size_t max) {
    for (std::size_t i = 0; i < std::min(max, list.size()); ++i) colours_.push_back(ScaleColour(list[i], step, 10));
  };
  auto plain = [&](std::size_t max) {
    for (std::size_t i = 0; i < std::min(max, list.size()); ++i) colours_.push_back(list[i] & 0xFFFFFF);
  };
  // Kind 1 and kinds without a case keep 0: a still picture.
  interval_ms_ = 0;
  switch (input.kind) {
    case 1:
      plain(1);
      break;
    case 2:
    case 6:
      plain(7);
      if (!colours_.empty()) colours_.push_back(colours_.front());  // the cycle closes on the first colour
      // Kind 6 always runs every 30 ms; its speed sets how far the position moves per Step
      // instead.
      interval_ms_ = input.kind == 2 ? IntervalOf(input.speed, 200, 100, 30, 200) : 30;
      break;
    case 3:
      plain(kPreviewMaxColours);
      interval_ms_ = IntervalOf(input.speed, 70, 50, 30, 70);
      break;
    case 4:
      scaled(2);
      interval_ms_ = IntervalOf(input.speed, 350, 250, 150, 350);
      break;
    case 5:
      scaled(7);
      if (!colours_.empty()) colours_.push_back(colours_.front());
      interval_ms_ = 20;
      // Each band starts 2 units from its neighbour, so the 150 bands span positions 0..298;
      // direction 1 puts offset 0 on the top band, direction 2 on the bottom one.
      for (int b = 0; b < kPreviewBands; ++b) band_pos_[static_cast<std::size_t>(b)] = direction_ == 1 ? 2 * b : 2 * (kPreviewBands - 1 - b);
      break;
    case 8:
      scaled(kPreviewMaxColours);
      interval_ms_ = 18;
      // The head starts at band 0 and moves down for direction 2, or at band 149 and moves up for
      // direction 1.
      head_ = direction_ == 2 ? 0 : kPreviewBands - 1;
      break;
    case 9:
      scaled(7);
      interval_ms_ = IntervalOf(input.speed, 600, 400, 150, 500);
      break;
    default:
      break;
  }
}

// Each case draws from the current counters and only then advances them, so the first Step after
// Set shows the animation's starting state.
void MousePreview::Step() {
  // Without colours the frame is unlit and no counter moves.
  frame_.lit = !colours_.empty();
  if (!frame_.lit) return;
  const int n = static_cast<int>(colours_.size());
  auto fill = [&](PreviewColour c) { frame_.band.fill(c); };
  switch (input_.kind) {
    case 1:
      fill(colours_[0]);
      break;
    case 2:
    case 6: {
      fill(PreviewGradient(colours_, kKind2Total, position_));
      position_ += input_.kind == 6 ? std::max(1, input_.speed) : 1;
      // Overshoot is dropped: kind 6 at speed 7 goes from 196 to 203 and restarts at 0, not 3.
      if (position_ >= kKind2Total) position_ = 0;
      break;
    }
    case 3: {
      // The first colour starts at full level and falls 5 per frame; when the level reaches 20
      // (after 47 frames) the index moves on, so the next colour is shown rising from 20 back to
      // 255 before it falls in turn.
      fill(ScaleColour(colours_[static_cast<std::size_t>(index_ % n)], level_, kBreathMax));
      if (rising_) {
        level_ += kBreathStep;
        if (level_ >= kBreathMax) {
          level_ = kBreathMax;
          rising_ = false;
        }
      } else {
        level_ -= kBreathStep;
        if (kBreathMin >= level_) {
          level_ = kBreathMin;
          index_ = (index_ + 1) % n;
          rising_ = true;
        }
      }
      break;
    }
    case 4:
      fill(colours_[static_cast<std::size_t>(index_ % n)]);
      // Alternates the first two colours; with one colour the modulus is 1 and that colour stays
      // lit.
      index_ = (index_ + 1) % std::min(n, 2);
      break;
    case 5: {
      const int step = std::max(1, input_.speed);
      for (std::size_t b = 0; b < kPreviewBands; ++b) {
        frame_.band[b] = PreviewGradient(colours_, kKind5Total, band_pos_[b]);
        band_pos_[b] += step;
        // Subtracting rather than resetting keeps the bands' spacing: 998 + 5 = 1003 becomes 3.
        // Exactly 1000 stays for a frame and shows the last colour, which equals the first.
        if (band_pos_[b] > kKind5Total) band_pos_[b] -= kKind5Total;
      }
      break;
    }
    case 8:
      StepComet();
      break;
    case 9: {
      std::vector<PreviewColour> rotated(colours_.size());
      for (int i = 0; i < n; ++i) {
        // With three colours and index_ 1, direction 1 gives c1, c2, c0 and direction 2 gives c2,
        // c0, c1.
        const int from = direction_ == 2 ? (i - index_ % n + n) % n : (i + index_) % n;
        rotated[static_cast<std::size_t>(i)] = colours_[static_cast<std::size_t>(from)];
      }
      for (int b = 0; b < kPreviewBands; ++b)
        frame_.band[static_cast<std::size_t>(b)] = PreviewGradient(rotated, kKind9Total, 3 * b);
      // The pattern repeats every n frames.
      index_ = (index_ + 1) % n;
      break;
    }
    default:
      // Any other kind shows nothing, even with colours given.
      frame_.lit = false;
      break;
  }
}

// A comet of the current colour: the head band shows it, each band behind
// the head is kCometTail units further along the fade to black. After the
// head left the area the tail fades out, then the next colour starts (or,
// bouncing, the comet turns).
void MousePreview::StepComet() {
  // index_ changes only when a non-bouncing comet's tail has faded out.
  const PreviewColour c = colours_[static_cast<std::size_t>(index_ % static_cast<int>(colours_.size()))];
  for (int b = 0; b < kPreviewBands; ++b) {
    const int behind = direction_ == 2 ? head_ - b : b - head_;
    // Bands ahead of the head are black. A band 10 behind, before any fade-out, is at 50 units and
    // gets 370/420 of the colour; from 84 bands behind the cap of 420 makes it black.
    int units = behind < 0 ? kCometFade : behind * kCometTail + fade_;
    units = std::min(units, kCometFade);
    frame_.band[static_cast<std::size_t>(b)] = ScaleColour(c, kCometFade - units, kCometFade);
  }
  const int step = std::max(1, input_.speed);
  // The head is not clamped: it passes the band range (150 or more going down, below 0 going up)
  // and stays there while the tail fades.
  const bool past_end = direction_ == 2 ? head_ >= kPreviewBands : head_ < 0;
  if (!past_end) {
    head_ += direction_ == 2 ? step : -step;
    return;
  }
  // Every band darkens by 5 × step units per frame; at speed 1 the head band takes 84 frames to
  // reach black.
  fade_ += kCometTail * step;
  if (fade_ < kCometFade) return;
  fade_ = 0;
  if (input_.bounce) {
    // Bouncing keeps the colour and reverses; otherwise the next colour starts from the same side.
    direction_ = direction_ == 2 ? 1 : 2;
  } else {
    index_ = (index_ + 1) % static_cast<int>(colours_.size());
  }
  head_ = direction_ == 2 ? 0 : kPreviewBands - 1;
}

// Finds maximal runs of nonzero weight per row: weights 0, 127, 255, 0, 128 give runs [1, 3) and
// [4, 5). A mark map shorter than width × height leaves runs empty.
void IndexMarks(MarkedPicture& picture) {
  picture.runs.clear();
  // Negative sizes count as zero, giving no runs.
  const std::size_t w = static_cast<std::size_t>(std::max(picture.width, 0));
  const std::size_t h = static_cast<std::size_t>(std::max(picture.height, 0));
  if (picture.alpha.size() < w * h) return;
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* a = picture.alpha.data() + y * w;
    std::size_t x = 0;
    while (x < w) {
      while (x < w && a[x] == 0) ++x;
      const std::size_t begin = x;
      while (x < w && a[x] != 0) ++x;
      if (x > begin)
        picture.runs.push_back({static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(x)});
    }
  }
}

namespace {

// floor(v / 255) for v < 65536 without a division.
inline std::uint32_t Div255(std::uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

// p is 0xAARRGGBB, so red sits in bits 16–23 of p and the result. Worked: a = 128, c = 255, p = 0
// gives Div255(32640) = 128. The result is always opaque.
inline std::uint32_t BlendPixel(std::uint32_t p, std::uint32_t a, std::uint32_t cr, std::uint32_t cg, std::uint32_t cb) {
  const std::uint32_t na = 255 - a;
  const std::uint32_t r = Div255(cr * a + ((p >> 16) & 0xFF) * na);
  const std::uint32_t g = Div255(cg * a + ((p >> 8) & 0xFF) * na);
  const std::uint32_t b = Div255(cb * a + (p & 0xFF) * na);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Pixels [0, n) of one row, all with the colour c (0x00BBGGRR). The same
// arithmetic as BlendPixel, four pixels at a time in 16-bit lanes where the
// processor has them (every product and sum stays below 65536).
void BlendRow(const std::uint32_t* src, const std::uint8_t* alpha, std::uint32_t* dst, std::size_t n, PreviewColour c) {
  // c is 0x00BBGGRR, so red is its low byte.
  const std::uint32_t cr = c & 0xFF, cg = (c >> 8) & 0xFF, cb = (c >> 16) & 0xFF;
  std::size_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ff = _mm_set1_epi16(255);
  const __m128i one = _mm_set1_epi16(1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // B, G, R, A lanes of two pixels, as the pixels lie in memory.
  const __m128i col = _mm_setr_epi16(static_cast<short>(cb), static_cast<short>(cg), static_cast<short>(cr), 0,
                                     static_cast<short>(cb), static_cast<short>(cg), static_cast<short>(cr), 0);
  for (; x + 4 <= n; x += 4) {
    std::uint32_t a4;
    std::memcpy(&a4, alpha + x, 4);
    // With four zero weights the blend would return each pixel unchanged, so they are copied.
    if (a4 == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)));
      continue;
    }
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    // Each weight byte is spread over its pixel's four bytes, then widened to 16 bits to pair with
    // two pixels' B, G, R, A lanes.
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(a4));
    a = _mm_unpacklo_epi8(a, a);   // a0 a0 a1 a1 a2 a2 a3 a3
    a = _mm_unpacklo_epi16(a, a);  // a0 x4, a1 x4, a2 x4, a3 x4
    const __m128i a_lo = _mm_unpacklo_epi8(a, zero);
    const __m128i a_hi = _mm_unpackhi_epi8(a, zero);
    auto blend = [&](__m128i p16, __m128i a16) {
      // _mm_srli_epi16 is a logical shift, so lanes above 32767 stay unsigned. The alpha lane
      // blends against 0 and is then replaced by the opaque OR.
      const __m128i v = _mm_add_epi16(_mm_mullo_epi16(col, a16), _mm_mullo_epi16(p16, _mm_sub_epi16(ff, a16)));
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    };
    const __m128i lo = blend(_mm_unpacklo_epi8(p, zero), a_lo);
    const __m128i hi = blend(_mm_unpackhi_epi8(p, zero), a_hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
#endif
  // The last pixels, and every pixel without SSE2, take the scalar path.
  for (; x < n; ++x) dst[x] = BlendPixel(src[x], alpha[x], cr, cg, cb);
}

}  // namespace

// Writes at most count pixels: the smallest of the picture area, out and the picture's pixels. An
// unlit frame, or a mark map shorter than count, gives a plain copy.
void BlendMouseFrame(const MarkedPicture& picture, const MousePreviewFrame& frame, std::span<std::uint32_t> out) {
  const std::size_t w = static_cast<std::size_t>(std::max(picture.width, 0));
  const std::size_t h = static_cast<std::size_t>(std::max(picture.height, 0));
  const std::size_t count = std::min({w * h, out.size(), picture.pixels.size()});
  const bool marked = frame.lit && picture.alpha.size() >= count;
  if (!marked) {
    std::copy_n(picture.pixels.begin(), count, out.begin());
    return;
  }
  const std::uint32_t* src = picture.pixels.data();
  const std::uint8_t* alpha = picture.alpha.data();
  std::uint32_t* dst = out.data();
  // Rows map to bands in threes: row 7 is band 2, and row 450 starts again at band 0.
  auto band_of = [&](std::size_t y) { return frame.band[(y / kPreviewBandRows) % kPreviewBands]; };
  // The run path needs the whole picture to fit; runs reaching outside it are skipped.
  if (!picture.runs.empty() && count == w * h) {
    // The picture as it is, then only the marked runs blended over it.
    std::memcpy(dst, src, count * sizeof(std::uint32_t));
    for (const MarkedPicture::Run& r : picture.runs) {
      if (r.row >= h || r.end > w || r.begin >= r.end) continue;
      const std::size_t at = r.row * w + r.begin;
      BlendRow(src + at, alpha + at, dst + at, r.end - r.begin, band_of(r.row));
    }
    return;
  }
  // Without runs, every whole row within count is blended, unmarked pixels included (weight 0
  // leaves them unchanged).
  for (std::size_t y = 0; y < h && (y + 1) * w <= count; ++y) BlendRow(src + y * w, alpha + y * w, dst + y * w, w, band_of(y));
}

}  // namespace nimbrel
