// Opens the tray menu on every right press on the tray icon.
#pragma once

#include <QObject>

class QMenu;

namespace nimbrel {

// The X tray icon opens its menu when a right press reaches it; a second
// right press within the double-click time reaches it as a double click
// instead, which it drops: a menu closed with Escape or by a click away
// would not open again at once. This filter opens it for that press too.
// The filter is the application's, so it holds wherever the icon's window
// is made again (a tray host that comes back); on a desktop whose tray
// opens the menu itself, no such press arrives and it does nothing.
class TrayMenuOpener : public QObject {
 public:
  explicit TrayMenuOpener(QMenu& menu, QObject* parent = nullptr);
  ~TrayMenuOpener() override;
  TrayMenuOpener(const TrayMenuOpener&) = delete;
  TrayMenuOpener& operator=(const TrayMenuOpener&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMenu& menu_;
};

}  // namespace nimbrel
