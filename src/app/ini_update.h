// Writing single values into an INI file the way the settings reader reads
// them back: the key is replaced in its section (section and key matched
// without regard to case), or added at the section's end, or the section is
// added; every other line stays as it was. The file is rewritten whole
// (temporary file and rename), as UTF-8. Used for lang.ini.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbrel {

// The new text of an INI file after setting the keys of one section.
std::string UpdateIniText(std::string_view text, std::string_view section,
                          const std::vector<std::pair<std::string, std::string>>& values);

// Reads the file (missing: empty), updates it and writes it back. 0 when
// written, else the error (logged).
int UpdateIniFile(const std::filesystem::path& path, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace nimbrel
