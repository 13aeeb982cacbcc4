// The window's own states in the tour: the main window with each device and
// header, the pop-ups in each mode (alone and over the window), the menus
// and the driver settings.
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include "ui/controls/skin_menu.h"
#include "ui/main/driver_settings_dlg.h"
#include "ui/main/nimbrel_dlg.h"
#include "ui/popups/msg_dlg.h"
#include "ui/popups/notify_dlg.h"
#include "ui/popups/progress_dlg.h"
#include "ui/popups/query_dlg.h"
#include "ui/tour/tour.h"
#include "ui/tour/tour_runner.h"

namespace nimbrel {

namespace {

// The scene's window is taken to be the main dialog, which RunTour sets for every scene.
CNimbrelDlg& Dlg(TourScene& s) { return *static_cast<CNimbrelDlg*>(s.window); }
// Looks up a text by id through the scene's services.
QString T(TourScene& s, const char* id) { return QString::fromStdString(s.services->Text(id)); }

// A shot of the main window alone; the shot owns nothing, so the window survives the render.
TourShot Whole(TourScene& s) {
  TourShot shot;
  shot.widget = s.window;
  return shot;
}

// The shot owns the pop-up, so it is deleted after rendering, and it is drawn over the dimmed main
// window.
TourShot Over(TourScene& s, QWidget* popup) {
  TourShot shot;
  shot.widget = popup;
  shot.owned.reset(popup);
  shot.under = s.window;
  return shot;
}

// The shot owns the pop-up and the picture shows the pop-up on its own.
TourShot Alone(QWidget* popup) {
  TourShot shot;
  shot.widget = popup;
  shot.owned.reset(popup);
  return shot;
}

// The message box is made with the main window as its parent; callers pass it straight to Over or
// Alone, which take ownership.
CMsgDlg* Msg(TourScene& s, int type, const QString& text) {
  auto* dlg = new CMsgDlg(*s.services, s.window, type, text);
  return dlg;
}

// As if the pointer had moved onto the button.
void Hover(QWidget* button) {
  // A null button is skipped, so the state still gives a picture of the window.
  if (button == nullptr) return;
  // The move lands at the button's centre, given in both local and global coordinates.
  const QPointF at(button->width() / 2.0, button->height() / 2.0);
  QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(button, &move);
}

}  // namespace

// Each maker runs on a fresh program, so no state sees changes made by another.
void AddWindowTour(TourContext& tour) {
  tour.Add("main", "mouse", [](TourScene& s) {
    Dlg(s).SelectDevice(DeviceRole::kMouse);
    return Whole(s);
  });
  tour.Add("main", "mouse-headers-closed", [](TourScene& s) {
    Dlg(s).SelectDevice(DeviceRole::kMouse);
    // Calling OpenHeader with the index of the open header is what this state relies on to show
    // every header closed.
    if (Dlg(s).OpenHeaderIndex() >= 0) Dlg(s).OpenHeader(Dlg(s).OpenHeaderIndex());
    return Whole(s);
  });
  // Adds three states, header-1 to header-3; each lambda captures its own i.
  for (int i = 1; i < 4; ++i) {
    tour.Add("main", "mouse-header-" + std::to_string(i), [i](TourScene& s) {
      Dlg(s).SelectDevice(DeviceRole::kMouse);
      Dlg(s).OpenHeaderAt(i);
      return Whole(s);
    });
  }
  tour.Add("main", "mouse-mode-2", [](TourScene& s) {
    Dlg(s).SelectDevice(DeviceRole::kMouse);
    // The state named mode-2 switches to mode index 1.
    Dlg(s).SwitchMode(1, false);
    return Whole(s);
  });
  // The pointer over the first link and the driver-settings button: their
  // captions in the skin's over colour.
  tour.Add("main", "link-hover", [](TourScene& s) {
    Dlg(s).SelectDevice(DeviceRole::kMouse);
    for (int id : {CNimbrelDlg::kIdLink0, CNimbrelDlg::kIdDrvSettings}) Hover(Dlg(s).Button(id));
    return Whole(s);
  });
  tour.Add("main", "keyboard", [](TourScene& s) {
    Dlg(s).SelectDevice(DeviceRole::kKeyboard);
    return Whole(s);
  });
  tour.Add("main", "pad", [](TourScene& s) {
    Dlg(s).SelectDevice(DeviceRole::kPad);
    return Whole(s);
  });
  tour.Add("main", "modal-message", [](TourScene& s) { return Over(s, Msg(s, CMsgDlg::kMessage, T(s, "tc_msg13"))); });
  tour.Add("main", "modal-query", [](TourScene& s) { return Over(s, Msg(s, CMsgDlg::kQuery, T(s, "tc_msg7"))); });
  tour.Add("msg", "message", [](TourScene& s) { return Alone(Msg(s, CMsgDlg::kMessage, T(s, "tc_msg13"))); });
  tour.Add("msg", "query", [](TourScene& s) { return Alone(Msg(s, CMsgDlg::kQuery, T(s, "tc_msg6"))); });
  tour.Add("msg", "text-input", [](TourScene& s) {
    CMsgDlg* d = Msg(s, CMsgDlg::kTextInput, T(s, "tc_macro_msg20"));
    // Edit may be null, in which case the box is shown without text.
    if (d->Edit()) d->Edit()->setText(QStringLiteral("Profile 4"));
    return Alone(d);
  });
  tour.Add("msg", "text-input-refused-character", [](TourScene& s) {
    CMsgDlg* d = Msg(s, CMsgDlg::kTextInput, T(s, "tc_macro_msg20"));
    // The text holds a '.' for the state that shows a refused character.
    if (d->Edit()) d->Edit()->setText(QStringLiteral("ab.c"));
    return Alone(d);
  });
  tour.Add("msg", "number-input", [](TourScene& s) {
    CMsgDlg* d = Msg(s, CMsgDlg::kNumberInput, T(s, "tc_macro_msg20"));
    if (d->Edit()) d->Edit()->setText(QStringLiteral("250"));
    return Alone(d);
  });
  tour.Add("msg", "key-capture", [](TourScene& s) {
    CMsgDlg* d = Msg(s, CMsgDlg::kKeyCapture, T(s, "tc_kb6"));
    // With bComboRec false the two keys are captured one after the other; the next state sets it
    // to true and calls Prepare before capturing.
    d->bComboRec = false;
    d->CaptureKey(162, false);  // left Ctrl
    d->CaptureKey(65, false);   // A
    return Alone(d);
  });
  tour.Add("msg", "key-capture-modifier-boxes", [](TourScene& s) {
    CMsgDlg* d = Msg(s, CMsgDlg::kKeyCapture, T(s, "tc_kb6"));
    d->bComboRec = true;
    d->Prepare();
    d->CaptureKey(66, false);  // B
    return Alone(d);
  });
  tour.Add("notify", "dpi", [](TourScene& s) {
    auto* n = new CNotifyDlg(s.services->skin);
    // When the language has no tc_mode1 text, "Mode 1" is shown instead.
    n->ShowNotify(QStringLiteral("DPI-3"), QStringLiteral("1600"), QString(), T(s, "tc_mode1").isEmpty()
                                                                                 ? QStringLiteral("Mode 1")
                                                                                 : T(s, "tc_mode1"));
    return Alone(n);
  });
  tour.Add("notify", "dpi-xy", [](TourScene& s) {
    auto* n = new CNotifyDlg(s.services->skin);
    n->ShowNotify(QStringLiteral("DPI-2"), QStringLiteral("X 1200"), QStringLiteral("Y 800"), QStringLiteral("Mode 2"));
    return Alone(n);
  });
  tour.Add("progress", "half", [](TourScene& s) {
    auto* p = new CProgressDlg(s.services->skin, s.window, T(s, "tc_msg12"));
    p->SetPos(50);
    return Over(s, p);
  });
  tour.Add("query", "one-value", [](TourScene& s) {
    // One value of 30 under a translated label; the second label and value are unused with a count
    // of 1.
    return Alone(new CQueryDlg(*s.services, s.window, {T(s, "tc_ms10"), QString()}, {30, 0}, 1));
  });
  tour.Add("query", "two-values", [](TourScene& s) {
    return Alone(new CQueryDlg(*s.services, s.window, {QStringLiteral("X"), QStringLiteral("Y")}, {4, -2}, 2));
  });
  tour.Add("drvcfg", "default", [](TourScene& s) {
    CNimbrelDlg& d = Dlg(s);
    auto* cfg = new CDrvcfgDlg(d.services(), d.App(), s.window, nullptr);
    return Over(s, cfg);
  });
  tour.Add("menu", "profile-menu", [](TourScene& s) {
    Dlg(s).OnCommandForTour(CNimbrelDlg::kIdProfileMenu);
    TourShot shot;
    // When no menu opened, both the widget and under stay null, and RunTour skips the round
    // without a picture.
    shot.widget = OpenSkinMenu();
    shot.under = shot.widget ? s.window : nullptr;
    return shot;
  });
  tour.Add("menu", "profile-selector", [](TourScene& s) {
    Dlg(s).OnCommandForTour(CNimbrelDlg::kIdProfileSel);
    TourShot shot;
    shot.widget = OpenSkinMenu();
    shot.under = shot.widget ? s.window : nullptr;
    return shot;
  });
}

}  // namespace nimbrel
