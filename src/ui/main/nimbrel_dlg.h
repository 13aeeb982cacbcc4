// CNimbrelDlg, the main window: a borderless window whose look comes from
// the skin (main_nr.png, cut to shape by the colour key), holding the device
// list, the profile controls, the mode buttons, the right column's header
// accordion, the window buttons and the pages of the three areas in their
// slots. It answers the device events (DeviceEventView), hands the apply
// threads their progress pop-up (ProgressWindows), and runs the exit
// routine.
#pragma once

#include <QImage>
#include <QPointer>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <memory>
#include <vector>

#include "devices/hid/device_events.h"
#include "devices/models/apply_thread.h"
#include "ui/controls/png_btn.h"
#include "ui/main/areas.h"
#include "ui/main/main_layout.h"
#include "ui/main/page.h"

class QAction;
class QSystemTrayIcon;
class QMenu;
class QFileSystemWatcher;
class QSocketNotifier;

namespace nimbrel {

class CDevList;
class CNotifyDlg;
class CProgressDlg;
class SoundPlayer;
class TrayMenuOpener;
class WindowCore;
class WindowPrompts;

// What the window needs from outside: the core and the sound. The window
// makes its own prompts (the skinned pop-ups).
struct WindowParts {
  WindowCore* core = nullptr;
  WindowPrompts* prompts = nullptr;  // set by the window
  SoundPlayer* sound = nullptr;  // may be null (no sound)
  // Whether a tray exists on this desktop (none under tests and bare X).
  std::function<bool()> tray_available;
  // Opens an address with the desktop; true when it went out.
  std::function<bool(const QString&)> open_url;
};

class CNimbrelDlg : public MessageWidget, public DeviceEventView, public ProgressWindows {
 public:
  // Control ids of the window's own buttons (msg::kCommand wParam).
  enum : int {
    kIdMin = 1, kIdExit, kIdApply, kIdReset, kIdMacro, kIdBullet, kIdLink0, kIdLink1, kIdLink2, kIdDevStatus,
    kIdDrvSettings, kIdKeyGroup1, kIdKeyGroup2, kIdMode0, kIdMode1, kIdMode2, kIdProfileSel, kIdAdd, kIdDel,
    kIdProfileMenu, kIdHeader0, kIdView = kIdHeader0 + 5,
  };
  // Tray menu entries.
  static constexpr int kTrayConfig = 24576;
  static constexpr int kTrayExit = 24577;

  CNimbrelDlg(CNimbrelApp& app, WindowParts parts);
  ~CNimbrelDlg() override;

  // Main-window initialisation from the device objects to the tray (the
  // order of the start-up); false when the window must close at once (a
  // message was shown, or the skin is missing).
  bool Init();
  // The large images Init reads first (the background, the mouse picture),
  // for reading them ahead while the program sets up the rest.
  static std::vector<std::filesystem::path> FirstImageFiles(const SkinContext& ctx);
  // Builds (again) everything from the skin folder.
  bool BuildFromSkin();
  void ReloadSkin();
  void ReloadTexts();
  void SelectDevice(DeviceRole kind);
  void OpenHeader(int i);
  // Lays the headers out with page `open` (-1 none) open.
  void OpenHeaderAt(int open);
  void SwitchMode(int mode_index, bool send);
  void SyncMode() override;
  void InitUiLayout();
  void SetModalFlag(bool on);
  void OnConfig();
  void OnExit();
  void Apply();
  void Reset();
  void OnDriverSettings();
  void OpenLink(int i);
  void OnProfileMenuChoice(int entry);
  void OnProfileSelected(std::uint32_t id);

