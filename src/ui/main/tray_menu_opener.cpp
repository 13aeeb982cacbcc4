/*
 * Installs an application-wide event filter that pops the tray menu up at the cursor when a right
 * double click reaches the tray icon's platform widget.
 */
#include "ui/main/tray_menu_opener.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>

namespace nimbrel {

TrayMenuOpener::TrayMenuOpener(QMenu& menu, QObject* parent) : QObject(parent), menu_(menu) {
  QCoreApplication::instance()->installEventFilter(this);
}

TrayMenuOpener::~TrayMenuOpener() {
  // The application object may already be gone at destruction, so removal is guarded.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool TrayMenuOpener::eventFilter(QObject* watched, QEvent* event) {
  // Returns true only after opening the menu, which keeps that double click from the icon; every
  // other event passes on.
  if (event->type() != QEvent::MouseButtonDblClick) return false;
  const auto* mouse = static_cast<const QMouseEvent*>(event);
  // The icon's window is the platform's own widget, known by its class.
  if (mouse->button() != Qt::RightButton || !watched->inherits("QSystemTrayIconSys")) return false;
  menu_.popup(mouse->globalPosition().toPoint());
  return true;
}

}  // namespace nimbrel
