/*
 * Takes the answer flags out of a command's arguments and answers prompts from them, never reading
 * input. Each message, and each question left unanswered, is printed to the error stream and
 * flushed at once.
 */
#include "cli/cli_prompts.h"

#include "cli/cli.h"

namespace nimbrel::cli {

CliAnswers TakeAnswerOptions(std::vector<std::string>& args) {
  CliAnswers a;
  if (TakeFlag(args, "--yes")) a.yes = true;
  // Taken after --yes, so when both are given, --no wins.
  if (TakeFlag(args, "--no")) a.yes = false;
  a.text = TakeOption(args, "--text");
  if (auto f = TakeOption(args, "--file")) a.file = std::filesystem::path(*f);
  return a;
}

CliPrompts::CliPrompts(std::ostream& err, CliAnswers answers) : err_(err), answers_(std::move(answers)) {}

void CliPrompts::MessageBox(std::string_view title, std::string_view text) {
  // A box without a title shows just its text.
  if (!title.empty()) err_ << title << ": ";
  err_ << text << "\n";
  err_.flush();
  messages_.push_back({std::string(title), std::string(text)});
}

void CliPrompts::ShowMessage(std::string_view text) {
  err_ << text << "\n";
  err_.flush();
  messages_.push_back({std::string(), std::string(text)});
}

bool CliPrompts::AskYesNo(std::string_view text) {
  // A given answer is returned without printing the question.
  if (answers_.yes) return *answers_.yes;
  err_ << text << " (not confirmed: give --yes to confirm)\n";
  err_.flush();
  return false;
}

// The initial text is unused: without --text the prompt is cancelled, not prefilled.
std::optional<std::string> CliPrompts::AskText(std::string_view prompt, std::string_view) {
  if (answers_.text) return answers_.text;
  err_ << prompt << " (cancelled: give --text TEXT)\n";
  err_.flush();
  return std::nullopt;
}

std::optional<std::filesystem::path> CliPrompts::ChooseFile(const FileChoice& choice) {
  if (answers_.file) return answers_.file;
  // A choice without a title is printed as "Choose a file".
  err_ << (choice.title.empty() ? std::string("Choose a file") : choice.title)
       << " (cancelled: give --file PATH)\n";
  err_.flush();
  return std::nullopt;
}

}  // namespace nimbrel::cli
