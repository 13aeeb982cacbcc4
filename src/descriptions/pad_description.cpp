#include "descriptions/pad_description.h"

#include "descriptions/description_values.h"

namespace nimbrel {

void ReadPadDescription(const IniFile& cfg, UserPrompts& prompts, PadDescription& pad) {
  pad = PadDescription{};
  DescriptionSection s(cfg, "PAD", prompts, "ReadPadDescription");
  pad.VID = s.Int("VID", 0);
  pad.PID = s.Int("PID", 0);
  pad.ShowEffect = s.Int("ShowEffect", 0);
  pad.LedMask = static_cast<std::uint32_t>(s.Int("LedMask", 0));
  pad.ptPadDlg = s.PointValue("ptPadDlg", pad.ptPadDlg);
  if (const auto l = s.List("LedParam", 16, 20)) pad.LedParam = *l;
  pad.ptEft1 = s.PointValue("ptEft1", pad.ptEft1);
  pad.ptEft2 = s.PointValue("ptEft2", pad.ptEft2);
  pad.EftGridW = s.Int("EftGridW", 16);
}

}  // namespace nimbrel
