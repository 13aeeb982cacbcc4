// What the main window's buttons, menus and messages do: apply and reset
// with the progress pop-up, the profile selector and menu, the driver
// settings, links, the tray, the exit routine, and the device events.
// The exchange files name a member `slots`, which Qt defines as a keyword:
// they come before any Qt header.
#include "model/exchange_files.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QUrl>
#include <cstring>
#include <thread>

#include "app/lang_options.h"
#include "app/nimbrel_app.h"
#include "app/sound_player.h"
#include "base/log.h"
#include "model/profile_operations.h"
#include "platform/autostart.h"
#include "ui/controls/skin_menu.h"
#include "ui/main/driver_settings_dlg.h"
#include "ui/main/nimbrel_dlg.h"
#include "ui/main/tray_menu_opener.h"
#include "ui/main/window_core.h"
#include "ui/main/window_prompts.h"
#include "ui/popups/notify_dlg.h"
#include "ui/popups/popup_base.h"
#include "ui/popups/progress_dlg.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Posted by the watcher of an apply when the apply's run ended.
constexpr std::uint32_t kApplyFinished = 0x7F01;
// Posted to finish the exit once every pop-up has unwound.
constexpr std::uint32_t kFinishExit = 0x7F02;


// A skinned menu dropped under a button of the window, in the skin's menu
// images and the configured text colours.
MenuParams MenuUnder(QWidget* owner, const CPngBtn& button, int width, int tag, const SkinContext& skin,
                     const GlobalSettings& g) {
  MenuParams params;
  params.owner = owner;
  params.width = width;
  params.anchor = button.mapToGlobal(QPoint(0, button.height()));
  params.tag = tag;
  params.images = MenuImagePaths(skin.skin_dir);
  params.font = skin.app_font;
  params.clr_nr = g.clrMenuTxtNr;
  params.clr_ov = g.clrMenuTxtOv;
  params.clr_dn = g.clrMenuTxtDn;
  return params;
}

}  // namespace

// ---------------------------------------------------------------------------
// Messages and commands.

void CNimbrelDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case msg::kCommand:
      return OnCommand(static_cast<int>(wParam));
    case msg::kMenuChoice:
      if (lParam == 1) return OnProfileSelected(static_cast<std::uint32_t>(wParam));
      if (lParam == 2) return OnProfileMenuChoice(static_cast<int>(wParam));
      return;
    case kDevListMessage: {
      if (wParam != 256 || !dev_list_) return;
      const auto& items = dev_list_->Items();
      if (lParam < 0 || lParam >= static_cast<std::intptr_t>(items.size())) {
        ShowMessage("OnListItemClick: pItem=0");
        return;
      }
      SelectDevice(items[static_cast<std::size_t>(lParam)].kind);
      return;
    }
    case kModalFlagMessage:
      return SetModalFlag(wParam != 0);
    case kReloadPagesMessage:
      if (!exit_requested_) InitUiLayout();
      return;
    case kTakeInStoreMessage:
      return TakeInChangedStore();
    case kApplyFinished: {
      std::lock_guard lock(progress_mutex_);
      if (progress_ && progress_->property("ticket").toULongLong() == wParam) progress_->Finished();
      return;
    }
    case kFinishExit:
      return FinishExit();
    default:
      break;
  }
  if (message == kKeyboardKeyClicked) {
    if (areas_[2] && areas_[2]->HandleMessage(message, wParam, lParam)) return;
    if (areas_[0]) areas_[0]->OpenKeyboardPicker(static_cast<int>(wParam));
    return;
  }
  for (int i : {2, 0, 1})
    if (areas_[static_cast<std::size_t>(i)] && areas_[static_cast<std::size_t>(i)]->HandleMessage(message, wParam, lParam))
      return;
}

