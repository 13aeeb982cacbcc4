/*
 * A skinned pop-up for a sound file path, a play check box, and language and skin combos, all
 * drawn over the default skin's background. Control commands arrive in OnMessage and are
 * dispatched by control id. Picking a language or skin writes the index into the global settings
 * and calls the window's callbacks. Ok checks the path, saves it into the current profile under
 * the store lock, then writes LangIndex, SkinsIndex and possibly PlaySound to the OPT section of
 * lang.ini before ending.
 */
#include "ui/main/driver_settings_dlg.h"

#include <QLineEdit>
#include <QPainter>

#include "app/ini_update.h"
#include "app/nimbrel_app.h"
#include "app/sound_player.h"
#include "base/log.h"
#include "model/profile_store.h"
#include "ui/controls/png_btn.h"
#include "ui/main/page.h"

namespace nimbrel {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
constexpr int kMaxPath = 259;
}  // namespace

CDrvcfgDlg::CDrvcfgDlg(UiServices& services, CNimbrelApp& app, QWidget* owner, SoundPlayer* sound)
    : CPopup(services.skin, owner), services_(services), app_(app), sound_(sound) {
  setWindowTitle(QStringLiteral("NimbrelMsgTopWindow"));
  imgBkg = LoadDefaultSkinImage(services.skin, "pickfundlg.png");
  // Without the background, built_ stays false and CreateControls is never called, so every
  // control pointer stays null.
  if (imgBkg.isNull()) {
    g_pfnLog("CDrvcfgDlg: pickfundlg.png missing");
    return;
  }
  built_ = true;
  // The dialog takes the background's size; every control below sits at a fixed pixel offset into
  // it.
  PlaceOverOwner(imgBkg.size());
  CreateControls();
}

