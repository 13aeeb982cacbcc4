// The window's UserPrompts: Error/Warning boxes, the message pop-up's
// message, question and text input, and the file dialogs. Pop-ups are built
// only on the GUI thread: a call from an apply or device thread is handed to
// the GUI thread as an event and the worker waits for the answer there. Once
// Close() has run (exit), waiting workers and later calls get the cancel
// answer at once, so that no worker ever holds up the shutdown that joins it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "base/user_prompts.h"

namespace nimbrel {

struct UiServices;

class WindowPrompts : public QObject, public UserPrompts {
 public:
  // services.skin and .texts give the pop-ups' look and texts; owner is the
  // window they centre over (may go away: held weakly).
  WindowPrompts(const UiServices& services, QWidget* owner);
  ~WindowPrompts() override;

  void MessageBox(std::string_view title, std::string_view text) override;
  void ShowMessage(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  std::optional<std::string> AskText(std::string_view prompt, std::string_view initial) override;
  std::optional<std::filesystem::path> ChooseFile(const FileChoice& choice) override;

  void SetOwner(QWidget* owner) { owner_ = owner; }
  // From now on nothing is shown; waiting workers are released.
  void Close();
  bool Closed() const;
  // Called around each pop-up (the window's SetModalFlag).
  std::function<void(bool)> on_modal;
  // When set, every call goes there instead of to a pop-up (tests answer
  // the window's questions this way).
  UserPrompts* redirect = nullptr;

 protected:
  bool event(QEvent* e) override;

 private:
  // Runs fn on the GUI thread and returns when it ran (or was dropped
  // because the prompts closed; then false).
  bool OnGuiThread(const std::function<void()>& fn);
  void Modal(bool on) {
    if (on_modal) on_modal(on);
  }

  const UiServices& services_;
  QPointer<QWidget> owner_;
  mutable std::mutex mutex_;
  std::condition_variable done_cv_;
  bool closed_ = false;
};

// A Windows-style filter ("bkm(*.bkm)|*.bkm|") as a Qt one ("bkm (*.bkm)")
// and the default extension it names ("bkm"; empty for "*.*").
std::string QtFileFilter(const std::string& windows_filter);
std::string FilterExtension(const std::string& windows_filter);

}  // namespace nimbrel
