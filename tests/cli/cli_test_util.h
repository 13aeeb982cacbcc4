// Running nimbrelctl inside the test process with the per-user data folder
// under a temporary folder.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "cli/cli.h"
#include "model/profile_record.h"
#include "support/test_support.h"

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

// nimbrelctl on the bundled product data with a fresh per-user folder.
struct BundledCtl {
  test::TempDir home;
  CtlResult operator()(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--data-dir", (test::SourceDir() / "data").string()});
    return RunCtl(home.path(), args);
  }
  std::vector<std::uint8_t> Store() const {
    return ReadWholeFile(home.path() / "Nimbrel" / "pro.dct").value_or(std::vector<std::uint8_t>{});
  }
  // The first record of the store: a fresh folder's only (and current) profile.
  ProfileRecord FirstProfile() const {
    ProfileRecord pro{};
    const auto bytes = Store();
    if (bytes.size() >= sizeof pro) std::memcpy(static_cast<void*>(&pro), bytes.data(), sizeof pro);
    return pro;
  }
};

}  // namespace nimbrel::cli
