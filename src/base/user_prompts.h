// What the core needs to ask or tell the user. The GUI shows skinned
// pop-ups, the command line prints or takes flags, tests record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

struct FileChoice {
  bool save = false;            // save dialog (else open)
  std::string filter;           // e.g. "*.bkm"
  std::string default_name;     // proposed file name for a save
  std::string title;
};

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  // A plain message box with one OK button; title is "Error", "Warning", ...
  virtual void MessageBox(std::string_view title, std::string_view text) = 0;
  // The message pop-up with a language text (Part of every user action).
  virtual void ShowMessage(std::string_view text) = 0;
  // The query pop-up: true for yes / OK.
  virtual bool AskYesNo(std::string_view text) = 0;
  // The text-input pop-up; nothing when cancelled.
  virtual std::optional<std::string> AskText(std::string_view prompt, std::string_view initial) = 0;
  // An open or save file dialog; nothing when cancelled.
  virtual std::optional<std::filesystem::path> ChooseFile(const FileChoice& choice) = 0;
};

}  // namespace nimbrel
