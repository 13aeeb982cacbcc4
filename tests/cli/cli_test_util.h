// Running nimbrelctl inside the test process with the per-user data folder
// under a temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace nimbrel::cli {

struct CtlResult {
  int rc;
  std::string out, err;
};

inline CtlResult RunCtl(const std::filesystem::path& home, const std::vector<std::string>& args) {
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  std::ostringstream out, err;
  const int rc = Main(args, out, err);
  return {rc, out.str(), err.str()};
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace nimbrel::cli
