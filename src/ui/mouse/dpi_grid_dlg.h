// One DPI level tile of the DPI page: the level's number and its value (or
// its X and Y values on sensors that keep them apart), drawn over the
// normal or the selected tile image. A press tells the page with
// msg::kDpiTilePress (1087): wParam 1 when the tile was not selected,
// lParam the level index.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

namespace nimbrel {

struct UiServices;

namespace msg {
inline constexpr std::uint32_t kDpiTilePress = 1087;  // 0x43F
}  // namespace msg

class CDpiGridDlg : public QWidget {
 public:
  static constexpr int kSize = 42;

  CDpiGridDlg(const UiServices& services, QWidget* page, int index);

  // The tile images ("mouse\dpigrid_nr.png", "mouse\dpigrid_dn.png") laid
  // over the page background under the tile.
  void SetImages(const QImage& page_background);
  void SetValues(int x, int y);
  void SetSelected(bool selected);
  void SetCurrent(bool current) { bCurrent = current; }
  void SetTwoValues(bool two);

  int Index() const { return nIndex; }
  int DpiX() const { return nDpiX; }
  int DpiY() const { return nDpiY; }
  bool IsSelected() const { return bSelected; }
  bool IsCurrent() const { return bCurrent; }
  bool TwoValues() const { return bTwoValues; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  const UiServices& services_;
  int nIndex;
  int nDpiX = 0;
  int nDpiY = 0;
  bool bSelected = false;
  bool bCurrent = false;
  bool bTwoValues = false;
  QImage imgNormal, imgSelected;
};

}  // namespace nimbrel
