#include "ui/main/boot_prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>

#include "base/log.h"

namespace nimbrel {

namespace {
// Converts using the view's size, so views that are not NUL-terminated convert correctly.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
bool OnGuiThread() {
  // False before the QCoreApplication exists, so early calls never try to open a box.
  return QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
}
}  // namespace

void BootPrompts::MessageBox(std::string_view title, std::string_view text) {
  // Read atomically, so a target set from another thread is seen here.
  if (UserPrompts* t = target_.load()) return t->MessageBox(title, text);
  g_pfnLog("%.*s: %.*s", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()), text.data());
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()),
               text.data());
  // The message is logged and printed before this check, so headless and off-thread calls still
  // leave a trace.
  if (headless_ || !OnGuiThread()) return;
  // A title of exactly "Error" gets the critical icon; any other title, including the empty one
  // from ShowMessage, gets a warning.
  QMessageBox box(title == "Error" ? QMessageBox::Critical : QMessageBox::Warning, Q(title), Q(text), QMessageBox::Ok);
  box.exec();
}

void BootPrompts::ShowMessage(std::string_view text) {
  if (UserPrompts* t = target_.load()) return t->ShowMessage(text);
  MessageBox("", text);
}

bool BootPrompts::AskYesNo(std::string_view text) {
  if (UserPrompts* t = target_.load()) return t->AskYesNo(text);
  if (headless_ || !OnGuiThread()) return false;
  return QMessageBox::question(nullptr, QString(), Q(text)) == QMessageBox::Yes;
}

std::optional<std::string> BootPrompts::AskText(std::string_view prompt, std::string_view initial) {
  if (UserPrompts* t = target_.load()) return t->AskText(prompt, initial);
  return std::nullopt;
}

std::optional<std::filesystem::path> BootPrompts::ChooseFile(const FileChoice& choice) {
  if (UserPrompts* t = target_.load()) return t->ChooseFile(choice);
  return std::nullopt;
}

}  // namespace nimbrel
