// The main window's controls: created from the skin, given their captions,
// and re-skinned or re-captioned after the driver settings changed them.
#include <QMouseEvent>
#include <QPainter>
#include <QSystemTrayIcon>

#include "app/nimbrel_app.h"
#include "base/log.h"
#include "devices/device_families.h"
#include "ui/controls/caption_fit.h"
#include "ui/main/nimbrel_dlg.h"
#include "ui/main/window_core.h"
#include "ui/popups/notify_dlg.h"

namespace nimbrel {

namespace {

// Converts a std::string from the text table or profile to a QString, reading its bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Linear search of buttons_ by control id; the first match wins, and null entries are skipped.
// Returns nullptr when no button has that id, for example the key-group buttons when they were not
// created.
CPngBtn* CNimbrelDlg::Button(int id) const {
  for (CPngBtn* b : buttons_)
    if (b && b->CtrlId() == id) return b;
  return nullptr;
}

void CNimbrelDlg::CreateControls() {
  // Rebuilt whole on a skin change: the images, sizes and slices change.
  for (CPngBtn* b : buttons_) delete b;
  buttons_.clear();
  // Headers and modes are only created under some settings, so both arrays are cleared here to
  // drop pointers to the buttons just deleted.
  headers_.fill(nullptr);
  modes_.fill(nullptr);
  const SkinContext& ctx = services_.skin;
  const GlobalSettings& g = app_.gVar();
  const TextTable& t = app_.texts();
  const bool tips = g.nBtnTips != 0;
  // A null button from CreatePngBtn is passed through but not recorded, so Button() will not find
  // that id and callers must check the result.
  auto add = [&](CPngBtn* b, int id) {
    if (b == nullptr) return b;
    FitCaption(*b);
    b->SetCtrlId(id);
    buttons_.push_back(b);
    return b;
  };
  auto image_btn = [&](int id, const char* nr, const char* ov, const char* dn, const QString& caption, QPoint at,
                       bool check = false) {
    return add(CreatePngBtn(ctx, this, imgBkg, nr, ov, dn, check, tips, caption, at.x(), at.y()), id);
  };
  // Text-only buttons (links, driver settings, device status, key groups):
  // the background slice and a caption, which stands on the window's
  // background like its other texts: normally in the window's text colour.
  auto text_btn = [&](int id, const QRect& r, const QString& caption, const QImage& icon = QImage()) {
    // The background is cropped from imgBkg at the button's own rect, so the button shows the same
    // pixels as the window behind it.
    auto* b = new CPngBtn(this);
    b->setGeometry(r);
    b->SetBackground(CropImage(imgBkg, r.x(), r.y(), r.width(), r.height()));
    SetBackgroundCaptionColours(*b, g);
    b->setFont(ButtonFont(&ctx));
    if (!icon.isNull()) {
      b->SetIcon(icon, 0);
      // The caption is offset by the icon's width plus 6, so a 16-pixel icon gives an offset of
      // 22.
      b->SetCaption(caption, icon.width() + 6);
    } else {
      b->SetCaption(caption);
    }
    b->bFrameDebug = FrameDebugOn(ctx);
    b->show();
    return add(b, id);
  };

  image_btn(kIdMin, "min_nr.png", "min_ov.png", "min_ov.png", {}, layout_.min_btn.topLeft());
  image_btn(kIdExit, "exit_nr.png", "exit_ov.png", "exit_ov.png", {}, layout_.exit_btn.topLeft());
  image_btn(kIdReset, "button3_nr.png", "button3_ov.png", "button3_dn.png", Q(t.Text("tc_restore")),
            layout_.reset_btn.topLeft());
  image_btn(kIdApply, "button3_nr.png", "button3_ov.png", "button3_dn.png", Q(t.Text("tc_apply")),
            layout_.apply_btn.topLeft());
  image_btn(kIdMacro, "btn_nr.png", "btn_ov.png", "btn_dn.png", Q(t.Text("tc_macro")), layout_.macro_btn.topLeft());
  // The bullet button has no caption of its own in the language table; an
  // empty button says nothing, so it takes the bullet editor's word for a
  // bullet.
  image_btn(kIdBullet, "btn_nr.png", "btn_ov.png", "btn_dn.png", Q(t.Text("tc_bullet2")),
            layout_.bullet_btn.topLeft());
  // The links share their row at their texts' widths (a smaller font than
  // the buttons', so that three fit), unless the settings place them.
  static const char* const kLinkTexts[3] = {"tc_web", "tc_facebook", "tc_twitter"};
  // A settings rect counts as placed only when its right is greater than its left. An empty or
  // inverted rect lets the link flow along the row.
  const Rect* placed[3] = {&g.rcHomePageBtn, &g.rcWebFacebook, &g.rcWebTwitter};
  QFont link_font = ButtonFont(&ctx);
  link_font.setPixelSize(11);
  link_font.setUnderline(true);
  const QFontMetrics fm(link_font);
  int x = layout_.link_row.left();
  // The row may run on to the key page's right edge (the group box's
  // inside) when three long texts need it.
  const int link_right = std::max(layout_.link_row.right(), layout_.key_page.right() + 20);
  for (int i = 0; i < 3; ++i) {
    const std::string& text = t.Text(kLinkTexts[i]);
    // A link whose text is empty gets no button and does not advance x, so the next link takes its
    // place.
    if (text.empty()) continue;
    QRect r = layout_.links[static_cast<std::size_t>(i)];
    if (placed[i]->right <= placed[i]->left) {
      // QRect::right() is inclusive, so the space left is link_right + 1 - x. For example, with x
      // 100 and a 50-pixel text, w is 54, and the next link starts at 160.
      const int w = std::min(fm.horizontalAdvance(Q(text)) + 4, link_right + 1 - x);
      r = QRect(x, layout_.link_row.top(), std::max(0, w), layout_.link_row.height());
      x += w + 6;
    }
    // The link font and left alignment replace the font and format that text_btn set.
    CPngBtn* b = text_btn(kIdLink0 + i, r, Q(text));
    if (b) {
      b->setFont(link_font);
      b->SetTextFormat(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
      b->setCursor(Qt::PointingHandCursor);
    }
  }
  text_btn(kIdDrvSettings, QRect(layout_.drv_row.left(), layout_.drv_row.top(), layout_.drv_row.width() - 24, 20),
           Q(t.Text("tc_ms16")), LoadSkinImage(ctx, "drvset_nr.png"));
  // text_btn's result is not kept here, so the button is looked up again and may be missing.
  if (CPngBtn* b = Button(kIdDrvSettings)) b->SetTextFormat(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
  // The status button only shows state; mouse events pass through it to what lies beneath. Its
  // state is set by DeviceStatus at the end of this method.
  if (CPngBtn* s = image_btn(kIdDevStatus, "devstatus_nr.png", "devstatus_ov.png", "devstatus_dn.png", {},
                             layout_.dev_status.topLeft(), true))
    s->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Key-group buttons exist only when keys are shown and nMsFw is non-zero; group 1 starts
  // checked.
  if (g.nViewKeyNum > 0 && g.nMsFw != 0) {
    image_btn(kIdKeyGroup1, "keygroup_nr.png", "keygroup_ov.png", "keygroup_dn.png", QStringLiteral(" 1"),
              layout_.key_groups[0].topLeft());
    image_btn(kIdKeyGroup2, "keygroup_nr.png", "keygroup_ov.png", "keygroup_dn.png", QStringLiteral(" 2"),
              layout_.key_groups[1].topLeft());
    if (CPngBtn* b = Button(kIdKeyGroup1)) b->SetChecked(true);
  }
  // Mode buttons 0 to 2 get captions ModeCaption(1) to ModeCaption(3) and are kept in modes_.
  for (int n = 0; n < 3; ++n)
    modes_[static_cast<std::size_t>(n)] =
        image_btn(kIdMode0 + n, "mode_nr.png", "mode_ov.png", "mode_dn.png", ModeCaption(n + 1),
                  layout_.mode_btns[static_cast<std::size_t>(n)].topLeft());
  // The selector's caption starts empty and is filled by RefreshProfileSelector below, with the
  // same offset of 10.
  if (CPngBtn* sel = image_btn(kIdProfileSel, "combo_nr.png", "combo_ov.png", "combo_ov.png", {},
                               layout_.profile_sel.topLeft())) {
    sel->SetCaption({}, 10);
    sel->SetTextFormat(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
  }
  image_btn(kIdAdd, "add_nr.png", "add_ov.png", "add_dn.png", {}, layout_.add_btn.topLeft());
  image_btn(kIdDel, "del_nr.png", "del_ov.png", "del_dn.png", {}, layout_.del_btn.topLeft());
  image_btn(kIdProfileMenu, "dot_nr.png", "dot_ov.png", "dot_dn.png", {}, layout_.menu_btn.topLeft());
  static const char* const kHeaderTexts[5] = {"tc_ms2", "tc_ms3", "tc_ms4", "tc_ms5", "tc_ms6"};
  // Each header sits kHeaderSpacing below the previous one, so header 2 is at headers + (0, 2 ×
  // kHeaderSpacing). Its caption is set again with an offset of 12.
  if (g.nMsFw != 0) {
    for (int i = 0; i < 5; ++i) {
      CPngBtn* h = image_btn(kIdHeader0 + i, "header_nr.png", "header_ov.png", "header_ov.png",
                             Q(t.Text(kHeaderTexts[i])), layout_.headers + QPoint(0, i * kHeaderSpacing));
      if (h) {
        h->SetCaption(h->Caption(), 12);
        h->SetTextFormat(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
      }
      headers_[static_cast<std::size_t>(i)] = h;
    }
  }
  // The device list is not in buttons_, so it survives the rebuild. It is created once and only
  // given a new geometry and background.
  if (dev_list_ == nullptr) dev_list_ = new CDevList(this, ctx);
  dev_list_->setGeometry(layout_.dev_list);
  dev_list_->SetBackground(CropImage(imgBkg, layout_.dev_list.x(), layout_.dev_list.y(), layout_.dev_list.width(),
                                     layout_.dev_list.height()));
  // These refreshes run last because they look up controls created above. DeviceStatus is given
  // bit 0 of found_.
  RefreshDeviceList();
  RefreshProfileSelector();
  DeviceStatus((found_ & 1) != 0);
}

// Adds one item per configured family, in DeviceFamilies order, and skips the others. The
// selection is restored by role, so a role with no item highlights nothing.
void CNimbrelDlg::RefreshDeviceList() {
  if (!dev_list_) return;
  const TextTable& t = app_.texts();
  std::vector<CDevList::Item> items;
  for (const DeviceFamily& family : DeviceFamilies())
    if (family.Configured(app_.gVar()))
      items.push_back({family.role, LoadSkinImage(services_.skin, family.list_picture), Q(t.Text(family.list_text))});
  dev_list_->SetItems(std::move(items));
  dev_list_->Select(selected_);
}

// Shows the current profile's name, or an empty caption when there is no store or no current
// profile.
void CNimbrelDlg::RefreshProfileSelector() {
  CPngBtn* sel = Button(kIdProfileSel);
  if (!sel) return;
  const ProfileRecord* pro = services_.store ? services_.store->Current() : nullptr;
  sel->SetCaption(pro ? Q(pro->Name()) : QString(), 10);
}

void CNimbrelDlg::ReloadSkin() {
  // images lives until this method returns, across every reload below.
  const SkinImageCache images;
  BuildFromSkin();
  if (notify_) notify_->ReloadSkin(services_.skin);
  for (CPage* p : AllPages()) p->ReloadSkin();
  InitUiLayout();
  update();
}

// The application's texts are reloaded first so that the title, the rebuilt controls and the pages
// all read the new ones.
void CNimbrelDlg::ReloadTexts() {
  app_.ReloadTexts();
  setWindowTitle(Q(app_.pszTitle()));
  // The captions come with the controls; rebuilding them takes the new
  // texts (and keeps the layout).
  CreateControls();
  PlaceSlots();
  for (CPage* p : AllPages()) p->UpdateTexts();
  RefreshModeButtons();
  // The headers were just recreated, so the header that was open is opened again.
  OpenHeaderAt(nOpenHeader);
  RetextTray();
  update();
}

// ---------------------------------------------------------------------------

CDevList::CDevList(QWidget* owner, const SkinContext& ctx) : MessageWidget(owner), ctx_(ctx) {
  // Qt does not erase the widget before painting; paintEvent covers it with bkg_.
  setAttribute(Qt::WA_OpaquePaintEvent);
  show();
}

void CDevList::SetItems(std::vector<Item> items) {
  items_ = std::move(items);
  update();
}

void CDevList::Select(DeviceRole kind) {
  selected_ = kind;
  update();
}

// Splits the width into equal columns, with at least one column so that an empty list does not
// divide by zero. With width 302 and 4 items, each column is 75 wide, item 2 starts at 150, and
// the last 2 pixels are unused.
QRect CDevList::ItemRect(int i) const {
  const int n = std::max<int>(1, static_cast<int>(items_.size()));
  const int w = width() / n;
  return QRect(i * w, 0, w, height());
}

void CDevList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!bkg_.isNull()) p.drawImage(0, 0, bkg_);
  const GlobalSettings* g = ctx_.settings;
  QFont f = ButtonFont(&ctx_);
  f.setPixelSize(11);
  p.setFont(f);
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const Item& it = items_[static_cast<std::size_t>(i)];
    const QRect r = ItemRect(i);
    const bool sel = it.kind == selected_;
    if (!it.icon.isNull()) {
      // Icons are 40 x 40; a larger one is drawn in that square.
      const QRect icon_rect(r.center().x() - 20, r.top(), 40, 40);
      // Unselected icons are drawn at 55% opacity; opacity is reset before the text is drawn.
      if (!sel) p.setOpacity(0.55);
      p.drawImage(icon_rect, it.icon);
      p.setOpacity(1.0);
    }
    // The labels stand on the window's background: its text colour, the
    // selected one in the pressed colour.
    p.setPen(ToQColor(sel ? (g ? g->clrBtnTxtDn : Rgb(67, 156, 200)) : (g ? g->clrTxt : Rgb(200, 200, 200))));
    // The label uses the column's height below the 40-pixel icon row and is elided on the right to
    // the column's width.
    const QRect text_rect(r.left(), r.top() + 40, r.width(), r.height() - 40);
    p.drawText(text_rect, Qt::AlignCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(it.text, Qt::ElideRight, text_rect.width()));
  }
  // The debug frame is drawn only when the skin context carries settings.
  if (ctx_.settings && FrameDebugOn(ctx_)) DrawDebugFrame(p, rect());
}

void CDevList::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i)
    if (ItemRect(i).contains(e->position().toPoint())) {
      // Posts the item's index in items_, not its role, so the receiver must map it back through
      // the same order RefreshDeviceList used.
      PostUiMessage(parentWidget(), kDevListMessage, 256, i);
      return;
    }
}

}  // namespace nimbrel
