// The shared Qt test helpers, and a way to answer a modal pop-up: the
// action runs on the pop-up once it is shown (exec() is waiting then).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "ui/ui_fixture.h"

namespace nimbrel::test {

// Runs action on the next modal dialog that opens, then lets exec() return
// if the action did not close it (reject). Returns whether one opened.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QDialog&)> action) : action_(std::move(action)) {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      timer_.stop();
      opened = true;
      action_(*d);
      if (d->isVisible()) d->reject();
    });
    timer_.start();
  }
  bool opened = false;

 private:
  std::function<void(QDialog&)> action_;
  QTimer timer_;
};

}  // namespace nimbrel::test
