// The descriptors the virtual devices hand to the kernel read back, through
// our own parser, as exactly the collections the devices declare.
#include <gtest/gtest.h>

#include "devices/hid/report_descriptor.h"
#include "devices/virtual/virtual_demo_set.h"
#include "devices/virtual/virtual_report_descriptor.h"

namespace nimbrel {
namespace {

TEST(VirtualReportDescriptor, EveryDemoDeviceParsesBackToItsCollections) {
  VirtualDemoIds ids;
  ids.switch_keyboard = VirtualKeyboardFamily::kOlm;  // a combo: both families
  const VirtualDemoSet set = MakeVirtualDemoSet(ids);
  ASSERT_EQ(set.access->Devices().size(), 4u);
  for (const auto& device : set.access->Devices()) {
    SCOPED_TRACE(device->name());
    const auto bytes = BuildReportDescriptor(*device);
    ReportDescriptorError error;
    const auto parsed = ParseReportDescriptor(bytes, &error);
    ASSERT_TRUE(parsed) << error.text << " at " << error.offset;
    const auto& declared = device->Collections();
    ASSERT_EQ(parsed->size(), declared.size());
    for (std::size_t i = 0; i < declared.size(); ++i) {
      const HidTopLevelCollection& got = (*parsed)[i];
      EXPECT_EQ(got.usage_page, declared[i].usage_page);
      EXPECT_EQ(got.usage, declared[i].usage);
      EXPECT_EQ(got.InputLength(), declared[i].input_length);
      EXPECT_EQ(got.OutputLength(), declared[i].output_length);
      EXPECT_EQ(got.FeatureLength(), declared[i].feature_length);
      ASSERT_FALSE(got.reports.empty());
      EXPECT_EQ(got.reports.front().report_id, device->Spec(static_cast<int>(i)).report_id);
    }
  }
}

}  // namespace
}  // namespace nimbrel
