// Golden traces: every transfer, wait, progress value, log line, message and
// exit code of the device operations, recorded once and compared line by line
// on every run. Changes to the shape of the code must leave them equal.
//
// Each product folder runs a list of nimbrelctl commands against the virtual
// devices in one per-user folder; each command's result is one section of
// tests/golden/traces/<product>.txt. After an intended change of what devices
// see, write the files anew with NIMBREL_GOLDEN_UPDATE=1 and review the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "cli/cli.h"
#include "cli/cli_test_util.h"
#include "support/combo_product.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

namespace fs = std::filesystem;
using Command = std::vector<std::string>;

// The mouse's own commands: edits sent at once, then full and quiet applies.
std::vector<Command> MouseCommands() {
  std::vector<Command> c = {
      {"devices"},
      {"apply"},
      {"macro", "new", "Build", "down B 50", "up B 20"},
      {"key", "set", "4", "macro", "Build", "--apply"},
      {"key", "set", "5", "keys", "Ctrl+Shift+A", "--apply"},
      {"key", "set", "6", "fire", "middle", "2", "10", "--apply"},
      {"key", "set", "7", "snipe", "--apply"},
      {"key", "set", "8", "gun", "m4", "1", "--colour", "00FF00", "--apply"},
      {"dpi", "set", "2", "1600", "--colour", "00FF00", "--apply"},
      {"dpi", "current", "2", "--apply"},
      {"rate", "set", "500", "--apply"},
      {"pointer", "set", "--speed", "10", "--apply"},
      {"lod", "set", "2", "--apply"},
      {"debounce", "set", "4", "--apply"},
      {"light", "set", "2", "--speed", "3", "--colours", "FF0000,00FF00", "--apply"},
      {"light", "set", "2", "--light", "2", "--speed", "3", "--apply"},
      {"key", "mode", "1", "--apply"},
      {"mode", "set", "2", "--send"},
      {"key", "set", "4", "macro", "Build", "--apply"},
      {"apply", "--device", "mouse"},
  };
  for (const char* flags : {"0x1", "0x2", "0x3", "0x8", "0x20", "0x40", "0x8001", "0x8002", "0x806b"})
    c.push_back({"apply", "--device", "mouse", "--flags", flags});
  c.push_back({"apply", "--device", "mouse", "--reset"});
  return c;
}

std::vector<Command> KeyboardAndPadCommands() {
  std::vector<Command> c = {
      {"kb", "key", "set", "Q", "macro", "Build", "--apply"},
      {"kb", "key", "set", "Esc", "keys", "Ctrl+Shift+Z", "--apply"},
      {"kb", "key", "set", "--layer", "fn", "F1", "media", "mute", "--apply"},
      {"kb", "light", "set", "2", "--speed", "2", "--colour", "00FF00", "--apply"},
      {"kb", "group", "2", "--apply"},
      {"pad", "light", "set", "3", "--speed", "2", "--direction", "cw", "--colours", "FF0000,00FF00", "--apply"},
      {"apply", "--device", "keyboard"},
      {"apply", "--device", "pad"},
  };
  for (const char* flags : {"0x1", "0x2", "0x4", "0x6", "0x10", "0x12", "0x8017"})
    c.push_back({"apply", "--device", "keyboard", "--flags", flags});
  for (const char* flags : {"0x1", "0x2", "0x8002"}) c.push_back({"apply", "--device", "pad", "--flags", flags});
  c.push_back({"apply"});
  c.push_back({"apply", "--reset"});
  return c;
}

// A monitor script is written beside the per-user folder; "@script" in a
// command stands for its path.
struct Product {
  std::string name;
  // cfg.ini lines put in place of the bundled ones (key=value in a section).
  std::vector<std::pair<std::string, std::string>> cfg;
  bool combo = false;
  bool keyboard_and_pad = false;
  std::string script;
};

const char* const kMouseScript =
    "press dpi\nwait 30\npress dpi\nwait 30\npress mode\nwait 30\npress rate\nwait 30\n"
    "dpi 3\nwait 30\nmode 1\nwait 30\nrate 2\nwait 30\nunplug mouse\nwait 30\nplug mouse\nwait 200\n";