  // State the tests read.
  UiServices& services() { return services_; }
  CNimbrelApp& App() { return app_; }
  // What a click on one of the window's buttons does (the tour and tests
  // press them this way).
  void OnCommandForTour(int id) { OnCommand(id); }
  WindowPrompts& prompts() { return *prompts_; }
  const MainLayout& layout() const { return layout_; }
  int OpenHeaderIndex() const { return nOpenHeader; }
  DeviceRole SelectedDevice() const { return selected_; }
  bool Shown() const { return bShown; }
  CPngBtn* Button(int id) const;
  QWidget* HeaderPage(int i) const;
  std::array<bool, 5> HeaderVisibility() const;
  // The area, built first if it waited for its device to be shown.
  Area* AreaOf(int i);
  const QImage& Background() const { return imgBkg; }
  QRect SlotRect(PageSlot slot) const;
  CNotifyDlg* Notification() const { return notify_.get(); }
  bool HasTray() const { return tray_ != nullptr; }
  int ModalDepth() const { return modal_depth_; }
  // Exit was asked for: the window closes once no pop-up runs any more.
  bool ExitRequested() const { return exit_requested_; }
  // The end of the user's session (session manager, SIGTERM).
  void EndSession();
  // Qt key event filter of the window (Enter, Escape, Space, F1 swallowed;
  // the keyboard colour page capturing keys).
  bool FilterKey(QKeyEvent* e);
  // A second start asked this one to show its window.
  void ShowRequest() { OnConfig(); }
  // The window's mode captions as the mode buttons show them.
  QString ModeCaption(int n) const;

  // --- commands of nimbrelctl carried out by the window (CommandDesk) ---
  // Whether a command may run now: no pop-up or dialog is open and the
  // window is not closing. When it may, what the window changed and has
  // not saved is saved, so that the command starts from it.
  bool ReadyForCommand();
  // After a command: takes in what it wrote (profiles, and the macro and
  // bullet lists), and shows the pages and the device list again.
  void AfterCommand();
  // ReapplyOnArrival was switched in lang.ini (by a command): the option,
  // the hub and the tray's check item follow.
  void ReapplyChanged(bool on);
  // The tray menu's check items (none without a tray).
  QAction* AutostartItem() const { return autostart_item_; }
  QAction* ReapplyItem() const { return reapply_item_; }
  QMenu* TrayMenu() const { return tray_menu_.get(); }
  // Takes in what others wrote to the stores, and shows it when anything
  // came in (the window's own unsaved changes are kept).
  void TakeInStore();

  // DeviceEventView.
  bool HasNotificationWindow() const override;
  void ShowNotification(const NotificationTexts& t) override;
  bool HasDpiPage() const override { return true; }
  void ShowDpiLevel(int level) override;
  void ModeChanged(int mode_index) override;
  bool HasRatePage() const override { return true; }
  void ShowRate(int code) override;
  void DeviceStatus(bool connected) override;
  void PlugEvent(std::string_view device, bool arrived) override;
  void SensorChanged(int sensor) override;
  void ShowKeyTable(int table) override;
  void ExitProgram() override { OnExit(); }
  void HideMainWindow() override;

  // ProgressWindows (any thread): the progress pop-up while one is open,
  // else the progress bar of a command of nimbrelctl that the window
  // carries out (SetCommandProgress), else none.
  EventSink* FindProgressWindow() override;
  // The progress bar of the command whose apply runs now; nullptr when it
  // ended. Any thread.
  void SetCommandProgress(EventSink* bar);

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  // A second start's ShowRequest shows the window as a tray click does.
  void OnEvent(const Event& event) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void OnCommand(int id);
  void CreateControls();
  void PlaceSlots();
  void PlaceSlots(const Area& area);
  void BuildWaitingArea();
  void RefreshModeButtons();
  void RefreshProfileSelector();
  void RefreshDeviceList();
  void LoadPages(std::optional<DeviceRole> only = std::nullopt);
  void SavePages(DeviceRole kind);
  std::vector<CPage*> PagesOf(DeviceRole kind) const;
  std::vector<CPage*> AllPages() const;
  bool DeviceConfigured(DeviceRole kind) const;
  // Opens the progress pop-up, makes the request, and runs the pop-up until
  // that apply ended; false when the request was dropped (ticket 0).
  bool RunProgress(DeviceRole device, const std::function<std::uint64_t()>& request);
  void PlayProfileSound(bool show_missing);
  void ShowMessage(const std::string& text);
  void FinishExit();
  void AddTray();
  // The icon exists and a tray host shows it: the window hidden can be
  // opened again.
  bool TrayHostRuns() const;
  void OpenProfileSelectorMenu();
  void OpenProfileMenu();
  void RunEdit(const std::function<EditResult(ProfileEditor&)>& op, EditResult& out);
  // Saves what the window changed, merged with what others wrote; a
  // failure is shown.
  void SaveStore();
  void RefreshTrayChecks();
  // The tip and the menu's entries in the language of the texts (at the
  // start and after a language switch).
  void RetextTray();
  void SetAutostartByUser(bool on);
  void SetReapplyByUser(bool on);
  // Takes in the stores when others changed them and nothing holds on to
  // the profile shown.
  void TakeInChangedStore();
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

