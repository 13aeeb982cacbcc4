#include "ui/main/nimbrel_dlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>
#include <QFileSystemWatcher>
#include <QWindow>
#include <algorithm>

#include "app/nimbrel_app.h"
#include "base/log.h"
#include "devices/device_families.h"
#include "ui/main/tray_menu_opener.h"
#include "ui/main/window_core.h"
#include "ui/main/window_prompts.h"
#include "ui/main/window_shape.h"
#include "ui/popups/notify_dlg.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kAreaKeys = 0, kAreaMouse = 1, kAreaKeyboard = 2;

}  // namespace

CNimbrelDlg::CNimbrelDlg(CNimbrelApp& app, WindowParts parts)
    : MessageWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), app_(app), parts_(std::move(parts)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setWindowTitle(Q(app.pszTitle()));
  WindowCore& core = *parts_.core;
  prompts_ = std::make_unique<WindowPrompts>(services_, this);
  parts_.prompts = prompts_.get();
  services_.skin = MakeSkinContext(app.gVar(), app.szExeDir(), parts_.prompts);
  services_.gVar = &app.gVar();
  services_.desc = &app.descriptions();
  services_.texts = &app.texts();
  services_.store = &core.store();
  services_.macros = &core.macros();
  services_.prompts = parts_.prompts;
  services_.apply = &core;
  services_.keys = &core.keys();
  services_.Edit = [this](const std::function<EditResult(ProfileEditor&)>& op) {
    EditResult r;
    RunEdit(op, r);
    return r;
  };
  parts_.prompts->on_modal = [this](bool on) { SetModalFlag(on); };
  // The per-user folder is watched (inotify) while the window is shown:
  // a store written by another program is replaced by rename, which the
  // folder reports. Nothing polls; a hidden window is not woken at all.
  store_watch_ = new QFileSystemWatcher(this);
  QObject::connect(store_watch_, &QFileSystemWatcher::directoryChanged, this, [this] { TakeInChangedStore(); });
}

void CNimbrelDlg::TakeInChangedStore() {
  // Not while a pop-up or editor holds on to the profile it shows: the
  // store is looked at again when the pop-up closes (SetModalFlag).
  if (modal_depth_ > 0 || exit_requested_ || !parts_.core->ProfilesLoaded()) return;
  if (parts_.core->sync().ChangedOnDisk()) TakeInStore();
}

void CNimbrelDlg::showEvent(QShowEvent* e) {
  MessageWidget::showEvent(e);
  const QString dir = Q(app_.szDataDir().string());
  if (!app_.szDataDir().empty() && store_watch_->directories().isEmpty() && !store_watch_->addPath(dir))
    g_pfnLog("Watch %s failed: changes of others show at the next change", app_.szDataDir().c_str());
  // What others wrote while the window was hidden.
  TakeInChangedStore();
}

void CNimbrelDlg::hideEvent(QHideEvent* e) {
  MessageWidget::hideEvent(e);
  if (!store_watch_->directories().isEmpty()) store_watch_->removePaths(store_watch_->directories());
}

bool CNimbrelDlg::ReadyForCommand() {
  if (exit_requested_ || modal_depth_ > 0) return false;
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) return false;
  if (QApplication::activePopupWidget() != nullptr) return false;
  // The command starts from what this window holds. A save that fails is
  // logged only (a message would stop the command): the window's change
  // stays in memory, is kept when the command's change is taken in, and is
  // saved with the next change.
  if (parts_.core->ProfilesLoaded()) parts_.core->SaveProfiles();
  return true;
}

void CNimbrelDlg::AfterCommand() {
  WindowCore& core = *parts_.core;
  // A command may have made or removed macros and bullets, or imported a
  // key configuration: the lists are read again before the pages show them.
  LoadMacroLibrary(core.macros(), app_.gVar(), app_.szDataDir(), app_.szExeDir());
  if (core.ProfilesLoaded()) {
    const SyncResult r = core.sync().Refresh();
    if (!r.ok) g_pfnLog("Take in profiles: %s", r.message.c_str());
  }
  if (isVisible()) InitUiLayout();
}

