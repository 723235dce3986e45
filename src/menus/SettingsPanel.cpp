/*
 * Builds the settings panel on a canvas that outlives scene loads and ties its widgets to the
 * systems that own the values: the settings store and the window for quality, the players for
 * volume, the host for full screen. The SettingsScreens functions build a panel when its Ref is
 * empty and hand back the same one afterwards. Enabling the panel attaches handlers and reloads
 * the widgets from the current values; OnDisable detaches the button and full-screen handlers,
 * while the volume ones stay. Language and Controls hide this panel and bring it back through a
 * callback when they close.
 */
#include "menus/SettingsPanel.h"

#include <string>

#include "Base/DebugMode.h"
#include "Base/GameStateManager.h"
#include "Base/UIAnim.h"
#include "Base/VersionInfo.h"
#include "ads/AdsManager.h"
#include "ads/consent/UMP.h"
#include "ads/ui/AdsBannerArea.h"
#include "menus/LanguagePopup.h"
#include "menus/MenuWidgets.h"
#include "menus/SettingsControls.h"
#include "menus/UIInstance.h"
#include "platform/app/DesktopHost.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/store/Storage.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "presentation/MusicManager.h"
#include "presentation/ScreenUtils.h"
#include "presentation/SoundManager.h"
#include "presentation/UiTheme.h"

using namespace MenuWidgets;

namespace {

// The card keeps clear of the rectangle ad at the left of the screen.
constexpr glm::vec2 kCard{1240, 860};
// Shifted by 190, the 1240-wide card spans from 430 left of the middle to 810 right of it.
constexpr float kCardShift = 190;
// Two columns and the 50 margins at both sides take 1220 of the card's 1240, which leaves 20
// between the columns.
constexpr float kColumn = 560;
constexpr int kSettingsCanvasOrder = 60;  // over the menu shell

struct QualityChoice {
  EGraphicQuality quality;
  const char* textId;
};
constexpr QualityChoice kQualities[] = {{EGraphicQuality::Low, "SETTINGS_QUALITY_LOW"},
                                        {EGraphicQuality::Medium, "SETTINGS_QUALITY_MEDIUM"},
                                        {EGraphicQuality::High, "SETTINGS_QUALITY_HIGH"},
                                        {EGraphicQuality::Ultra, "SETTINGS_QUALITY_ULTRA"}};

Text* Heading(UiParent parent, const std::string& name, const std::string& text, glm::vec2 at) {
  Text* t = MakeText(parent, name, text, {UiAnchor::TopLeft, at, {kColumn, 46}}, UiTheme::kBodySize,
                     TextAnchor::MiddleLeft, UiTheme::kAccent);
  t->bold = true;
  t->wrap = false;
  t->shrinkToFit = true;
  return t;
}

// The switch is made in the on state; OnEnable and BindVolumes set the real one without firing the
// change event.
Toggle* MakeSwitch(UiParent parent, const std::string& name, const std::string& label, UiPlace place) {
  Toggle* toggle = UiBuilder::MakeToggle(parent, name, label, true, place);
  toggle->checkColor = UiTheme::kPositive;
  if (Text* t = UiBuilder::LabelOf(toggle)) {
    t->fontSize = UiTheme::kSmallSize;
    t->wrap = false;
    t->shrinkToFit = true;
  }
  return toggle;
}

// A button whose label must stay on one line inside it, in every language.
Button* MakeFittedButton(UiParent parent, const std::string& name, const std::string& text, UiPlace place,
                         ButtonKind kind = ButtonKind::Plain) {
  Button* b = MakeButton(parent, name, text, place, kind);
  if (Text* t = UiBuilder::LabelOf(b)) {
    t->wrap = false;
    t->shrinkToFit = true;
  }
  return b;
}

// A volume row: its heading, the on/off toggle and the slider.
void VolumeRow(UiParent parent, const std::string& name, const std::string& heading, float y, Toggle*& toggle,
               Slider*& slider) {
  Heading(parent, name + "Heading", heading, {0, y});
  // Toggle and slider share a middle line: 56 + 60 / 2 and 62 + 48 / 2 both give 86 below `y`.
  toggle = MakeSwitch(parent, name + "Toggle", Tr("SETTINGS_ON"), {UiAnchor::TopLeft, {0, y - 56}, {170, 60}});
  slider = UiBuilder::MakeSlider(parent, name + "Slider", 0, 1, 1, {UiAnchor::TopLeft, {200, y - 62}, {kColumn - 220, 48}});
  slider->fillColor = UiTheme::kAccent;
}

Ref<Canvas>& SettingsCanvas() {
  static Ref<Canvas> canvas;
  return canvas;
}
Ref<UISettingControler>& SettingsRef() {
  static Ref<UISettingControler> ref;
  return ref;
}
Ref<PopupSelectLanguageController>& LanguageRef() {
  static Ref<PopupSelectLanguageController> ref;
  return ref;
}
Ref<UIControlsController>& ControlsRef() {
  static Ref<UIControlsController> ref;
  return ref;
}

// The canvas and its banner-free area; the panels go in on first use.
RectTransform* SettingsArea() {
  // The canvas is reused as long as its SafeArea is found; otherwise a new canvas is made and
  // takes its place in the Ref.
  if (Canvas* canvas = SettingsCanvas().get())
    if (Transform* area = canvas->transform().Find("SafeArea")) return area->gameObject()->GetComponent<RectTransform>();
  Canvas* canvas = UiBuilder::MakeCanvas("SettingsCanvas", kSettingsCanvasOrder);
  // The panels hang under this canvas, so keeping it over a scene load keeps them and their Refs
  // too.
  GameObject::DontDestroyOnLoad(canvas->gameObject());
  auto* fit = canvas->gameObject()->AddComponent<ScreenUtils>();
  fit->canvasScaler = canvas;
  fit->uiRectTransform = canvas->GetComponent<RectTransform>();
  RectTransform* area = UiBuilder::MakeRect(canvas, "SafeArea", UiFill());
  area->gameObject()->AddComponent<AdsBannerArea>();
  SettingsCanvas() = canvas;
  // The version label's taps count on the debug-mode object: one for the whole run.
  if (!DebugMode::instance()) {
    GameObject* debug = GameObject::Create("DebugMode");
    debug->AddComponent<DebugMode>();
    GameObject::DontDestroyOnLoad(debug);
  }
  return area;
}

}  // namespace

