// UserPrompts for the command line: messages go to standard error as
// "<title>: <text>" and are kept so that --json output can list them;
// questions are answered from command-line flags, never interactively.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/user_prompts.h"

namespace nimbrel::cli {

// Answers given on the command line: --yes / --no, --text TEXT, --file PATH.
struct CliAnswers {
  std::optional<bool> yes;
  std::optional<std::string> text;
  std::optional<std::filesystem::path> file;
};

// Takes --yes, --no, --text TEXT and --file PATH out of a command's args.
CliAnswers TakeAnswerOptions(std::vector<std::string>& args);

struct CliMessage {
  std::string title;  // empty for the message pop-up
  std::string text;
};

class CliPrompts : public UserPrompts {
 public:
  explicit CliPrompts(std::ostream& err, CliAnswers answers = {});

  // "<title>: <text>" on its own line.
  void MessageBox(std::string_view title, std::string_view text) override;
  // The text on its own line.
  void ShowMessage(std::string_view text) override;
  // The --yes / --no answer; without one the question is printed and
  // refused (false).
  bool AskYesNo(std::string_view text) override;
  // The --text answer; without one nothing (cancelled).
  std::optional<std::string> AskText(std::string_view prompt, std::string_view initial) override;
  // The --file answer; without one nothing (cancelled).
  std::optional<std::filesystem::path> ChooseFile(const FileChoice& choice) override;

  // Every message shown, in order.
  const std::vector<CliMessage>& messages() const { return messages_; }

 private:
  std::ostream& err_;
  CliAnswers answers_;
  std::vector<CliMessage> messages_;
};

}  // namespace nimbrel::cli