CNimbrelDlg::~CNimbrelDlg() {
  g_pfnLog("DestroyWindow START");
  if (parts_.prompts) {
    parts_.prompts->Close();
    parts_.prompts->on_modal = nullptr;
    parts_.prompts->SetOwner(nullptr);
  }
  if (tray_) tray_->hide();
  // The areas go before the pages (Qt children, deleted by the base class).
  for (auto& a : areas_) a.reset();
  notify_.reset();
  queue_notifier_.reset();
  if (parts_.core) parts_.core->StopDevices();
  // The apply threads have stopped: every watcher's wait has returned.
  for (Watcher& w : watchers_)
    if (w.thread.joinable()) w.thread.join();
  g_pfnLog("DestroyWindow END");
}

void CNimbrelDlg::RunEdit(const std::function<EditResult(ProfileEditor&)>& op, EditResult& out) {
  WindowCore& core = *parts_.core;
  core.EnsureProfiles();
  // One read–change–write under the store lock: what others wrote comes in
  // first, the editor works on the current profile as it is then, and a
  // stored change is saved at once.
  bool ran = false;
  const SyncResult r = core.sync().Change([&] {
    auto lock = core.store().Lock();
    ProfileRecord* pro = core.store().Current();
    if (pro == nullptr) {
      out = EditResult::RefusedText("tc_msg13");
      return false;
    }
    std::array<int, 3>* levels = nullptr;
    if (core.hub() && core.hub()->MouseState()) levels = &core.hub()->MouseState()->g_nCurDpiLevel;
    ProfileEditor editor(*pro, app_.gVar(), app_.descriptions(), core.macro_lookup(), &core, levels);
    out = op(editor);
    ran = true;
    return out.stored();
  });
  if (!r.ok) {
    g_pfnLog("Edit: %s", r.message.c_str());
    // Not run (the lock stayed held elsewhere): refused with the reason,
    // shown below. Run but not saved: kept here, saved at the next change.
    if (!ran) {
      out = EditResult::RefusedLiteral(r.message);
    } else {
      ShowMessage(r.message);
    }
  }
  // The page that asked shows its own change; the others' changes (or, when
  // the edit could not run, the profile as stored) show once it returned.
  if (r.taken_in || !ran) PostUiMessage(this, kReloadPagesMessage, 0, 0);
  if (out.refused()) {
    const std::string text = !out.literal.empty() ? out.literal : app_.texts().Text(out.text_id);
    g_pfnLog("Edit refused: %s", text.c_str());
    ShowMessage(text);
  }
}

bool CNimbrelDlg::DeviceConfigured(DeviceRole kind) const { return FamilyOf(kind).Configured(app_.gVar()); }

bool CNimbrelDlg::Init() {
  WindowCore& core = *parts_.core;
  const GlobalSettings& g = app_.gVar();
  found_ = core.StartDevices(*this, this);
  if (found_ < 0) return false;  // "No Mouse Assigned" and its like were shown
  // The workers' events reach the window through the hub's queue: its
  // descriptor is readable while events wait.
  if (DeviceHub* hub = core.hub()) {
    queue_notifier_ = std::make_unique<QSocketNotifier>(hub->Queue().Fd(), QSocketNotifier::Read);
    QObject::connect(queue_notifier_.get(), &QSocketNotifier::activated, this, [this] {
      DeviceHub* h = parts_.core->hub();
      if (!h) return;
      while (auto event = h->Queue().Take()) h->Dispatch(*event);
    });
  }
  if (found_ == 0 && g.nSuwnd == 0) {
    ShowMessage(app_.texts().Text("tc_msg13"));
    return false;
  }
  // Every page cuts its background from the same images: read each once.
  const SkinImageCache images;
  if (!BuildFromSkin()) return false;
  DeviceStatus((found_ & 1) != 0);
  if (g.nMsFw != 0) notify_ = std::make_unique<CNotifyDlg>(services_.skin);
  core.EnsureProfilesIfSwitchKeys();
  // A start hidden in the tray (TrayIcon 1, or --minimized from the login
  // entry whatever TrayIcon says) needs the icon: without it the window
  // could only be reached by starting the program again.
  const bool minimized = core.options().minimized;
  bool start_hidden = g.nTrayIcon == 1 || minimized;
  const bool tray_wanted = g.nTrayIcon == 1 || g.nTrayIcon == 3 || minimized;
  // The icon is added whether a tray host runs now or not: one that starts
  // later (a panel starting after the login entries) docks it then.
  if (tray_wanted) AddTray();
  if (start_hidden && !TrayHostRuns()) {
    g_pfnLog("TrayIcon=%d%s but no system tray: the window shows", g.nTrayIcon, minimized ? " --minimized" : "");
    start_hidden = false;
  }
  if (start_hidden) {
    bShown = false;
  } else {
    OnConfig();
  }
  SyncMode();
  return true;
}

