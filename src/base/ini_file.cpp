/*
 * Decodes settings bytes to UTF-8 (UTF-16 little-endian with its mark, UTF-8 with or without a
 * mark, else Windows-1252) and parses them into sections with case-insensitive indexes keyed on
 * ASCII-lowercased names, the first occurrence of a section or key winning. Every lookup passes
 * through Get or Keys, which first report the section and key to a thread-local observer when one
 * is set. WriteProfileString edits a file line by line, keeps its encoding mark and line ends, and
 * writes it back atomically.
 */
#include "base/ini_file.h"

#include <cerrno>
#include <climits>

#include "base/file_io.h"
#include "base/log.h"
#include "base/utf.h"

namespace nimbrel {
namespace {

bool HasUtf16Bom(std::span<const std::uint8_t> b) { return b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE; }
bool HasUtf8Bom(std::span<const std::uint8_t> b) {
  return b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
}

// Strips one pair of equal quotes: "\"a b\"" gives a b, while mismatched ends such as "\"x'" stay
// as they are.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// Splits text into lines without their line ends.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // The loop runs while start equals the size too, so text ending in a line end yields a final
  // empty line and empty text yields one empty line; "a\r\nb" gives "a" and "b".
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// "[name]" → name; nothing when the line is no section header.
std::optional<std::string_view> SectionName(std::string_view trimmed) {
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  const auto close = trimmed.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Anything after the first ']' is ignored: "[Main] ; note" gives "Main". A line with '[' but no
  // ']' is no header and may then be read as a key line.
  return Trim(trimmed.substr(1, close - 1));
}

std::string CutChars(std::string_view utf8, std::size_t max_chars) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Only bytes that start a character (not 10xxxxxx continuation bytes) are counted, so a cut
    // never splits a character: max_chars 2 on "aéb" keeps "aé".
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (count == max_chars) return std::string(utf8.substr(0, i));
      ++count;
    }
  }
  return std::string(utf8);
}

bool IsValidUtf8(std::span<const std::uint8_t> bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Valid exactly when the round trip reproduces the bytes; malformed sequences are replaced in
  // the conversion and so change the text.
  return Utf16ToUtf8(Utf8ToUtf16(raw)) == raw;
}

// Windows-1252: 0x80..0x9F hold the typographic marks and a few letters;
// the five codes the code page leaves open map to the C1 controls, as the
// Windows conversion does. Everything else is Latin-1.
std::string Windows1252ToUtf8(std::span<const std::uint8_t> bytes) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string wide;
  wide.reserve(bytes.size());
  // Only bytes 0x80 to 0x9F go through the table, 0x80 giving U+20AC; every other byte is its own
  // code point.
  for (const std::uint8_t b : bytes) wide.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t{b});
  return Utf16ToUtf8(wide);
}

}  // namespace

bool IsWindows1252Text(std::span<const std::uint8_t> bytes) {
  // Plain ASCII is valid UTF-8, so it is never classed as Windows-1252.
  return !HasUtf16Bom(bytes) && !HasUtf8Bom(bytes) && !IsValidUtf8(bytes);
}

std::string DecodeSettingsText(std::span<const std::uint8_t> bytes) {
  if (IsWindows1252Text(bytes)) return Windows1252ToUtf8(bytes);
  if (HasUtf16Bom(bytes)) {
    std::u16string wide;
    wide.reserve(bytes.size() / 2);
    // Starts after the two-byte mark; an odd trailing byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      wide.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return Utf16ToUtf8(wide);
  }
  std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (HasUtf8Bom(bytes)) raw.remove_prefix(3);
  // Round trip through UTF-16 to replace malformed sequences.
  return Utf16ToUtf8(Utf8ToUtf16(raw));
}

int ParseProfileInt(std::string_view text) {
  text = Trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulates modulo 2^32 as the Windows conversion does.
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  // "-5" gives 5, then 0u - 5 is 4294967291, which becomes -5 as an int. "4294967297" wraps to 1;
  // digits stop at the first other character, so "12ab" gives 12 and "abc" gives 0.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

// A missing or unreadable file gives an empty IniFile, so every lookup returns its default.
IniFile IniFile::Load(const std::filesystem::path& path) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return IniFile();
  if (IsWindows1252Text(*bytes)) {
    g_pfnLog("%s: no byte-order mark and not UTF-8, read as Windows-1252", path.string().c_str());
  }
  return Parse(*bytes);
}

IniFile IniFile::Parse(std::span<const std::uint8_t> bytes) { return ParseText(DecodeSettingsText(bytes)); }