// ---- BtnQualityController ----------------------------------------------------------------------

void BtnQualityController::Awake() {
  if (!btn) btn = GetComponent<Button>();
}

void BtnQualityController::OnEnable() {
  if (btn && !clickToken_) clickToken_ = btn->onClick.Add([this] { BtnAction(); });
}

void BtnQualityController::OnDisable() {
  if (Engine::tearingDown()) return;  // the button may be gone already
  if (btn && clickToken_) btn->onClick.Remove(clickToken_);
  clickToken_ = 0;
}

// The click goes through the panel, not just this button, because SetQuality also has to take the
// mark off the level chosen before.
void BtnQualityController::BtnAction() {
  if (_UISettingControler) _UISettingControler->SetQuality(_quality);
}

void BtnQualityController::BtnSelected(bool isSelected) {
  if (selectedGO) selectedGO->SetActive(isSelected);
  // The focus opens on the level in use.
  if (btn) btn->isDefault = isSelected;
}

// ---- UISettingControler ------------------------------------------------------------------------

UISettingControler* UISettingControler::Build(UiParent parent) {
  Image* card = nullptr;
  UIAnim* anim = MakePopup(parent, "UISetting", kCard, &card);
  // The card slides into the middle; what shows sits on it, moved clear of the ad.
  card->color = glm::vec4(0);
  card = UiBuilder::MakePanel(card, "Frame", {UiAnchor::Center, {kCardShift, 0}, kCard}, UiTheme::kPanel,
                              UiTheme::kPanelRadius);
  auto* c = anim->gameObject()->AddComponent<UISettingControler>();
  c->anim = anim;
  MakeTitle(card, "Title", Tr("SETTINGS_TITLE"), {UiAnchor::Top, {0, -30}, {kCard.x - 80, 90}});

  // Left: graphics quality, display, language.
  RectTransform* left = UiBuilder::MakeRect(card, "Left", {UiAnchor::TopLeft, {50, -140}, {kColumn, 600}});
  Heading(left, "QualityHeading", Tr("SETTINGS_QUALITY"), {0, 0});
  const glm::vec2 qualitySize{(kColumn - UiTheme::kGap) / 2, 84};
  for (std::size_t i = 0; i < std::size(kQualities); ++i) {
    // The index fills a grid of two columns row by row: Ultra, at index 3, gets column 3 % 2 = 1
    // and row 3 / 2 = 1, the lower right.
    float x = static_cast<float>(i % 2) * (qualitySize.x + UiTheme::kGap);
    float y = -60 - static_cast<float>(i / 2) * (qualitySize.y + UiTheme::kGap);
    Button* b = MakeFittedButton(left, std::string("ButtonQuality") + std::to_string(static_cast<int>(kQualities[i].quality)),
                                 Tr(kQualities[i].textId), {UiAnchor::TopLeft, {x, y}, qualitySize});
    auto* q = b->gameObject()->AddComponent<BtnQualityController>();
    q->btn = b;
    q->_quality = kQualities[i].quality;
    q->_UISettingControler = c;
    Image* mark = UiBuilder::MakeImage(b, "Selected", "ui/tick_on.png", {UiAnchor::Right, {-14, 0}, {44, 44}},
                                       UiTheme::kPositive);
    mark->raycastTarget = false;
    q->selectedGO = mark->gameObject();
    // The tick covers the last 14 + 44 = 58 units on the right, so the label's inset of 64 keeps
    // the text out from under it.
    if (Text* label = UiBuilder::LabelOf(b)) UiBuilder::Place(label, UiFill({16, 64, 0, 0}));
    c->qualityBtns.push_back(q);
  }
  Heading(left, "DisplayHeading", Tr("SETTINGS_DISPLAY"), {0, -290});
  c->fullscreenToggle = MakeSwitch(left, "ToggleFullscreen", Tr("SETTINGS_FULLSCREEN"), {UiAnchor::TopLeft, {0, -346}, {kColumn, 60}});
  c->languageBtn = MakeFittedButton(left, "ButtonLanguage", Tr("SETTINGS_LANGUAGE"),
                                    {UiAnchor::TopLeft, {0, -440}, {kColumn, 84}}, ButtonKind::Secondary);

  // Right: volumes, controls, privacy.
  RectTransform* right = UiBuilder::MakeRect(card, "Right", {UiAnchor::TopRight, {-50, -140}, {kColumn, 600}});
  VolumeRow(right, "Music", Tr("SETTINGS_MUSIC"), 0, c->musicToggle, c->musicSlider);
  VolumeRow(right, "Sound", Tr("SETTINGS_SOUND"), -145, c->soundToggle, c->soundSlider);
  c->controlsBtn = MakeFittedButton(right, "ButtonControls", Tr("SETTINGS_CONTROLS"),
                                    {UiAnchor::TopLeft, {0, -300}, {kColumn, 84}});
  c->privacyBtn = MakeFittedButton(right, "ButtonPrivacy", Tr("SETTINGS_PRIVACY"),
                                   {UiAnchor::TopLeft, {0, -404}, {kColumn, 84}});
  c->privacyStatus = MakeText(right, "PrivacyStatus", "", {UiAnchor::TopLeft, {0, -494}, {kColumn, 70}},
                              UiTheme::kSmallSize * 0.85f, TextAnchor::UpperLeft, UiTheme::kTextDim);

  c->backBtn = MakeCancelButton(card, "ButtonSettingsBack", Tr("COMMON_BACK"), {UiAnchor::Bottom, {0, 36}, UiTheme::kButtonSize});
  // The version label is a flat button: taps on it count towards the debug mode.
  Button* version = UiBuilder::MakeButton(card, "VersionInfo", "", {UiAnchor::BottomLeft, {40, 40}, {300, 60}},
                                          glm::vec4(0));
  // VersionInfo works on the label and the button together, so without a label none is added and
  // versionInfo stays null.
  if (Text* label = UiBuilder::LabelOf(version)) {
    label->fontSize = UiTheme::kSmallSize * 0.75f;
    label->color = UiTheme::kTextDim;
    label->bold = false;
    label->wrap = false;
    label->shrinkToFit = true;
    label->alignment = TextAnchor::MiddleLeft;
    auto* info = version->gameObject()->AddComponent<VersionInfo>();
    info->text = label;
    info->button = version;
    c->versionInfo = info;
  }
  anim->SetActive(false);
  return c;
}

