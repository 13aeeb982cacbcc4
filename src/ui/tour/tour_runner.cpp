/*
 * Runs the whole tour. It registers every state with its area, learns the skin and language rounds
 * from one start of the app, and builds a fresh program for each state and round. The state's
 * maker arranges that program, and the resulting shot is rendered and saved as a PNG. Saved files
 * are grouped by window and state in the order they were first saved, then listed in an index.html
 * table. While the tour runs, XDG_DATA_HOME points at a scratch folder inside the output folder,
 * and afterwards the old value is restored or unset.
 */
#include "ui/tour/tour_runner.h"

#include <QApplication>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <fstream>
#include <map>

#include "app/nimbrel_app.h"
#include "base/log.h"
#include "platform/app_platform.h"
#include "ui/main/boot_prompts.h"
#include "ui/main/nimbrel_dlg.h"
#include "ui/main/window_core.h"
#include "ui/main/window_prompts.h"
#include "ui/tour/tour.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

// One skin and language pair by index, with the folder names that go into the picture's file name.
struct Round {
  int skin = 0;
  int lang = 0;
  std::string skin_name;
  std::string lang_name;
};

// One fresh program: settings, core and main window over a fresh data
// folder with the round's skin and language.
class TourProgram {
 public:
  // The data root is wiped and recreated so every round starts from an empty per-user folder. The
  // app, core and dialog are built in that order because each takes the one before it.
  TourProgram(const fs::path& data_root, const std::optional<fs::path>& data_dir, const Round& round) {
    std::error_code ec;
    fs::remove_all(data_root, ec);
    fs::create_directories(data_root, ec);
    setenv("XDG_DATA_HOME", data_root.c_str(), 1);
    boot_.SetHeadless(true);
    AppOptions options;
    options.data_dir = data_dir;
    options.simulate = true;
    options.single_instance = false;
    // lang.ini goes in before the start-up reads it: the folder name comes
    // from cfg.ini, so a first start finds it.
    {
      CNimbrelApp probe(boot_, MakeLinuxAppPlatform(), DefaultStartupHooks(), options);
      probe.InitInstance();
      if (!probe.szDataDir().empty()) {
        std::ofstream lang(probe.szDataDir() / "lang.ini");
        lang << "[OPT]\r\nLangIndex=" << round.lang << "\r\nSkinsIndex=" << round.skin << "\r\n";
      }
      probe.ExitInstance();
    }
    app_ = std::make_unique<CNimbrelApp>(boot_, MakeLinuxAppPlatform(), DefaultStartupHooks(), options);
    app_->InitInstance();
    app_->SetMainWndCreated();
    WindowOptions wo;
    wo.simulate = true;
    core_ = std::make_unique<WindowCore>(*app_, boot_, wo);
    core_->Open();
    WindowParts parts;
    parts.core = core_.get();
    parts.tray_available = [] { return false; };
    parts.open_url = [](const QString&) { return false; };
    dlg_ = std::make_unique<CNimbrelDlg>(*app_, parts);
    // Prompts raised during Init go to the dialog's prompts; the destructor clears this target
    // before the dialog goes away.
    boot_.SetTarget(&dlg_->prompts());
    // A false Init makes RunTour count a failure and skip this round.
    ok_ = dlg_->Init();
    dlg_->show();
  }
  // Tears down in the reverse order of building: prompt target, dialog, core, then the app's exit.
  ~TourProgram() {
    boot_.SetTarget(nullptr);
    dlg_.reset();
    core_.reset();
    if (app_) app_->ExitInstance();
  }
  bool ok() const { return ok_; }
  CNimbrelDlg& dlg() { return *dlg_; }
  CNimbrelApp& app() { return *app_; }

 private:
  BootPrompts boot_;
  std::unique_ptr<CNimbrelApp> app_;
  std::unique_ptr<WindowCore> core_;
  std::unique_ptr<CNimbrelDlg> dlg_;
  bool ok_ = false;
};

// Posted events are delivered first, so pending layout and repaint requests take effect before the
// grab.
QImage Grab(QWidget* w) {
  QCoreApplication::sendPostedEvents();
  return w->grab().toImage();
}

