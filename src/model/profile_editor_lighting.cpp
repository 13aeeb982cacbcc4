// The mouse lighting pages' storing rules. Three pages exist, one per
// lighting layout of the mouse: the standard page (one light, effects from
// the description's lighting slots), the single-light page (five fixed
// effects with timed sliders and a packed options word) and the two-light
// page (five fixed effects per light, both effects packed into nLedEffect).
#include <algorithm>
#include <string>

#include "model/profile_editor.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

constexpr int kFixedEffects = 5;          // single-light and two-light pages
constexpr int kStandardSpeeds = 3;
constexpr int kBrightnessSteps = 4;
constexpr int kTwoLightSpeeds = 4;
constexpr int kTimingSteps = 5;           // slider 148: 4 s .. 8 s
constexpr int kPeriodSteps = 6;           // slider 152: 1 s .. 6 s
constexpr int kSubValueMax = 10;          // sliders 150 and 151
constexpr int kSubValue1Default = 4;      // shown when byte 1 of the options is 0
constexpr int kSubValue2Default = 3;      // shown when byte 2 is 0
constexpr std::size_t kFixedPageColours = 7;

bool Has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

std::string Choices(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += (s.empty() ? "" : ", ") + std::to_string(x);
  return s;
}

EditResult RangeRefusal(const char* what, int lo, int hi) {
  return EditResult::RefusedLiteral(std::string("The ") + what + " of this effect is " + std::to_string(lo) + " to " +
                                    std::to_string(hi));
}

}  // namespace

MouseLightPage ProfileEditor::LightPage() const {
  switch (MsFwVariant(gVar_).lighting) {
    case LightingLayout::kStandard: return MouseLightPage::kStandard;
    case LightingLayout::kTwoLight: return MouseLightPage::kTwoLight;
    case LightingLayout::kSingleLight: break;
  }
  return MouseLightPage::kSingleLight;
}

std::vector<OfferedEffect> ProfileEditor::OfferedMouseEffects() const {
  std::vector<OfferedEffect> out;
  const auto& ms = desc_.Ms;
  switch (LightPage()) {
    case MouseLightPage::kSingleLight: {
      static const char* const kNames[kFixedEffects] = {"tc_ms2_led4", "tc_ms2_led1", "tc_ms2_led2", "tc_ms2_led10",
                                                        "tc_ms2_led3"};
      for (int i = 0; i < kFixedEffects; ++i)
        if (!(ms.LedMask & (1u << i))) out.push_back({i, kNames[i]});
      return out;
    }
    case MouseLightPage::kTwoLight: {
      static const char* const kNames[kFixedEffects] = {"tc_ms2_led1", "tc_ms2_led2", "tc_ms2_led3", "tc_ms2_led13",
                                                        "tc_ms2_led4"};
      for (int i = 0; i < kFixedEffects; ++i) out.push_back({i, kNames[i]});
      return out;
    }
    case MouseLightPage::kStandard: break;
  }
  const bool v3 = MsFwVariant(gVar_).v3_general_page;
  int count = ms.EffectNum;
  if (count == 0) {
    while (count < kMouseLedSlots && ms.ledSlots[static_cast<std::size_t>(count)].enabled()) ++count;
  }
  count = std::min(count, kMouseLedSlots);
  for (int i = 0; i < count; ++i) {
    if (ms.LedMask & (1u << i)) continue;
    const int id = ms.ledSlots[static_cast<std::size_t>(i)].effect();
    std::string text;
    if (v3 && id == 8) text = "tc_ms3_led8";
    else if (v3 && id == 11) text = "tc_ms_led11";
    else if (id == 0) text = "tc_ms_led10";
    else if (id >= 1 && id <= 9) text = "tc_ms_led" + std::to_string(id);
    else if (id == 10) text = "tc_ms2_led13";
    out.push_back({i, text});
  }
  return out;
}

int ProfileEditor::StoredLightEffect(int light) const {
  const std::uint32_t word = static_cast<std::uint32_t>(Mode().nLedEffect.get());
  if (LightPage() != MouseLightPage::kTwoLight) return static_cast<int>(word);
  // Light 1 in bits 0..7, light 2 in bits 16..23; anything else reads as 0.
  const int e = static_cast<int>((word >> (light == 1 ? 16 : 0)) & 0xFF);
  return e < kFixedEffects ? e : 0;
}

