// Small helpers the mouse pages share: the text font, language texts as
// QString, the page frame and the single-line label rule (vertically
// centred, cut with an ellipsis when too long).
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <string_view>

#include "descriptions/global_settings.h"
#include "ui/controls/page_backdrop.h"

class QPainter;

namespace nimbrel {

struct UiServices;
struct MouseModeBlock;
struct MouseSection;
class ProfileEditor;

// Asks the core's editor a question (the offered DPI values, effects,
// rates, ...) without changing anything: an editor over the current
// profile (a blank one without a profile) that applies nothing.
void QueryEditor(const UiServices& services, const std::function<void(const ProfileEditor&)>& ask);

// The current profile's mouse section and its current mode (0..2), or
// none without a current profile.
const MouseSection* CurrentMouseSection(const UiServices& services);
const MouseModeBlock* CurrentMouseMode(const UiServices& services);
int CurrentMouseModeIndex(const UiServices& services);

// The application font when it loaded, else the button font.
QFont PageFont(const UiServices* services);
// The language text of an id.
QString Tr(const UiServices& services, std::string_view id);
// The page look: the backdrop, then a 1-pixel frame in ClrPopWndFrame.
void PaintPageBackground(QPainter& p, const UiServices& services, const PageBackdrop& backdrop, const QRect& rect);
// One line of text in the colour, vertically centred; a text too long for
// the band is drawn down to 10 pixels high, then cut with an ellipsis.
void DrawLabel(QPainter& p, const QRect& r, const QString& text, Colour colour,
               Qt::Alignment horizontal = Qt::AlignLeft);

}  // namespace nimbrel
