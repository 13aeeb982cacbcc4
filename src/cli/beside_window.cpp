#include "cli/beside_window.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>

#include "app/nimbrel_app.h"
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
  // The command and its sub-command ("nimbrelctl dpi set"), for a window
  // that waits for it.
  std::string words = "nimbrelctl " + inv.command;
  if (!inv.given_args.empty() && inv.given_args.front().rfind("-", 0) != 0) words += " " + inv.given_args.front();
  return words;
}

// The command and its arguments as the window is to run them: the window
// has another working folder, so file names become absolute, and it has no
// standard input of this terminal. None (printed) when a file is standard
// input.
std::optional<std::vector<std::string>> ArgumentsForTheWindow(const Invocation& inv, std::ostream& err) {
  std::vector<std::string> argv = {inv.command};
  argv.insert(argv.end(), inv.given_args.begin(), inv.given_args.end());
  auto absolute = [](std::string& file) {
    std::error_code ec;
    if (!file.empty() && file != "-") file = std::filesystem::absolute(file, ec).string();
  };
  const std::string sub = argv.size() > 1 ? argv[1] : std::string();
  if ((inv.command == "profile" || inv.command == "keycfg") && sub == "import" && argv.size() > 2) absolute(argv[2]);
  for (std::size_t i = 1; i + 1 < argv.size(); ++i) {
    if (argv[i] != "--from") continue;
    if (argv[i + 1] == "-") {
      err << "nimbrelctl: the window carries this command out and cannot read this terminal: give the events "
             "in a file (--from FILE) or as words\n";
      return std::nullopt;
    }
    absolute(argv[i + 1]);
  }
  return argv;
}

}  // namespace

bool ChangesStoresOrDevices(const Invocation& inv) {
  static const char* const kCommands[] = {"apply", "profile", "key",   "dpi",  "rate",    "pointer", "lod",
                                          "debounce", "light", "mode", "kb",   "pad",     "keycfg",  "macro",
                                          "bullet", "reapply", "devices", "monitor"};
  if (AsksHelp(inv)) return false;
  if (std::none_of(std::begin(kCommands), std::end(kCommands), [&](const char* c) { return inv.command == c; }))
    return false;
  // Main keeps the arguments as given; a command has taken its options out
  // of args by the time its start-up asks.
  const std::vector<std::string>& args = inv.given_args.empty() ? inv.args : inv.given_args;
  const std::string sub = args.empty() ? std::string() : args.front();
  // "kb key list" reads.
  if (inv.command == "kb" && sub == "key" && args.size() > 1 && args[1] == "list") return false;
  return !ReadOnly(inv.command, sub);
}

BesideWindow::BesideWindow(const Invocation& inv, const CNimbrelApp& app) : inv_(inv), app_(app) {}
BesideWindow::~BesideWindow() = default;

std::unique_ptr<FileInstanceLock> BesideWindow::TakeLock() { return std::move(lock_); }

std::optional<int> BesideWindow::Forward() {
  const CNimbrelApp& app = app_;
  if (app.instance_name().empty()) return std::nullopt;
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
    FileInstanceLock::AskFailure why;
    const auto who = lock_->Ask(name, InstanceMessage{InstanceKind::kWho, {}}, 2000, &why);
    if (!who && why.other_build) {
      err << "nimbrelctl: the program that holds the instance lock of " << name << " comes from another build ("
          << why.text << "); use the nimbrelctl of its build, or close it; nothing was done\n";
      return 1;
    }
    if (!who && std::chrono::steady_clock::now() < answer_deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (!who || who->kind != InstanceKind::kOk || who->fields.size() != 3) {
      err << "nimbrelctl: another program holds the instance lock of " << name << " and does not answer ("
          << why.text << "); nothing was done\n";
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
    const auto argv = ArgumentsForTheWindow(inv_, err);
    if (!argv) return 2;
    request.argv = *argv;
    // The command's output comes while it runs: each piece is passed on
    // at once, to the stream the command wrote it to.
    bool answered = false;
    auto print = [&](const InstanceMessage& message) {
      const auto chunk = DecodeOutputChunk(message);
      if (!chunk) return false;
      answered = true;
      // Filtered in the window already: passed on as it is.
      std::ostream* to = chunk->stream == OutputStream::kOut ? inv_.terminal_out : inv_.terminal_err;
      if (to == nullptr) to = chunk->stream == OutputStream::kOut ? inv_.out : &err;
      *to << chunk->bytes;
      to->flush();
      return true;
    };
    const auto reply = lock_->Ask(name, EncodeRunRequest(request), kForwardReplyTimeoutMs, &why, print);
    if (!reply || (answered && reply->kind != InstanceKind::kDone)) {
      err << "nimbrelctl: the window (pid " << pid << ") " << (answered ? "stopped answering" : "did not answer")
          << " (" << (reply ? std::string("its answer ended without an exit code") : why.text)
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
