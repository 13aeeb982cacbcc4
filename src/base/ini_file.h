// Settings files with the semantics of the Windows private-profile
// functions: section and key names compare without case, blanks around keys
// and values are trimmed, a value in matching quotes loses them, the first
// occurrence of a section and of a key wins, lines starting with ';' are
// comments. Files are UTF-8 (with or without BOM) or UTF-16LE with BOM; a
// file without BOM that is not valid UTF-8 is read as Windows-1252 (logged).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nimbrel {

class IniFile {
 public:
  IniFile() = default;

  // A missing or unreadable file gives an empty settings file.
  static IniFile Load(const std::filesystem::path& path);
  static IniFile Parse(std::span<const std::uint8_t> bytes);
  static IniFile ParseText(std::string_view utf8);

  bool Empty() const { return sections_.empty(); }

  // The trimmed, unquoted value; nothing when the section or key is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // The value cut to max_chars characters, or the default when missing.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view default_value = {}, std::size_t max_chars = 259) const;

  // Signed decimal as the Windows profile integer is read: optional sign,
  // digits, stop at the first other character (no digits: 0). A missing key
  // or an empty value gives the default.
  int GetInt(std::string_view section, std::string_view key, int default_value) const;

  bool HasSection(std::string_view section) const;
  // Key names of a section in file order (first occurrences only).
  std::vector<std::string> Keys(std::string_view section) const;
  // Section names in file order, as first written.
  std::vector<std::string> Sections() const;

  // While an observer is set on a thread, every lookup of a key on that
  // thread is reported to it (Keys reports the key "*"): the data checker
  // learns which keys the readers know and finds the ones none reads.
  using LookupObserver = std::function<void(std::string_view section, std::string_view key)>;
  static void SetLookupObserver(const LookupObserver* observer);

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // key, value in order
    std::unordered_map<std::string, std::size_t> index;       // lower-case key -> entry
  };
  const Section* Find(std::string_view section) const;

  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> section_index_;  // lower-case name
};

// Reads an integer the way the profile integer is read (see GetInt); used
// for numbers inside list values too.
int ParseProfileInt(std::string_view text);

// Decodes a settings or text file to UTF-8: UTF-16LE with BOM, UTF-8 with
// or without BOM. A file without BOM that is not valid UTF-8 is a product
// file saved in a Windows code page: it is read as Windows-1252, so that its
// texts keep their letters. Invalid UTF-16 becomes U+FFFD.
std::string DecodeSettingsText(std::span<const std::uint8_t> bytes);
// True for such a file (no BOM, not valid UTF-8).
bool IsWindows1252Text(std::span<const std::uint8_t> bytes);

// Writes one key in place: the rest of the file stays as it was (encoding,
// comments, order), a missing key is added at the end of its section and a
// missing section at the end of the file. The file is replaced atomically.
// Returns 0 or an errno value.
int WriteProfileString(const std::filesystem::path& path, std::string_view section,
                       std::string_view key, std::string_view value);

}  // namespace nimbrel
