// nimbrelctl check [DATA_DIR] [--rule FILE]: for product integrators. Loads
// a product data folder as the program would and lists, per file, every
// finding: the load's messages, skin files a window needs but no skin has,
// texts missing or empty per language, mark maps of another size than their
// picture, key rectangles outside their picture, keys no reader knows, and
// device ids the installed udev rule does not cover. Exit 0 when clean, 1
// with findings.
#include <map>
#include <ostream>

#include "cli/cli.h"
#include "cli/data_check.h"
#include "cli/json_writer.h"
#include "platform/folders.h"
#include "platform/udev_rule.h"

namespace nimbrel::cli {
namespace {

// udev's own folders first (/etc overrides the rest), then the folder of an
// installation beside this program (a --prefix install), then the system's.
std::vector<std::filesystem::path> RuleFolders() {
  std::vector<std::filesystem::path> folders = UdevRuleFolders();
  if (const auto exe = ExecutableDir()) folders.insert(folders.begin() + 2, *exe / ".." / "lib" / "udev" / "rules.d");
  return folders;
}

void WriteText(std::ostream& out, const CheckReport& report) {
  out << "Checked " << report.data_dir.string() << "\n";
  out << "udev rule: " << (report.rule.empty() ? std::string("(none found)") : report.rule.string()) << "\n";
  // Grouped by file, in the order the files first come up.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const CheckFinding*>> by_file;
  for (const CheckFinding& f : report.findings) {
    if (!by_file.count(f.file)) order.push_back(f.file);
    by_file[f.file].push_back(&f);
  }
  for (const std::string& file : order) {
    out << "\n" << file << "\n";
    for (const CheckFinding* f : by_file[file]) out << "  " << f->kind << ": " << f->text << "\n";
  }
  if (report.findings.empty()) {
    out << "No findings.\n";
  } else {
    out << "\n" << report.findings.size() << (report.findings.size() == 1 ? " finding" : " findings") << " in "
        << order.size() << (order.size() == 1 ? " file" : " files") << ".\n";
  }
}

void WriteJson(std::ostream& out, const CheckReport& report) {
  JsonWriter w(out);
  w.BeginObject()
      .Field("dataDir", report.data_dir.string())
      .Field("udevRule", report.rule.string())
      .Field("clean", report.findings.empty())
      .Key("findings")
      .BeginArray();
  for (const CheckFinding& f : report.findings)
    w.BeginObject().Field("file", f.file).Field("kind", f.kind).Field("text", f.text).EndObject();
  w.EndArray().EndObject();
}

int RunCheck(Invocation& inv) {
  CheckOptions options;
  if (auto rule = TakeOption(inv.args, "--rule")) {
    options.rule = *rule;
  } else {
    for (const auto& a : inv.args)
      if (a == "--rule") {
        *inv.err << "nimbrelctl: check: --rule needs a file\n";
        return 2;
      }
  }
  for (const auto& a : inv.args)
    if (a.starts_with("--")) {
      *inv.err << "nimbrelctl: check: unknown option " << a << "\n";
      return 2;
    }
  if (inv.args.size() > 1) {
    *inv.err << "nimbrelctl: check takes one data folder\n";
    return 2;
  }
  std::filesystem::path dir;
  if (!inv.args.empty()) {
    dir = inv.args[0];
  } else if (inv.options.data_dir) {
    dir = *inv.options.data_dir;
  } else if (auto found = FindProductDataDir(std::nullopt)) {
    dir = *found;
  } else {
    *inv.err << "nimbrelctl: check: no product data folder found (give DATA_DIR)\n";
    return 2;
  }
  options.rule_folders = RuleFolders();
  const CheckReport report = CheckProductData(dir, options);
  if (inv.options.json) {
    WriteJson(*inv.out, report);
  } else {
    WriteText(*inv.out, report);
  }
  return report.findings.empty() ? 0 : 1;
}

}  // namespace

NIMBREL_COMMAND("check",
                "check [DATA_DIR] [--rule FILE]    find what a product data folder lacks (exit 1 with findings)",
                RunCheck);

}  // namespace nimbrel::cli
