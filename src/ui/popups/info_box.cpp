/*
 * Formats a printf-style message into a fixed stack buffer and shows it in a modal QMessageBox
 * with one OK button. The title is read as Latin-1 and the text as UTF-8.
 */
#include "ui/popups/info_box.h"

#include <QMessageBox>
#include <cstdarg>
#include <cstdio>

namespace nimbrel {

namespace {

void Show(QMessageBox::Icon icon, const char* title, const char* text) {
  QMessageBox box(icon, QString::fromLatin1(title), QString::fromUtf8(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace

void InfoBox(const char* format, ...) {
  char text[260];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts longer output to the buffer size minus one and always ends it with a
  // terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Show(QMessageBox::Information, "Info", text);
}

void WarnBox(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Show(QMessageBox::Warning, "Warning", text);
}

}  // namespace nimbrel
