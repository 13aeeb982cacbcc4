// Helpers shared by the tests: a temporary folder, recorded prompts and
// recorded log lines.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/user_prompts.h"

namespace nimbrel::test {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes text (or bytes) to a file under the folder, creating sub-folders.
  std::filesystem::path Write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

struct RecordedMessage {
  std::string title;  // empty for the message pop-up
  std::string text;
  bool operator==(const RecordedMessage&) const = default;
};

// Records every message; answers questions from queues (defaults: yes, no
// text, no file).
class RecordingPrompts : public UserPrompts {
 public:
  void MessageBox(std::string_view title, std::string_view text) override;
  void ShowMessage(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  std::optional<std::string> AskText(std::string_view prompt, std::string_view initial) override;
  std::optional<std::filesystem::path> ChooseFile(const FileChoice& choice) override;

  std::vector<RecordedMessage> messages() const;
  std::vector<std::string> texts() const;  // just the texts
  void Clear();

  std::vector<bool> yes_answers;                       // taken front to back
  std::vector<std::optional<std::string>> text_answers;
  std::vector<std::optional<std::filesystem::path>> file_answers;
  std::vector<std::string> questions;

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedMessage> messages_;
};

// Captures every log text while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines() const;
  bool Contains(const std::string& fragment) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The repository's source folder (for bundled data in tests).
std::filesystem::path SourceDir();

}  // namespace nimbrel::test
