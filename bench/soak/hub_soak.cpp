// nimbrel_soak: drives a mix of device events through the device hub for a
// given count or time and prints, at intervals, the live heap, RssAnon and
// the thread count of the process; the summary line says whether they
// stayed flat after the first 100 events (heap within 64 KB, no new thread,
// RssAnon within 1 MB). Exit code 0 when flat, 1 when something grew, 2 on
// a bad command line or a failed start.
//
//   nimbrel_soak [--events N] [--seconds S] [--mix SPEC] [--every N] [--seed N]
//                [--plug-source virtual|uevent] [--data-dir DIR] [--poll-divisor N]
//
// --mix: mixed (default), plug, notify, or kind=weight,... with the kinds
// press-dpi press-mode press-rate dpi mode rate plug-mouse plug-keyboard
// plug-pad switch-key wait. The switch keys need product data whose mouse
// names KeySwVk.
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/process_memory.h"
#include "soak/soak_mix.h"
#include "soak/soak_session.h"

namespace nimbrel::soak {
namespace {

// Growth is measured against the sample taken at this event, so start-up allocations are not
// counted.
constexpr long long kWarmEvents = 100;
constexpr long long kHeapSlack = 64 * 1024;
constexpr long long kRssSlack = 1024 * 1024;

// The defaults are 100000 events, a sample every 10000 events, seed 1 and the virtual plug source.
struct Options {
  long long events = 100000;
  std::optional<double> seconds;
  std::string mix = "mixed";
  long long every = 10000;
  unsigned seed = 1;
  PlugSource plug_source = PlugSource::kVirtual;
  // A value the build must define.
  std::filesystem::path data_dir = NIMBREL_SOAK_DATA_DIR;
  int poll_divisor = 20;
};

// The whole text must be consumed, so "12x" or an empty string fails even though a prefix would
// parse.
template <typename T>
bool Number(const std::string& text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Every option takes a value. A flag with no value after it, an unknown flag or a bad value
// returns nullopt, and main then prints the usage and exits with 2.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Checked before the value is consumed, so a trailing "--events" fails instead of reading past
    // argv.
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    bool good = true;
    if (arg == "--events") good = Number(value, o.events) && o.events > 0;
    else if (arg == "--seconds") {
      double s = 0;
      good = Number(value, s) && s > 0;
      o.seconds = s;
    } else if (arg == "--mix") o.mix = value;
    else if (arg == "--every") good = Number(value, o.every) && o.every > 0;
    else if (arg == "--seed") good = Number(value, o.seed);
    else if (arg == "--plug-source") {
      good = value == "virtual" || value == "uevent";
      // Any other value also falls back to kVirtual here, but good is already false, so the parse
      // fails.
      o.plug_source = value == "uevent" ? PlugSource::kUevent : PlugSource::kVirtual;
    } else if (arg == "--data-dir") o.data_dir = value;
    else if (arg == "--poll-divisor") good = Number(value, o.poll_divisor) && o.poll_divisor > 0;
    else good = false;
    if (!good) return std::nullopt;
  }
  return o;
}

// Truncates toward zero, so -1500 bytes prints as -1 kB.
long long Kb(long long bytes) { return bytes / 1024; }

// Every delta is against base. Before the base exists, the caller passes m itself, so all deltas
// print as zero.
void PrintSample(long long events, long long cycles, double seconds, const ProcessMemory& m,
                 const ProcessMemory& base) {
  std::printf("events %8lld  plug cycles %6lld  %7.1f s  heap %9zu B (%+lld)  RssAnon %6lld kB (%+lld)  threads %d (%+d)\n",
              events, cycles, seconds, m.live_heap,
              static_cast<long long>(m.live_heap) - static_cast<long long>(base.live_heap),
              Kb(static_cast<long long>(m.rss_anon)),
              Kb(static_cast<long long>(m.rss_anon) - static_cast<long long>(base.rss_anon)), m.threads,
              m.threads - base.threads);
  // Flushed so that progress shows up immediately when the output is piped.
  std::fflush(stdout);
}

// Returns 2 for a bad mix, a failed mkdtemp, a session that did not start or a mix left empty. It
// returns 1 for growth or a run that was too short, and 0 when everything stayed flat.
int Run(const Options& o) {
  auto mix = EventMix::Parse(o.mix);
  if (!mix) {
    std::fprintf(stderr, "nimbrel_soak: bad --mix %s\n", o.mix.c_str());
    return 2;
  }
  // mkdtemp replaces the XXXXXX in place, so the template has to be a writable array.
  char home_template[] = "/tmp/nimbrel-soak-XXXXXX";
  if (!::mkdtemp(home_template)) {
    std::perror("nimbrel_soak: mkdtemp");
    return 2;
  }
  const std::filesystem::path home = home_template;
  int rc = 2;
  {
    Session session({o.data_dir, home, o.plug_source, o.poll_divisor}, std::cerr);
    if (session.ok()) {
      // A mix made only of switch-key becomes empty here and is reported below.
      if (!session.HasSwitchKeys()) mix->Drop(EventKind::kSwitchKey);
      if (mix->Empty()) {
        std::fprintf(stderr, "nimbrel_soak: nothing in the mix can be driven with this product data\n");
      } else {
        std::printf("soak: mix %s, plug source %s, seed %u\n", mix->Describe().c_str(),
                    o.plug_source == PlugSource::kUevent ? "uevent" : "virtual", o.seed);
        std::mt19937 random(o.seed);
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        long long events = 0, cycles = 0, missed = 0;
        ProcessMemory base, peak;
        bool have_base = false;
        // Stops at the event count or the time limit, whichever comes first. Without --seconds,
        // only the count applies.
        while (events < o.events && (!o.seconds || elapsed() < *o.seconds)) {
          const EventKind kind = mix->Draw(random);
          // A failed event still counts toward the total and is reported as missed.
          if (!session.Run(kind, random)) ++missed;
          ++events;
          if (IsPlugCycle(kind)) ++cycles;
          const bool last = events == o.events || (o.seconds && elapsed() >= *o.seconds);
          // Samples at event 100, at every multiple of --every, and at the last event, letting the
          // session settle first so the reading is not taken mid-event.
          if (events == kWarmEvents || events % o.every == 0 || last) {
            session.Settle();
            const ProcessMemory m = ReadProcessMemory();
            // The first sample at or after event 100 becomes the base. A run that ends earlier
            // never gets one.
            if (!have_base && events >= kWarmEvents) {
              base = peak = m;
              have_base = true;
            }
            // Each measure keeps its own maximum, so the three peaks may come from different
            // samples.
            if (have_base) {
              peak.live_heap = std::max(peak.live_heap, m.live_heap);
              peak.rss_anon = std::max(peak.rss_anon, m.rss_anon);
              peak.threads = std::max(peak.threads, m.threads);
            }
            PrintSample(events, cycles, elapsed(), m, have_base ? base : m);
          }
        }
        // Growth is the peak minus the base, so a rise that later falls back still counts.
        const long long heap = static_cast<long long>(peak.live_heap) - static_cast<long long>(base.live_heap);
        const long long rss = static_cast<long long>(peak.rss_anon) - static_cast<long long>(base.rss_anon);
        const int threads = peak.threads - base.threads;
        std::vector<std::string> grown;
        if (heap > kHeapSlack) grown.push_back("heap");
        if (threads > 0) grown.push_back("threads");
        if (rss > kRssSlack) grown.push_back("RssAnon");
        std::string verdict = "flat";
        // Without a base the verdict is "too short", and the exit code is 1.
        if (!have_base) verdict = "too short (fewer than 100 events)";
        else if (!grown.empty()) {
          verdict = "GROWING:";
          for (const auto& g : grown) verdict += " " + g;
        }
        std::printf("summary: %lld events (%lld missed), %lld plug cycles in %.1f s; after the first %lld events: "
                    "heap %+lld B (limit %lld), threads %+d (limit 0), RssAnon %+lld kB (limit %lld): %s\n",
                    events, missed, cycles, elapsed(), kWarmEvents, heap, kHeapSlack, threads, Kb(rss),
                    Kb(kRssSlack), verdict.c_str());
        rc = have_base && grown.empty() ? 0 : 1;
      }
    }
  }
  // Runs on every path after mkdtemp succeeded, including a session that failed to start.
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return rc;
}

}  // namespace
}  // namespace nimbrel::soak

int main(int argc, char** argv) {
  const auto options = nimbrel::soak::ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: nimbrel_soak [--events N] [--seconds S] [--mix mixed|plug|notify|KIND=W,...] [--every N]\n"
                 "                    [--seed N] [--plug-source virtual|uevent] [--data-dir DIR] [--poll-divisor N]\n");
    return 2;
  }
  return nimbrel::soak::Run(*options);
}
