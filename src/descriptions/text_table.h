// The language text table: one string per tc_ id, read from text.xml. Every
// caption, label, message and function name the user sees is looked up here.
// A missing id, file or a malformed file leaves the strings empty; a reload
// replaces every string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nimbrel {

class TextTable {
 public:
  TextTable();

  // Reads the file and fills the whole table. A missing, unreadable or
  // malformed file gives an empty table (no message). Returns true when the
  // document was read.
  bool LoadTexts(const std::filesystem::path& path);
  // The same from bytes already in memory (UTF-8/16/32, byte-order mark or
  // XML declaration decide the encoding).
  bool LoadTextsFromBuffer(std::span<const std::uint8_t> bytes);
  void Clear();

  // The text of an id such as "tc_ms12"; empty for an unknown id.
  const std::string& Text(std::string_view id) const;
  // A text of a numbered family, e.g. Text("tc_ms_led", 3) for tc_ms_led3.
  const std::string& Text(std::string_view family, int n) const;

  // Sets one text (tests, and callers that build a table by hand).
  void Set(std::string_view id, std::string text);

  // Every id in loading order (337 of them).
  static const std::vector<std::string>& Ids();
  // The numbered families and their counts, e.g. {"tc_ms_led", 15}.
  struct Family {
    const char* name;
    int count;
  };
  static std::span<const Family> Families();

 private:
  std::vector<std::string> texts_;  // in the order of Ids()
};

}  // namespace nimbrel
