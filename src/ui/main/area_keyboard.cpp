// The keyboard area of the main window: the keyboard picture, the keyboard and pad lighting
// pages and the pad picture.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <memory>

#include "descriptions/device_descriptions.h"
#include "descriptions/firmware_variants.h"
#include "model/profile_store.h"
#include "ui/controls/png_btn.h"
#include "ui/keyboard/kb_picture_page.h"
#include "ui/keyboard/led_kb_dlg.h"
#include "ui/keyboard/pad_page_dlg.h"
#include "ui/main/areas.h"
#include "ui/main/key_event_vk.h"
#include "ui/mouse/color_btn_dlg.h"
#include "ui/tour/tour.h"

namespace nimbrel {
namespace {


// Builds its pages from the firmware fields of the shared settings and records each one in pages
// with its slot: picture and lighting page for kKbFwFirstFamily, pad page for kPadFwPad. An area
// left with no pages is dropped by MakeKeyboardArea.
class KeyboardArea : public Area {
 public:
  explicit KeyboardArea(const AreaContext& ctx) : ctx_(ctx) {
    UiServices& s = *ctx.services;
    if (s.gVar->nKbFw == kKbFwFirstFamily) {
      // The pages are parented to the main window, which owns them; the area keeps plain pointers.
      picture_page_ = new CKbPicturePage(s, ctx.window);
      lighting_ = new CLedKbDlg_TarnStd(s, ctx.window);
      // Key clicks and bands go to the window, which offers them to this
      // area first: in colour mode the lighting page takes them, in edit
      // mode the keys area opens the function picker.
      lighting_->SetPicture(picture_page_->Picture());
      // Keys typed while the preview reacts reach it as stored key codes.
      lighting_->SetKeyMapper([](const QKeyEvent& e) { return VirtualKeyOf(e); });
      // Picture notices go to the window, which offers them to HandleMessage below.
      picture_page_->Picture()->SetNotifyTarget(ctx.window);
      lighting_->SetViewTarget(ctx.window);
      // The lambda captures this copy of the context by value, so it can rebuild the page
      // background without reaching into the area.
      const AreaContext c = ctx;
      lighting_->SetBackgroundSource(
          [c] { return PageBackground(c.services->skin, c.background(), c.slot_rect(PageSlot::kKeyboardPage)); });
      // An initial background is also set directly from the same slot of the window background.
      lighting_->SetBackground(PageBackground(s.skin, ctx.background(), ctx.slot_rect(PageSlot::kKeyboardPage)));
      // The picture gets a plain crop of its slot, while the page gets a background built through
      // the skin.
      picture_page_->Picture()->SetBackground(CropBackground(ctx.background(), ctx.slot_rect(PageSlot::kKeyboardPicture)));
      pages.push_back({PageSlot::kKeyboardPicture, picture_page_});
      pages.push_back({PageSlot::kKeyboardPage, lighting_});
    }
    if (s.gVar->nPadFw == kPadFwPad) {
      pad_ = new CPadPageDlg(s, ctx.window);
      // The QPointer lets the close request do nothing once the window is gone, and the queued
      // call closes it only after the current event returns.
      pad_->Picture()->SetCloseRequest([w = QPointer<QWidget>(ctx.window)] {
        if (w) QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
      });
      pad_->SetBackground(ctx.background(), ctx.slot_rect(PageSlot::kPadPage));
      pages.push_back({PageSlot::kPadPage, pad_});
    }
  }

  void SetModalFlag(bool on) override {
    // The previews hold still while a pop-up is open.
    if (picture_page_) picture_page_->Picture()->SetFreeze(on);
    if (pad_) pad_->Picture()->SetFreeze(on);
  }

  bool HandleMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
    // Without the first-family pages nothing is handled here.
    if (!lighting_ || !picture_page_) return false;
    CKBColorDlg* picture = picture_page_->Picture();
    switch (message) {
      case msg::kKbKeyClicked:
      case msg::kKbKeysSelected:
        // In edit mode false is returned, so the window handles the click itself.
        if (picture->Mode() != CKBColorDlg::kColourMode) return false;
        SendUiMessage(lighting_, message, wParam, lParam);
        return true;
      case msg::kKbViewChanged:
        // The lighting view colours the keys; the other one marks them for
        // the key functions. The window hears of it too.
        picture->SetMode(wParam == 1 ? CKBColorDlg::kColourMode : CKBColorDlg::kEditMode);
        // wParam 1 reloads the lighting page's colours from the profile; any other value stops the
        // preview, clears the colours and outlines the changed keys.
        if (wParam == 1) {
          lighting_->LoadFromProfile();
        } else {
          picture->StopPreview();
          picture->ClearColours();
          MarkKeys();
        }
        return false;
      default: return false;
    }
  }

