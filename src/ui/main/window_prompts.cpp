/*
 * Runs every prompt on the GUI thread. OnGuiThread calls the pop-up lambda directly when it is
 * already there. Otherwise it wraps the lambda in a shared PromptJob, posts it as a PromptJobEvent
 * and blocks on done_cv_ until event() has run it or Close() has dropped it. Each public prompt
 * builds its pop-up inside such a lambda, tries redirect first and brackets the pop-up with
 * Modal(true) and Modal(false); when the call is dropped its answer stays at the default.
 * QtFileFilter and FilterExtension turn a Windows filter string into what QFileDialog takes.
 */
#include "ui/main/window_prompts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <memory>

#include "base/log.h"
#include "ui/main/page.h"
#include "ui/popups/msg_dlg.h"

namespace nimbrel {

namespace {

// The custom type that event() picks out; every other event type goes on to QObject::event.
const QEvent::Type kPromptJobEvent = static_cast<QEvent::Type>(QEvent::User + 0x700);

// One call from a worker: run on the GUI thread unless the prompts closed
// before it started.
struct PromptJob {
  // A copy of the caller's lambda, which captures the caller's locals by reference, so it must not
  // run once the waiting worker has returned.
  std::function<void()> fn;
  // started, done and cancelled are read and written only under mutex_.
  bool started = false;
  bool done = false;
  bool cancelled = false;
};

class PromptJobEvent : public QEvent {
 public:
  // The event shares the job, so the job stays valid even when the worker stopped waiting before
  // the event is handled.
  explicit PromptJobEvent(std::shared_ptr<PromptJob> job) : QEvent(kPromptJobEvent), job_(std::move(job)) {}
  std::shared_ptr<PromptJob> job_;
};

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

}  // namespace

// The waiting jobs, so that Close() can release them.

WindowPrompts::WindowPrompts(const UiServices& services, QWidget* owner) : services_(services), owner_(owner) {}

WindowPrompts::~WindowPrompts() { Close(); }

void WindowPrompts::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  done_cv_.notify_all();
}

bool WindowPrompts::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool WindowPrompts::OnGuiThread(const std::function<void()>& fn) {
  // Without an application there is no loop to carry the job; false leaves every answer at its
  // default.
  if (QCoreApplication::instance() == nullptr) return false;
  // Waiting here would never end, since only this thread can handle the posted event, so the call
  // runs at once.
  if (QThread::currentThread() == thread()) {
    if (Closed()) return false;
    fn();
    return true;
  }
  auto job = std::make_shared<PromptJob>();
  job->fn = fn;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
  }
  // Posted outside the lock; Qt takes ownership of the event.
  QCoreApplication::postEvent(this, new PromptJobEvent(job));
  std::unique_lock lock(mutex_);
  // A job that started runs to its end (the exit routine closes its pop-up);
  // one that has not started is dropped when the prompts close.
  done_cv_.wait(lock, [&] { return job->done || (closed_ && !job->started); });
  // Dropped while waiting: cancelled makes event() skip fn if the event still arrives after the
  // locals fn refers to are gone.
  if (!job->done) job->cancelled = true;
  return job->done;
}

bool WindowPrompts::event(QEvent* e) {
  if (e->type() != kPromptJobEvent) return QObject::event(e);
  std::shared_ptr<PromptJob> job = static_cast<PromptJobEvent*>(e)->job_;
  {
    std::lock_guard lock(mutex_);
    // Wakes the worker, whose wait ends because closed_ is set and started is not.
    if (job->cancelled || closed_) {
      job->cancelled = true;
      done_cv_.notify_all();
      return true;
    }
    // Set under the lock before fn runs, so a Close() during the pop-up keeps the worker waiting
    // until done.
    job->started = true;
  }
  // Runs outside the lock, because the pop-up's nested loop may handle another job or Close(), and
  // both take mutex_.
  job->fn();
  std::lock_guard lock(mutex_);
  job->done = true;
  done_cv_.notify_all();
  return true;
}

void WindowPrompts::MessageBox(std::string_view title, std::string_view text) {
  // Logged on the calling thread before anything else, so the text is kept even when the prompts
  // are closed or redirected.
  g_pfnLog("%.*s: %.*s", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()), text.data());
  const QString t = Q(title);
  const QString m = Q(text);
  OnGuiThread([&] {
    if (redirect) return redirect->MessageBox(title, text);
    Modal(true);
    // Only the exact title "Error" gets the critical icon; "Warning" or any other title gets the
    // warning icon.
    QMessageBox box(t == QLatin1String("Error") ? QMessageBox::Critical : QMessageBox::Warning, t, m,
                    QMessageBox::Ok, owner_.data());
    box.exec();
    Modal(false);
  });
}