void CDrvcfgDlg::CreateControls() {
  const SkinContext& cur = services_.skin;  // the chosen skin: the controls
  const GlobalSettings& g = app_.gVar();
  const int w = imgBkg.width();
  const int h = imgBkg.height();
  path_ = new QLineEdit(this);
  path_->setGeometry(40, 70, 350, 20);
  // Browse and Ok cut paths to this same 259-character limit.
  path_->setMaxLength(kMaxPath);
  path_->setFont(ButtonFont(&cur));
  path_->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;}")
                           .arg(ToQColor(g.clrEditBkg).name(), ToQColor(g.clrTxt).name(),
                                ToQColor(g.clrPopWndFrame).name()));
  browse_ = CreatePngBtn(cur, this, imgBkg, "dot_nr.png", "dot_ov.png", "dot_ov.png", false, false, {}, 400, 70);
  // CreatePngBtn may return null, so an id is given only to a button that exists.
  if (browse_) browse_->SetCtrlId(kBrowseId);
  play_ = CreatePngBtn(cur, this, imgBkg, "check_nr.png", "check_ov.png", "check_dn.png", true, false, {}, 40, 100);
  if (play_) play_->SetCtrlId(kPlayId);
  lang_ = CreateComboBtn(cur, this, imgBkg, "combo_nr.png", "combo_ov.png", "combo_ov.png", false, {}, 40, 161);
  skin_ = CreateComboBtn(cur, this, imgBkg, "combo_nr.png", "combo_ov.png", "combo_ov.png", false, {}, 40, 236);
  if (lang_) {
    lang_->SetCtrlId(kLangId);
    for (std::size_t i = 0; i < g.languages.size(); ++i)
      lang_->AddItem(0, static_cast<std::int32_t>(i), Q(g.languages[i].name));
    // An empty list hides the combo, and paintEvent then skips its label.
    lang_->setVisible(!g.languages.empty());
    lang_->SelectValue(g.nLangIndex);
    lang_->SetTextFormat(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
  }
  if (skin_) {
    skin_->SetCtrlId(kSkinId);
    for (std::size_t i = 0; i < g.skins.size(); ++i) skin_->AddItem(0, static_cast<std::int32_t>(i), Q(g.skins[i].name));
    skin_->setVisible(!g.skins.empty());
    skin_->SelectValue(g.nSkinsIndex);
    skin_->SetTextFormat(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
  }
  // The close button uses the pop-up skin, not the chosen one. It sits 36 pixels from the right
  // edge: on a 500-wide background, at x 464.
  close_ = CreatePngBtn(PopupSkin(), this, imgBkg, "exit_nr.png", "exit_ov.png", "exit_ov.png", false, false, {},
                        w - 36, 10);
  if (close_) close_->SetCtrlId(kCloseId);
  // With a 400 by 300 background, OK lands at (298, 258).
  ok_ = CreatePngBtn(cur, this, imgBkg, "button3_nr.png", "button3_ov.png", "button3_nr.png", false, false,
                     Q(services_.Text("tc_ok")), w - 10 - 92, h - 42);
  if (ok_) ok_->SetCtrlId(kOkId);
  // With no store or no current profile, the field starts empty.
  if (const ProfileRecord* pro = services_.store ? services_.store->Current() : nullptr) {
    path_->setText(Q(pro->SoundPath()));
  }
  if (play_) play_->SetChecked(g.nPlaySound != 0);
}

void CDrvcfgDlg::PickLanguage(int index) {
  GlobalSettings& g = app_.gVar();
  // A negative index, or one past the list, changes nothing.
  if (index < 0 || index >= static_cast<int>(g.languages.size())) return;
  g.nLangIndex = index;
  // When set, the window's callback takes the place of the app's own text reload.
  if (on_language) {
    on_language();
  } else {
    app_.ReloadTexts();
  }
  // The caption is read again after the reload, so it appears in the new language.
  if (ok_) ok_->SetCaption(Q(services_.Text("tc_ok")));
  update();
}

void CDrvcfgDlg::PickSkin(int index) {
  GlobalSettings& g = app_.gVar();
  if (index < 0 || index >= static_cast<int>(g.skins.size())) return;
  g.nSkinsIndex = index;
  // The colours are loaded before on_skin, so the callback sees the new skin's colours.
  app_.LoadSkinColours();
  if (on_skin) on_skin();
}

void CDrvcfgDlg::TogglePlay() {
  if (!play_) return;
  // The check flips even without a sound player. With one, checking plays the field's path if
  // PlayableSoundFile accepts it, and unchecking stops playback.
  play_->SetChecked(!play_->IsChecked());
  if (!sound_) return;
  if (play_->IsChecked()) {
    const std::string path = path_->text().toStdString();
    if (PlayableSoundFile(path)) sound_->PlayAsync(path);
  } else {
    sound_->Stop();
  }
}

void CDrvcfgDlg::Browse() {
  if (!services_.prompts) return;
  FileChoice choice;
  choice.filter = "wav(*.wav)|*.wav|";
  choice.default_name = "*.wav";
  const auto chosen = services_.prompts->ChooseFile(choice);
  // A cancelled choice leaves both the field and the check box unchanged.
  if (!chosen) return;
  path_->setText(QString::fromStdString(chosen->string()).left(kMaxPath));
  if (play_) play_->SetChecked(true);
}

bool CDrvcfgDlg::Ok() {
  GlobalSettings& g = app_.gVar();
  ProfileRecord* pro = services_.store ? services_.store->Current() : nullptr;
  // Without a current profile, the path is neither checked nor saved.
  if (pro) {
    const std::string path = path_->text().left(kMaxPath).toStdString();
    // An empty field saves nothing, so the profile keeps its earlier sound path.
    if (!path.empty()) {
      // A bad path returns false before lang.ini is touched, and the dialog stays open.
      if (!PlayableSoundFile(path)) {
        if (services_.prompts) services_.prompts->ShowMessage("Invalid File Path.");
        return false;
      }
      auto lock = services_.store->Lock();
      pro->SetSoundPath(path);
    }
  }
  // The language and skin are the user's whether or not a profile exists;
  // the sound switch belongs with a profile's sound.
  std::vector<std::pair<std::string, std::string>> values = {{"LangIndex", std::to_string(g.nLangIndex)},
                                                              {"SkinsIndex", std::to_string(g.nSkinsIndex)}};
  const int play = play_ && play_->IsChecked() ? 1 : 0;
  // Written only with a profile and only on a change. For example, nPlaySound 0 with the box
  // checked appends PlaySound 1 and stores 1.
  if (pro && play != (g.nPlaySound != 0 ? 1 : 0)) {
    values.push_back({"PlaySound", std::to_string(play)});
    g.nPlaySound = play;
  }
  UpdateIniFile(app_.szDataDir() / "lang.ini", "OPT", values);
  // The dialog ends only after the ini file is written.
  End(kPopupOk);
  return true;
}

void CDrvcfgDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message != msg::kCommand) return;
  switch (static_cast<int>(wParam)) {
    case kCloseId:
    // Close and cancel both end the dialog as cancelled.
    case kCancelId: return End(kPopupCancel);
    // Ok's false result needs no handling here: the dialog simply stays open.
    case kOkId: Ok(); return;
    case kBrowseId: return Browse();
    case kPlayId: return TogglePlay();
    case kLangId: if (lang_) PickLanguage(lang_->SelectedValue()); return;
    case kSkinId: if (skin_) PickSkin(skin_->SelectedValue()); return;
    default: return;
  }
}

void CDrvcfgDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background is drawn first; the labels below go over it.
  p.drawImage(0, 0, imgBkg);
  // The background is the default skin's, whatever skin is chosen.
  p.setPen(ToQColor(app_.gVar().clrDefaultSkinTxt));
  p.setFont(ButtonFont(&services_.skin));
  auto label = [&p](const QRect& r, const std::string& text) {
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(QString::fromStdString(text), Qt::ElideRight, r.width()));
  };
  // Each label sits in the 19 pixels above its control: the language combo is at y 161, so its
  // label spans y 142 to 161.
  if (lang_ && lang_->isVisible()) label(QRect(40, 161 - 19, 200, 19), services_.Text("tc_msg27"));
  if (skin_ && skin_->isVisible()) label(QRect(40, 236 - 19, 200, 19), services_.Text("tc_msg28"));
  label(QRect(40, 70 - 19, 200, 19), services_.Text("tc_msg29"));
  // The check box's label runs to the dialog's right margin: at 200 pixels
  // the longer languages' text is cut.
  label(QRect(40 + 12 + 8, 100 - 4, width() - (40 + 12 + 8) - 30, 19), services_.Text("tc_msg30"));
}

}  // namespace nimbrel
