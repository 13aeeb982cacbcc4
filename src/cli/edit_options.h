// The options the editing commands share: the lighting options of the
// mouse, keyboard and pad commands, taken from the arguments before the
// session opens, and a reader that turns option texts into values and keeps
// the first refusal.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel::cli {

// --speed, --brightness, --direction, --option, --colour/--colours (one
// list either way), --light, --sub, --value1, --value2; each is empty when
// not given.
struct LightOptions {
  explicit LightOptions(std::vector<std::string>& args);
  std::optional<std::string> speed, brightness, direction, option, colours, light, sub, value1, value2;

  // The first option given that `taken` does not name ("--sub"); empty when
  // every given option is taken. A command refuses options it would ignore.
  std::string NotTaken(std::initializer_list<std::string_view> taken) const;
};

class OptionReader {
 public:
  // A whole number in [lo, hi]; otherwise the refusal is kept.
  std::optional<int> Int(const std::optional<std::string>& text, int lo, int hi, const std::string& refusal);
  // Any whole number, held to -1 .. 256: a value whose range depends on the
  // effect reaches the editor, whose refusal names that range, however
  // large the number given. `what` names the option for a text that is not
  // a number.
  std::optional<int> EditorChecked(const std::optional<std::string>& text, const std::string& what);
  // on or off.
  std::optional<bool> OnOff(const std::optional<std::string>& text, const std::string& option_name);
  // One of two words: true for `yes_word`, false for `no_word`.
  std::optional<bool> Either(const std::optional<std::string>& text, const char* yes_word, const char* no_word,
                             const std::string& option_name);
  std::optional<std::uint32_t> Colour(const std::optional<std::string>& text);
  std::optional<std::vector<std::uint32_t>> Colours(const std::optional<std::string>& text);
  // Keeps the first refusal; `malformed`: the text is not of the option's
  // form at all (not a number, not RRGGBB, not one of the two words).
  void Fail(const std::string& refusal, bool malformed = false);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Whether the kept refusal is a usage error (exit code 2, else 1).
  bool usage_error() const { return malformed_; }

 private:
  std::string error_;
  bool malformed_ = false;
};

}  // namespace nimbrel::cli