std::vector<Product> Products() {
  const std::string all_devices =
      std::string(kMouseScript) + "unplug keyboard\nwait 30\nplug keyboard\nwait 200\nunplug pad\nwait 30\nplug pad\nwait 200\n";
  return {
      {"bundled", {}, false, true, all_devices},
      {"combo", {}, true, false,
       "switch key 2\nwait 100\nswitch key 3\nwait 100\nswitch key 1\nwait 100\npress dpi\nwait 50\n"},
      {"mouse-fw2", {{"MS", "MsFw=2"}}, false, false, kMouseScript},
      {"mouse-fw3", {{"MS", "MsFw=3"}}, false, false, kMouseScript},
      {"mouse-fw17", {{"MS", "MsFw=17"}}, false, false, kMouseScript},
      {"mouse-fw18", {{"MS", "MsFw=18"}}, false, false, kMouseScript},
      {"mouse-fw274", {{"MS", "MsFw=274"}}, false, false, kMouseScript},
      {"mouse-fw513", {{"MS", "MsFw=513"}}, false, false, kMouseScript},
      {"mouse-fw769", {{"MS", "MsFw=769"}}, false, false, kMouseScript},
      {"mouse-fw771", {{"MS", "MsFw=771"}}, false, false, kMouseScript},
      {"mouse-lod0-nosys", {{"MS", "LODType=0"}, {"MS", "ShowSYS=0"}, {"MS", "DebounceUi="}}, false, false,
       kMouseScript},
  };
}

std::string ReadText(const fs::path& path) {
  const auto bytes = ReadWholeFile(path).value_or(std::vector<std::uint8_t>{});
  return std::string(bytes.begin(), bytes.end());
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Sets key=value in [section] of cfg.ini, adding it when absent; MsFw and its
// kin live in the general section, so a key is replaced wherever it stands.
std::string EditCfg(std::string cfg, const std::string& section, const std::string& line) {
  const std::string key = line.substr(0, line.find('=') + 1);
  const std::size_t sec = cfg.find("[" + section + "]\n");
  std::size_t at = cfg.find("\n" + key);
  if (at != std::string::npos) {
    const std::size_t end = cfg.find('\n', at + 1);
    cfg.replace(at + 1, end - at - 1, line);
  } else if (sec != std::string::npos) {
    cfg.insert(sec + section.size() + 3, line + "\n");
  }
  return cfg;
}

fs::path WriteProduct(const Product& p, const fs::path& dir) {
  fs::path product = p.combo ? test::WriteComboProduct(dir) : dir / "product";
  if (!p.combo) {
    fs::create_directories(product);
    for (const fs::directory_entry& entry : fs::directory_iterator(test::SourceDir() / "data")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("skins", 0) != 0) fs::copy(entry.path(), product / name, fs::copy_options::recursive);
    }
  }
  std::string cfg = ReadText(product / "cfg.ini");
  for (const auto& [section, line] : p.cfg) cfg = EditCfg(cfg, section, line);
  std::ofstream(product / "cfg.ini", std::ios::binary | std::ios::trunc) << cfg;
  return product;
}

// Long runs of zero bytes in a report are written as their count, so that
// the files stay readable; every other byte stands as sent.
std::string FoldZeros(const std::string& line) {
  const std::size_t space = line.rfind(' ');
  if (line.rfind("WAIT", 0) == 0 || space == std::string::npos) return line;
  const std::string hex = line.substr(space + 1);
  std::string out = line.substr(0, space + 1);
  for (std::size_t i = 0; i < hex.size();) {
    std::size_t run = i;
    while (run + 1 < hex.size() && hex[run] == '0' && hex[run + 1] == '0') run += 2;
    if ((run - i) / 2 >= 16) {
      out += "[" + std::to_string((run - i) / 2) + "x00]";
      i = run;
    } else {
      out += hex.substr(i, 2);
      i += 2;
    }
  }
  return out;
}