MouseLightControls ProfileEditor::LightControls(int effect, int sub_option) const {
  MouseLightControls c;
  const auto& ms = desc_.Ms;
  const bool slot_known = effect >= 0 && effect < kMouseLedSlots;
  const MouseLedSlot slot = slot_known ? ms.ledSlots[static_cast<std::size_t>(effect)] : MouseLedSlot{};
  switch (LightPage()) {
    case MouseLightPage::kStandard:
      c.speed_max = slot.hasSpeed() ? kStandardSpeeds : 0;
      c.brightness_max = slot.hasBrightness() ? kBrightnessSteps : 0;
      c.direction = slot.hasDirection();
      c.option = slot.hasOption();
      c.colours = std::clamp(slot.colourCount(), 0, kMouseLedColours);
      return c;
    case MouseLightPage::kTwoLight:
      // The check box of this page stays hidden.
      c.speed_max = slot.hasSpeed() ? kTwoLightSpeeds : 0;
      c.brightness_max = slot.hasBrightness() ? kBrightnessSteps : 0;
      c.colours = std::clamp(slot.colourCount(), 0, static_cast<int>(kFixedPageColours));
      return c;
    case MouseLightPage::kSingleLight: break;
  }
  // Effect 1 is the steady light with a brightness; 2 and 3 run on the
  // 4..8 s timing slider, 4 on the 1..6 s period slider.
  const bool second_line = MsFwVariant(gVar_).lighting_line == 2;
  if (effect == 1) c.brightness_max = kBrightnessSteps;
  if (effect == 2 || effect == 3) c.speed_max = kTimingSteps;
  if (effect == 4) c.speed_max = kPeriodSteps;
  if (second_line) {
    if (effect == 1 || effect == 2) c.colours = 1;
    return c;
  }
  if (effect >= 2 && effect <= 4 && ms.HideDpiSw == 0) {
    c.sub_options = effect == 2 ? std::vector<int>{1, 2, 3} : std::vector<int>{2, 3};
    int s = sub_option;
    if (s < 0) s = static_cast<int>(Mode().led[static_cast<std::size_t>(effect)].dwOptions.get() & 0xFF);
    c.value1 = s == 2 || s == 3;
    c.value2 = s == 3;
  }
  return c;
}

EditResult ProfileEditor::SetMouseLight(const MouseLightEdit& e) {
  const MouseLightPage page = LightPage();
  if (page == MouseLightPage::kTwoLight && (e.light < 0 || e.light > 1))
    return EditResult::RefusedLiteral("The mouse has two lights: 1 and 2");
  if (page != MouseLightPage::kTwoLight && e.light != 0) return EditResult::RefusedLiteral("The mouse has one light");
  const auto offered = OfferedMouseEffects();
  const bool known = std::any_of(offered.begin(), offered.end(), [&](const OfferedEffect& o) { return o.index == e.effect; });
  if (!known || e.effect > kMaxLedRecordIndex) return EditResult::RefusedLiteral("The mouse does not offer this effect");

  MouseLightControls c = LightControls(e.effect, e.sub_option.value_or(-1));
  if (page == MouseLightPage::kStandard) {
    // The standard page stores every control whether the effect shows it or
    // not, and the apply sends what is stored: only the controls' ranges
    // apply. Its slots come from the description, the other pages' effects
    // are fixed.
    c.speed_max = kStandardSpeeds;
    c.brightness_max = kBrightnessSteps;
    c.direction = c.option = true;
    c.colours = kMouseLedColours;
  }
  if (e.speed) {
    if (c.speed_max == 0) return EditResult::RefusedLiteral("This effect has no speed");
    if (*e.speed < c.speed_min || *e.speed > c.speed_max) return RangeRefusal("speed", c.speed_min, c.speed_max);
  }
  if (e.brightness) {
    if (c.brightness_max == 0) return EditResult::RefusedLiteral("This effect has no brightness");
    if (*e.brightness < 1 || *e.brightness > c.brightness_max) return RangeRefusal("brightness", 1, c.brightness_max);
  }
  if (e.up && !c.direction) return EditResult::RefusedLiteral("This effect has no direction");
  if (e.option && !c.option) return EditResult::RefusedLiteral("This effect has no on/off option");
  if (e.colours) {
    // At least one colour stays selected: a swatch cannot be deselected
    // when it is the last one.
    if (c.colours == 0) return EditResult::RefusedLiteral("This effect takes no colours");
    if (e.colours->empty() || e.colours->size() > static_cast<std::size_t>(c.colours))
      return EditResult::RefusedLiteral("This effect takes 1 to " + std::to_string(c.colours) + " colours");
  }
  if (e.sub_option) {
    if (c.sub_options.empty()) return EditResult::RefusedLiteral("This effect has no sub-option");
    if (!Has(c.sub_options, *e.sub_option))
      return EditResult::RefusedLiteral("The sub-option of this effect is one of: " + Choices(c.sub_options));
  }
  if (e.value1) {
    if (!c.value1) return EditResult::RefusedLiteral("The first value is shown only with sub-option 2 or 3");
    if (*e.value1 < 1 || *e.value1 > kSubValueMax) return RangeRefusal("first value", 1, kSubValueMax);
  }
  if (e.value2) {
    if (!c.value2) return EditResult::RefusedLiteral("The second value is shown only with sub-option 3");
    if (*e.value2 < 1 || *e.value2 > kSubValueMax) return RangeRefusal("second value", 1, kSubValueMax);
  }
  EditResult r = page == MouseLightPage::kTwoLight    ? SetTwoLight(e, c)
                 : page == MouseLightPage::kSingleLight ? SetSingleLight(e, c)
                                                        : SetStandardLight(e, c);
  if (r.stored()) ApplyNow(DeviceRole::kMouse, kApplyGeneral);
  return r;
}