IniFile IniFile::ParseText(std::string_view text) {
  IniFile ini;
  Section* current = nullptr;
  for (std::string_view line : SplitLines(text)) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') continue;
    if (auto name = SectionName(t)) {
      // The lookups read the first occurrence of a section: the lines of a
      // repeated one are left out, not merged into it.
      const std::string lower = AsciiLower(*name);
      // current is cleared, so the key lines of a repeated section are skipped until the next new
      // header.
      if (ini.section_index_.count(lower)) {
        current = nullptr;
        continue;
      }
      ini.section_index_.emplace(lower, ini.sections_.size());
      ini.sections_.emplace_back();
      ini.sections_.back().name = std::string(*name);
      // current is taken after emplace_back, and sections_ grows only here, so a reallocation
      // never leaves it pointing at an old element.
      current = &ini.sections_.back();
      continue;
    }
    // Key lines before the first section header are ignored.
    if (current == nullptr) continue;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(t.substr(0, eq));
    if (key.empty()) continue;
    const std::string lower = AsciiLower(key);
    if (current->index.count(lower)) continue;  // first occurrence wins
    current->index.emplace(lower, current->entries.size());
    current->entries.emplace_back(std::string(key), std::string(Unquote(Trim(t.substr(eq + 1)))));
  }
  return ini;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
  const auto it = section_index_.find(AsciiLower(section));
  return it == section_index_.end() ? nullptr : &sections_[it->second];
}

bool IniFile::HasSection(std::string_view section) const { return Find(section) != nullptr; }

namespace {
thread_local const IniFile::LookupObserver* t_lookup_observer = nullptr;
}  // namespace

void IniFile::SetLookupObserver(const LookupObserver* observer) { t_lookup_observer = observer; }

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  // The observer is told before the lookup, also for sections or keys that are missing.
  if (t_lookup_observer) (*t_lookup_observer)(section, key);
  const Section* s = Find(section);
  if (!s) return std::nullopt;
  const auto it = s->index.find(AsciiLower(key));
  if (it == s->index.end()) return std::nullopt;
  return s->entries[it->second].second;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view default_value,
                               std::size_t max_chars) const {
  const auto v = Get(section, key);
  // The default is cut to max_chars as well, not only a stored value.
  return CutChars(v ? std::string_view(*v) : default_value, max_chars);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int default_value) const {
  const auto v = Get(section, key);
  // An empty value gives the default, while a non-numeric one such as "abc" gives 0.
  if (!v || v->empty()) return default_value;
  return ParseProfileInt(*v);
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  // A reader that walks every key of a section knows them all.
  if (t_lookup_observer) (*t_lookup_observer)(section, "*");
  std::vector<std::string> keys;
  if (const Section* s = Find(section)) {
    for (const auto& [k, v] : s->entries) keys.push_back(k);
  }
  return keys;
}

int WriteProfileString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                       std::string_view value) {
  const auto bytes = ReadWholeFile(path);
  // A missing file decodes to empty text. A Windows-1252 file is decoded here and written back
  // below as UTF-8 without a mark, since only the two marks are kept.
  const bool utf16 = bytes && HasUtf16Bom(*bytes);
  const bool utf8_bom = bytes && HasUtf8Bom(*bytes);
  const std::string text = bytes ? DecodeSettingsText(*bytes) : std::string();
  // A new file or one containing "\r\n" is written with "\r\n"; a file with only "\n" keeps "\n".
  const std::string eol = text.find("\r\n") != std::string::npos || !bytes ? "\r\n" : "\n";

  std::vector<std::string_view> lines = SplitLines(text);
  // Drops the empty line SplitLines yields after a final line end, so joining adds no blank line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::vector<std::string> out(lines.begin(), lines.end());
  const std::string new_line = std::string(key) + "=" + std::string(value);

  bool in_section = false;
  bool done = false;
  std::size_t section_end = std::string::npos;  // index after the last line of the section
  for (std::size_t i = 0; i < out.size() && !done; ++i) {
    const std::string_view t = Trim(out[i]);
    if (auto name = SectionName(t)) {
      if (in_section) break;  // first occurrence of the section only
      in_section = EqualsNoCase(*name, section);
      if (in_section) section_end = i + 1;
      continue;
    }
    if (!in_section) continue;
    // section_end follows the last non-blank line of the section, comments included, so a new key
    // goes after its content and before blank lines: in "[A]", "x=1", "", "[B]", adding y puts
    // "y=..." at index 2.
    if (!t.empty()) section_end = i + 1;
    if (t.empty() || t.front() == ';') continue;
    const auto eq = t.find('=');
    if (eq != std::string_view::npos && EqualsNoCase(Trim(t.substr(0, eq)), key)) {
      // The whole line is replaced, so the key takes the spelling given here and text after the
      // old value is lost.
      out[i] = new_line;
      done = true;
    }
  }
  if (!done) {
    if (section_end != std::string::npos) {
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(section_end), new_line);
    } else {
      // With no section of that name in the file, the section and its key are appended at the end.
      out.push_back("[" + std::string(section) + "]");
      out.push_back(new_line);
    }
  }
  std::string joined;
  for (const auto& l : out) joined += l + eol;

  std::vector<std::uint8_t> encoded;
  // A UTF-16 file is written back with its mark and little-endian code units.
  if (utf16) {
    encoded = {0xFF, 0xFE};
    for (char16_t c : Utf8ToUtf16(joined)) {
      encoded.push_back(static_cast<std::uint8_t>(c));
      encoded.push_back(static_cast<std::uint8_t>(c >> 8));
    }
  } else {
    if (utf8_bom) encoded = {0xEF, 0xBB, 0xBF};
    encoded.insert(encoded.end(), joined.begin(), joined.end());
  }
  // The result is WriteFileAtomic's: 0, or the errno of the step that failed.
  return WriteFileAtomic(path, encoded);
}

}  // namespace nimbrel
