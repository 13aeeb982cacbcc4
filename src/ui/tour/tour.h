// The tour: `nimbrel --tour DIR` renders every window, pop-up, menu and page
// in its representative states, offscreen and on the virtual devices, on
// each bundled skin and in each bundled language, as
// DIR/<window>-<state>-<skin>-<lang>.png, and writes DIR/index.html, a
// contact sheet of them all. It is how the look is reviewed.
//
// Each area registers its states (AddKeysTour, AddMouseTour,
// AddKeyboardTour in ui/main/areas.h); the window registers its own. A
// state is a function that brings a widget into that state and says what to
// photograph. The tour runs every state once per skin and language, each
// time on a fresh main window over a fresh per-user data folder (the bundled
// templates' profiles), so a state may change whatever it likes.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/main/areas.h"

namespace nimbrel {

// What a state is given.
struct TourScene {
  UiServices* services = nullptr;  // the program's services for this round
  // The main window, laid out and shown offscreen at its size, the first
  // configured device selected and header 0 open.
  QWidget* window = nullptr;
  // The registering area as built into that window (its pages are in their
  // slots); null for the window's own states or when the area built none.
  Area* area = nullptr;
  // To build a page or pop-up of one's own (parent: window).
  AreaContext area_context;
};

// What to photograph.
struct TourShot {
  // The widget, with its children. A null widget skips the state (e.g. a
  // device that this configuration lacks).
  QWidget* widget = nullptr;
  // Deleted after the picture is taken: a pop-up built for the state.
  std::unique_ptr<QWidget> owned;
  // When set, the picture is this window with `widget` drawn over it, at
  // widget's position relative to it (a modal pop-up over the main window);
  // a top-level widget is centred over it unless it was moved there.
  QWidget* under = nullptr;
};

using TourState = std::function<TourShot(TourScene&)>;

class TourContext {
 public:
  virtual ~TourContext() = default;
  // window and state are lower-case words joined by '-' ("keypage",
  // "macro-assigned"); they name the file.
  virtual void Add(std::string window, std::string state, TourState make) = 0;
};

// The states registered so far, in order.
class TourRegistry : public TourContext {
 public:
  struct Entry {
    std::string window;
    std::string state;
    TourState make;
    int area = -1;  // which area added it: 0 keys, 1 mouse, 2 keyboard, -1 the window
  };
  void Add(std::string window, std::string state, TourState make) override;
  const std::vector<Entry>& entries() const { return entries_; }
  // The area whose Add*Tour runs now (set by the tour around each call).
  void SetCurrentArea(int area) { current_area_ = area; }

 private:
  std::vector<Entry> entries_;
  int current_area_ = -1;
};

// "<window>-<state>-<skin>-<lang>.png", each part reduced to lower-case
// letters, digits and '-' so that no name leaves DIR.
std::string TourFileName(const std::string& window, const std::string& state, const std::string& skin,
                         const std::string& lang);

}  // namespace nimbrel
