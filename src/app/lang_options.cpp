/*
 * Saves the ReapplyOnArrival switch into the per-user lang.ini and logs the path and error code
 * when the write fails.
 */
#include "app/lang_options.h"

#include "base/file_io.h"
#include "base/ini_file.h"
#include "base/log.h"

namespace nimbrel {

int SaveReapplyOnArrival(const std::filesystem::path& data_dir, bool on) {
  const auto path = ResolveNoCase(data_dir / "lang.ini");
  const int err = WriteProfileString(path, "OPT", "ReapplyOnArrival", on ? "1" : "0");
  if (err != 0) g_pfnLog("SaveReapplyOnArrival: %s, err=%d", path.c_str(), err);
  return err;
}

}  // namespace nimbrel
