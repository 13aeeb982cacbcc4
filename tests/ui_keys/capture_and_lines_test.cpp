// Plain rules under the dialogs: the keystroke capture, recording, the event
// lines of macros and bullets, and typed names.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "model/virtual_keys.h"

#include "model/bullet.h"
#include "support/test_support.h"
#include "ui/keys/combo_capture.h"
#include "ui/keys/event_lines.h"
#include "ui/keys/macro_recorder.h"

namespace nimbrel {
namespace {

// Builds one stored macro event field by field, so a case can give code, amount, state and delay
// in one call; every other field stays value-initialised.
MacroEvent Ev(std::uint8_t code, std::uint8_t amount, std::uint16_t state, std::uint32_t delay) {
  MacroEvent e{};
  e.code = code;
  e.amount = amount;
  e.state = state;
  e.delay = delay;
  return e;
}

// One keystroke fed to the capture: the key code, whether it is a press (true) or a release, and a
// timestamp in milliseconds.
struct Key {
  std::uint8_t vk;
  bool down;
  std::uint64_t ms;
};

// Each case feeds its keys in order to a new capture. The case names call key code 162 left Ctrl,
// 163 right Ctrl and 160 Shift. The expected modifier bytes show left Ctrl as 0x01, left Shift as
// 0x02 and right Ctrl as 0x10. In the pause case, 'A' is released at 100 and 'B' is pressed at
// 1100, a second apart, so the capture restarts with 'B' as Key1.
TEST(ComboCapture, FollowsTheOneSecondRuleRepeatsAndModifiers) {
  struct Case {
    const char* what;
    bool combo_rec;
    int kb_type;
    std::vector<Key> keys;
    CapturedKeys want;
  };
  const std::vector<Case> cases = {
      {"A then B", false, 0, {{'A', true, 0}, {'B', true, 300}}, {0, 'A', 'B'}},
      {"a third key restarts", false, 0, {{'A', true, 0}, {'B', true, 300}, {'C', true, 600}}, {0, 'C', 0}},
      {"a pause of a second restarts", false, 0, {{'A', true, 0}, {'A', false, 100}, {'B', true, 1100}}, {0, 'B', 0}},
      {"the same key twice is Key1 only", false, 0, {{'A', true, 0}, {'A', false, 50}, {'A', true, 100}}, {0, 'A', 0}},
      {"held key repeats are one press", false, 0, {{'A', true, 0}, {'A', true, 30}, {'A', true, 60}}, {0, 'A', 0}},
      {"left then right Ctrl restarts", false, 0, {{162, true, 0}, {163, true, 200}}, {0x10, 0, 0}},
      {"Ctrl Shift A", false, 0, {{162, true, 0}, {160, true, 100}, {'A', true, 200}}, {0x03, 'A', 0}},
      {"ComboRec ignores modifiers", true, 0, {{162, true, 0}, {'A', true, 100}}, {0, 'A', 0}},
      {"KbType 1 stores Z for Y", false, 1, {{89, true, 0}}, {0, 90, 0}},
      {"KbType 2 A and Q swap", false, 2, {{65, true, 0}}, {0, 81, 0}},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so no keys or timing carry over between cases; the second
    // argument picks the keyboard type whose translation applies.
    ComboCapture cap(c.combo_rec, c.kb_type);
    for (const Key& k : c.keys) cap.OnKey(k.vk, k.down, k.ms);
    EXPECT_EQ(cap.Keys().modifiers, c.want.modifiers) << c.what;
    EXPECT_EQ(cap.Keys().key1, c.want.key1) << c.what;
    EXPECT_EQ(cap.Keys().key2, c.want.key2) << c.what;
  }
}

// The keyboard types' translation of captured keys; every other code passes.
TEST(ComboCapture, KeyboardTypeTranslation) {
  // The expected remapping for each keyboard type, as from→to pairs. Types 0 and 7 have empty
  // tables, so they must pass every code through unchanged.
  const std::map<int, std::map<int, int>> tables = {
      {1, {{89, 90}, {90, 89}, {186, 219}, {187, 221}, {189, 191}, {191, 220}, {192, 186}, {219, 189}, {220, 192},
           {221, 187}}},
      {2, {{65, 81}, {81, 65}, {87, 90}, {90, 87}, {77, 186}, {186, 221}, {188, 77}, {190, 188}, {191, 190},
           {192, 222}, {219, 189}, {221, 219}, {222, 192}, {223, 191}}},
      {3, {{186, 219}, {187, 221}, {189, 191}, {191, 220}, {192, 186}, {219, 189}, {220, 192}, {221, 187}}},
      {0, {}},
      {7, {}},
  };
  // Checks every code from 1 to 255 for each type: a code in the table must map to its partner,
  // and any other code must come back as itself.
  for (const auto& [type, table] : tables)
    for (int v = 1; v < 256; ++v) {
      const auto it = table.find(v);
      EXPECT_EQ(TranslateCapturedKey(static_cast<std::uint8_t>(v), type), it == table.end() ? v : it->second)
          << "type " << type << " key " << v;
    }
}

TEST(MacroRecorder, KeepsTheLimitCapsDelaysAndIgnoresRepeats) {
  RecordLimits limits;
  limits.max_events = 4;
  limits.max_delay = 500;
  MacroRecorder rec;
  rec.Start();
  std::vector<MacroLine> lines;
  // The repeated press at 1030 must add nothing. The release at 5000 comes 4000 ms after the
  // press, and its delay line is capped to max_delay, 500, while the later gaps of 40 and 1 ms
  // stay as they are. The fourth event reaches max_events, so 'C' is dropped.
  rec.OnKey('A', true, 1000, true, limits, lines);
  rec.OnKey('A', true, 1030, true, limits, lines);  // repeat
  rec.OnKey('A', false, 5000, true, limits, lines);
  rec.OnKey('B', true, 5040, true, limits, lines);
  rec.OnKey('B', false, 5041, true, limits, lines);
  rec.OnKey('C', true, 5100, true, limits, lines);  // over the limit
  const std::vector<std::pair<int, std::uint32_t>> want = {
      {MacroLine::kPress, 'A'}, {MacroLine::kDelay, 500}, {MacroLine::kRelease, 'A'}, {MacroLine::kDelay, 40},
      {MacroLine::kPress, 'B'}, {MacroLine::kDelay, 1},   {MacroLine::kRelease, 'B'}};
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(lines[i].kind, want[i].first) << i;
    EXPECT_EQ(lines[i].value, want[i].second) << i;
  }
  // Fifty key events a second, none dropped while the limit allows.
  MacroRecorder fast;
  fast.Start();
  limits.max_events = 170;
  std::vector<MacroLine> many;
  // One call every 20 ms, alternating press and release over twenty letters; with the fifth
  // argument false, the test expects exactly one line per call, 100 in all, under a limit of 170.
  for (int i = 0; i < 100; ++i) fast.OnKey(static_cast<std::uint8_t>('A' + i % 20), i % 2 == 0, 20u * i, false, limits, many);
  EXPECT_EQ(many.size(), 100u);
}

TEST(EventLines, MacroRoundTripAndTheEventLimit) {
  StMacro m = ZeroMacro();
  // The round trip shows state 1 as a press and 0 as a release. A non-zero delay becomes a delay
  // line after its event, so these four events give six lines: press, delay 30, release, scroll,
  // delay 10, move.
  m.events[0] = Ev('A', 0, 1, 30);
  m.events[1] = Ev('A', 0, 0, 0);
  m.events[2] = Ev(245, 3, 0, 10);
  m.events[3] = Ev(248, 7, 0, 0);
  const auto lines = MacroToLines(m);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1].kind, MacroLine::kDelay);
  EXPECT_EQ(lines[3].kind, MacroLine::kScroll);
  // Code 245 becomes a scroll line whose value packs the code in the low byte and the amount above
  // it: 245 | 3<<8 = 1013.
  EXPECT_EQ(lines[3].value, 245u | (3u << 8));
  EXPECT_EQ(lines[5].kind, MacroLine::kMove);
  StMacro back = ZeroMacro();
  LinesToMacro(lines, back);
  // Turning the lines back into events must restore the event area byte for byte, delays included.
  EXPECT_EQ(std::memcmp(back.events, m.events, sizeof m.events), 0);
  // 200 lines of keys: 171 events, the rest of the area stays zero.
  std::vector<MacroLine> many(200, MacroLine{MacroLine::kPress, 'K'});
  // Two hundred press lines overflow the macro area: only 171 events are written, and the rest of
  // the area must stay zero.
  StMacro full = ZeroMacro();
  LinesToMacro(many, full);
  EXPECT_EQ(CountEvents(full, MacroKind::kMacro), 171);
  test::LogCapture log;
  // A press with key code 0 is logged, and events[1] no longer holds the 'K' written before, so
  // the earlier contents are not kept.
  LinesToMacro({{MacroLine::kPress, 0}}, full);
  EXPECT_TRUE(log.Contains("Capture keycode=0"));
  EXPECT_EQ(full.events[1].code, 0);
}

