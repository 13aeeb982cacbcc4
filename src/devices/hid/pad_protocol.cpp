/*
 * Converts between the pad's 26-byte general data and its 27-byte feature report by adding or
 * stripping the leading report id byte.
 */
#include "devices/hid/pad_protocol.h"

#include <algorithm>

namespace nimbrel::pad {

Report BuildReport(const General& general) {
  Report report{};
  report[0] = kReportId;
  std::copy(general.begin(), general.end(), report.begin() + 1);
  return report;
}

General ParseReport(const Report& report) {
  General general{};
  std::copy(report.begin() + 1, report.end(), general.begin());
  return general;
}

}  // namespace nimbrel::pad
