/*
 * Plays a KbPreviewDescriptor over the picture's key cells, writing one colour and opacity per
 * cell into lights_. SetCells must come first: it fixes the animated key count and the
 * key-id-to-cell map that every step and key press use to find keys. SetPreview copies the
 * descriptor and draws its first frame. Each later Step advances that copy's own counters by one
 * frame, choosing the step by kind, and OnKeyPressed changes the same copy so that the next Step
 * shows the reaction. After Clear, Step and OnKeyPressed do nothing.
 */
#include "ui/preview/keyboard_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nimbrel {

// The map starts empty, so CellOf gives -1 for every key until SetCells runs.
KbPreview::KbPreview(std::unique_ptr<KbRandom> rng) : rng_(std::move(rng)) { cell_of_id_.fill(-1); }

void KbPreview::SetCells(const std::vector<KbPreviewCell>& cells, int key_count, int width, int height) {
  // At most 150 cells are kept; any beyond that are ignored.
  cells_.assign(cells.begin(), cells.begin() + std::min<std::size_t>(cells.size(), kKbCells));
  key_count_ = std::max(key_count, 0);
  width_ = width;
  height_ = height;
  // Key ids resolve to the lowest animated cell that carries them.
  cell_of_id_.fill(-1);
  const int animated = std::min({key_count_, static_cast<int>(cells_.size()), kKbPreviewKeys});
  // Only the first min(key count, cells, 140) cells are animated. Walking down from the last one
  // lets a lower cell overwrite a higher cell with the same id, so the lowest cell wins. Id 0 and
  // ids outside 1..255 stay unmapped.
  for (int i = animated - 1; i >= 0; --i) {
    const int id = cells_[static_cast<std::size_t>(i)].key_id;
    if (id > 0 && id < 256) cell_of_id_[static_cast<std::size_t>(id)] = static_cast<std::int16_t>(i);
  }
}

// This searches every stored cell, including those past the animated ones, unlike CellOf.
int KbPreview::FindKeyCell(int key_id) const {
  for (std::size_t i = 0; i < cells_.size(); ++i)
    if (cells_[i].key_id == key_id) return static_cast<int>(i);
  return -1;
}

int KbPreview::CellOf(int key_id) const {
  return key_id > 0 && key_id < 256 ? cell_of_id_[static_cast<std::size_t>(key_id)] : -1;
}

bool KbPreview::SetPreview(const KbPreviewDescriptor& d, bool draw_type1) {
  if (key_count_ > kKbPreviewKeys) return false;
  desc_ = d;
  // Kinds that paint through LightColour keep this opening alpha as their opacity.
  const int alpha = d.kind == 3 ? d.max_alpha : (draw_type1 ? 255 : 200);
  for (auto& l : lights_) l = {0, alpha};
  // The first frame is drawn at once, so kinds with interval 0 (kind 16 at other speeds, kind 23)
  // show their picture.
  Step();
  return true;
}

void KbPreview::Clear() {
  desc_.reset();
  // Alphas are kept; only the colours go dark.
  for (auto& l : lights_) l.colour = 0;
}

bool KbPreview::CapturesKeys() const {
  if (!desc_) return false;
  const int k = desc_->kind;
  return k == 17 || k == 18 || k == 19 || k == 20 || k == 24;
}

void KbPreview::Light(int cell, Colour c, int alpha) {
  // Cells outside 0..149 are ignored, including the -1 CellOf gives for unmapped keys, so callers
  // pass CellOf results straight in.
  if (cell < 0 || cell >= kKbCells) return;
  lights_[static_cast<std::size_t>(cell)] = {c, std::clamp(alpha, 0, 255)};
}

void KbPreview::LightColour(int cell, Colour c) {
  if (cell < 0 || cell >= kKbCells) return;
  lights_[static_cast<std::size_t>(cell)].colour = c;
}

void KbPreview::Dark(int cell) { LightColour(cell, 0); }

Colour KbPreview::RandomA() {
  // last_random lives in the descriptor, so each pick differs from the previous pick made by any
  // step or key press.
  desc_->last_random = PickDifferent(*rng_, kKbSetA, desc_->last_random);
  return desc_->last_random;
}