// More than a read: the level found is marked, written back and applied through SetQuality. A
// stored 3 gives High; a stored 7 falls outside 1 to 4, gives Low, and the store then holds 1.
EGraphicQuality UISettingControler::GetSavedQuality() {
  int stored = SettingsStore::GetInt(kQualityKey, static_cast<int>(EGraphicQuality::Low));
  // A value that is no level (a hand-edited or damaged store) is the default.
  auto quality = stored >= 1 && stored <= 4 ? static_cast<EGraphicQuality>(stored) : EGraphicQuality::Low;
  SetQuality(quality);
  return quality;
}

void UISettingControler::SetQuality(EGraphicQuality quality) {
  // Every button is told, so one mark remains for a real level; None matches no button and clears
  // them all, then returns before the store or the window is touched.
  for (BtnQualityController* b : qualityBtns)
    if (b) b->BtnSelected(b->_quality == quality);
  if (quality == EGraphicQuality::None) return;
  SettingsStore::SetInt(kQualityKey, static_cast<int>(quality));
  // Both casts keep the number, so EGraphicQuality and QualityLevel have to agree on 1 to 4.
  DesktopHost::SetQualityLevel(static_cast<QualityLevel>(quality));
}

// The pause state is taken at the press, before the wait. While backPending_ is set further
// presses are ignored, so they start no second routine.
void UISettingControler::ListenerBack() {
  // Esc pressed Back: in this frame the panel stays up, so the key is not also taken for
  // "resume" by the game; the pause panel comes back once this one has gone.
  if (!backPending_) StartCoroutine(DOBack(GameStateManager::CurrentState() == GameState::Pause));
}

