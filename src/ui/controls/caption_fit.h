// Making a caption fit where a translation made it longer than the English
// the skins were drawn for: a smaller font step, a second line, the room
// after a glyph, or a wider button. A cut word is a guess for the user, so
// these come before the ellipsis the button falls back to.
#pragma once

#include <QImage>
#include <vector>

#include "descriptions/global_settings.h"

namespace nimbrel {

class CPngBtn;

// The smallest font step a caption is shrunk to.
inline constexpr int kMinCaptionPx = 10;

// A caption wider than its button (less 4 pixels each side) is drawn in a
// smaller font, down to kMinCaptionPx.
void FitCaption(CPngBtn& b);

// A label beside a check box or radio, its caption from text_x on: the
// button takes the width up to right (the room its dialog has there). A
// caption still too long wraps onto a second line when two lines fit in
// max_height, else it gets a smaller font.
void FitLabel(CPngBtn& b, int text_x, int right, int max_height);

// A button whose image carries a glyph in its left glyph_right pixels: the
// caption stays centred on the whole button while it clears the glyph, else
// it is centred in the room after the glyph (in a smaller font if needed).
void PlaceCaptionAfterGlyph(CPngBtn& b, int glyph_right);

// A row of buttons (tabs) from left, gap pixels apart, to end by right: each
// keeps its image's width when every caption then fits; else each is as wide
// as its caption needs plus an equal share of the row's spare room, its
// images stretched or narrowed between their rounded ends and its background
// slice cut again from owner_bkg. When even that does not fit, each caption
// is fitted to its button as it is. Null entries are skipped.
void SizeRowToCaptions(const std::vector<CPngBtn*>& row, int left, int gap, int right, const QImage& owner_bkg);

// A caption that stands on the background rather than on a button face
// (links, text-only buttons, labels beside check boxes): Txt_clr, and over
// and pressed Txt_clr_ov and Txt_clr_dn, so that a light skin keeps them
// readable where its button faces keep light captions.
void SetBackgroundCaptionColours(CPngBtn& b, const GlobalSettings& g);

}  // namespace nimbrel
