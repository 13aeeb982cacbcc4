/*
 * Rewrites one section of INI text: the text is split into lines, the section's matching keys are
 * replaced in place, the rest are inserted after its last non-blank line or appended under a new
 * header, and all lines are joined again. UpdateIniFile decodes the file's bytes to UTF-8 first
 * and writes the result atomically.
 */
#include "app/ini_update.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "base/file_io.h"
#include "base/log.h"
#include "base/utf.h"

namespace nimbrel {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}


// The section name of a "[name]" line, or nothing.
bool SectionOf(const std::string& line, std::string& name) {
  const std::string t(Trim(line));
  if (t.size() < 2 || t.front() != '[') return false;
  const std::size_t close = t.find(']');
  if (close == std::string::npos) return false;
  // Text after the ']' is ignored: a trimmed "[Lang] ; note" names "Lang".
  name = std::string(Trim(std::string_view(t).substr(1, close - 1)));
  return true;
}

}  // namespace

std::string UpdateIniText(std::string_view text, std::string_view section,
                          const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line(text.substr(pos, nl - pos));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // A final newline ends the loop without an empty last line; a '\r' before each newline has
    // been dropped.
    pos = nl + 1;
  }
  const std::string want = Lower(section);
  std::vector<bool> done(values.size(), false);
  bool in_section = false;
  int section_end = -1;  // index after the last line of the section
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (SectionOf(lines[i], name)) {
      // Only the first matching section is edited: the scan stops at the header after it.
      if (in_section) break;
      in_section = Lower(name) == want;
      if (in_section) section_end = static_cast<int>(i) + 1;
      continue;
    }
    if (!in_section) continue;
    const std::size_t eq = lines[i].find('=');
    if (eq != std::string::npos) {
      const std::string key = Lower(Trim(std::string_view(lines[i]).substr(0, eq)));
      for (std::size_t v = 0; v < values.size(); ++v)
        if (!done[v] && Lower(values[v].first) == key) {
          lines[i] = values[v].first + "=" + values[v].second;
          done[v] = true;
        }
    }
    // Blank lines do not move section_end, so new keys go before the blank lines that end the
    // section: "[A]", "x=1", "", "[B]" with y=2 gives "[A]", "x=1", "y=2", "", "[B]".
    if (!Trim(lines[i]).empty()) section_end = static_cast<int>(i) + 1;
  }
  std::vector<std::string> missing;
  for (std::size_t v = 0; v < values.size(); ++v)
    if (!done[v]) missing.push_back(values[v].first + "=" + values[v].second);
  // No matching section: trailing blank lines are dropped, and the section is appended only if
  // there is a key to add.
  if (section_end < 0) {
    while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
    if (!missing.empty()) {
      lines.push_back("[" + std::string(section) + "]");
      lines.insert(lines.end(), missing.begin(), missing.end());
    }
  } else {
    lines.insert(lines.begin() + section_end, missing.begin(), missing.end());
  }
  std::string out;
  // Every line, the last too, ends in CRLF whatever the input used.
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

int UpdateIniFile(const std::filesystem::path& path, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A file in UTF-16 with its byte-order mark is read as such and rewritten
  // as UTF-8 (the reader takes both).
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) {
    // Byte pairs after the 0xFF 0xFE mark form the units, low byte first; an odd last byte is
    // dropped.
    std::u16string units;
    for (std::size_t i = 2; i + 1 < text.size(); i += 2)
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i]) |
                                            static_cast<unsigned char>(text[i + 1]) << 8));
    text = Utf16ToUtf8(units);
  } else if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text.erase(0, 3);
  }
  const std::string out = UpdateIniText(text, section, values);
  const int err = WriteFileAtomic(path, out);
  if (err != 0) g_pfnLog("Write %s failed, err=%d", path.string().c_str(), err);
  return err;
}

}  // namespace nimbrel