  void ProfileShown() override {
    // Runs again when another profile is shown, but only in edit mode, where the outlines are
    // visible.
    if (picture_page_ && picture_page_->Picture()->Mode() == CKBColorDlg::kEditMode) MarkKeys();
  }

  bool CapturesKeys() const override {
    // Keys are captured only while the picture page is visible and its picture asks for them, and
    // KeyCaptured then hands them to the lighting page.
    return lighting_ && picture_page_ && picture_page_->isVisible() && picture_page_->Picture()->CapturesKeys();
  }
  void KeyCaptured(const QKeyEvent& e) override {
    if (lighting_) lighting_->HandleKey(e);
  }

 private:
  // Edit mode outlines the keys that hold another function than their
  // default, as the editor judges it.
  void MarkKeys() {
    UiServices& s = *ctx_.services;
    // With no store or no current profile, the frames are left as they are.
    ProfileRecord* pro = s.store ? s.store->Current() : nullptr;
    if (!pro || !picture_page_) return;
    // The editor is only queried here for key marks; its last two arguments are null.
    ProfileEditor ed(*pro, *s.gVar, *s.desc, nullptr, nullptr);
    CKBColorDlg* picture = picture_page_->Picture();
    // Every key is written, 1 when marked and 0 otherwise, so keys no longer marked lose their
    // outline.
    for (int k = 0; k < picture->KeyCount(); ++k) picture->SetKeyFrame(k, ed.KeyboardKeyMarked(k) ? 1 : 0);
  }

  AreaContext ctx_;
  CKbPicturePage* picture_page_ = nullptr;
  CLedKbDlg_TarnStd* lighting_ = nullptr;
  CPadPageDlg* pad_ = nullptr;
};

// The picture and the lighting page together, as the window shows them.
struct KeyboardShot {
  // Owns the hidden container; picture and page are its children and are deleted with it.
  std::unique_ptr<QWidget> owner;
  CKbPicturePage* picture = nullptr;
  CLedKbDlg_TarnStd* page = nullptr;
};

// Builds an off-screen copy of the picture over its lighting page for the tour; it returns a shot
// with no owner unless kKbFwFirstFamily is active.
KeyboardShot MakeKeyboardShot(TourScene& scene) {
  KeyboardShot shot;
  UiServices& s = *scene.services;
  if (s.gVar->nKbFw != kKbFwFirstFamily) return shot;
  shot.owner = std::make_unique<QWidget>();
  const QRect pic_rect = scene.area_context.slot_rect(PageSlot::kKeyboardPicture);
  // The page sits 11 pixels below the picture's bottom, at the same left edge and at the page's
  // fixed size.
  const QRect page_rect(pic_rect.left(), pic_rect.bottom() + 11, CLedKbDlg_TarnStd::kPageWidth,
                        CLedKbDlg_TarnStd::kPageHeight);
  const QImage& bkg = scene.area_context.background();
  // The height runs from the picture's top to the page's bottom inclusive: a top of 100 and a
  // bottom of 499 give 400.
  shot.owner->setFixedSize(pic_rect.width(), page_rect.bottom() - pic_rect.top() + 1);
  // The window's background shows in the gap between picture and page.
  QPalette pal = shot.owner->palette();
  pal.setBrush(QPalette::Window, QBrush(CropBackground(bkg, QRect(pic_rect.topLeft(), shot.owner->size()))));
  shot.owner->setPalette(pal);
  shot.owner->setAutoFillBackground(true);
  shot.picture = new CKbPicturePage(s, shot.owner.get());
  shot.picture->Picture()->SetBackground(CropBackground(bkg, pic_rect));
  shot.page = new CLedKbDlg_TarnStd(s, shot.owner.get());
  // Positions are relative to the owner, whose origin stands for the picture's top-left.
  shot.page->move(0, page_rect.top() - pic_rect.top());
  shot.page->SetBackground(PageBackground(s.skin, bkg, page_rect));
  shot.page->SetPicture(shot.picture->Picture());
  shot.page->LoadFromProfile();
  // Shown without appearing on screen, so that layout and painting happen before the grab.
  shot.owner->setAttribute(Qt::WA_DontShowOnScreen);
  shot.owner->show();
  return shot;
}

// Acts as a menu pick on the combo, then flushes posted events so that what the pick posts is
// handled before the shot.
void Choose(CComboBtn* combo, int value) {
  if (!combo) return;
  SendUiMessage(combo, msg::kMenuChoice, static_cast<std::uintptr_t>(value), 0);
  QCoreApplication::sendPostedEvents();
}

// Moves ownership of the container into the shot; widget may be the container itself or one of its
// children.
TourShot Owned(KeyboardShot& k, QWidget* widget) {
  TourShot shot;
  shot.widget = widget;
  shot.owned = std::move(k.owner);
  return shot;
}

}  // namespace