void KbPreview::Step() {
  if (!desc_) return;
  switch (desc_->kind) {
    case 1: {
      const int n = std::min(key_count_, static_cast<int>(desc_->colours.size()));
      for (int k = 0; k < n; ++k) LightColour(k, desc_->colours[static_cast<std::size_t>(k)]);
      break;
    }
    case 2: StepGradient(); break;
    case 3: StepBreathing(); break;
    case 5: StepMarquee(); break;
    case 7:
    case 13: StepWave(); break;
    case 12: StepRings(); break;
    case 15: StepRain(); break;
    case 16: StepTwinkle(); break;
    case 17:
    case 21: StepFade(); break;
    case 18: StepFadeIn(); break;
    case 19: StepRipple(); break;
    case 20: StepDiamond(); break;
    case 22: StepKeyGradient(); break;
    case 23: StepColumns(); break;
    case 24: StepRowFlash(); break;
    default: break;
  }
}

void KbPreview::StepGradient() {
  auto& d = *desc_;
  // All keys share one colour, taken from the gradient at position out of total. Example: kind 2
  // at 50 ms per frame takes 200 frames, or 10 s, for each cycle.
  const Colour c = GradientColour(static_cast<int>(d.colours.size()), d.colours, d.total, d.position);
  for (int k = 0; k < key_count_; ++k) Light(k, c, d.alpha);
  if (++d.position >= d.total) d.position = 0;
}

void KbPreview::StepBreathing() {
  auto& d = *desc_;
  if (d.colours.empty()) return;
  // With random colours, every key gets a set B colour once, each one differing from the key
  // before it. After that only alpha changes, so the colours stay.
  if (d.random && !d.random_done) {
    Colour previous = 0;
    for (int k = 0; k < key_count_; ++k) {
      previous = k == 0 ? PickAny(*rng_, kKbSetB) : PickDifferent(*rng_, kKbSetB, previous);
      LightColour(k, previous);
    }
    d.random_done = true;
  }
  // Alpha moves by 2 a frame. Example from 180: falling, it reaches 4 after 88 frames, which is
  // below 5, so the next colour is chosen and alpha rises until it turns back at 182.
  d.alpha += d.rising ? 2 : -2;
  const Colour c = d.colours[static_cast<std::size_t>(std::clamp(d.colour_index, 0, static_cast<int>(d.colours.size()) - 1))];
  for (int k = 0; k < key_count_; ++k) {
    lights_[static_cast<std::size_t>(k)].alpha = std::clamp(d.alpha, 0, 255);
    if (!d.random) LightColour(k, c);
  }
  if (d.alpha < d.min_alpha) {
    d.colour_index = d.random ? 0 : (d.colour_index + 1) % static_cast<int>(d.colours.size());
    d.rising = true;
  } else if (d.alpha > d.max_alpha) {
    d.rising = false;
  }
}

void KbPreview::StepMarquee() {
  auto& d = *desc_;
  // Every colour is cleared each frame, so only the trail shows.
  for (auto& l : lights_) l.colour = 0;
  const int length = static_cast<int>(d.path.size());
  if (length == 0) return;
  Colour previous = 0;
  bool first = true;
  // Lights the head at position and up to 11 path keys behind it. The trail stops at the start of
  // the path instead of wrapping, so it is short just after a wrap.
  for (int i = 0; i < 12; ++i) {
    const int p = d.position - i;
    if (p < 0) break;
    const int cell = CellOf(d.path[static_cast<std::size_t>(p)]);
    if (cell < 0) continue;
    Colour c = d.colour;
    if (d.random) {
      c = first ? PickAny(*rng_, kKbSetB) : PickDifferent(*rng_, kKbSetB, previous);
      previous = c;
      first = false;
    }
    LightColour(cell, ScaleColour(c, d.level));
  }
  if (++d.position >= length) d.position = 0;
}

void KbPreview::StepWave() {
  auto& d = *desc_;
  const int count = static_cast<int>(d.colours.size());
  const int ht = d.hold + d.transition;
  if (count == 0 || ht <= 0) return;
  const int cycle = count * ht;
  // ticks is the number of frames in one transition. The kind 7 and 13 descriptors make
  // transition_steps equal to it, so step grows by 1 a frame and reaches transition_steps just as
  // the next colour's hold begins.
  const int ticks = d.interval > 0 ? d.transition / d.interval : 0;
  for (auto& g : d.groups) {
    // A timer that passed the cycle on its last increment wraps to 0 here.
    if (g.timer >= cycle) g.timer = 0;
    // i is the colour being held or left, and t is the time into its slot. Example at speed 2
    // (hold 300, slot 600): timer 950 gives i = 1 and t = 350, so the group is blending from
    // colour 1 towards colour 2.
    const int i = g.timer / ht;
    const int t = g.timer - i * ht;
    Colour c;
    if (t < d.hold) {
      c = d.colours[static_cast<std::size_t>(i)];
      g.step = 0;
    } else {
      c = BlendColour(d.colours[static_cast<std::size_t>((i + 1) % count)], d.colours[static_cast<std::size_t>(i)],
                      static_cast<float>(d.transition_steps), static_cast<float>(g.step));
      if (ticks > 0) g.step += d.transition_steps / ticks;
    }
    g.timer += d.interval;
    for (std::uint8_t key : g.keys) Light(CellOf(key), c, d.alpha);
  }
}