void WindowPrompts::ShowMessage(std::string_view text) {
  const QString m = Q(text);
  OnGuiThread([&] {
    if (redirect) return redirect->ShowMessage(text);
    Modal(true);
    nimbrel::ShowMsg(services_, owner_.data(), m);
    Modal(false);
  });
}

bool WindowPrompts::AskYesNo(std::string_view text) {
  const QString m = Q(text);
  // A dropped call answers no.
  bool yes = false;
  OnGuiThread([&] {
    if (redirect) {
      yes = redirect->AskYesNo(text);
      return;
    }
    Modal(true);
    yes = nimbrel::AskYesNo(services_, owner_.data(), m);
    Modal(false);
  });
  return yes;
}

std::optional<std::string> WindowPrompts::AskText(std::string_view prompt, std::string_view initial) {
  const QString p = Q(prompt);
  const QString init = Q(initial);
  std::optional<std::string> out;
  OnGuiThread([&] {
    if (redirect) {
      out = redirect->AskText(prompt, initial);
      return;
    }
    Modal(true);
    CMsgDlg dlg(services_, owner_.data(), CMsgDlg::kTextInput, p);
    if (dlg.Edit()) dlg.Edit()->setText(init);
    // Any result other than kPopupOk leaves out empty, as does a dropped call.
    if (dlg.Run() == kPopupOk) out = dlg.strInput.toStdString();
    Modal(false);
  });
  return out;
}

std::optional<std::filesystem::path> WindowPrompts::ChooseFile(const FileChoice& choice) {
  std::optional<std::filesystem::path> out;
  OnGuiThread([&] {
    if (redirect) {
      out = redirect->ChooseFile(choice);
      return;
    }
    Modal(true);
    QFileDialog dlg(owner_.data(), Q(choice.title));
    dlg.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const std::string filter = QtFileFilter(choice.filter);
    if (!filter.empty()) dlg.setNameFilter(Q(filter));
    const std::string ext = FilterExtension(choice.filter);
    if (!ext.empty()) dlg.setDefaultSuffix(Q(ext));
    if (!choice.default_name.empty()) dlg.selectFile(Q(choice.default_name));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      out = std::filesystem::path(dlg.selectedFiles().first().toStdString());
    Modal(false);
  });
  return out;
}

std::string QtFileFilter(const std::string& windows_filter) {
  // Pairs of "description|pattern|"; Qt shows "description" and matches the
  // pattern given in its parentheses.
  std::string out;
  // Example: "bkm(*.bkm)|*.bkm|" gives the description "bkm(*.bkm)", which is cut at its '(' to
  // "bkm", and the pattern "*.bkm", so the result is "bkm (*.bkm)"; further pairs are joined with
  // ";;".
  std::size_t pos = 0;
  while (pos < windows_filter.size()) {
    const std::size_t bar = windows_filter.find('|', pos);
    // Trailing text with no '|' after it is ignored.
    if (bar == std::string::npos) break;
    std::string desc = windows_filter.substr(pos, bar - pos);
    const std::size_t bar2 = windows_filter.find('|', bar + 1);
    const std::string pattern =
        windows_filter.substr(bar + 1, (bar2 == std::string::npos ? windows_filter.size() : bar2) - bar - 1);
    pos = bar2 == std::string::npos ? windows_filter.size() : bar2 + 1;
    // A pair with an empty pattern adds nothing.
    if (pattern.empty()) continue;
    std::string patterns = pattern;
    // Windows separates patterns with ';' and Qt with spaces, so "*.a;*.b" becomes "*.a *.b".
    for (char& c : patterns)
      if (c == ';') c = ' ';
    const std::size_t paren = desc.find('(');
    if (paren != std::string::npos) desc = desc.substr(0, paren);
    while (!desc.empty() && desc.back() == ' ') desc.pop_back();
    if (!out.empty()) out += ";;";
    out += desc + " (" + patterns + ")";
  }
  return out;
}

std::string FilterExtension(const std::string& windows_filter) {
  const std::size_t bar = windows_filter.find('|');
  if (bar == std::string::npos) return {};
  // Only the first "*." after the first '|' counts, so "*.a;*.b" gives "a".
  const std::size_t star = windows_filter.find("*.", bar + 1);
  if (star == std::string::npos) return {};
  std::string ext;
  for (std::size_t i = star + 2; i < windows_filter.size(); ++i) {
    const char c = windows_filter[i];
    if (c == '|' || c == ';' || c == ' ') break;
    ext.push_back(c);
  }
  // "*.*" yields "*", which means no default extension.
  return ext == "*" ? std::string() : ext;
}

}  // namespace nimbrel