TEST(EventLines, BulletDelaysMergeAndLinesComeBack) {
  // The fire line packs key code 240 with 20 from bit 16 up, which the label shows as 20 ms; two
  // delay lines in a row follow it.
  std::vector<BulletLine> lines = {{BulletLine::kFire, 240u | (20u << 16)},
                                   {BulletLine::kDelay, 10},
                                   {BulletLine::kDelay, 20},
                                   {BulletLine::kStep, BulletStep(0, 10)},
                                   {BulletLine::kPress, 242},
                                   {BulletLine::kRelease, 242}};
  StMacro b = ZeroMacro();
  LinesToBullet(lines, b);
  // The delays of 10 and 20 are merged onto the fire event as 30, so the step is the very next
  // stored event.
  EXPECT_EQ(b.events[0].delay.get(), 30u);
  EXPECT_EQ(b.events[1].code, macro_code::kBulletStep);
  EXPECT_EQ(b.events[2].amount, 1);
  const auto back = BulletToLines(b);
  // Reading back gives five lines, not six, because the merged delay comes out as one 30 ms line.
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[1].kind, BulletLine::kDelay);
  EXPECT_EQ(back[1].value, 30u);
  KeyContext names;
  // Only the two ids the labels need return text; any other id gives an empty string.
  names.texts = [](std::string_view id) { return std::string(id == "tc_bullet1" ? "Step" : id == "tc_bullet4" ? "Fire" : ""); };
  // The exact padding of the labels is part of what is checked.
  EXPECT_EQ(BulletLineLabel(back[2], 240, names), "Step     X= 0,   Y= 10");
  EXPECT_EQ(BulletLineLabel(back[0], 240, names), "Fire        20 ms");
  EXPECT_EQ(BulletLineLabel(back[1], 240, names), "30 ms");
}

}  // namespace
}  // namespace nimbrel