Routine UISettingControler::DOBack(bool paused) {
  backPending_ = true;
  co_await NextFrame();
  backPending_ = false;
  if (!anim) co_return;
  // The callback captures the flag and not `this`, so it does not depend on the panel. The pause
  // panel returns only if the game was paused at the press and still is when the hide ends; a game
  // resumed meanwhile gets none.
  anim->Hide([paused] {
    if (!paused || GameStateManager::CurrentState() != GameState::Pause) return;
    if (UIInstance* ui = UIInstance::instance()) ui->ShowPause();
  });
}

void UISettingControler::Show() {
  if (anim) anim->Show();
}

void UISettingControler::Hide() {
  if (anim) anim->Hide();
}

// Links each slider with its toggle in both directions without a loop. Switching the toggle off
// sets the slider to 0, whose own event then sets the toggle without notifying. Dragging from 0 to
// 0.3 switches the toggle on silently; with a notification its handler would push the slider on to
// the full 1.
void UISettingControler::BindVolumes() {
  // The players keep the volumes; the sliders are bound to them, and each toggle sets its
  // slider to full or to silence (the slider's change does the rest).
  MusicManager::BindSlider(musicSlider);
  SoundManager::BindSlider(soundSlider);
  // The token members are held by reference, so a token stored through a copied Row lands in the
  // controller.
  struct Row {
    Slider* slider;
    Toggle* toggle;
    int& toggleToken;
    int& sliderToken;
  };
  for (Row row : {Row{musicSlider, musicToggle, musicToken_, musicSliderToken_},
                  Row{soundSlider, soundToggle, soundToken_, soundSliderToken_}}) {
    if (!row.slider || !row.toggle) continue;
    // Read after the binding, so the toggle follows the bound volume: any value above 0 counts as
    // on.
    row.toggle->SetIsOnWithoutNotify(row.slider->value() > 0);
    // The handlers outlive this loop's `row`, so they capture plain copies of the pointers.
    Slider* slider = row.slider;
    Toggle* toggle = row.toggle;
    // OnDisable leaves these tokens set, so the handlers from the first enable stay attached and
    // later ones add no duplicates.
    if (!row.toggleToken)
      row.toggleToken = toggle->onValueChanged.Add([slider](bool on) { slider->SetValue(on ? slider->maxValue : 0); });
    if (!row.sliderToken)
      row.sliderToken = slider->onValueChanged.Add([toggle](float v) { toggle->SetIsOnWithoutNotify(v > 0); });
  }
}

