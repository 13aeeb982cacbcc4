// nimbrelctl bullets | bullet make|show|delete: recoil patterns from the
// command line, made by the same generator as the new-bullet dialog.
#include "base/pacer.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "cli/macro_session.h"
#include "model/bullet.h"
#include "model/time_id.h"

namespace nimbrel::cli {

namespace {

// Takes no arguments and lists the bullet folder's tree; a session that cannot be opened ends with
// 1.
int Bullets(Invocation& inv) {
  CliPrompts prompts(*inv.err);
  if (!inv.args.empty()) {
    *inv.err << "usage: nimbrelctl bullets\n";
    return 2;
  }
  auto s = OpenMacroSession(inv, prompts);
  return s ? ListMacroTree(*s, MacroKind::kBullet, inv) : 1;
}

constexpr const char* kMakeUsage = "usage: nimbrelctl bullet make [GROUP/]NAME COUNT HOLD DELAY X Y [--once]\n";

// --once may stand anywhere. The six words left are the name and five numbers, each decimal or 0x
// hex.
int MakeBulletCommand(Invocation& inv, std::vector<std::string> args) {
  const bool once = TakeFlag(args, "--once");
  if (args.size() != 6) {
    *inv.err << kMakeUsage;
    return 2;
  }
  std::vector<long long> n;
  for (std::size_t i = 1; i < 6; ++i) {
    const auto v = ParseNumber(args[i]);
    if (!v) {
      *inv.err << "nimbrelctl: not a number: " << args[i] << "\n" << kMakeUsage;
      return 2;
    }
    n.push_back(*v);
  }
  long long count = n[0], hold = n[1], delay = n[2];
  const long long x = n[3], y = n[4];
  // A step outside -127 to 127 is refused with 1 rather than stored as something else.
  if (x < -127 || x > 127 || y < -127 || y > 127) {
    *inv.err << "nimbrelctl: X and Y must be -127 to 127\n";
    return 1;
  }
  // The new-bullet dialog's rules: the count is held to 56 shots (85 firing
  // once) as it is typed, a hold or step delay below 1 becomes 10. The
  // record holds the hold time in 16 bits and the delay in 32. Each value
  // stored other than given is said.
  const long long max_count = once ? 85 : 56;
  if (count < 1) {
    *inv.err << "nimbrelctl: COUNT must be 1 to " << max_count << "\n";
    return 1;
  }
  std::vector<std::string> notes;
  // Replaces v with its stored value and records a note only when the two differ. Example: HOLD 0
  // gives the note "...: 0 is stored as 10." and hold becomes 10; COUNT 60 without --once becomes
  // 56.
  auto held = [&](long long& v, long long stored, const std::string& rule) {
    if (stored == v) return;
    notes.push_back(rule + ": " + std::to_string(v) + " is stored as " + std::to_string(stored) + ".");
    v = stored;
  };
  held(count, std::min(count, max_count), "COUNT is 1 to " + std::to_string(max_count));
  held(hold, hold < 1 ? 10 : std::min(hold, 65535LL), "HOLD is 1 to 65535 ms (below 1: 10)");
  held(delay, delay < 1 ? 10 : std::min(delay, 0xFFFFFFFFLL), "DELAY is 1 to 4294967295 ms (below 1: 10)");
  // The notes are printed before the session opens, so they appear even when the record is then
  // not stored.
  for (const std::string& n : notes) *inv.out << n << "\n";

  CliPrompts prompts(*inv.err);
  auto s = OpenMacroSession(inv, prompts);
  if (!s) return 1;
  SimpleMacroTree tree = s->Tree(MacroKind::kBullet);
  // args[0] may carry a group before a slash; when no place can be had for the record, the command
  // ends with 1.
  const auto place = PlaceNewRecord(*s, MacroKind::kBullet, tree, args[0], prompts);
  if (!place) return 1;
  RealPacer pacer;
  LocalClock clock;
  TimeIdMaker ids(pacer, clock);
  // The casts cannot narrow: count is at most 85, hold at most 65535, delay at most 4294967295,
  // and x and y lie within -127 to 127.
  const StMacro record =
      MakeBullet(static_cast<int>(count), place->name, static_cast<std::uint16_t>(hold),
                 static_cast<std::uint32_t>(delay), BulletStep(static_cast<int>(x), static_cast<int>(y)), once, ids,
                 s->library.bullets);
  return StoreNewRecord(*s, MacroKind::kBullet, tree, *place, record, inv, prompts);
}

int Bullet(Invocation& inv) {
  std::vector<std::string> args = inv.args;
  // No arguments give an empty sub-command, which falls through to the usage with 2.
  const std::string sub = args.empty() ? "" : args.front();
  if (!args.empty()) args.erase(args.begin());
  if (sub == "make") return MakeBulletCommand(inv, args);
  // show and delete take exactly one name; any other shape also ends in the usage.
  if ((sub == "show" || sub == "delete") && args.size() == 1) {
    CliPrompts prompts(*inv.err);
    auto s = OpenMacroSession(inv, prompts);
    if (!s) return 1;
    return sub == "show" ? ShowMacro(*s, MacroKind::kBullet, args[0], inv)
                         : DeleteMacro(*s, MacroKind::kBullet, args[0], inv, prompts);
  }
  *inv.err << "usage: nimbrelctl bullet make NAME COUNT HOLD DELAY X Y [--once] | show NAME | delete NAME\n";
  return 2;
}

}  // namespace

NIMBREL_COMMAND("bullets", "bullets                         list the bullet folder", Bullets);
NIMBREL_COMMAND("bullet", "bullet make NAME COUNT HOLD DELAY X Y [--once] | show NAME | delete NAME", Bullet);

}  // namespace nimbrel::cli