void KbPreview::StepRings() {
  auto& d = *desc_;
  for (auto& l : lights_) l.colour = 0;
  const int count = static_cast<int>(d.rings.size());
  if (count == 0) return;
  // Past the last ring, the sequence resumes at restart_index (13) instead of 0, or at 0 if there
  // are fewer rings than that.
  if (d.ring_index >= count || d.ring_index < 0) d.ring_index = d.restart_index < count ? d.restart_index : 0;
  auto paint = [&](int ring, int level) {
    for (const auto& rk : d.rings[static_cast<std::size_t>(ring)]) {
      const int cell = CellOf(rk.key);
      if (cell < 0) continue;
      const Colour c = d.random ? PickAny(*rng_, kKbSetB) : rk.colour;
      LightColour(cell, ScaleColour(c, std::max(level, 0)));
    }
  };
  paint(d.ring_index, d.level);
  // For rings above 1, the previous ring is painted again 4 levels dimmer as a trail; a negative
  // level is painted as 0.
  if (d.ring_index != 1) paint(d.ring_index == 0 ? 0 : d.ring_index - 1, d.level - 4);
  ++d.ring_index;
}

void KbPreview::StepRain() {
  auto& d = *desc_;
  // Only columns that were idle before this frame count as idle; a column that finishes this frame
  // waits a frame.
  std::vector<int> idle;
  Colour previous = 0;
  bool first = true;
  for (std::size_t c = 0; c < d.rain.size(); ++c) {
    auto& col = d.rain[c];
    const int length = static_cast<int>(col.keys.size());
    if (col.position < 0) {
      idle.push_back(static_cast<int>(c));
      continue;
    }
    if (col.position < length) {
      Colour colour = d.colour;
      if (d.random) {
        colour = first ? PickAny(*rng_, kKbSetB) : PickDifferent(*rng_, kKbSetB, previous);
        previous = colour;
        first = false;
      }
      LightColour(CellOf(col.keys[static_cast<std::size_t>(col.position)]), ScaleColour(colour, d.level));
      // Darkening the previous key keeps one lit key per falling column.
      if (col.position > 0) Dark(CellOf(col.keys[static_cast<std::size_t>(col.position - 1)]));
      ++col.position;
    } else {
      if (length > 0) Dark(CellOf(col.keys.back()));
      col.position = -1;
    }
  }
  // With at least 3 idle columns, there are idle minus 2 random picks. A column may be picked
  // twice, so fewer may start. A picked column is set to position 0 and lights on the next frame.
  // On the first frame all 22 columns are idle, giving 20 picks.
  if (idle.size() >= 3) {
    const int n = static_cast<int>(idle.size()) - 2;
    for (int i = 0; i < n; ++i)
      d.rain[static_cast<std::size_t>(idle[static_cast<std::size_t>(rng_->Next(static_cast<int>(idle.size())))])]
          .position = 0;
  }
}

void KbPreview::StepTwinkle() {
  auto& d = *desc_;
  const int n = std::min(key_count_, kKbPreviewKeys);
  for (int k = 0; k < n; ++k) {
    Colour& last = d.last[static_cast<std::size_t>(k)];
    // Each key's colour differs from its own colour in the previous frame.
    last = PickDifferent(*rng_, kKbTwinkle, last);
    LightColour(k, ScaleColour(last, d.level));
  }
}

void KbPreview::StepFade() {
  auto& d = *desc_;
  const int n = std::min(key_count_, static_cast<int>(d.entries.size()));
  // Kind 21 relights keys_per_tick random entries at the peak every frame, possibly the same entry
  // twice. Kind 17 relights keys only through OnKeyPressed.
  if (d.kind == 21 && n > 0) {
    for (int i = 0; i < d.keys_per_tick; ++i) {
      auto& e = d.entries[static_cast<std::size_t>(rng_->Next(n))];
      e.alpha = d.target_alpha;
      e.colour = d.random ? RandomA() : d.colour;
    }
  }
  for (int i = 0; i < n; ++i) {
    auto& e = d.entries[static_cast<std::size_t>(i)];
    if (e.alpha == 0) continue;
    // A key fades in the same frame it is relit. Example: a peak of 220 with step 7 is first drawn
    // at 213.
    e.alpha -= d.alpha_step;
    if (e.alpha < 1) e.alpha = 0;
    Light(i, e.colour, e.alpha);
  }
}