std::unique_ptr<Area> MakeKeyboardArea(const AreaContext& ctx) {
  // Needs services with settings and descriptions.
  if (!ctx.services || !ctx.services->gVar || !ctx.services->desc) return nullptr;
  auto area = std::make_unique<KeyboardArea>(ctx);
  // Firmware with neither keyboard nor pad pages gets no area.
  if (area->pages.empty()) return nullptr;
  return area;
}

void AddKeyboardTour(TourContext& tour) {
  tour.Add("kbpicture", "edit-hover", [](TourScene& scene) {
    KeyboardShot k = MakeKeyboardShot(scene);
    if (!k.owner) return TourShot{};
    CKBColorDlg* p = k.picture->Picture();
    p->SetMode(CKBColorDlg::kEditMode);
    // Keys at these cell indices get the edit outline, and the hovered key is looked up by its key
    // code.
    for (int i : {1, 2, 3, 60}) p->SetKeyFrame(i, 1);
    p->SetHoverKey(p->FindKeyCell(0x44));
    return Owned(k, k.picture);
  });
  tour.Add("kbpicture", "colour-band", [](TourScene& scene) {
    KeyboardShot k = MakeKeyboardShot(scene);
    if (!k.owner) return TourShot{};
    // Picks the value of the last entry in the combo's first item list, or 0 when there is no
    // combo.
    Choose(k.page->EffectCombo(), k.page->EffectCombo() ? k.page->EffectCombo()->Items(0).back().value : 0);
    k.picture->Picture()->ShowBand(QRect(60, 60, 180, 60));
    return Owned(k, k.picture);
  });
  tour.Add("kbpage", "plain-effect", [](TourScene& scene) {
    KeyboardShot k = MakeKeyboardShot(scene);
    if (!k.owner) return TourShot{};
    Choose(k.page->EffectCombo(), 4);
    // Read before Owned moves the owner out of k.
    QWidget* w = k.owner.get();
    return Owned(k, w);
  });
  tour.Add("kbpage", "custom-painted", [](TourScene& scene) {
    KeyboardShot k = MakeKeyboardShot(scene);
    if (!k.owner) return TourShot{};
    Choose(k.page->EffectCombo(), k.page->EffectCombo() ? k.page->EffectCombo()->Items(0).back().value : 0);
    CKBColorDlg* p = k.picture->Picture();
    // Sets a brush colour, then clicks four keys looked up by code so the page paints them.
    SendUiMessage(k.page, msg::kColourChosen, 0x00FFFF, CLedKbDlg_TarnStd::kBrushTarget);
    for (int vk : {0x51, 0x45, 0x52, 0x54}) SendUiMessage(k.page, msg::kKbKeyClicked, p->FindKeyCell(vk), 0);
    QWidget* w = k.owner.get();
    return Owned(k, w);
  });
  // One frame of every preview kind, a few frames in, with typed keys for
  // the kinds that react to them.
  for (int kind : kKbPreviewKinds) {
    // One scene for each preview kind; the random source is seeded with the kind, so every capture
    // repeats the same sequence.
    tour.Add("kbpreview", "kind-" + std::to_string(kind), [kind](TourScene& scene) {
      KeyboardShot k = MakeKeyboardShot(scene);
      if (!k.owner) return TourShot{};
      CKBColorDlg* p = k.picture->Picture();
      KbPreviewSettings s;
      s.effect = kind;
      s.colour = 0x00C0FF;
      s.speed = 2;
      s.brightness = 4;
      s.option = kind == 23 || kind == 24;
      KbSeededRandom rng(static_cast<std::uint32_t>(kind));
      if (const auto d = BuildKbPreview(s, rng)) p->SetPreview(*d);
      for (int i = 0; i < 12; ++i) {
        // Over 12 ticks a key press arrives every 4 ticks: ticks 0 and 8 use one code and tick 4
        // uses the other.
        if (i % 4 == 0) p->OnKeyPressed(i % 8 == 0 ? 0x47 : 0x4A);
        p->Tick();
      }
      return Owned(k, k.picture);
    });
  }
  tour.Add("padpage", "preview", [](TourScene& scene) {
    UiServices& s = *scene.services;
    if (s.gVar->nPadFw != kPadFwPad) return TourShot{};
    // A stand-alone page with no parent; the unique_ptr handed to the shot owns it.
    auto page = std::make_unique<CPadPageDlg>(s, nullptr);
    page->SetBackground(scene.area_context.background(), scene.area_context.slot_rect(PageSlot::kPadPage));
    page->LoadFromProfile();
    // Picks the first effect entry of the pad lighting, then flushes posted events.
    SendUiMessage(page->Lighting()->EffectCombo(), msg::kMenuChoice, 0, 0);
    QCoreApplication::sendPostedEvents();
    // Advances the pad preview by 25 ticks before the capture.
    for (int i = 0; i < 25; ++i) page->Picture()->Tick();
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    TourShot shot;
    shot.widget = page.get();
    shot.owned = std::move(page);
    return shot;
  });
}

}  // namespace nimbrel
