// Bash completion of nimbrelctl: the function offers the commands, their
// words and folders for the options that take one. bash-completion's own
// helpers are stood in for, so the test needs only bash.
#include <gtest/gtest.h>

#include "desktop/desktop_test_util.h"
#include "support/test_support.h"

namespace nimbrel::test {
namespace {

// The words bash would offer for the line (the last word is being completed).
std::string Complete(const std::string& line) {
  const auto script = SourceDir() / "desktop" / "completion" / "nimbrelctl";
  const std::string program =
      "_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; "
      "words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; }; "
      "_filedir() { COMPREPLY=(FILES$1); }; "
      "source " + Quoted(script) + "; "
      "COMP_WORDS=(" + line + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
      "_nimbrelctl; echo \"${COMPREPLY[*]}\"";
  const ShellRun run = RunShell("bash -c " + Quoted(program));
  return run.output.empty() ? run.output : run.output.substr(0, run.output.size() - 1);
}

TEST(Completion, OffersCommandsWordsAndFolders) {
  const struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"nimbrelctl aut", "autostart"},
      {"nimbrelctl autostart ''", "on off status"},
      {"nimbrelctl --data-dir /x ch", "check"},
      {"nimbrelctl --simulate u", "udev-rule"},
      {"nimbrelctl --data-dir ''", "FILES-d"},
      {"nimbrelctl check ''", "FILES-d"},
      {"nimbrelctl apply --device k", "keyboard"},
      {"nimbrelctl kb key ''", "list set"},
      {"nimbrelctl dpi ''", "list set xy current"},
      {"nimbrelctl help pro", "profile profiles"},
  };
  for (const auto& c : cases) EXPECT_EQ(Complete(c.line), c.expected) << c.line;
}

}  // namespace
}  // namespace nimbrel::test