void KbPreview::StepFadeIn() {
  auto& d = *desc_;
  const int n = std::min(key_count_, static_cast<int>(d.entries.size()));
  // The first frame picks every key's colour and draws it at its starting alpha.
  if (d.first_frame) {
    for (int i = 0; i < n; ++i) {
      auto& e = d.entries[static_cast<std::size_t>(i)];
      e.colour = d.random ? RandomA() : d.colour;
      Light(i, e.colour, std::max(e.alpha, 0));
    }
    d.first_frame = false;
  }
  for (int i = 0; i < n; ++i) {
    auto& e = d.entries[static_cast<std::size_t>(i)];
    // A pressed key at -50 is drawn at 0 until it climbs above 0. At speed 1 (step 5), it needs 10
    // frames to reach 0 and 20 more to reach brightness 1's peak of 100, which is 1.5 s in all.
    if (e.alpha >= d.target_alpha) continue;
    e.alpha = std::min(e.alpha + d.alpha_step, d.target_alpha);
    Light(i, e.colour, std::max(e.alpha, 0));
  }
}

void KbPreview::StepRipple() {
  auto& d = *desc_;
  bool left_picked = false;
  Colour left_pick = 0;
  for (auto& r : d.ripples) {
    if (r.Idle() || r.row < 0 || r.row >= static_cast<int>(d.rows.size())) continue;
    const auto& row = d.rows[static_cast<std::size_t>(r.row)];
    const int length = static_cast<int>(row.size());
    if (r.left >= 0 && r.left < length) {
      Colour c = d.colour;
      if (d.random) {
        c = left_pick = RandomA();
        left_picked = true;
      }
      Light(CellOf(row[static_cast<std::size_t>(r.left)]), c, d.alpha);
    }
    if (r.right >= 0 && r.right < length) {
      Colour c = d.colour;
      // With random colours, a right end takes the latest left pick of this frame, if there is
      // one, so both ends of a ripple share a colour.
      if (d.random) c = left_picked ? left_pick : RandomA();
      Light(CellOf(row[static_cast<std::size_t>(r.right)]), c, d.alpha);
    }
    if (r.left >= 0) --r.left;
    // Each end moves one key outwards and becomes -1 once it passes its end of the row.
    if (r.right >= 0 && ++r.right >= length) r.right = -1;
  }
  const int n = std::min(key_count_, kKbCells);
  // Every lit animated cell, freshly lit ones included, then loses fade_step and goes dark once it
  // drops below 0. Example: with alpha 160 and step 20, a key is first drawn at 140 and goes dark
  // on the 9th frame.
  for (int k = 0; k < n; ++k) {
    auto& l = lights_[static_cast<std::size_t>(k)];
    if (l.colour == 0) continue;
    l.alpha -= d.fade_step;
    if (l.alpha < 0) l = {0, 0};
  }
}

namespace {

bool InsideDiamond(const KbPreviewDescriptor& d, int x, int y) {
  // The centre is (top.x, left.y), and each quadrant uses its own half-width and half-height. A
  // point is inside when |dx|/ax + |dy|/by is at most 1. A side with zero extent contains nothing.
  const double dx = x - d.top.x;
  const double dy = y - d.left.y;
  const double ax = dx >= 0 ? d.right.x - d.top.x : d.top.x - d.left.x;
  const double by = dy >= 0 ? d.bottom.y - d.left.y : d.left.y - d.top.y;
  if (ax <= 0 || by <= 0) return false;
  return std::abs(dx) / ax + std::abs(dy) / by <= 1.0;
}

}  // namespace

void KbPreview::StepDiamond() {
  auto& d = *desc_;
  // The diamond runs only after a press has started it.
  if (!d.active) return;
  d.top.y -= d.growth;
  d.bottom.y += d.growth;
  d.left.x -= d.growth;
  d.right.x += d.growth;
  const int n = std::min(key_count_, static_cast<int>(cells_.size()));
  // Once all four picture corners are inside, the diamond ends and every cell goes dark.
  if (InsideDiamond(d, 0, 0) && InsideDiamond(d, width_, 0) && InsideDiamond(d, 0, height_) &&
      InsideDiamond(d, width_, height_)) {
    d.active = false;
    d.pressed = -1;
    for (int k = 0; k < n; ++k) Dark(k);
    return;
  }
  for (int k = 0; k < n; ++k) {
    const Rect& rc = cells_[static_cast<std::size_t>(k)].rc;
    const int inside = InsideDiamond(d, rc.left, rc.top) + InsideDiamond(d, rc.right, rc.top) +
                       InsideDiamond(d, rc.left, rc.bottom) + InsideDiamond(d, rc.right, rc.bottom);
    // A cell with one to three corners inside straddles the edge and is lit. A cell with none or
    // all four inside is dark, so the diamond shows as an outline.
    if (inside >= 1 && inside <= 3)
      LightColour(k, d.random ? RandomA() : d.colour);
    else
      Dark(k);
  }
  // The pressed key shows blue at the press and the main colour on the next frame.
  if (d.pressed >= 0) {
    LightColour(d.pressed, d.colour);
    d.pressed = -1;
  }
}