// Without an under widget the picture is the widget alone; otherwise the widget is drawn over a
// dimmed copy of the under widget. A top-level pop-up at (300,200) over a window whose origin is
// at (100,50) is drawn at (200,150). If that does not fit, it is centred: a 400x200 pop-up on an
// 800x600 window goes to (200,200).
QImage Render(const TourShot& shot) {
  if (!shot.under) return Grab(shot.widget);
  QImage base = Grab(shot.under);
  const QImage top = Grab(shot.widget);
  QPoint at;
  if (shot.widget->isWindow()) {
    const QPoint under_origin = shot.under->mapToGlobal(QPoint(0, 0));
    at = shot.widget->pos() - under_origin;
    // A pop-up that was never placed over the window is centred on it.
    if (!QRect(QPoint(0, 0), base.size()).contains(QRect(at, top.size())))
      at = QPoint((base.width() - top.width()) / 2, (base.height() - top.height()) / 2);
  } else {
    // A child widget is placed by mapping its origin into the under widget.
    at = shot.widget->mapTo(shot.under, QPoint(0, 0));
  }
  QPainter p(&base);
  // The window dims under a modal pop-up, as the eye sees it.
  p.fillRect(base.rect(), QColor(0, 0, 0, 90));
  p.drawImage(at, top);
  return base;
}

// Starts the app once, shows nothing, and returns every skin and language pair, skins in the outer
// loop. An empty list still counts as one entry with index 0 and folder "skins" or "text", so 3
// skins and no languages give 3 rounds.
std::vector<Round> Rounds(const std::optional<fs::path>& data_dir, const fs::path& data_root) {
  std::error_code ec;
  fs::create_directories(data_root, ec);
  setenv("XDG_DATA_HOME", data_root.c_str(), 1);
  BootPrompts boot;
  boot.SetHeadless(true);
  AppOptions options;
  options.data_dir = data_dir;
  options.single_instance = false;
  CNimbrelApp app(boot, MakeLinuxAppPlatform(), DefaultStartupHooks(), options);
  app.InitInstance();
  std::vector<Round> rounds;
  const GlobalSettings& g = app.gVar();
  const std::size_t skins = std::max<std::size_t>(1, g.skins.size());
  const std::size_t langs = std::max<std::size_t>(1, g.languages.size());
  for (std::size_t s = 0; s < skins; ++s)
    for (std::size_t l = 0; l < langs; ++l) {
      Round r;
      r.skin = static_cast<int>(s);
      r.lang = static_cast<int>(l);
      r.skin_name = s < g.skins.size() ? g.skins[s].folder : "skins";
      r.lang_name = l < g.languages.size() ? g.languages[l].folder : "text";
      rounds.push_back(r);
    }
  app.ExitInstance();
  return rounds;
}