std::vector<std::filesystem::path> CNimbrelDlg::FirstImageFiles(const SkinContext& ctx) {
  std::vector<std::filesystem::path> files{SkinPath(ctx.skin_dir, "main_nr.png")};
  for (auto& file : MouseAreaImageFiles(ctx)) files.push_back(std::move(file));
  return files;
}

bool CNimbrelDlg::BuildFromSkin() {
  const GlobalSettings& g = app_.gVar();
  services_.skin = MakeSkinContext(g, app_.szExeDir(), parts_.prompts);
  imgBkg = LoadSkinImage(services_.skin, "main_nr.png");
  if (imgBkg.isNull()) {
    g_pfnLog("BuildFromSkin: main_nr.png missing in %s", services_.skin.skin_dir.string().c_str());
    if (parts_.prompts) parts_.prompts->MessageBox("Error", "Load skins failed.");
    return false;
  }
  setFixedSize(imgBkg.size());
  if (g.clrMask != 0) {
    setMask(ColourKeyRegion(imgBkg, g.clrMask));
  } else {
    clearMask();
  }
  // Centre on the primary screen; an edge off the screen's top-left goes to 10.
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect a = s->geometry();
    int x = a.x() + (a.width() - width()) / 2;
    int y = a.y() + (a.height() - height()) / 2;
    if (x < 1 || x > a.right()) x = 10;
    if (y < 1 || y > a.bottom()) y = 10;
    move(x, y);
  }
  layout_ = ComputeMainLayout(g, app_.descriptions(), g.nMsFw != 0);
  if (!built_) {
    CreateControls();
    area_ctx_.services = &services_;
    area_ctx_.window = this;
    area_ctx_.background = [this]() -> const QImage& { return imgBkg; };
    area_ctx_.slot_rect = [this](PageSlot slot) { return SlotRect(slot); };
    areas_[kAreaKeys] = MakeKeysArea(area_ctx_);
    areas_[kAreaMouse] = MakeMouseArea(area_ctx_);
    // With a mouse, the window opens on it: the keyboard's and the pad's
    // pictures and pages are built when one of them is first shown, which
    // keeps their images out of a window that may never show them.
    keyboard_area_waits_ = DeviceConfigured(DeviceRole::kMouse);
    if (!keyboard_area_waits_) areas_[kAreaKeyboard] = MakeKeyboardArea(area_ctx_);
    built_ = true;
  } else {
    CreateControls();
  }
  PlaceSlots();
  // Hide what the settings switch off.
  if (CPngBtn* b = Button(kIdDrvSettings)) b->setVisible((g.nHideDrvOpt & 1) == 0);
  for (int id : {kIdProfileSel, kIdAdd, kIdDel, kIdProfileMenu})
    if (CPngBtn* b = Button(id)) b->setVisible((g.nHideDrvOpt & 2) == 0);
  if (dev_list_) dev_list_->setVisible(g.nShowDevList != 0);
  update();
  return true;
}

QRect CNimbrelDlg::SlotRect(PageSlot slot) const {
  const GlobalSettings& g = app_.gVar();
  const Rect kb = app_.descriptions().Kb.rcKB;
  const QRect kb_rect(kb.left, kb.top, kb.right - kb.left, kb.bottom - kb.top);
  switch (slot) {
    case PageSlot::kMouseKeys: return layout_.key_list;
    case PageSlot::kMousePicture: return QRect(g.ptMsMarkDlg.x, g.ptMsMarkDlg.y, 300, 420);
    case PageSlot::kMouseDpi:
    case PageSlot::kMouseLighting:
    case PageSlot::kMouseSystem:
    case PageSlot::kMouseRate:
    case PageSlot::kMouseFifth: {
      const int i = static_cast<int>(slot) - static_cast<int>(PageSlot::kMouseDpi);
      const HeaderStack s = StackHeaders(layout_.headers, HeaderVisibility(), i, 0);
      const QPoint at = s.page.x() >= 0 ? s.page : QPoint(layout_.headers.x(), layout_.headers.y() + kHeaderHeight);
      return QRect(at, QSize(kHeaderWidth, std::max(0, layout_.reset_btn.top() - 10 - at.y())));
    }
    case PageSlot::kKeyboardPicture: return kb_rect;
    case PageSlot::kKeyboardPage:
      return QRect(kb_rect.left(), kb_rect.bottom() + 1 + 10, kb_rect.width(),
                   std::max(0, layout_.reset_btn.top() - 10 - (kb_rect.bottom() + 1 + 10)));
    case PageSlot::kKeyboardSide: return layout_.key_page;
    case PageSlot::kPadPage: {
      const Point p = app_.descriptions().Pad.ptPadDlg;
      return QRect(p.x, p.y, std::max(0, width() - p.x - 10), std::max(0, layout_.reset_btn.top() - 10 - p.y));
    }
  }
  return {};
}

