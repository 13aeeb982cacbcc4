// Shared by the Qt tests: one QApplication for the process (offscreen),
// a skin folder with small generated images, and a widget that records the
// private messages it receives.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <string>
#include <tuple>
#include <vector>

#include "support/test_support.h"
#include "ui/controls/skin.h"
#include "ui/controls/ui_message.h"

namespace nimbrel::test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "test_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A base for fixtures whose members are widgets: the application exists
// before they are built.
struct WithApp {
  WithApp() { App(); }
};

// Delivers posted events until none are left (forwarded messages post again).
inline void Pump() {
  for (int i = 0; i < 5; ++i) QCoreApplication::sendPostedEvents();
}

struct Message {
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
  bool operator==(const Message&) const = default;
};

class RecordingOwner : public MessageWidget {
 public:
  RecordingOwner() { resize(600, 400); }
  std::vector<Message> messages;
  std::vector<Message> Of(std::uint32_t message) const {
    std::vector<Message> out;
    for (const Message& m : messages)
      if (m.message == message) out.push_back(m);
    return out;
  }

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
    messages.push_back({message, wParam, lParam});
  }
};

inline QImage Solid(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(c);
  return img;
}

inline void SavePng(const std::filesystem::path& path, const QImage& img) {
  std::filesystem::create_directories(path.parent_path());
  img.save(QString::fromStdString(path.string()), "PNG");
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons = Qt::LeftButton) {
  const QPointF global = w->mapToGlobal(QPointF(local));
  QMouseEvent e(type, QPointF(local), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace nimbrel::test