void CNimbrelDlg::OnCommand(int id) {
  if (id >= kIdHeader0 && id < kIdHeader0 + 5) return OpenHeader(id - kIdHeader0);
  if (id >= kIdMode0 && id <= kIdMode2) {
    if (app_.descriptions().Ms.ShowOnlyModeString != 0) return RefreshModeButtons();
    return SwitchMode(id - kIdMode0, true);
  }
  switch (id) {
    case kIdMin:
      return showMinimized();
    case kIdExit: {
      const ProfileRecord* pro = services_.store ? services_.store->Current() : nullptr;
      if (pro && !pro->SoundPath().empty() && app_.gVar().nPlaySound && parts_.sound) parts_.sound->Stop();
      // Hidden while no tray host shows the icon, the window could not be
      // opened again: then the button ends the program.
      const int tray = app_.gVar().nTrayIcon;
      if ((tray == 1 || tray == 3) && TrayHostRuns()) {
        hide();
        return;
      }
      return OnExit();
    }
    case kIdApply: return Apply();
    case kIdReset: return Reset();
    case kIdMacro:
      if (areas_[0]) {
        SetModalFlag(true);
        areas_[0]->OpenMacroEditor();
        SetModalFlag(false);
      }
      return;
    case kIdBullet:
      if (areas_[0]) {
        SetModalFlag(true);
        areas_[0]->OpenBulletEditor();
        SetModalFlag(false);
      }
      return;
    case kIdLink0:
    case kIdLink1:
    case kIdLink2: return OpenLink(id - kIdLink0);
    case kIdDrvSettings: return OnDriverSettings();
    case kIdProfileSel: return OpenProfileSelectorMenu();
    case kIdProfileMenu: return OpenProfileMenu();
    case kIdAdd:
    case kIdDel: {
      TakeInStore();
      const auto r = id == kIdAdd ? AddProfileByUser(*services_.store, *parts_.prompts, app_.texts())
                                  : DeleteProfileByUser(*services_.store, *parts_.prompts, app_.texts());
      if (r == ProfileOpResult::kSaveFailed) g_pfnLog("Profile store not saved after %s", id == kIdAdd ? "add" : "delete");
      SaveStore();
      InitUiLayout();
      return;
    }
    case kIdKeyGroup1:
    case kIdKeyGroup2:
      if (CPngBtn* b = Button(kIdKeyGroup1)) b->SetChecked(id == kIdKeyGroup1);
      if (CPngBtn* b = Button(kIdKeyGroup2)) b->SetChecked(id == kIdKeyGroup2);
      for (const auto& a : areas_)
        if (a) a->HandleMessage(msg::kCommand, static_cast<std::uintptr_t>(id), 0);
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------
// Apply and reset.

void CNimbrelDlg::OnEvent(const Event& event) {
  if (std::holds_alternative<nimbrel::ShowRequest>(event)) OnConfig();
}

EventSink* CNimbrelDlg::FindProgressWindow() {
  if (progress_sink_.Open()) return &progress_sink_;
  return command_progress_.load();
}

void CNimbrelDlg::SetCommandProgress(EventSink* bar) { command_progress_.store(bar); }

bool CNimbrelDlg::RunProgress(DeviceRole device, const std::function<std::uint64_t()>& request) {
  DeviceHub* hub = parts_.core->hub();
  ApplyRequest* block = hub ? hub->Block(device) : nullptr;
  if (block == nullptr) return false;
  // The pop-up is there before the request goes out, so the apply thread
  // finds it at once.
  auto dlg = std::make_unique<CProgressDlg>(services_.skin, this, Q(app_.texts().Text("tc_msg12")));
  {
    std::lock_guard lock(progress_mutex_);
    progress_ = dlg.get();
  }
  progress_sink_.Set(dlg.get());
  const std::uint64_t ticket = request();
  dlg->setProperty("ticket", QVariant::fromValue<qulonglong>(ticket));
  if (ticket != 0) {
    // The watcher tells the window when the run that took this request
    // ended, whether or not the apply closed the pop-up; it ends with the
    // run (or when the apply thread stops) and is joined at the next apply
    // or at exit.
    for (auto it = watchers_.begin(); it != watchers_.end();) {
      if (it->done->load()) {
        it->thread.join();
        it = watchers_.erase(it);
      } else {
        ++it;
      }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    watchers_.push_back({std::thread([this, block, ticket, done] {
                           block->WaitFor(ticket);
                           PostUiMessage(this, kApplyFinished, static_cast<std::uintptr_t>(ticket), 0);
                           done->store(true);
                         }),
                         done});
    dlg->Run();
  }
  // A dropped request (ticket 0) never shows its pop-up.
  progress_sink_.Set(nullptr);
  {
    std::lock_guard lock(progress_mutex_);
    progress_ = nullptr;
  }
  return ticket != 0;
}

void CNimbrelDlg::Apply() {
  const DeviceRole device = selected_;
  for (const auto& a : areas_)
    if (a && !a->ReadyToApply(device)) return;
  DeviceHub* hub = parts_.core->hub();
  if (hub == nullptr) return;
  SetModalFlag(true);
  if (!hub->Connected(device) && app_.gVar().nGoWithNoDev == 0) {
    ShowMessage(app_.texts().Text("tc_msg13"));
    SetModalFlag(false);
    return;
  }
  SavePages(device);
  RunProgress(device, [hub, device] { return hub->RequestFullApply(device); });
  SetModalFlag(false);
  if (app_.descriptions().Ms.SyncModeAfterApply != 0 && device == DeviceRole::kMouse && hub->Drivers().mouse()) {
    const int mode = hub->Drivers().mouse()->GetMode();
    ProfileRecord* pro = services_.store->Current();
    if (mode >= 1 && mode <= 3 && pro) {
      g_pfnLog("SwitchMode to %d", mode - 1);
      pro->Mouse().nCurMode = mode - 1;
      RefreshModeButtons();
      LoadPages(DeviceRole::kMouse);
    }
  }
  SaveStore();
}

void CNimbrelDlg::Reset() {
  SetModalFlag(true);
  if (!parts_.prompts->AskYesNo(app_.texts().Text("tc_msg7"))) {
    SetModalFlag(false);
    return;
  }
  const DeviceRole device = selected_;
  DeviceHub* hub = parts_.core->hub();
  if (services_.store->Current() == nullptr || hub == nullptr) {
    SetModalFlag(false);
    return;
  }
  // The reset's apply (when the device is connected or ApplyNow is set)
  // goes out with its pop-up open; the pages show the defaults first.
  std::uint64_t ticket = 0;
  auto reset = [&] {
    ticket = hub->ResetDevice(device);
    RefreshModeButtons();
    LoadPages(device);
    for (const auto& a : areas_)
      if (a) a->AfterReset(device);
    if (device != DeviceRole::kMouse) SelectDevice(device);
    return ticket;
  };
  if (RunProgress(device, reset)) SaveStore();
  SetModalFlag(false);
}

// ---------------------------------------------------------------------------
// Profiles.

void CNimbrelDlg::OpenProfileSelectorMenu() {
  CPngBtn* sel = Button(kIdProfileSel);
  if (!sel || !services_.store) return;
  parts_.core->EnsureProfiles();
  std::vector<MenuItem> items;
  for (const ProfileRecord* p : services_.store->List())
    items.push_back({kMenuTopLevel, static_cast<std::int32_t>(static_cast<std::uint32_t>(p->id)), Q(p->Name()).left(kMenuTextMax)});
  MenuParams params = MenuUnder(this, *sel, 187, 1, services_.skin, app_.gVar());
  if (const ProfileRecord* cur = services_.store->Current()) params.checked_id = static_cast<std::int32_t>(static_cast<std::uint32_t>(cur->id));
  CreateMenuEx(params, items);
}

void CNimbrelDlg::OpenProfileMenu() {
  CPngBtn* b = Button(kIdProfileMenu);
  if (!b) return;
  const TextTable& t = app_.texts();
  std::vector<MenuItem> items;
  auto add = [&](int id, const char* text) {
    const std::string& s = t.Text(text);
    if (!s.empty()) items.push_back({kMenuTopLevel, id, Q(s).left(kMenuTextMax)});
  };
  add(3, "tc_msg4");
  add(4, "tc_msg5");
  if (MsFwVariant(app_.gVar()).gun_capable) {
    add(5, "tc_ms19");
    add(6, "tc_ms20");
  }
  add(7, "tc_macro_msg20");
  CreateMenuEx(MenuUnder(this, *b, 160, 2, services_.skin, app_.gVar()), items);
}

void CNimbrelDlg::OnProfileSelected(std::uint32_t id) {
  TakeInStore();
  if (SelectProfileByUser(*services_.store, id)) {
    SaveStore();
    InitUiLayout();
  }
}

void CNimbrelDlg::OnProfileMenuChoice(int entry) {
  WindowCore& core = *parts_.core;
  ExchangeContext ctx{core.store(), core.macros(), app_.descriptions(), app_.gVar(), app_.texts(),
                      *parts_.prompts, core.ids(), app_.szDataDir(), [this] { InitUiLayout(); }};
  SetModalFlag(true);
  // What others wrote comes in first; this change is saved merged with it
  // (the dialogs run without the store lock, which a command may need).
  TakeInStore();
  switch (entry) {
    case 3: ExportProfile(ctx); break;
    case 4: ImportProfile(ctx); break;
    case 5: ExportKeyCfg(ctx); break;
    case 6: ImportKeyCfg(ctx, selected_ == DeviceRole::kMouse); break;
    case 7: RenameProfileByUser(core.store(), *parts_.prompts, app_.texts()); break;
    default: break;
  }
  if (entry != 3 && entry != 5) SaveStore();
  SetModalFlag(false);
  InitUiLayout();
}

// ---------------------------------------------------------------------------
// Driver settings, sound, links.

void CNimbrelDlg::PlayProfileSound(bool show_missing) {
  const ProfileRecord* pro = services_.store ? services_.store->Current() : nullptr;
  if (!pro || !parts_.sound || app_.gVar().nPlaySound == 0) return;
  const std::string path = pro->SoundPath();
  if (path.empty()) return;
  if (PlayableSoundFile(path)) {
    parts_.sound->PlayAsync(path);
  } else if (show_missing) {
    g_pfnLog("Open file failed, %s", path.c_str());
    char text[300];
    std::snprintf(text, sizeof text, "Open file failed, %s", path.c_str());
    ShowMessage(text);
  }
}

void CNimbrelDlg::OnDriverSettings() {
  SetModalFlag(true);
  CDrvcfgDlg dlg(services_, app_, this, parts_.sound);
  dlg.on_language = [this] { ReloadTexts(); };
  dlg.on_skin = [this] { ReloadSkin(); };
  const int r = dlg.Run();
  if (r == kPopupOk && services_.store->Current() && parts_.sound) {
    parts_.sound->Stop();
    if (app_.gVar().nPlaySound) PlayProfileSound(false);
  }
  SetModalFlag(false);
}

bool SafeLink(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void CNimbrelDlg::OpenLink(int i) {
  static const char* const kTexts[3] = {"tc_web", "tc_facebook", "tc_twitter"};
  const std::string& text = app_.texts().Text(kTexts[i]);
  if (text.empty()) return;
  const QString address = Q(text);
  // Only web and mail addresses go to the desktop; anything else a language
  // file puts there (a program, a file) is shown, never run.
  if (SafeLink(address) && parts_.open_url && parts_.open_url(address.trimmed())) return;
  g_pfnLog("OpenLink: not opened: %s", text.c_str());
  ShowMessage(text);
}

// ---------------------------------------------------------------------------
// Tray, opening, exit.

void CNimbrelDlg::AddTray() {
  tray_ = new QSystemTrayIcon(windowIcon(), this);
  tray_menu_ = std::make_unique<QMenu>();
  config_item_ = tray_menu_->addAction(QString());
  tray_menu_->addSeparator();
  autostart_item_ = tray_menu_->addAction(QString());
  autostart_item_->setCheckable(true);
  reapply_item_ = tray_menu_->addAction(QString());
  reapply_item_->setCheckable(true);
  QObject::connect(autostart_item_, &QAction::triggered, this, [this](bool on) { SetAutostartByUser(on); });
  QObject::connect(reapply_item_, &QAction::triggered, this, [this](bool on) { SetReapplyByUser(on); });
  // The entry and lang.ini may change behind the window's back (nimbrelctl,
  // the desktop's own settings): the checks are read when the menu opens.
  QObject::connect(tray_menu_.get(), &QMenu::aboutToShow, this, [this] { RefreshTrayChecks(); });
  RefreshTrayChecks();
  tray_menu_->addSeparator();
  exit_item_ = tray_menu_->addAction(QString());
  RetextTray();
  QObject::connect(config_item_, &QAction::triggered, this, [this] { OnConfig(); });
  QObject::connect(exit_item_, &QAction::triggered, this, [this] { OnExit(); });
  tray_->setContextMenu(tray_menu_.get());
  tray_menu_opener_ = std::make_unique<TrayMenuOpener>(*tray_menu_);
  // Every left click opens the window: a second one within the double-click
  // time arrives as a double click (the window covered again meanwhile).
  QObject::connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) OnConfig();
  });
  tray_->show();
  // The balloon points at the docked icon; without a host it has none.
  if (TrayHostRuns())
    tray_->showMessage(Q(app_.pszTitle()), Q(app_.pszTitle()), QSystemTrayIcon::Information, 5000);
}

void CNimbrelDlg::RetextTray() {
  if (!tray_) return;
  tray_->setToolTip(Q(app_.pszTitle()));
  config_item_->setText(Q(app_.texts().Text("tc_config")));
  autostart_item_->setText(Q(app_.texts().Text("tc_autostart")));
  reapply_item_->setText(Q(app_.texts().Text("tc_reapply")));
  exit_item_->setText(Q(app_.texts().Text("tc_exit")));
}

void CNimbrelDlg::RefreshTrayChecks() {
  if (autostart_item_) autostart_item_->setChecked(ReadAutostart(AutostartDir()).on);
  if (reapply_item_) reapply_item_->setChecked(app_.gVar().nReapplyOnArrival != 0);
}

void CNimbrelDlg::SetAutostartByUser(bool on) {
  const AutostartChange r = SetAutostart(AutostartDir(), on, AutostartProgram());
  g_pfnLog("SetAutostart %d: %s", on ? 1 : 0, r.message.c_str());
  if (!r.ok) ShowMessage(r.message);
  RefreshTrayChecks();
}

void CNimbrelDlg::SetReapplyByUser(bool on) {
  if (const int err = SaveReapplyOnArrival(app_.szDataDir(), on); err != 0) {
    // Logged with its operation by the writer; the option stays as it was.
    ShowMessage("Cannot write " + (app_.szDataDir() / "lang.ini").string() + ": " + std::strerror(err));
    RefreshTrayChecks();
    return;
  }
  ReapplyChanged(on);
}

void CNimbrelDlg::ReapplyChanged(bool on) {
  app_.gVar().nReapplyOnArrival = on ? 1 : 0;
  if (DeviceHub* hub = parts_.core->hub()) hub->SetReapplyOnArrival(on);
  if (on) parts_.core->EnsureResumeWatch();
  RefreshTrayChecks();
}

void CNimbrelDlg::TakeInStore() {
  WindowCore& core = *parts_.core;
  if (!core.ProfilesLoaded()) return;
  const SyncResult r = core.sync().Refresh();
  if (!r.ok) g_pfnLog("Take in profiles: %s", r.message.c_str());
  if (r.taken_in) InitUiLayout();
}

void CNimbrelDlg::SaveStore() {
  std::string why;
  if (!parts_.core->SaveProfiles(&why)) ShowMessage(why);
}

void CNimbrelDlg::OnConfig() {
  g_pfnLog("OnConfig hWnd=%llx", static_cast<unsigned long long>(winId()));
  if (isVisible() && !isMinimized()) {
    raise();
    activateWindow();
    return;
  }
  if (isVisible()) {
    showNormal();
    raise();
    activateWindow();
    return;
  }
  parts_.core->EnsureProfiles();
  if (ProfileRecord* cur = services_.store->Current()) services_.store->SelectProfile(cur->id);
  InitUiLayout();
  bShown = true;
  show();
  raise();
  activateWindow();
  PlayProfileSound(true);
}

void CNimbrelDlg::HideMainWindow() {
  if (TrayHostRuns()) hide();
}

bool CNimbrelDlg::TrayHostRuns() const {
  return tray_ != nullptr && parts_.tray_available && parts_.tray_available();
}

void CNimbrelDlg::OnExit() {
  if (exit_requested_) return;
  exit_requested_ = true;
  g_pfnLog("OnExit");
  if (DeviceHub* hub = parts_.core->hub()) hub->SetKbMonitorState(0);
  // Every editor and pop-up of this process closes, innermost first, so that
  // what they hold is stored before the store is saved.
  for (const auto& a : areas_)
    if (a) a->CloseEditors();
  DestroyMenuEx();
  for (int guard = 0; guard < 64; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == this) break;
    if (auto* popup = dynamic_cast<CPopup*>(modal)) {
      popup->End(kPopupCancel);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    // A dialog whose loop has not unwound yet stays the active modal widget;
    // it is hidden now, so the next one is found by hiding it too.
    modal->hide();
  }
  // The rest runs once the pop-ups' loops have returned.
  PostUiMessage(this, kFinishExit, 0, 0);
}

void CNimbrelDlg::FinishExit() {
  if (exit_done_) return;
  if (QApplication::activeModalWidget() != nullptr && QApplication::activeModalWidget() != this) {
    PostUiMessage(this, kFinishExit, 0, 0);  // a loop still unwinding
    return;
  }
  exit_done_ = true;
  if (parts_.prompts) parts_.prompts->Close();
  if (parts_.sound) parts_.sound->Stop();
  parts_.core->SaveProfiles();  // logged when it fails; nobody is left to be told
  if (tray_) tray_->hide();
  close();
  QCoreApplication::quit();
}

void CNimbrelDlg::EndSession() {
  g_pfnLog("OnQueryEndSession");
  OnExit();
}

void CNimbrelDlg::closeEvent(QCloseEvent* e) {
  // The window system's close (Alt+F4, a window manager) is the exit button.
  if (!exit_done_) {
    e->ignore();
    OnCommand(kIdExit);
    return;
  }
  e->accept();
}

bool CNimbrelDlg::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    if (FilterKey(static_cast<QKeyEvent*>(e))) return true;
  }
  return MessageWidget::event(e);
}

