/*
 * Builds a fake sysfs and /dev tree and runs nimbrelctl hidraw on it, in text and JSON. It checks
 * the message for an empty tree and one line per node with its id, name and access. It also checks
 * the parsed collections of a valid report descriptor and the refusal of a descriptor that ends
 * mid-item.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "support/fake_sysfs.h"
#include "support/report_descriptors.h"

namespace nimbrel {
namespace {

struct CommandRun {
  int code;
  std::string out;
};

CommandRun Hidraw(const test::FakeSysfs& tree, bool json) {
  std::ostringstream out, err;
  std::vector<std::string> argv = {"hidraw", "--sysfs", tree.sysfs().string(), "--dev", tree.dev().string()};
  if (json) argv.push_back("--json");
  const int code = cli::Main(argv, out, err);
  // stdout and stderr are joined, so the test matches what a user would see whichever stream a
  // line went to.
  return {code, out.str() + err.str()};
}

TEST(HidrawCommand, ListsNodesAndCollections) {
  test::FakeSysfs tree;
  EXPECT_EQ(Hidraw(tree, false).out, "No hidraw devices found.\n");
  tree.Add({0, 0x258A, 0x0049, "Pad", "Gaming Pad", test::PadDescriptor()});
  // 0x06 starts a Usage Page item announcing two data bytes, but only one follows, hence
  // "truncated item at byte 0" below.
  tree.Add({1, 0x258A, 0x0028, "Mouse", "Mouse", {0x06, 0x00}});
  const CommandRun text = Hidraw(tree, false);
  EXPECT_EQ(text.code, 0);
  const std::string pad_node = (tree.dev() / "hidraw0").string();
  EXPECT_EQ(text.out, pad_node + "  258a:0049  \"Gaming Pad\"  access ok\n"
                                 "  collection 0: page ff00 usage 0001  input 0  output 0  feature 27\n" +
                          (tree.dev() / "hidraw1").string() +
                          "  258a:0028  \"Mouse\"  access ok\n"
                          "  report descriptor refused: truncated item at byte 0\n");
  const CommandRun json = Hidraw(tree, true);
  EXPECT_NE(json.out.find("\"feature\": 27"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"descriptor_error\": \"truncated item\""), std::string::npos) << json.out;
}

}  // namespace
}  // namespace nimbrel
