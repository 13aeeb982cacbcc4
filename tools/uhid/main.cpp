// nimbrel-uhid: serves the virtual devices as real HID devices over
// /dev/uhid, and takes commands on standard input (one per line) to make
// them send notifications or go away and come back. See the README.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/virtual/virtual_demo_set.h"
#include "uhid_server.h"

namespace nimbrel {
namespace {

// Printed on standard output for --help, or on standard error with exit code 2 after any argument
// that is not understood.
constexpr const char* kUsage =
    "usage: nimbrel-uhid [--keyboard tarn|olm|none] [--switch tarn|olm|none] [--no-mouse] [--no-pad]\n"
    "                    [--uhid PATH]\n"
    "commands on standard input:\n"
    "  list                          the served devices\n"
    "  press dpi|mode|rate           a button of the mouse (its notification)\n"
    "  notify dpi|mode|rate N        a mouse notification with that value\n"
    "  press switch CODE             a switch key of the switch keyboard (hex code)\n"
    "  unplug NAME | plug NAME       remove or bring back a device (mouse, keyboard, pad, switch-keyboard)\n"
    "  quit                          (also end of input, SIGINT, SIGTERM)\n";

// On an unknown name family is left untouched and false is returned, so the caller treats the
// option as not understood.
bool ParseFamily(const std::string& text, VirtualKeyboardFamily& family) {
  if (text == "tarn") family = VirtualKeyboardFamily::kTarn;
  else if (text == "olm") family = VirtualKeyboardFamily::kOlm;
  else if (text == "none") family = VirtualKeyboardFamily::kNone;
  else return false;
  return true;
}

// Pairs the virtual demo set with one UhidServer per device it offers, and turns command lines
// into calls on the mouse, the switch keyboard or a server.
class Program {
 public:
  // Only builds servers; no uhid device exists until Start() or a plug command calls Create().
  Program(VirtualDemoSet set, const std::string& uhid_path) : set_(std::move(set)) {
    for (const auto& device : set_.access->Devices()) {
      // The server runs until it is told to stop; nobody reads the journal.
      device->SetRecording(false);
      servers_.push_back(std::make_unique<UhidServer>(device, uhid_path));
    }
  }

  // Creates the devices in order and stops at the first failure; servers already created stay up
  // until the Program is destroyed.
  bool Start() {
    for (auto& server : servers_) {
      const int err = server->Create();
      if (err != 0) {
        std::fprintf(stderr, "nimbrel-uhid: cannot create %s: %s\n", server->device().name().c_str(),
                     std::strerror(err));
        return false;
      }
    }
    return true;
  }

  // "ok" or "error: ..." for one command line; false on quit.
  bool Run(const std::string& line, std::string& answer) {
    // Words are split on whitespace; missing words stay empty and extra words are ignored, so
    // "notify dpi" with no number sends 0 through atoi.
    std::istringstream in(line);
    std::string verb, what, arg;
    in >> verb >> what >> arg;
    answer = "ok";
    // A blank line gets no answer at all, and Main prints nothing for an empty answer.
    if (verb.empty()) {
      answer.clear();
    } else if (verb == "quit") {
      return false;
    } else if (verb == "list") {
      answer.clear();
      for (auto& s : servers_) {
        // Each listing line reads like mouse 1234:abcd plugged "Product"; snprintf cuts a longer
        // line to 159 characters.
        char text[160];
        std::snprintf(text, sizeof text, "%s %04x:%04x %s \"%s\"\n", s->device().name().c_str(),
                      s->device().vendor_id(), s->device().product_id(), s->Created() ? "plugged" : "unplugged",
                      s->device().product_string().c_str());
        answer += text;
      }
      answer += "ok";
    } else if ((verb == "press" || verb == "notify") && (what == "dpi" || what == "mode" || what == "rate")) {
      if (!set_.mouse) {
        answer = "error: no mouse";
      } else if (verb == "press") {
        const bool ok = what == "dpi" ? set_.mouse->PressDpiButton()
                        : what == "mode" ? set_.mouse->PressModeButton()
                                         : set_.mouse->PressRateButton();
        if (!ok) answer = "error: the mouse did not send it";
      } else {
        // atoi gives 0 for text that is not a number, and that 0 is sent as the value.
        const int value = std::atoi(arg.c_str());
        const bool ok = what == "dpi" ? set_.mouse->NotifyDpi(value)
                        : what == "mode" ? set_.mouse->NotifyMode(value)
                                         : set_.mouse->NotifyRate(value);
        if (!ok) answer = "error: the mouse did not send it";
      }
    } else if (verb == "press" && what == "switch") {
      // The code is read as hex and cut to one byte, so "1ff" sends 0xff and unreadable text sends
      // 0. The same answer covers a missing switch keyboard and a key that was not sent.
      if (!set_.switch_keyboard || !set_.switch_keyboard->PressSwitchKey(
                                       static_cast<std::uint8_t>(std::strtoul(arg.c_str(), nullptr, 16)))) {
        answer = "error: no switch keyboard to send it";
      }
    } else if (verb == "unplug" || verb == "plug") {
      UhidServer* server = Find(what);
      if (!server) {
        answer = "error: no device named " + what;
      } else if (verb == "unplug") {
        // Unplugging an unplugged device does nothing, and Create() on a plugged one returns 0, so
        // both answer "ok".
        server->Destroy();
      } else if (const int err = server->Create(); err != 0) {
        answer = std::string("error: ") + std::strerror(err);
      }
    } else {
      answer = "error: unknown command (see --help)";
    }
    return true;
  }

