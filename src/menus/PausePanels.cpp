/*
 * Assembles one pause panel per mode from a shared template and leaves them inactive until
 * something shows them. MakePanel lays out the backdrop, card and buttons and stores them in the
 * mode's controller component, which reaches its widgets through those pointers. The ramp panel
 * alone also gets two columns of mission lines, whose texts and stars its controller holds as
 * lists. What comes back for each panel is its UIAnim, the handle through which it fades in and
 * out.
 */
#include "menus/PausePanels.h"

#include "Base/UIAnim.h"
#include "menus/MenuWidgets.h"
#include "menus/SettingsPanel.h"
#include "menus/UIPauseJumpController.h"
#include "menus/UIPauseRampController.h"
#include "menus/UIPauseSPCityController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "presentation/UiTheme.h"

namespace {

constexpr glm::vec2 kCard{1100, 720};
constexpr int kMainLines = 3;  // one per star
constexpr int kSubLines = 4;
constexpr float kLine = 64;

// A full-screen dimmed backdrop that fades in and out, with the card in its middle.
template <typename Kind>
Kind* MakePanel(UiParent parent, const std::string& name, Image*& card) {
  Image* backdrop = UiBuilder::MakePanel(parent, name, UiFill(), UiTheme::kBackdrop);
  GameObject* go = backdrop->gameObject();
  auto* group = go->AddComponent<CanvasGroup>();
  auto* anim = go->AddComponent<UIAnim>();
  anim->navigation = NavigationType::Popup;
  anim->animationIn = AnimType::FadeIn;
  anim->animationOut = AnimType::FadeOut;
  // A fading panel stays where it starts: over the whole screen.
  anim->positionStart = anim->positionOut = MovePosition::ParentPosition;
  anim->canvasGroup = group;
  anim->timeAnimationIn = 0.2f;
  anim->timeAnimationOut = 0.15f;
  // The card goes back through the reference so that the caller can add its own content to it.
  card = UiBuilder::MakePanel(backdrop, "Card", {UiAnchor::Center, {0, 0}, kCard}, UiTheme::kPanel, UiTheme::kPanelRadius);
  UiBuilder::MakeLabel(card, "Title", Tr("PAUSE_TITLE"), {UiAnchor::Top, {0, -30}, {kCard.x - 80, 90}},
                       UiTheme::kTitleSize)
      ->bold = true;
  auto* pause = go->AddComponent<Kind>();
  pause->uiAnim = anim;
  const glm::vec2 button{320, UiTheme::kButtonSize.y};
  // The row stands 34 above the margin to leave room for the key hints, which take the strip from
  // 10 to 50 above the card's bottom edge. The outer buttons shift by a button width plus one and
  // a half gaps, so one and a half gaps stay between neighbours.
  float y = UiTheme::kMargin + 34;
  pause->btnHome = UiBuilder::MakeButton(card, "ButtonHome", Tr("PAUSE_HOME"),
                                         {UiAnchor::Bottom, {-(button.x + UiTheme::kGap * 1.5f), y}, button},
                                         UiTheme::kPanelRaised);
  pause->btnRestart = UiBuilder::MakeButton(card, "ButtonRestart", Tr("PAUSE_RESTART"), {UiAnchor::Bottom, {0, y}, button},
                                            UiTheme::kSecondary);
  pause->btnResume = UiBuilder::MakeButton(card, "ButtonResume", Tr("PAUSE_RESUME"),
                                           {UiAnchor::Bottom, {button.x + UiTheme::kGap * 1.5f, y}, button}, UiTheme::kAccent);
  // Return straight after pausing goes on playing; Esc and B resume too.
  pause->btnResume->isDefault = true;
  pause->btnResume->isCancel = true;
  UiBuilder::LabelOf(pause->btnResume.get())->color = UiTheme::kTextOnAccent;
  // The settings open in place of the panel; their Back brings it back.
  Button* settings = MenuWidgets::MakeButton(card, "ButtonPauseSettings", Tr("MENU_SETTINGS"),
                                             {UiAnchor::TopRight, {-30, -30}, {230, 76}}, MenuWidgets::ButtonKind::Plain);
  if (Text* label = UiBuilder::LabelOf(settings)) {
    label->wrap = false;
    label->shrinkToFit = true;
  }
  // The handler tests its Ref before hiding, so the settings open even when there is no panel left
  // to hide.
  Ref<UIAnim> panel(anim);
  settings->onClick.Add([panel] {
    if (UIAnim* a = panel.get()) a->Hide();
    SettingsScreens::OpenSettings();
  });
  UiBuilder::MakeLabel(card, "Keys", Tr("PAUSE_KEYS"), {UiAnchor::Bottom, {0, 10}, {kCard.x - 80, 40}}, UiTheme::kSmallSize - 4,
                       TextAnchor::MiddleCenter, UiTheme::kTextDim);
  return pause;
}

// A column of mission lines, each with its star, under a heading.
void MissionColumn(Image* card, const std::string& name, const std::string& heading, float x, int lines,
                   std::vector<Ref<Text>>& texts, std::vector<Ref<Image>>& stars) {
  // Half the card less 70 is 480, so the main column at x 50 ends at 530 and the sub column at 570
  // ends at 1050: equal side margins of 50 with 40 between.
  const float width = kCard.x / 2 - 70;
  RectTransform* column = UiBuilder::MakeRect(card, name, {UiAnchor::TopLeft, {x, -140}, {width, 60 + lines * kLine}});
  UiBuilder::MakeLabel(column, "Heading", heading, {UiAnchor::TopLeft, {0, 0}, {width, 50}}, UiTheme::kBodySize,
                       TextAnchor::MiddleLeft, UiTheme::kAccent)
      ->bold = true;
  for (int i = 0; i < lines; ++i) {
    float y = -60 - i * kLine;
    stars.emplace_back(UiBuilder::MakeImage(column, "Star" + std::to_string(i), "ui/star_empty.png",
                                            {UiAnchor::TopLeft, {0, y - 4}, {48, 48}}));
    Text* t = UiBuilder::MakeLabel(column, "Line" + std::to_string(i), "", {UiAnchor::TopLeft, {62, y}, {width - 62, 56}},
                                   UiTheme::kSmallSize, TextAnchor::MiddleLeft);
    t->wrap = false;
    t->shrinkToFit = true;
    texts.emplace_back(t);
  }
}

template <typename Kind>
UIAnim* Hidden(Kind* pause) {
  // Needs the uiAnim that MakePanel sets. Hiding comes last, once the panel has its content.
  UIAnim* anim = pause->uiAnim.get();
  anim->SetActive(false);
  return anim;
}

}  // namespace

PausePanels BuildPausePanels(UiParent parent) {
  PausePanels panels;
  Image* card = nullptr;
  auto* ramp = MakePanel<UIPauseRampController>(parent, "PanelPauseRamp", card);
  // Both columns must be added before the next MakePanel call, which points `card` at another
  // panel's card.
  MissionColumn(card, "MainMissions", Tr("PAUSE_MAIN_MISSION"), 50, kMainLines, ramp->mainMissionTxt, ramp->mainMissionStars);
  MissionColumn(card, "SubMissions", Tr("PAUSE_SUB_MISSIONS"), kCard.x / 2 + 20, kSubLines, ramp->subMissionTxt,
                ramp->subMissionStars);
  panels.ramp = Hidden(ramp);
  panels.jump = Hidden(MakePanel<UIPauseJumpController>(parent, "PanelPauseJump", card));
  panels.spCity = Hidden(MakePanel<UIPauseSPCityController>(parent, "PanelPauseSPCity", card));
  return panels;
}