std::array<bool, 5> CNimbrelDlg::HeaderVisibility() const {
  const CPage* fifth = areas_[kAreaMouse] ? areas_[kAreaMouse]->Page(PageSlot::kMouseFifth) : nullptr;
  const ProfileRecord* pro = services_.store ? services_.store->Current() : nullptr;
  const int mode = pro ? static_cast<int>(pro->Mouse().nCurMode) : 0;
  return VisibleHeaders(app_.gVar(), app_.descriptions(), mode, fifth != nullptr);
}

std::vector<CPage*> CNimbrelDlg::PagesOf(DeviceRole kind) const {
  std::vector<CPage*> out;
  for (const auto& a : areas_) {
    if (!a) continue;
    for (const auto& [slot, page] : a->pages)
      if (page && SlotDevice(slot) == kind) out.push_back(page);
  }
  return out;
}

std::vector<CPage*> CNimbrelDlg::AllPages() const {
  std::vector<CPage*> out;
  for (const auto& a : areas_)
    if (a)
      for (const auto& [slot, page] : a->pages)
        if (page) out.push_back(page);
  return out;
}

void CNimbrelDlg::PlaceSlots(const Area& area) {
  for (const auto& [slot, page] : area.pages) {
    if (!page) continue;
    const QRect r = SlotRect(slot);
    if (slot == PageSlot::kMouseKeys || slot == PageSlot::kKeyboardPicture || slot == PageSlot::kKeyboardSide) {
      page->setGeometry(r);
    } else {
      page->move(r.topLeft());
    }
  }
}

Area* CNimbrelDlg::AreaOf(int i) {
  if (i == kAreaKeyboard) BuildWaitingArea();
  return areas_[static_cast<std::size_t>(i)].get();
}

void CNimbrelDlg::BuildWaitingArea() {
  if (!keyboard_area_waits_) return;
  keyboard_area_waits_ = false;
  const SkinImageCache images;
  areas_[kAreaKeyboard] = MakeKeyboardArea(area_ctx_);
  Area* a = areas_[kAreaKeyboard].get();
  if (!a) return;
  // Catch up with what the other areas were told since the window was built.
  PlaceSlots(*a);
  for (const auto& [slot, page] : a->pages)
    if (page) page->LoadFromProfile();
  a->ProfileShown();
  if (DeviceHub* hub = parts_.core->hub())
    for (DeviceRole role : kDeviceRoles) a->DeviceStatus(role, hub->Connected(role));
  if (modal_depth_ > 0) a->SetModalFlag(true);
}

void CNimbrelDlg::PlaceSlots() {
  for (const auto& a : areas_)
    if (a) PlaceSlots(*a);
  // The key-group buttons lie over the key page's top band.
  for (int id : {kIdKeyGroup1, kIdKeyGroup2})
    if (CPngBtn* b = Button(id)) b->raise();
  SelectDevice(selected_);
}

