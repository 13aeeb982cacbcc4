/*
 * Implements the shared test helpers. A temporary folder gets a random unique name and is removed
 * with its contents on destruction. A prompt recorder logs messages and answers questions from
 * front-to-back queues with fixed defaults. A log capture hooks the log observer for its own
 * lifetime, and the source folder comes from an environment variable. The prompt recorder and the
 * log capture guard their recorded lists with a mutex, so calls may arrive from other threads.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "base/log.h"

namespace nimbrel::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  // create_directory returns false when the name already exists, so the loop draws another random
  // number until a new folder is made.
  for (;;) {
    path_ = fs::temp_directory_path() / ("nimbrel-test-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are added back on the folder itself before removal, so a test that took them
  // away does not stop the removal. Both calls report filesystem errors through ec instead of
  // throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

fs::path TempDir::Write(const std::string& name, const std::string& content) const {
  // name may include sub-folders, which are created first. The file is opened in binary mode so
  // the bytes land unchanged.
  const fs::path p = path_ / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
  return p;
}

void RecordingPrompts::MessageBox(std::string_view title, std::string_view text) {
  std::lock_guard lock(mutex_);
  messages_.push_back({std::string(title), std::string(text)});
}

void RecordingPrompts::ShowMessage(std::string_view text) {
  std::lock_guard lock(mutex_);
  messages_.push_back({"", std::string(text)});
}

// Every question is recorded. The answer is taken from the front of yes_answers, and an empty
// queue answers yes.
bool RecordingPrompts::AskYesNo(std::string_view text) {
  std::lock_guard lock(mutex_);
  questions.emplace_back(text);
  if (yes_answers.empty()) return true;
  const bool a = yes_answers.front();
  yes_answers.erase(yes_answers.begin());
  return a;
}

// An empty queue answers with no text, and the initial text is ignored.
std::optional<std::string> RecordingPrompts::AskText(std::string_view prompt, std::string_view) {
  std::lock_guard lock(mutex_);
  questions.emplace_back(prompt);
  if (text_answers.empty()) return std::nullopt;
  auto a = text_answers.front();
  text_answers.erase(text_answers.begin());
  return a;
}

std::optional<fs::path> RecordingPrompts::ChooseFile(const FileChoice& choice) {
  std::lock_guard lock(mutex_);
  // The dialog's title is recorded as the question.
  questions.push_back(choice.title);
  if (file_answers.empty()) return std::nullopt;
  auto a = file_answers.front();
  file_answers.erase(file_answers.begin());
  return a;
}

std::vector<RecordedMessage> RecordingPrompts::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> RecordingPrompts::texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& m : messages_) out.push_back(m.text);
  return out;
}

// Only the messages are cleared; questions and answer queues stay as they are.
void RecordingPrompts::Clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
}

LogCapture::LogCapture() {
  // The observer captures this, so the destructor must remove it before the object goes away.
  SetLogObserver([this](const std::string& text) {
    std::lock_guard lock(mutex_);
    lines_.push_back(text);
  });
}

LogCapture::~LogCapture() { SetLogObserver(nullptr); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(const std::string& fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_) {
    if (l.find(fragment) != std::string::npos) return true;
  }
  return false;
}

fs::path SourceDir() {
  // The environment variable wins; without it, the current working folder is used.
  const char* s = std::getenv("NIMBREL_SOURCE_DIR");
  return s ? fs::path(s) : fs::current_path();
}

}  // namespace nimbrel::test
