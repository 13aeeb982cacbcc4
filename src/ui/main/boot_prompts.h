// The prompts of the start-up, before the main window exists: plain message
// boxes (the start-up's messages are configuration errors). Once the window
// is built it takes over (SetTarget), so that the core, which keeps the
// prompts it was given, reaches the skinned pop-ups from then on.
#pragma once

#include <atomic>

#include "base/user_prompts.h"

namespace nimbrel {

class BootPrompts final : public UserPrompts {
 public:
  void SetTarget(UserPrompts* target) { target_.store(target); }
  // Without a display (the tour, --help), messages go to standard error.
  void SetHeadless(bool headless) { headless_ = headless; }

  void MessageBox(std::string_view title, std::string_view text) override;
  void ShowMessage(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  std::optional<std::string> AskText(std::string_view prompt, std::string_view initial) override;
  std::optional<std::filesystem::path> ChooseFile(const FileChoice& choice) override;

 private:
  std::atomic<UserPrompts*> target_{nullptr};
  bool headless_ = false;
};

}  // namespace nimbrel