 private:
  // Matches the exact device names that list shows; returns the first match or null.
  UhidServer* Find(const std::string& name) {
    for (auto& s : servers_) {
      if (s->device().name() == name) return s.get();
    }
    return nullptr;
  }

  VirtualDemoSet set_;
  // One server per device, in the order Devices() returned them, which is also the order of
  // Start() and of the listing.
  std::vector<std::unique_ptr<UhidServer>> servers_;
};

// Parses options, serves the devices, prints the listing followed by "ready", then answers
// standard input lines until quit, end of input, a read error or a signal.
int Main(int argc, char** argv) {
  VirtualDemoIds ids;
  std::string uhid_path = "/dev/uhid";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    // An option without its value, or with an unknown family, falls through to the usage error.
    if (a == "--keyboard" && has_value && ParseFamily(argv[i + 1], ids.keyboard)) {
      ++i;
      if (ids.keyboard == VirtualKeyboardFamily::kNone) ids.keyboard_product_id = 0;
    } else if (a == "--switch" && has_value && ParseFamily(argv[i + 1], ids.switch_keyboard)) {
      ++i;
    } else if (a == "--no-mouse") {
      ids.mouse_product_id = 0;
    } else if (a == "--no-pad") {
      ids.pad_product_id = 0;
    } else if (a == "--uhid" && has_value) {
      uhid_path = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  // SIGINT and SIGTERM end the program through the loop, so that every
  // device is destroyed before it exits.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Blocked signals lose their default action and are seen only by reading signal_fd.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts
  // If signalfd fails it returns -1; the loop then polls standard input alone while the signals
  // stay blocked.
  const int signal_fd = ::signalfd(-1, &signals, SFD_CLOEXEC);

  Program program(MakeVirtualDemoSet(ids), uhid_path);
  if (!program.Start()) return 1;
  std::string answer;
  // The listing always ends in "ok", so erasing its last two characters below leaves only the
  // device lines.
  program.Run("list", answer);
  answer.erase(answer.size() - 2);  // the listing without its "ok"
  std::printf("%sready\n", answer.c_str());
  std::fflush(stdout);

  // Holds bytes read but not yet ended by a newline; text after the last newline is never run when
  // input ends.
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    // Without a signalfd only the first entry is polled, and fds[1] is never looked at.
    if (::poll(fds, signal_fd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A signal is checked before input, so it ends the loop even when input is waiting.
    if (signal_fd >= 0 && fds[1].revents) break;
    if (!fds[0].revents) continue;
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    bool quit = false;
    // One read can carry several lines; each is answered in order, and after quit whatever remains
    // in pending is left unread.
    for (std::size_t eol; !quit && (eol = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      quit = !program.Run(line, answer);
      if (!answer.empty()) std::printf("%s\n", answer.c_str());
      std::fflush(stdout);
    }
    if (quit) break;
  }
  if (signal_fd >= 0) ::close(signal_fd);
  // Destroying program also joins every thread its servers started.
  return 0;  // the servers destroy their devices
}

}  // namespace
}  // namespace nimbrel

int main(int argc, char** argv) { return nimbrel::Main(argc, argv); }
