/*
 * Reads the editing commands' options. LightOptions takes each lighting option out of the argument
 * list as it is built, so what is left are the command's other arguments, and NotTaken lets a
 * command refuse any lighting option it would ignore. OptionReader turns option texts into typed
 * values; each of its parsers gives none for an option not given. On a bad text it keeps the
 * refusal through Fail, which holds only the first, so a command can read every option and then
 * report a single error.
 */
#include "cli/edit_options.h"

#include <algorithm>
#include <utility>

#include "cli/cli.h"
#include "cli/edit_session.h"

namespace nimbrel::cli {

LightOptions::LightOptions(std::vector<std::string>& args)
    : speed(TakeOption(args, "--speed")),
      brightness(TakeOption(args, "--brightness")),
      direction(TakeOption(args, "--direction")),
      option(TakeOption(args, "--option")),
      colours(TakeOption(args, "--colours")),
      light(TakeOption(args, "--light")),
      sub(TakeOption(args, "--sub")),
      value1(TakeOption(args, "--value1")),
      value2(TakeOption(args, "--value2")) {
  // --colour is taken after the others and used only when --colours is absent: given both,
  // --colours wins and the --colour value is dropped.
  if (auto one = TakeOption(args, "--colour"); one && !colours) colours = one;
}

// The options are checked in this fixed order: given --speed and --sub with taken {"--speed"}, the
// result is "--sub". A --colour the constructor merged is reported as "--colours".
std::string LightOptions::NotTaken(std::initializer_list<std::string_view> taken) const {
  const std::pair<std::string_view, const std::optional<std::string>*> given[] = {
      {"--speed", &speed}, {"--brightness", &brightness}, {"--direction", &direction},
      {"--option", &option}, {"--colours", &colours},       {"--light", &light},
      {"--sub", &sub},       {"--value1", &value1},         {"--value2", &value2}};
  // Options not given are skipped, so a command never refuses what was not typed.
  for (const auto& [name, value] : given) {
    if (!value->has_value()) continue;
    bool ok = false;
    for (std::string_view t : taken) ok = ok || t == name;
    if (!ok) return std::string(name);
  }
  return {};
}

void OptionReader::Fail(const std::string& refusal, bool malformed) {
  // A later refusal replaces neither the first text nor its malformed flag.
  if (!error_.empty()) return;
  error_ = refusal;
  malformed_ = malformed;
}

std::optional<int> OptionReader::Int(const std::optional<std::string>& text, int lo, int hi,
                                     const std::string& refusal) {
  if (!text) return std::nullopt;
  auto v = ParseIntIn(*text, lo, hi);
  // Only a text that is no number at all is malformed: "300" against 0..100 is a range refusal
  // (exit 1), while "abc" is a usage error (exit 2).
  if (!v) Fail(refusal, !ParseNumber(*text));
  return v;
}

std::optional<int> OptionReader::EditorChecked(const std::optional<std::string>& text, const std::string& what) {
  if (!text) return std::nullopt;
  const auto v = ParseNumber(*text);
  if (!v) {
    Fail(what + " is a number, not " + *text, true);
    return std::nullopt;
  }
  // For example, 100000 becomes 256 and -50 becomes -1; the editor then refuses these with the
  // effect's own range.
  return static_cast<int>(std::clamp<long long>(*v, -1, 256));
}

std::optional<bool> OptionReader::OnOff(const std::optional<std::string>& text, const std::string& option_name) {
  return Either(text, "on", "off", option_name);
}

std::optional<bool> OptionReader::Either(const std::optional<std::string>& text, const char* yes_word,
                                         const char* no_word, const std::string& option_name) {
  if (!text) return std::nullopt;
  if (*text == yes_word) return true;
  if (*text == no_word) return false;
  // The words are matched exactly, so "On" or "ON" is refused here.
  Fail("use " + option_name + " " + yes_word + " or " + no_word, true);
  return std::nullopt;
}

std::optional<std::uint32_t> OptionReader::Colour(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto c = ParseColour(*text);
  // The parse result is returned even on failure, so the caller gets none along with the kept
  // refusal.
  if (!c) Fail("colours are given as RRGGBB", true);
  return c;
}

std::optional<std::vector<std::uint32_t>> OptionReader::Colours(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto c = ParseColours(*text);
  if (!c) Fail("colours are given as RRGGBB,RRGGBB,...", true);
  return c;
}

}  // namespace nimbrel::cli