void CNimbrelDlg::SelectDevice(DeviceRole kind) {
  if (!DeviceConfigured(kind)) {
    for (DeviceRole k : kDeviceRoles)
      if (DeviceConfigured(k)) {
        kind = k;
        break;
      }
  }
  selected_ = kind;
  const bool mouse = kind == DeviceRole::kMouse;
  if (!mouse) BuildWaitingArea();
  for (DeviceRole k : kDeviceRoles) {
    if (k == DeviceRole::kMouse) continue;  // the header pages follow OpenHeader
    for (CPage* p : PagesOf(k)) p->setVisible(k == kind);
  }
  for (const auto& a : areas_) {
    if (!a) continue;
    for (const auto& [slot, page] : a->pages)
      if (page && (slot == PageSlot::kMouseKeys || slot == PageSlot::kMousePicture)) page->setVisible(mouse);
  }
  const auto visible = HeaderVisibility();
  for (int i = 0; i < 5; ++i)
    if (headers_[static_cast<std::size_t>(i)]) headers_[static_cast<std::size_t>(i)]->setVisible(mouse && visible[static_cast<std::size_t>(i)]);
  if (mouse) {
    OpenHeaderAt(last_open_header_);
  } else {
    for (int i = 0; i < 5; ++i)
      if (QWidget* p = HeaderPage(i)) p->hide();
  }
  RefreshModeButtons();
  for (int id : {kIdKeyGroup1, kIdKeyGroup2})
    if (CPngBtn* b = Button(id)) b->setVisible(mouse);
  const QRect macro = mouse ? layout_.macro_btn : layout_.macro_row_other;
  if (CPngBtn* b = Button(kIdMacro)) b->move(macro.topLeft());
  if (CPngBtn* b = Button(kIdBullet)) b->move(macro.topLeft() + QPoint(110, 0));
  if (dev_list_) dev_list_->Select(kind);
  for (const auto& a : areas_)
    if (a) a->DeviceSelected(kind);
}

QWidget* CNimbrelDlg::HeaderPage(int i) const {
  static constexpr PageSlot kSlots[5] = {PageSlot::kMouseDpi, PageSlot::kMouseLighting, PageSlot::kMouseSystem,
                                         PageSlot::kMouseRate, PageSlot::kMouseFifth};
  return areas_[kAreaMouse] ? areas_[kAreaMouse]->Page(kSlots[i]) : nullptr;
}

void CNimbrelDlg::OpenHeader(int i) {
  // A click on the open header closes it; on another, that one opens.
  const int open = nOpenHeader == i ? -1 : i;
  OpenHeaderAt(open);
}

void CNimbrelDlg::OpenHeaderAt(int open) {
  const auto visible = HeaderVisibility();
  if (open >= 0 && !visible[static_cast<std::size_t>(open)]) open = -1;
  nOpenHeader = open;
  if (open >= 0) last_open_header_ = open;
  for (int i = 0; i < 5; ++i)
    if (QWidget* p = HeaderPage(i)) p->hide();
  QWidget* page = open >= 0 ? HeaderPage(open) : nullptr;
  const int page_h = page ? page->height() : 0;
  const HeaderStack s = StackHeaders(layout_.headers, visible, open, page_h);
  const bool mouse = selected_ == DeviceRole::kMouse;
  for (int i = 0; i < 5; ++i) {
    CPngBtn* h = headers_[static_cast<std::size_t>(i)];
    if (!h) continue;
    const QPoint at = s.header[static_cast<std::size_t>(i)];
    h->setVisible(mouse && at.x() >= 0);
    if (at.x() >= 0) {
      h->move(at);
      h->SetBackground(CropImage(imgBkg, at.x(), at.y(), h->width(), h->height()));
    }
    h->SetChecked(i == open);
  }
  if (page && mouse) {
    page->move(s.page);
    page->show();
    page->raise();
  }
}

void CNimbrelDlg::RefreshModeButtons() {
  const int count = app_.gVar().nMsFw != 0 ? app_.descriptions().ModeCount() : 0;
  const ProfileRecord* pro = services_.store ? services_.store->Current() : nullptr;
  const int mode = pro ? static_cast<int>(pro->Mouse().nCurMode) : 0;
  const bool mouse = selected_ == DeviceRole::kMouse;
  for (int n = 0; n < 3; ++n) {
    CPngBtn* b = modes_[static_cast<std::size_t>(n)];
    if (!b) continue;
    b->SetCaption(ModeCaption(n + 1));
    b->setVisible(mouse && count > 1 && n < count);
    b->SetChecked(n == mode);
  }
}

QString CNimbrelDlg::ModeCaption(int n) const {
  const TextTable& t = app_.texts();
  const GlobalSettings& g = app_.gVar();
  if (MsFwVariant(g).gun_capable && n <= 2) return Q(t.Text(n == 1 ? "tc_chiji17" : "tc_chiji19"));
  if (app_.descriptions().Ms.PopByte1 == 3 && n <= 2) return Q(t.Text(n == 1 ? "tc_ms18" : "tc_ms17"));
  const std::string& own = t.Text("tc_mode", n);
  if (!own.empty()) return Q(own);
  return Q(t.Text("tc_ms7")) + QString::number(n);
}

