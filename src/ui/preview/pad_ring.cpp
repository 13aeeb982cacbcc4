/*
 * Cuts the pad's light ring into cells of at most 3 px in one running order. BuildPadRing lays
 * four strips around the rectangle, and CutStrip slices each into the same ring until it holds 820
 * cells, then flags the overflow.
 */
#include "ui/preview/pad_ring.h"

namespace nimbrel {
namespace {

enum class Run { kLeftwards, kDownwards, kRightwards, kUpwards };

// Cuts one strip into cells along its run; a strip without area gives none.
void CutStrip(const Rect& s, Run run, PadRing& ring) {
  if (s.Width() <= 0 || s.Height() <= 0) return;
  const bool horizontal = run == Run::kLeftwards || run == Run::kRightwards;
  const int begin = horizontal ? s.left : s.top;
  const int end = horizontal ? s.right : s.bottom;
  const bool backwards = run == Run::kLeftwards || run == Run::kUpwards;
  // An 8 px strip cut leftwards gives [5, 8), [2, 5), then the 2 px remainder [0, 2): the short
  // cell always comes last in running order.
  for (int done = 0; done < end - begin; done += kPadRingCellLength) {
    const int len = end - begin - done < kPadRingCellLength ? end - begin - done : kPadRingCellLength;
    const int a = backwards ? end - done - len : begin + done;
    if (static_cast<int>(ring.cells.size()) >= kPadMaxRingCells) {
      ring.over = true;
      return;
    }
    ring.cells.push_back(horizontal ? Rect{a, s.top, a + len, s.bottom} : Rect{s.left, a, s.right, a + len});
  }
}

}  // namespace

PadRing BuildPadRing(Point p1, Point p2, int w) {
  PadRing ring;
  if (w < 0) w = 0;
  CutStrip({p1.x - w / 2, p1.y - w, p2.x + w / 2, p1.y}, Run::kLeftwards, ring);
  CutStrip({p1.x - w, p1.y, p1.x, p2.y}, Run::kDownwards, ring);
  CutStrip({p1.x - w / 2, p2.y, p2.x + w / 2, p2.y + w}, Run::kRightwards, ring);
  CutStrip({p2.x, p1.y, p2.x + w, p2.y}, Run::kUpwards, ring);
  return ring;
}

}  // namespace nimbrel