bool CNimbrelDlg::FilterKey(QKeyEvent* e) {
  for (const auto& a : areas_)
    if (a && a->CapturesKeys()) {
      if (e->type() == QEvent::KeyPress) a->KeyCaptured(*e);
      return true;
    }
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_F1:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Device events.

bool CNimbrelDlg::HasNotificationWindow() const { return notify_ != nullptr; }

void CNimbrelDlg::ShowNotification(const NotificationTexts& t) {
  if (notify_) notify_->ShowNotify(Q(t.dpi), Q(t.value), Q(t.y), Q(t.mode));
}

void CNimbrelDlg::ShowDpiLevel(int level) {
  for (const auto& a : areas_)
    if (a) a->DpiLevelReported(level);
}

void CNimbrelDlg::ModeChanged(int) {
  RefreshModeButtons();
  LoadPages(DeviceRole::kMouse);
  OpenHeaderAt(nOpenHeader);
}

void CNimbrelDlg::ShowRate(int code) {
  for (const auto& a : areas_)
    if (a) a->RateReported(code);
}

void CNimbrelDlg::DeviceStatus(bool connected) {
  CPngBtn* b = Button(kIdDevStatus);
  if (!b) return;
  const std::string& text = app_.texts().Text(connected ? "tc_msg14" : "tc_msg13");
  b->SetTipText(Q(text));
  b->SetChecked(!connected);
}

void CNimbrelDlg::PlugEvent(std::string_view device, bool arrived) {
  g_pfnLog("PlugEvent %.*s %s", static_cast<int>(device.size()), device.data(), arrived ? "arrived" : "left");
  DeviceHub* hub = parts_.core->hub();
  if (!hub) return;
  for (const auto& a : areas_) {
    if (!a) continue;
    for (DeviceRole role : kDeviceRoles) a->DeviceStatus(role, hub->Connected(role));
  }
}

void CNimbrelDlg::SensorChanged(int sensor) {
  for (const auto& a : areas_)
    if (a) a->SensorChanged(sensor);
  InitUiLayout();
}

void CNimbrelDlg::ShowKeyTable(int) { LoadPages(DeviceRole::kMouse); }

}  // namespace nimbrel