void CNimbrelDlg::LoadPages(std::optional<DeviceRole> only) {
  for (const auto& a : areas_) {
    if (!a) continue;
    for (const auto& [slot, page] : a->pages)
      if (page && (!only || SlotDevice(slot) == *only)) page->LoadFromProfile();
  }
  for (const auto& a : areas_)
    if (a) a->ProfileShown();
}

void CNimbrelDlg::SavePages(DeviceRole kind) {
  for (CPage* p : PagesOf(kind)) p->SaveToProfile();
}

void CNimbrelDlg::InitUiLayout() {
  g_pfnLog("Init UI Layout for 0x%x", static_cast<unsigned>(app_.descriptions().nCfgSensor));
  RefreshModeButtons();
  LoadPages();
  if (std::ranges::any_of(kDeviceRoles, [this](DeviceRole role) { return DeviceConfigured(role); }))
    SelectDevice(selected_);
  RefreshProfileSelector();
}

void CNimbrelDlg::SwitchMode(int mode_index, bool send) {
  if (mode_index < 0 || mode_index > 2) return;
  EditResult r;
  RunEdit([mode_index](ProfileEditor& e) { return e.SetCurrentMode(mode_index); }, r);
  if (send) {
    DeviceHub* hub = parts_.core->hub();
    CHidDrv* drv = hub && hub->Drivers().mouse() ? hub->Drivers().mouse() : nullptr;
    if (drv != nullptr && !drv->SetMode(mode_index, 0, 0))
      g_pfnLog("SetMode err=0x%x", static_cast<unsigned>(drv->LastError()));
  }
  RefreshModeButtons();
  LoadPages(DeviceRole::kMouse);
  OpenHeaderAt(nOpenHeader);
}

void CNimbrelDlg::SyncMode() {
  DeviceHub* hub = parts_.core->hub();
  const MouseDeviceState* st = hub ? hub->MouseState() : nullptr;
  const int reported = st ? st->nCurMode : -1;
  g_pfnLog("SyncMode: g_nCurMode=0x%x", static_cast<unsigned>(reported));
  ProfileRecord* pro = services_.store ? services_.store->Current() : nullptr;
  if (reported < 1 || reported > 3 || pro == nullptr) return;
  g_pfnLog("SyncMode: Ms.nMode=%x", static_cast<unsigned>(static_cast<int>(pro->Mouse().nCurMode)));
  if (static_cast<int>(pro->Mouse().nCurMode) != reported - 1) {
    pro->Mouse().nCurMode = reported - 1;
    RefreshModeButtons();
    LoadPages(DeviceRole::kMouse);
  }
}

void CNimbrelDlg::SetModalFlag(bool on) {
  modal_depth_ += on ? 1 : -1;
  if (modal_depth_ < 0) modal_depth_ = 0;
  for (const auto& a : areas_)
    if (a) a->SetModalFlag(modal_depth_ > 0);
  // What others wrote while the pop-up was open, once it is closed.
  if (modal_depth_ == 0 && isVisible()) PostUiMessage(this, kTakeInStoreMessage, 0, 0);
}

void CNimbrelDlg::ShowMessage(const std::string& text) {
  if (parts_.prompts) parts_.prompts->ShowMessage(text);
}

void CNimbrelDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const GlobalSettings& g = app_.gVar();
  if (g.clrMask != 0) p.fillRect(rect(), QColor(255, 255, 255, 200));
  p.drawImage(0, 0, imgBkg);
  p.setPen(ToQColor(g.clrTxt));
  p.setFont(ButtonFont(&services_.skin));
  auto line = [&p](const QRect& r, const QString& text) {
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
  };
  if (CPngBtn* sel = Button(kIdProfileSel); sel && sel->isVisible())
    line(QRect(layout_.profile_sel.left(), layout_.profile_sel.top() - 20, layout_.profile_sel.width(), 20),
         Q(app_.texts().Text("tc_protitle")));
  line(layout_.version_row, Q(app_.szVersionLabel()));
  if (dev_list_ && dev_list_->isVisible())
    line(QRect(layout_.dev_list.left(), layout_.dev_list.top() - 20, layout_.dev_list.width(), 20),
         Q(app_.texts().Text("tc_msg22")));
}

void CNimbrelDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus();
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  drag_offset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CNimbrelDlg::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) move(e->globalPosition().toPoint() - drag_offset_);
}

void CNimbrelDlg::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

}  // namespace nimbrel