void KbPreview::StepKeyGradient() {
  auto& d = *desc_;
  const int n = std::min(key_count_, static_cast<int>(d.positions.size()));
  for (int k = 0; k < n; ++k) {
    int& p = d.positions[static_cast<std::size_t>(k)];
    Light(k, GradientColour(static_cast<int>(d.colours.size()), d.colours, d.total, p), d.alpha);
    // Each key moves along the gradient from its own start.
    if (++p >= d.total) p = 0;
  }
}

void KbPreview::StepColumns() {
  auto& d = *desc_;
  if (d.columns) {
    // Each column's keys take that column's colour; without the option, every animated key takes
    // the main colour.
    for (std::size_t c = 0; c < d.column_keys.size() && c < d.column_colours.size(); ++c)
      for (std::uint8_t key : d.column_keys[c]) Light(CellOf(key), d.column_colours[c], d.alpha);
  } else {
    for (int k = 0; k < key_count_; ++k) Light(k, d.colour, d.alpha);
  }
}

void KbPreview::StepRowFlash() {
  auto& d = *desc_;
  for (auto& e : d.entries) {
    const int cell = CellOf(e.key);
    if (cell < 0) continue;
    // A pressed key's entry climbs from 0 back to the peak by alpha_step a frame.
    if (e.alpha < d.target_alpha) e.alpha = std::min(e.alpha + d.alpha_step, d.target_alpha);
    Light(cell, e.colour, std::max(e.alpha, 0));
  }
}

void KbPreview::OnKeyPressed(int key_id) {
  if (!desc_) return;
  // The generic Shift, Ctrl and Alt codes become the left-hand codes that the cells carry.
  if (key_id == 16) key_id = 160;
  if (key_id == 17) key_id = 162;
  if (key_id == 18) key_id = 164;
  const int i = CellOf(key_id);
  // A key without an animated cell is ignored.
  if (i < 0) return;
  auto& d = *desc_;
  switch (d.kind) {
    case 17:
      // Kind 17 and 18 entries are indexed by cell, the same order the steps use.
      if (i < static_cast<int>(d.entries.size())) {
        auto& e = d.entries[static_cast<std::size_t>(i)];
        e.alpha = d.target_alpha;
        e.colour = d.random ? RandomA() : d.colour;
      }
      break;
    case 18:
      if (i < static_cast<int>(d.entries.size())) d.entries[static_cast<std::size_t>(i)].alpha = -50;
      break;
    case 19:
      // Only the first row holding the key starts a ripple, in the first idle slot. When all 10
      // slots are busy, the press is dropped.
      for (std::size_t r = 0; r < d.rows.size(); ++r) {
        const auto& row = d.rows[r];
        const auto it = std::find(row.begin(), row.end(), static_cast<std::uint8_t>(key_id));
        if (it == row.end()) continue;
        const int p = static_cast<int>(it - row.begin());
        for (auto& slot : d.ripples)
          if (slot.Idle()) {
            slot = {static_cast<int>(r), p, p};
            break;
          }
        break;
      }
      break;
    case 20: {
      // A new diamond grows from the midpoints of the cell's edges, replacing any diamond that is
      // running.
      const Rect& rc = cells_[static_cast<std::size_t>(i)].rc;
      const int cx = (rc.left + rc.right) / 2;
      const int cy = (rc.top + rc.bottom) / 2;
      d.top = {cx, rc.top};
      d.left = {rc.left, cy};
      d.bottom = {cx, rc.bottom};
      d.right = {rc.right, cy};
      LightColour(i, 0x0000FF);
      d.pressed = i;
      d.active = true;
      break;
    }
    case 24:
      for (auto& e : d.entries)
        if (e.key == key_id) {
          e.alpha = 0;
          break;
        }
      break;
    default:
      break;
  }
}

}  // namespace nimbrel