// Clears the last result first, so an old message cannot be taken for the answer to this press.
// The answer may come after the panel is gone, hence the Ref checked in the callback.
void UISettingControler::ShowPrivacyOptions() {
  if (privacyStatus) privacyStatus->text.clear();
  Ref<UISettingControler> self(this);
  UMP::ShowPrivacyOptionsForm(privacyBtn, [self](std::optional<std::string> error) {
    UISettingControler* c = self.get();
    if (!c || !c->privacyStatus) return;
    // The service's own message is for the log; the player reads why in their language.
    if (error) Log::Warning("[UISettingControler] privacy options: " + *error);
    c->privacyStatus->text = Tr(error ? "SETTINGS_PRIVACY_UNAVAILABLE" : "SETTINGS_PRIVACY_DONE");
  });
}

// The panel hides first, then `open` gets the callback that shows it again. The callback holds a
// Ref and not `this`, so it does nothing if the panel has been destroyed by the time the other
// page closes.
void UISettingControler::OpenOver(const std::function<void(std::function<void()>)>& open) {
  Ref<UISettingControler> self(this);
  if (anim) anim->Hide();
  open([self] {
    if (UISettingControler* c = self.get()) c->Show();
  });
}

void UISettingControler::OnEnable() {
  backPending_ = false;  // a Back cut short by the panel going away
  if (GameStateManager::CurrentState() != GameState::None) AdsManager::ShowMrec(BannerPos::LeftCenter, {24, 0});
  if (backBtn && !backToken_) backToken_ = backBtn->onClick.Add([this] { ListenerBack(); });
  if (languageBtn && !languageToken_)
    languageToken_ = languageBtn->onClick.Add([this] {
      OpenOver([](std::function<void()> back) {
        if (PopupSelectLanguageController* l = SettingsScreens::Language()) l->Show(std::move(back));
      });
    });
  if (controlsBtn && !controlsToken_)
    controlsToken_ = controlsBtn->onClick.Add([this] {
      OpenOver([](std::function<void()> back) {
        if (UIControlsController* page = SettingsScreens::Controls()) page->Show(std::move(back));
      });
    });
  if (privacyBtn && !privacyToken_) privacyToken_ = privacyBtn->onClick.Add([this] { ShowPrivacyOptions(); });
  if (fullscreenToggle) {
    // Set without notifying, so that opening the panel does not itself ask the window to change
    // mode.
    fullscreenToggle->SetIsOnWithoutNotify(DesktopHost::IsFullscreen());
    if (!fullscreenToken_) fullscreenToken_ = fullscreenToggle->onValueChanged.Add([](bool on) { DesktopHost::SetFullscreen(on); });
  }
  if (privacyStatus) privacyStatus->text.clear();
  // Called for its effect: it moves the mark to the stored level and applies that level; the
  // result is not needed.
  GetSavedQuality();
  BindVolumes();
}

void UISettingControler::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets may be gone already
  AdsManager::HideMrec();
  // The pairs hold the addresses of the token members, so the loop clears the members themselves
  // and the next OnEnable can attach again.
  for (auto [button, token] : {std::pair{backBtn, &backToken_}, std::pair{languageBtn, &languageToken_},
                               std::pair{controlsBtn, &controlsToken_}, std::pair{privacyBtn, &privacyToken_}}) {
    if (button && *token) button->onClick.Remove(*token);
    *token = 0;
  }
  if (fullscreenToggle && fullscreenToken_) fullscreenToggle->onValueChanged.Remove(fullscreenToken_);
  fullscreenToken_ = 0;
}

// ---- the panels, built on first use ------------------------------------------------------------

namespace SettingsScreens {

UISettingControler* Settings() {
  if (!SettingsRef().get()) SettingsRef() = UISettingControler::Build(SettingsArea());
  return SettingsRef().get();
}

// Building goes through SettingsArea, so the language popup shares the settings canvas even when
// it is opened without the settings panel.
PopupSelectLanguageController* Language() {
  if (!LanguageRef().get()) LanguageRef() = PopupSelectLanguageController::Build(SettingsArea());
  return LanguageRef().get();
}

UIControlsController* Controls() {
  if (!ControlsRef().get()) ControlsRef() = UIControlsController::Build(SettingsArea());
  return ControlsRef().get();
}

PopupSelectLanguageController* LanguageIfBuilt() { return LanguageRef().get(); }

void OpenSettings() {
  if (UISettingControler* s = Settings()) s->Show();
}

}  // namespace SettingsScreens