  CNimbrelApp& app_;
  WindowParts parts_;
  UiServices services_;
  std::unique_ptr<WindowPrompts> prompts_;
  QImage imgBkg;
  MainLayout layout_;
  bool built_ = false;
  std::vector<CPngBtn*> buttons_;
  std::array<CPngBtn*, 5> headers_{};
  std::array<CPngBtn*, 3> modes_{};
  CDevList* dev_list_ = nullptr;
  std::array<std::unique_ptr<Area>, 3> areas_;  // keys, mouse, keyboard
  // What the areas are built with; the keyboard area is built from it when
  // the keyboard or the pad is first shown (see BuildFromSkin).
  AreaContext area_ctx_;
  bool keyboard_area_waits_ = false;
  std::unique_ptr<CNotifyDlg> notify_;
  QSystemTrayIcon* tray_ = nullptr;
  std::unique_ptr<QMenu> tray_menu_;
  std::unique_ptr<TrayMenuOpener> tray_menu_opener_;
  QAction* config_item_ = nullptr;
  QAction* exit_item_ = nullptr;
  QAction* autostart_item_ = nullptr;
  QAction* reapply_item_ = nullptr;
  // While shown: the per-user folder, for what others write to the stores.
  QFileSystemWatcher* store_watch_ = nullptr;
  int nOpenHeader = 0;
  int last_open_header_ = 0;
  DeviceRole selected_ = DeviceRole::kMouse;
  bool bShown = true;
  int modal_depth_ = 0;
  bool exit_requested_ = false;
  bool exit_done_ = false;
  int found_ = 0;
  QPoint drag_offset_;
  bool dragging_ = false;
  // The open progress pop-up, for the apply threads. They hold on to the
  // sink they were given, so it lives as long as the window and forwards to
  // the pop-up only while that is open (cleared under its lock before the
  // pop-up goes).
  class ProgressSink : public EventSink {
   public:
    void Set(QObject* target) {
      std::lock_guard lock(mutex_);
      target_ = target;
    }
    bool Open() const {
      std::lock_guard lock(mutex_);
      return target_ != nullptr;
    }
    void Post(Event event) override {
      std::lock_guard lock(mutex_);
      if (target_) PostCoreEvent(target_, event);
    }

   private:
    mutable std::mutex mutex_;
    QObject* target_ = nullptr;
  };
  std::mutex progress_mutex_;
  QPointer<CProgressDlg> progress_;
  ProgressSink progress_sink_;
  std::atomic<EventSink*> command_progress_{nullptr};
  // Watchers of the applies that progress pop-ups show (joined when done,
  // and all at the end, after the apply threads stopped).
  struct Watcher {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Watcher> watchers_;
  std::unique_ptr<QSocketNotifier> queue_notifier_;
};

// The device list: one item (icon and caption) per configured device; a
// click selects that device.
class CDevList : public MessageWidget {
 public:
  struct Item {
    DeviceRole kind;
    QImage icon;
    QString text;
  };
  CDevList(QWidget* owner, const SkinContext& ctx);
  void SetItems(std::vector<Item> items);
  void SetBackground(const QImage& slice) { bkg_ = slice; update(); }
  void Select(DeviceRole kind);
  DeviceRole Selected() const { return selected_; }
  const std::vector<Item>& Items() const { return items_; }
  QRect ItemRect(int i) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  SkinContext ctx_;
  std::vector<Item> items_;
  QImage bkg_;
  DeviceRole selected_ = DeviceRole::kMouse;
};

// The device-list message (1428): wParam 256, lParam the item index.
inline constexpr std::uint32_t kDevListMessage = 1428;
inline constexpr std::uint32_t kModalFlagMessage = 1645;
// Shows every page from the store again (after what others wrote came in).
inline constexpr std::uint32_t kReloadPagesMessage = 0x7F03;
// Looks whether others changed the stores (after a pop-up closed).
inline constexpr std::uint32_t kTakeInStoreMessage = 0x7F04;
inline constexpr std::uint32_t kKeyboardKeyClicked = 1153;

// Whether a link text may go to the desktop: an http or https address with
// a host, or a mailto address.
bool SafeLink(const QString& address);

}  // namespace nimbrel
