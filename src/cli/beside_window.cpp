#include "cli/beside_window.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <sstream>
#include <thread>

#include "cli/app_session.h"
#include "cli/cli_prompts.h"
#include "platform/instance_lock.h"

namespace nimbrel::cli {

namespace {

// Sub-commands that only read: they run here even beside a window.
bool ReadOnly(const std::string& command, const std::string& sub) {
  if (command == "profile") return sub == "export";
  if (command == "key" || command == "dpi" || command == "light") return sub == "list";
  if (command == "keycfg") return sub == "export";
  if (command == "macro" || command == "bullet") return sub == "show";
  if (command == "reapply") return sub == "status";
  return false;
}

std::string Canonical(const std::filesystem::path& p) {
  std::error_code ec;
  const auto c = std::filesystem::weakly_canonical(p, ec);
  return (ec ? p : c).string();
}

std::string Words(const Invocation& inv) {
  std::string words = "nimbrelctl " + inv.command;
  if (!inv.args.empty()) words += " " + inv.args.front();
  return words;
}

}  // namespace

bool ChangesStoresOrDevices(const Invocation& inv) {
  static const char* const kCommands[] = {"apply", "profile", "key",   "dpi",  "rate",    "pointer", "lod",
                                          "debounce", "light", "mode", "kb",   "pad",     "keycfg",  "macro",
                                          "bullet", "reapply", "devices", "monitor"};
  if (AsksHelp(inv)) return false;
  if (std::none_of(std::begin(kCommands), std::end(kCommands), [&](const char* c) { return inv.command == c; }))
    return false;
  const std::string sub = inv.args.empty() ? std::string() : inv.args.front();
  // "kb key list" reads.
  if (inv.command == "kb" && sub == "key" && inv.args.size() > 1 && inv.args[1] == "list") return false;
  return !ReadOnly(inv.command, sub);
}

BesideWindow::BesideWindow(Invocation& inv) : inv_(inv) {}
BesideWindow::~BesideWindow() = default;

std::optional<int> BesideWindow::Forward() {
  if (inv_.host != nullptr || !ChangesStoresOrDevices(inv_)) return std::nullopt;
  // The instance name and the folders come from the product data, as the
  // window finds them. A start-up that fails is left to the command, which
  // says why in its own words.
  std::ostringstream quiet;
  Invocation probe = inv_;
  probe.err = &quiet;
  probe.options.verbose = false;
  CliPrompts prompts(quiet);
  const auto session = AppSession::Open(probe, prompts);
  if (!session || session->app().instance_name().empty()) return std::nullopt;
  const CNimbrelApp& app = session->app();
  const std::string& name = app.instance_name();

  lock_ = std::make_unique<FileInstanceLock>(std::filesystem::path(), "command", Words(inv_));
  std::ostream& err = *inv_.err;
  const auto now = std::chrono::steady_clock::now();
  const auto give_up = now + std::chrono::seconds(5);
  // A holder that has only just taken the lock listens a moment later, and
  // one that has just let it go no longer does: both are tried again.
  const auto answer_deadline = now + std::chrono::seconds(2);
  for (;;) {
    const InstanceLock::Result r = lock_->TryAcquire(name);
    if (r != InstanceLock::Result::kAlreadyRunning) return std::nullopt;  // held, or no lock to be had
    std::string why;
    const auto who = lock_->Ask(name, InstanceMessage{InstanceKind::kWho, {}}, 2000, &why);
    if (!who && std::chrono::steady_clock::now() < answer_deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (!who || who->kind != InstanceKind::kOk || who->fields.size() != 3) {
      err << "nimbrelctl: another program holds the instance lock of " << name << " and does not answer (" << why
          << "); nothing was done\n";
      return 1;
    }
    // Another command of the command line: the store lock puts the two
    // one after the other.
    if (who->fields[0] != "window") return std::nullopt;
    const std::string& pid = who->fields[1];
    if (inv_.command == "monitor") {
      err << "nimbrelctl: the window (pid " << pid << ") holds the devices and shows their events; monitor "
             "cannot run beside it\n";
      return 1;
    }
    if (inv_.options.trace) {
      err << "nimbrelctl: the window (pid " << pid << ") carries this command out on its devices; --trace cannot "
             "be given here (start the window with --trace to record the transfers)\n";
      return 2;
    }
    RunRequest request;
    request.product_dir = Canonical(app.szExeDir());
    request.data_dir = Canonical(app.szDataDir());
    request.simulate = inv_.options.simulate;
    request.json = inv_.options.json;
    request.argv.push_back(inv_.command);
    request.argv.insert(request.argv.end(), inv_.args.begin(), inv_.args.end());
    const auto reply = lock_->Ask(name, EncodeRunRequest(request), kForwardReplyTimeoutMs, &why);
    if (!reply) {
      err << "nimbrelctl: the window (pid " << pid << ") did not answer (" << why
          << "); the command may or may not have been carried out\n";
      return 1;
    }
    if (const auto done = DecodeRunReply(*reply)) {
      *inv_.out << done->out;
      err << done->err;
      inv_.out->flush();
      return done->exit_code;
    }
    const std::string reason = reply->fields.empty() ? std::string("no reason given") : reply->fields.front();
    if (reply->kind == InstanceKind::kBusy && reason == "the window is still starting" &&
        std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    err << "nimbrelctl: the window (pid " << pid << ") " << (reply->kind == InstanceKind::kBusy ? "is busy: " : "refused: ")
        << reason << "; nothing was done\n";
    return 1;
  }
}

}  // namespace nimbrel::cli