// NIMBREL_TOUR_ONLY: comma-separated words; a state is rendered when its
// "<window>-<state>" contains one of them (a look at a few windows takes
// seconds, the whole tour minutes).
bool Chosen(std::string_view words, const std::string& name) {
  // Empty words are skipped: "main,,msg" matches "msg-query" by its last word, and ",," matches
  // nothing.
  while (!words.empty()) {
    const std::size_t comma = words.find(',');
    const std::string_view word = words.substr(0, comma);
    if (!word.empty() && name.find(word) != std::string::npos) return true;
    if (comma == std::string_view::npos) break;
    words.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

// Returns 1 when the output folder cannot be made, or when any round failed to start or any
// picture failed to save. A state whose maker gives no widget is skipped without counting as a
// failure.
int RunTour(const fs::path& dir, const std::optional<fs::path>& data_dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "nimbrel: cannot create %s\n", dir.string().c_str());
    return 1;
  }
  // The old value is copied now, because Rounds and TourProgram call setenv on this variable,
  // which can invalidate the pointer getenv returned.
  const char* old_home = std::getenv("XDG_DATA_HOME");
  const std::string saved_home = old_home ? old_home : "";
  const fs::path data_root = fs::absolute(dir) / ".tour-data";

  TourRegistry registry;
  // The window's own states get area -1, so their scene has no area; the keys, mouse and keyboard
  // tours get areas 0, 1 and 2 for AreaOf.
  registry.SetCurrentArea(-1);
  AddWindowTour(registry);
  registry.SetCurrentArea(0);
  AddKeysTour(registry);
  registry.SetCurrentArea(1);
  AddMouseTour(registry);
  registry.SetCurrentArea(2);
  AddKeyboardTour(registry);

  const std::vector<Round> rounds = Rounds(data_dir, data_root);
  struct Picture {
    std::string file;
    std::string skin, lang;
  };
  // The map iterates in sorted key order, so order keeps the keys in the order each state first
  // saved a picture; the index follows that order.
  std::map<std::pair<std::string, std::string>, std::vector<Picture>> pictures;
  std::vector<std::pair<std::string, std::string>> order;
  int failed = 0;
  const char* only = std::getenv("NIMBREL_TOUR_ONLY");
  for (const TourRegistry::Entry& e : registry.entries()) {
    // With NIMBREL_TOUR_ONLY unset or empty, every state is rendered.
    if (only && *only && !Chosen(only, e.window + "-" + e.state)) continue;
    for (const Round& round : rounds) {
      // The program lives for one iteration only, so its destructor runs before the next round
      // wipes the data folder.
      TourProgram program(data_root, data_dir, round);
      if (!program.ok()) {
        std::fprintf(stderr, "nimbrel --tour: the window did not start for %s-%s\n", e.window.c_str(), e.state.c_str());
        ++failed;
        continue;
      }
      TourScene scene;
      scene.services = &program.dlg().services();
      scene.window = &program.dlg();
      scene.area = e.area >= 0 ? program.dlg().AreaOf(e.area) : nullptr;
      scene.area_context.services = scene.services;
      scene.area_context.window = scene.window;
      CNimbrelDlg* dlg = &program.dlg();
      // Both lambdas hold the dialog pointer, so the scene is valid only while this round's
      // program exists.
      scene.area_context.background = [dlg]() -> const QImage& { return dlg->Background(); };
      scene.area_context.slot_rect = [dlg](PageSlot slot) { return dlg->SlotRect(slot); };
      TourShot shot = e.make(scene);
      if (shot.widget == nullptr) continue;
      const QImage image = Render(shot);
      const std::string file = TourFileName(e.window, e.state, round.skin_name, round.lang_name);
      if (!image.save(QString::fromStdString((dir / file).string()), "PNG")) {
        std::fprintf(stderr, "nimbrel --tour: cannot write %s\n", file.c_str());
        ++failed;
        continue;
      }
      const auto key = std::make_pair(e.window, e.state);
      if (pictures.find(key) == pictures.end()) order.push_back(key);
      pictures[key].push_back({file, round.skin_name, round.lang_name});
      // The pop-up the shot owns is destroyed here, while the main window it was made over still
      // exists.
      shot.owned.reset();
    }
  }
  // The scratch data is removed and the environment put back before the index is written.
  fs::remove_all(data_root, ec);
  if (old_home) {
    setenv("XDG_DATA_HOME", saved_home.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }

  std::ofstream html(dir / "index.html");
  html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Nimbrel tour</title>\n"
          "<style>body{background:#222;color:#ddd;font-family:sans-serif}td{vertical-align:top;padding:6px}"
          "img{max-width:480px;border:1px solid #555}</style></head><body>\n<h1>Nimbrel tour</h1>\n<table>\n";
  // Each state gets a header row, then one row of linked pictures with their skin and language.
  for (const auto& key : order) {
    html << "<tr><th colspan=\"4\" align=\"left\">" << key.first << " &mdash; " << key.second << "</th></tr>\n<tr>";
    for (const Picture& p : pictures[key])
      html << "<td><a href=\"" << p.file << "\"><img src=\"" << p.file << "\"></a><br>" << p.skin << ", " << p.lang
           << "</td>";
    html << "</tr>\n";
  }
  html << "</table></body></html>\n";
  std::size_t count = 0;
  // count totals the pictures over all states; order.size() is the number of states with at least
  // one picture.
  for (const auto& [k, v] : pictures) count += v.size();
  std::printf("%zu pictures of %zu states in %s\n", count, order.size(), dir.string().c_str());
  return failed == 0 ? 0 : 1;
}

}  // namespace nimbrel
