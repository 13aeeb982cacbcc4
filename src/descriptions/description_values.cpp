/*
 * Turns description text into numbers and reports bad values. ParseNumberList splits at commas and
 * converts each piece through ParsePiece. DescriptionSection wraps one section of an IniFile so
 * its readers can fetch raw text, lists and points, and send a problem both to the log and to a
 * message box. ColoursFromTriples packs a list read in threes into colour words, and FormatText
 * builds message texts.
 */
#include "descriptions/description_values.h"

#include <cstdarg>
#include <cstdio>

#include "base/log.h"
#include "base/utf.h"

namespace nimbrel {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is above either base, so any other character fails the digit test.
  return 99;
}

// One list piece as an unsigned number; nothing when anything but the
// number is in it.
std::optional<std::uint32_t> ParsePiece(std::string_view piece, int base) {
  piece = Trim(piece);
  bool negative = false;
  if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
    negative = piece.front() == '-';
    piece.remove_prefix(1);
  }
  // The prefix is dropped only when something follows it, so "0x" alone fails on the 'x'.
  if (base == 16 && piece.size() > 2 && piece[0] == '0' && (piece[1] == 'x' || piece[1] == 'X')) {
    piece.remove_prefix(2);
  }
  if (piece.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : piece) {
    const int d = DigitValue(c);
    if (d >= base) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    // Pinning at 2^32 keeps the next multiply, by 16 at most, inside 64 bits while later
    // characters are still checked.
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // saturate, keep scanning for junk
  }
  // "4294967296" and anything larger give 0xFFFFFFFF.
  if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  const auto v = static_cast<std::uint32_t>(value);
  // A minus sign wraps modulo 2^32: "-1" gives 0xFFFFFFFF, "-0" gives 0.
  return negative ? 0u - v : v;
}

}  // namespace

std::vector<std::uint32_t> ParseNumberList(std::string_view text, int base, std::size_t capacity) {
  std::vector<std::uint32_t> out;
  std::size_t start = 0;
  // With "<=", a piece after a trailing comma is looked at and skipped as empty; capacity 0 reads
  // nothing.
  while (start <= text.size() && out.size() < capacity) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (Trim(piece).empty()) continue;
    const auto value = ParsePiece(piece, base);
    // A bad piece ends the list and keeps what came before: "1,,x,2" gives {1}.
    if (!value) break;
    out.push_back(*value);
  }
  return out;
}

std::vector<std::uint32_t> ColoursFromTriples(const std::vector<std::uint32_t>& n) {
  std::vector<std::uint32_t> out;
  // i + 2 < size takes only full triples; with seven numbers the seventh is dropped.
  for (std::size_t i = 0; i + 2 < n.size(); i += 3) {
    const std::uint32_t c = RgbColour(n[i], n[i + 1], n[i + 2]);
    // The test is on the whole numbers, not their low bytes: 256,0,0 does not end the list though
    // it packs to 0, while 255,0,0 gives 0x000000FF.
    if ((n[i] | n[i + 1] | n[i + 2]) == 0) break;
    out.push_back(c);
  }
  return out;
}

std::optional<std::vector<std::uint32_t>> DescriptionSection::List(std::string_view key, int base,
                                                                   std::size_t capacity) const {
  const auto text = ini_.Get(section_, key);
  // A missing key gives nothing; a present one whose first piece is no number gives an empty list.
  if (!text) return std::nullopt;
  return ParseNumberList(*text, base, capacity);
}

Point DescriptionSection::PointValue(std::string_view key, Point default_value) {
  const auto text = ini_.Get(section_, key);
  if (!text) return default_value;
  // One more than needed, so that a third number shows as a wrong count.
  const auto n = ParseNumberList(*text, 10, 3);
  if (n.size() != 2) {
    Report(kTitleError, "Wrong POINT num");
    return default_value;
  }
  return Point{static_cast<int>(n[0]), static_cast<int>(n[1])};
}

void DescriptionSection::Report(const char* title, const std::string& text) {
  // The log line carries operation_ and the section name; the box shows only the text.
  g_pfnLog("%s [%s]: %s", operation_, section_.c_str(), text.c_str());
  prompts_.MessageBox(title, text);
}

std::string FormatText(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  // vsnprintf ends the buffer with a terminator, so output past 511 characters is cut.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace nimbrel
