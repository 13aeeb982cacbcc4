// A modal pop-up of the mouse pages that receives the private messages of its
// controls (skinned buttons send msg::kCommand to their owner, swatches
// msg::kSwatchRelease), the way MessageWidget does for child windows. It is a
// frameless window titled "NimbrelMsgTopWindow", the title other windows
// find the pop-ups by.
#pragma once

#include <QDialog>
#include <QPoint>
#include <cstdint>
#include <optional>

namespace nimbrel {

class MessageDialog : public QDialog {
 public:
  explicit MessageDialog(QWidget* parent);

 protected:
  virtual void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  bool event(QEvent* e) override;
  // A press on the background moves the window, as a press on a title bar.
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::optional<QPoint> drag_from_;
};

}  // namespace nimbrel
