// nimbrelctl kb light / kb group / pad light: the keyboard and pad lighting
// pages' changes through the profile editor.
#include <ostream>
#include <string>

#include "cli/cli.h"
#include "cli/edit_session.h"

namespace nimbrel::cli {
namespace {

int RunKb(Invocation& inv) {
  if (inv.args.size() < 2) {
    *inv.err << "nimbrelctl: usage: kb light set EFFECT [--speed N] [--brightness N] [--direction 1|2] [--option on|off] [--colour RRGGBB] | kb group G\n";
    return 2;
  }
  const std::string sub = inv.args[0];
  inv.args.erase(inv.args.begin());
  auto speed = TakeOption(inv.args, "--speed");
  auto bright = TakeOption(inv.args, "--brightness");
  auto dir = TakeOption(inv.args, "--direction");
  auto option = TakeOption(inv.args, "--option");
  auto colour = TakeOption(inv.args, "--colour");
  EditSession s(inv);
  if (!s.ok()) return 1;
  if (sub == "group" && inv.args.size() == 1) {
    auto g = ParseIntIn(inv.args[0], 1, kProfileColourGroups);
    if (!g) return s.Refuse("the colour group must be a number from 1");
    return s.Finish(s.editor().SelectColourGroup(*g - 1));
  }
  if (sub != "light" || inv.args.size() != 2 || inv.args[0] != "set") return s.Refuse("unknown kb command");
  KbLightEdit e;
  e.effect = ParseIntIn(inv.args[1], 0, kProfileKbEffects - 1);
  if (!e.effect) return s.Refuse("the effect is a number 0 to " + std::to_string(kProfileKbEffects - 1));
  if (speed && !(e.speed = ParseIntIn(*speed, 1, 255))) return s.Refuse("bad speed");
  if (bright && !(e.brightness = ParseIntIn(*bright, 1, 255))) return s.Refuse("bad brightness");
  if (dir && !(e.direction = ParseIntIn(*dir, 1, 2))) return s.Refuse("the direction is 1 or 2");
  if (option && !(e.option = ParseOnOff(*option))) return s.Refuse("use --option on or off");
  if (colour && !(e.colour = ParseColour(*colour))) return s.Refuse("colours are given as RRGGBB");
  return s.Finish(s.editor().SetKeyboardLight(e));
}

int RunPad(Invocation& inv) {
  auto speed = TakeOption(inv.args, "--speed");
  auto bright = TakeOption(inv.args, "--brightness");
  auto dir = TakeOption(inv.args, "--direction");
  auto colours = TakeOption(inv.args, "--colours");
  EditSession s(inv);
  if (!s.ok()) return 1;
  if (inv.args.size() != 3 || inv.args[0] != "light" || inv.args[1] != "set")
    return s.Refuse("usage: pad light set EFFECT [--speed 1..3] [--brightness 20|50|70|100] [--direction cw|ccw] [--colours RRGGBB,...]");
  PadLightEdit e;
  auto eff = ParseIntIn(inv.args[2], 0, kPadEffects - 1);
  if (!eff) return s.Refuse("the pad effect is 0 to " + std::to_string(kPadEffects - 1));
  e.effect = *eff;
  if (speed && !(e.speed = ParseIntIn(*speed, 1, 3))) return s.Refuse("the speed must be 1 to 3");
  if (bright) {
    // The brightness steps are held as hexadecimal-coded percentages.
    const std::pair<const char*, int> steps[] = {{"20", 0x20}, {"50", 0x50}, {"70", 0x70}, {"100", 0x100}};
    for (const auto& [t, v] : steps)
      if (*bright == t) e.brightness = v;
    if (!e.brightness) return s.Refuse("the brightness must be 20, 50, 70 or 100");
  }
  if (dir) {
    if (*dir != "cw" && *dir != "ccw") return s.Refuse("the direction is cw or ccw");
    e.clockwise = *dir == "cw";
  }
  if (colours && !(e.colours = ParseColours(*colours))) return s.Refuse("colours are given as RRGGBB,RRGGBB,...");
  return s.Finish(s.editor().SetPadLight(e));
}

}  // namespace

NIMBREL_COMMAND("kb", "kb light set EFFECT [--speed N] [--brightness N] [--direction 1|2] [--option on|off] [--colour RRGGBB] | kb group G  [--apply]", RunKb);
NIMBREL_COMMAND("pad", "pad light set EFFECT [--speed N] [--brightness 20|50|70|100] [--direction cw|ccw] [--colours RRGGBB,...]  [--apply]", RunPad);

}  // namespace nimbrel::cli