// What differs from run to run: the start-up's log line names the date and
// hour it ran ("Launch 2026-12-13:8H, ..."), macro ids are made from the time
// of day, a window handle is an address, and whether a monitor's input report
// was there at once depends on the threads' timing.
std::string Unvarying(const std::string& text, bool monitor) {
  static const std::regex time_id("0x00[0-9a-fA-F]{6}\\b");
  static const std::regex made_id("id=0x[0-9a-f]+");
  static const std::regex window("hWnd=0x[0-9a-f]+");
  static const std::regex read_at_once("^2 Buffer=");
  static const std::regex launch("^Launch [0-9]+-[0-9]+-[0-9]+:[0-9]+H");
  std::string out = std::regex_replace(text, time_id, "0x<time id>");
  out = std::regex_replace(out, made_id, "id=<time id>");
  out = std::regex_replace(out, window, "hWnd=<window>");
  out = std::regex_replace(out, launch, "Launch <date>:<hour>H");
  if (monitor) out = std::regex_replace(out, read_at_once, "Buffer=");
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A monitor runs threads of its own for each device: the order of events of
// one device is fixed, the interleaving of devices is not. Its trace is told
// device by device, and its waits and log lines as sorted lists.
std::vector<std::string> ByDevice(const std::vector<std::string>& trace) {
  std::map<std::string, std::vector<std::string>> devices;
  std::vector<std::string> waits;
  for (const std::string& line : trace) {
    std::istringstream words(line);
    std::string kind, id;
    words >> kind;
    if (kind == "FAIL") words >> id;
    if (kind == "WAIT" || !(words >> id)) {
      waits.push_back(line);
      continue;
    }
    devices[id].push_back(line);
  }
  std::vector<std::string> out;
  for (const auto& [id, lines] : devices) {
    out.push_back("device " + id);
    out.insert(out.end(), lines.begin(), lines.end());
  }
  std::sort(waits.begin(), waits.end());
  out.push_back("waits");
  out.insert(out.end(), waits.begin(), waits.end());
  return out;
}

std::string Record(const Product& p) {
  test::TempDir dir;
  const fs::path product = WriteProduct(p, dir.path());
  const fs::path home = dir.path() / "home";
  const fs::path script = dir.path() / "script.txt";
  std::ofstream(script, std::ios::binary) << p.script;
  std::vector<Command> commands = MouseCommands();
  if (p.keyboard_and_pad) {
    const auto more = KeyboardAndPadCommands();
    commands.insert(commands.end(), more.begin(), more.end());
  }
  commands.push_back({"monitor", "--script", "@script", "--seconds", "1"});

  std::ostringstream golden;
  for (const Command& command : commands) {
    const fs::path trace = dir.path() / "trace.txt";
    fs::remove(trace);
    Command args = {"--data-dir", product.string(), "--simulate", "--trace", trace.string()};
    for (const std::string& a : command) args.push_back(a == "@script" ? script.string() : a);
    std::vector<std::string> log;
    CtlResult r;
    {
      test::LogCapture capture;
      r = RunCtl(home, args);
      log = capture.lines();
    }
    const bool monitor = command.front() == "monitor";
    std::string title;
    for (const std::string& a : command) title += " " + a;
    golden << "=== nimbrelctl" << title << "\nexit " << r.rc << "\n";
    auto clean = [&](std::string text) {
      text = Unvarying(text, monitor);
      ReplaceAll(text, home.string(), "$HOME");
      ReplaceAll(text, product.string(), "$DATA");
      ReplaceAll(text, dir.path().string(), "$TMP");
      ReplaceAll(text, "\r", "<CR>\n");
      return text;
    };
    // A monitor's lines come from several threads: compared as sorted lists.
    auto told = [&](const std::string& text) {
      std::vector<std::string> lines = Lines(clean(text));
      if (monitor) std::sort(lines.begin(), lines.end());
      return lines;
    };
    for (const std::string& line : told(r.out)) golden << "out " << line << "\n";
    for (const std::string& line : told(r.err)) golden << "err " << line << "\n";
    std::vector<std::string> log_lines;
    for (const std::string& text : log)
      for (const std::string& line : Lines(clean(text))) log_lines.push_back(line);
    if (monitor) std::sort(log_lines.begin(), log_lines.end());
    for (const std::string& line : log_lines) golden << "log " << line << "\n";
    std::vector<std::string> lines = Lines(ReadText(trace));
    if (monitor) lines = ByDevice(lines);
    for (const std::string& line : lines) golden << FoldZeros(line) << "\n";
  }
  return golden.str();
}

fs::path GoldenFile(const std::string& product) {
  return test::SourceDir() / "tests" / "golden" / "traces" / (product + ".txt");
}

class GoldenTrace : public testing::TestWithParam<Product> {};

TEST_P(GoldenTrace, EqualsTheRecordedOne) {
  const Product& p = GetParam();
  const std::string actual = Record(p);
  const fs::path file = GoldenFile(p.name);
  if (const char* update = std::getenv("NIMBREL_GOLDEN_UPDATE"); update && std::string(update) == "1") {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << actual;
    GTEST_SKIP() << "written " << file;
  }
  ASSERT_TRUE(fs::exists(file)) << file << " is missing; record it with NIMBREL_GOLDEN_UPDATE=1";
  const std::vector<std::string> want = Lines(ReadText(file));
  const std::vector<std::string> got = Lines(actual);
  std::string section;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "(end)";
    const std::string g = i < got.size() ? got[i] : "(end)";
    if (w.rfind("=== ", 0) == 0) section = w;
    ASSERT_EQ(w, g) << "line " << i + 1 << " of " << file.filename() << ", in " << section;
  }
}

INSTANTIATE_TEST_SUITE_P(Products, GoldenTrace, testing::ValuesIn(Products()),
                         [](const testing::TestParamInfo<Product>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace nimbrel::cli
