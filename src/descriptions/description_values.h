// Reading the values of the device descriptions: comma-separated number
// lists, colour lists, rectangles and points. Every reader goes through a
// DescriptionSection, which also reports a bad value the one way the
// descriptions do it: a plain message box, and the same text in the log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ini_file.h"
#include "base/user_prompts.h"
#include "descriptions/global_settings.h"

namespace nimbrel {

// Splits text at commas (empty pieces are skipped) and converts each piece
// as an unsigned number in base 10 or 16 (an optional sign is taken the way
// the C conversion takes it, a value beyond 32 bits saturates). Stops at the
// first piece that is not entirely a number, or when capacity values are
// taken.
std::vector<std::uint32_t> ParseNumberList(std::string_view text, int base, std::size_t capacity);

// R,G,B triples as 0x00BBGGRR (each number keeps its low byte), ending at the
// first all-zero triple or an incomplete one.
std::vector<std::uint32_t> ColoursFromTriples(const std::vector<std::uint32_t>& numbers);

inline std::uint32_t RgbColour(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

inline constexpr const char* kTitleError = "Error";
inline constexpr const char* kTitleWarning = "Warning";

class DescriptionSection {
 public:
  DescriptionSection(const IniFile& ini, std::string section, UserPrompts& prompts, const char* operation)
      : ini_(ini), section_(std::move(section)), prompts_(prompts), operation_(operation) {}

  const std::string& name() const { return section_; }
  bool Has(std::string_view key) const { return ini_.Get(section_, key).has_value(); }
  std::optional<std::string> Text(std::string_view key) const { return ini_.Get(section_, key); }
  std::string String(std::string_view key, std::size_t max_chars) const {
    return ini_.GetString(section_, key, {}, max_chars);
  }
  int Int(std::string_view key, int default_value) const { return ini_.GetInt(section_, key, default_value); }

  // The numbers of a list key; nothing when the key is missing.
  std::optional<std::vector<std::uint32_t>> List(std::string_view key, int base, std::size_t capacity) const;

  // "x,y": a present key with another count than two numbers gives
  // "Wrong POINT num" and keeps the default.
  Point PointValue(std::string_view key, Point default_value);

  // Shows a message box and logs the same text with the operation.
  void Report(const char* title, const std::string& text);
  UserPrompts& prompts() { return prompts_; }

 private:
  const IniFile& ini_;
  std::string section_;
  UserPrompts& prompts_;
  const char* operation_;
};

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace nimbrel