EditResult ProfileEditor::SetStandardLight(const MouseLightEdit& e, const MouseLightControls&) {
  const MouseLedSlot& slot = desc_.Ms.ledSlots[static_cast<std::size_t>(e.effect)];
  MouseModeBlock& mb = Mode();
  mb.nLedEffect = e.effect;
  MouseLedRecord& r = mb.led[static_cast<std::size_t>(e.effect)];
  if (e.speed) r.nSpeed = *e.speed;
  if (e.brightness) r.nBrightness = *e.brightness;
  if (e.up) r.nDirection = *e.up ? 3 : 4;
  else if (r.nDirection.get() != 3 && r.nDirection.get() != 4) r.nDirection = 4;
  if (e.option) r.bOption = *e.option ? 1 : 0;
  if (e.colours) {
    for (std::size_t i = 0; i < e.colours->size(); ++i) r.clr[i] = (*e.colours)[i] & 0xFFFFFF;
    r.dwColorMask = ColourMask(e.colours->size());
  } else if (slot.colourCount() == 0 && slot.effect() == 8) {
    r.dwColorMask = 0xFF;  // the effect that cycles through every colour
  }
  return EditResult::Stored();
}

EditResult ProfileEditor::SetSingleLight(const MouseLightEdit& e, const MouseLightControls& c) {
  MouseModeBlock& mb = Mode();
  mb.nLedEffect = e.effect;
  MouseLedRecord& r = mb.led[static_cast<std::size_t>(e.effect)];
  // The timing slider of effects 2 and 3 and the period slider of effect 4
  // both land in the effect's speed word.
  if (e.speed) r.nSpeed = *e.speed;
  if (e.brightness) r.nBrightness = *e.brightness;
  if (e.colours)
    for (std::size_t i = 0; i < e.colours->size(); ++i) r.clr[i] = (*e.colours)[i] & 0xFFFFFF;
  if (!c.sub_options.empty()) {
    // Packed options: byte 0 the sub-option, bytes 1 and 2 the two values,
    // written as the sliders show them (4 and 3 stand in for a 0 byte).
    const std::uint32_t old = r.dwOptions.get();
    const std::uint32_t sub = e.sub_option ? static_cast<std::uint32_t>(*e.sub_option) : (old & 0xFF);
    std::uint32_t v1 = (old >> 8) & 0xFF;
    std::uint32_t v2 = (old >> 16) & 0xFF;
    if (v1 == 0) v1 = kSubValue1Default;
    if (v2 == 0) v2 = kSubValue2Default;
    if (e.value1) v1 = static_cast<std::uint32_t>(*e.value1);
    if (e.value2) v2 = static_cast<std::uint32_t>(*e.value2);
    r.dwOptions = sub | v1 << 8 | v2 << 16;
  }
  return EditResult::Stored();
}

EditResult ProfileEditor::SetTwoLight(const MouseLightEdit& e, const MouseLightControls&) {
  MouseModeBlock& mb = Mode();
  const int light1 = e.light == 0 ? e.effect : StoredLightEffect(0);
  const int light2 = e.light == 1 ? e.effect : StoredLightEffect(1);
  mb.nLedEffect = light2 << 16 | light1;
  // Light 1 keeps its values in record 0, light 2 in record 1.
  MouseLedRecord& r = mb.led[static_cast<std::size_t>(e.light)];
  if (e.speed) r.nSpeed = *e.speed;
  if (e.brightness) r.nBrightness = *e.brightness;
  std::uint32_t mask = r.dwColorMask.get();
  if (e.colours) {
    for (std::size_t i = 0; i < e.colours->size(); ++i) r.clr[i] = (*e.colours)[i] & 0xFFFFFF;
    // The page starts from 0xFF and clears the bit of every swatch that is
    // not selected, so bit 7 (no swatch) stays set.
    mask = (0xFFu & ~ColourMask(kFixedPageColours)) | ColourMask(e.colours->size());
  }
  if (e.effect == 0) mask |= 1;  // effect 0 always has its first colour selected
  r.dwColorMask = mask;
  return EditResult::Stored();
}

}  // namespace nimbrel
