/*
 * Builds the mode selection and runs its four cards. Each card has a controller that refreshes its
 * lock and hooks its button when enabled, and unhooks it when disabled. A press is logged first;
 * then the card either hides the selection and opens a level list, or starts a level directly. The
 * ramp and free city cards share one list, which SetRampList must hand over after Build, and the
 * season stored on the press tells the two apart.
 */
#include "menus/ModeSelect.h"

#include "Base/DebugMode.h"
#include "Base/GameStateManager.h"
#include "Base/UIAnim.h"
#include "data/UserDataManager.h"
#include "data/DataManager.h"
#include "data/GameConfig.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/city/CityModeScene.h"
#include "menus/JumpLevelList.h"
#include "menus/MainMenuInstance.h"
#include "menus/MenuWidgets.h"
#include "menus/RampLevelList.h"
#include "menus/UIInstance.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"
#include "services/FirebaseEvent.h"
#include "services/FirebaseManager.h"

using namespace MenuWidgets;
using ModeType = Base::Tallowin::ModeData::ModeType;

namespace {

// Null stands for a mode without a parameter of its own; LogPress then sends the event bare.
const char* ModeParam(ModeType type) {
  switch (type) {
    case ModeType::DodaRamp: return "doda_ramp";
    case ModeType::FreeCity: return "free_city";
    case ModeType::CarJump: return "car_jump";
    case ModeType::SpecialCity: return "special_city";
    default: return nullptr;
  }
}

// `titleId` and `textId` are localization keys resolved by Tr when the card is made, while `name`
// becomes the button's name and is what a press by name looks for.
struct ModeCard {
  const char* name;
  const char* titleId;
  const char* textId;
  glm::vec4 color;
};

// A mode card: a big button with the mode's name and line, a lock and the unlock condition.
template <typename T>
T* MakeModeCard(UiParent parent, const ModeCard& card, UiPlace place, ModeType type) {
  Button* button = MakeButton(parent, card.name, "", place, ButtonKind::Plain);
  if (auto* image = button->GetComponent<Image>()) {
    image->color = card.color;
    image->cornerRadius = UiTheme::kPanelRadius;
  }
  // The button was made with an empty label; it is switched off because the title and line below
  // take its place.
  if (Text* empty = UiBuilder::LabelOf(button)) empty->gameObject()->SetActive(false);
  Text* title = MakeTitle(button, "Title", Tr(card.titleId), {UiAnchor::Top, {0, -40}, {place.size.x - 40, 80}});
  title->fontSize = UiTheme::kHeadingSize;
  MakeText(button, "Line", Tr(card.textId), {UiAnchor::Center, {0, 10}, {place.size.x - 60, 130}}, UiTheme::kSmallSize,
           TextAnchor::MiddleCenter, UiTheme::kText);
  // The controller's fields are filled in after it has been added, so whatever runs on enable has
  // to cope with widgets that are still null.
  auto* c = button->gameObject()->AddComponent<T>();
  c->btn = button;
  c->modeType = type;
  c->imgLockGO = UiBuilder::MakeImage(button, "Lock", "ui/lock.png", {UiAnchor::Bottom, {0, 110}, {80, 80}});
  c->descriptionUnlockTxt = MakeText(button, "UnlockText", "", {UiAnchor::Bottom, {0, 30}, {place.size.x - 40, 70}},
                                     UiTheme::kSmallSize, TextAnchor::MiddleCenter, UiTheme::kTextDim);
  return c;
}

void HidePanel(UIAnim* panel, bool force = false) {
  if (panel) panel->Hide({}, force);
}

}  // namespace

// ---- ModeButtonController ----------------------------------------------------------------------

bool ModeButtonController::IsGameModeUnlocked() {
  // Without a progress store the mode counts as locked.
  UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
  return progress && progress->IsGameModeUnlocked(modeType);
}

// The base press only logs. The overrides replace it whole, so each calls LogPress itself.
void ModeButtonController::BtnAction() { LogPress(); }

void ModeButtonController::LogPress() const {
  if (const char* param = ModeParam(modeType))
    FirebaseManager::LogEvent(FirebaseEvent::SCREEN_MODE_CLICK_EVENT, {{FirebaseEvent::BUTTON_PARAM, std::string(param)}});
  else
    FirebaseManager::LogEvent(FirebaseEvent::SCREEN_MODE_CLICK_EVENT);
}

void ModeButtonController::SetAction() {
  // A token of 0 means not hooked. The test keeps repeated enabling from adding a second listener,
  // which would run the action twice for one press.
  if (btn && !token_) token_ = btn->onClick.Add([this] { BtnAction(); });
}

void ModeButtonController::OnEnable() {
  GameState state = GameStateManager::CurrentState();
  // In other game states the card is left as it was: no hook is added and the lock is not
  // refreshed.
  if (state != GameState::Main && state != GameState::Play) return;
  bool unlocked = IsGameModeUnlocked();
  SetAction();
  // Cleared before SetDescriptionUnlock, so a mode that writes no condition shows no leftover
  // text.
  if (descriptionUnlockTxt) descriptionUnlockTxt->text.clear();
  SetDescriptionUnlock();
  if (descriptionUnlockTxt) descriptionUnlockTxt->gameObject()->SetActive(!unlocked);
  if (imgLockGO) imgLockGO->gameObject()->SetActive(!unlocked);
}

void ModeButtonController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  if (btn && token_) btn->onClick.Remove(token_);
  // Back to 0 so that the next OnEnable can hook the button again.
  token_ = 0;
}

void RampModeBtnController::BtnAction() {
  LogPress();
  // The season is stored before the list is shown, so it is already in place when the list comes
  // up. This card opens the list without asking whether the mode is unlocked.
  if (UserDataManager::HasInstance()) UserDataManager::Instance()->SetCurrentRampSeason(seasonID);
  // The list lies over the selection, which gives way to it.
  HidePanel(uiSelectMode);
  if (uiRampMode) uiRampMode->Show();
}

void FreeCityModeBtnController::BtnAction() {
  LogPress();
  // The press on a locked card has been logged by now, but it goes no further.
  if (!IsGameModeUnlocked()) return;
  if (UserDataManager::HasInstance()) UserDataManager::Instance()->SetCurrentRampSeason(seasonID);
  HidePanel(uiSelectMode);
  if (uiRampMode) uiRampMode->Show();
}

void FreeCityModeBtnController::SetDescriptionUnlock() {
  if (descriptionUnlockTxt) descriptionUnlockTxt->text = Tr("MODE_UNLOCK_FREE_CITY");
}

void CarJumpModeBtnController::BtnAction() {
  LogPress();
  UIInstance* ui = UIInstance::instance();
  if (!ui) return;
  // Debug mode offers the jump list to choose from; if there is no such list, the press falls
  // through to the normal start.
  if (DebugMode::IsOn() && ui->UIModeJump) {
    HidePanel(uiSelectMode);
    ui->UIModeJump->Show();
    return;
  }
  // The player's highest jump level starts at once.
  UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
  // With no progress store the start falls back to level 0.
  StartJumpLevel(progress ? progress->GetHighestJumpModeLevel() : 0, false);
}

void SpecialCityModeBtnController::BtnAction() {
  LogPress();
  if (!IsGameModeUnlocked()) return;
  // The main menu and the selection are both hidden with the force flag before the level is
  // started.
  if (UIInstance* ui = UIInstance::instance(); ui && ui->MainMenuUI) ui->MainMenuUI->Hide({}, true);
  HidePanel(uiSelectMode, true);
  ::GameConfig* config = DataManager::GameConfig();
  // A missing config means no ad. The level does not wait for the ad's result: PlaySpecialCity is
  // called straight after the request.
  if (config ? config->adInterOnStart() : false) MenuAds::ShowInterstitial("StartLevel", "default");
  PlaySpecialCity();
}

void SpecialCityModeBtnController::SetDescriptionUnlock() {
  if (descriptionUnlockTxt) descriptionUnlockTxt->text = Tr("MODE_UNLOCK_SPECIAL_CITY");
}

// ---- UISelectModeController --------------------------------------------------------------------

void UISelectModeController::SetRampList(UIModeRampController* rampList) {
  if (rampButton) rampButton->uiRampMode = rampList;
  if (freeCityButton) freeCityButton->uiRampMode = rampList;
}

UISelectModeController* UISelectModeController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UISelectMode");
  Image* backdrop = UiBuilder::MakePanel(anim, "Backdrop", UiFill(), UiTheme::kBackdrop);
  // The backdrop's parent is the screen itself, so the controller ends up on the same object as
  // `anim` and not on the backdrop.
  auto* c = backdrop->transform().parent()->gameObject()->AddComponent<UISelectModeController>();
  c->anim = anim;
  MakeTitle(anim, "Title", Tr("MODE_TITLE"), {UiAnchor::Top, {0, -50}, {1200, 100}})->fontSize = UiTheme::kTitleSize;
  c->btnBack = MakeCancelButton(anim, "ButtonBack", Tr("COMMON_BACK"), {UiAnchor::TopLeft, {40, -40}, UiTheme::kSmallButtonSize});

  const ModeCard cards[] = {
      {"ButtonModeDodaRamp", "MODE_DODA_RAMP", "MODE_DODA_RAMP_TEXT", UiTheme::kModeDodaRamp},
      {"ButtonModeFreeCity", "MODE_FREE_CITY", "MODE_FREE_CITY_TEXT", UiTheme::kModeFreeCity},
      {"ButtonModeCarJump", "MODE_CAR_JUMP", "MODE_CAR_JUMP_TEXT", UiTheme::kModeCarJump},
      {"ButtonModeSpecialCity", "MODE_SPECIAL_CITY", "MODE_SPECIAL_CITY_TEXT", UiTheme::kModeSpecialCity},
  };
  const glm::vec2 size{400, 560};
  // Half the row of four: x0 is -436 * 1.5 = -654, so the card centres fall at -654, -218, 218 and
  // 654, symmetric about the middle.
  const float gap = 36, x0 = -(size.x + gap) * 1.5f;
  auto place = [&](int i) { return UiPlace{UiAnchor::Center, {x0 + static_cast<float>(i) * (size.x + gap), -40}, size}; };
  auto* ramp = MakeModeCard<RampModeBtnController>(anim, cards[0], place(0), ModeType::DodaRamp);
  ramp->uiSelectMode = anim;
  ramp->seasonID = 0;
  if (ramp->btn) ramp->btn->isDefault = true;
  auto* city = MakeModeCard<FreeCityModeBtnController>(anim, cards[1], place(1), ModeType::FreeCity);
  city->uiSelectMode = anim;
  city->seasonID = 1;
  // Only these two cards are remembered, since SetRampList has to reach them later; the other two
  // need nothing but the panel they hide.
  c->rampButton = ramp;
  c->freeCityButton = city;
  MakeModeCard<CarJumpModeBtnController>(anim, cards[2], place(2), ModeType::CarJump)->uiSelectMode = anim;
  MakeModeCard<SpecialCityModeBtnController>(anim, cards[3], place(3), ModeType::SpecialCity)->uiSelectMode = anim;
  return c;
}

void UISelectModeController::BackAction() {
  // From the main menu, Back turns the garage on again, drops the selection and brings the menu
  // back.
  if (GameStateManager::CurrentState() == GameState::Main) {
    if (MainMenuInstance* room = MainMenuInstance::instance()) room->ActiveGarage(true);
    HidePanel(anim, true);
    if (UIInstance* ui = UIInstance::instance(); ui && ui->MainMenuUI) ui->MainMenuUI->Show();
    return;
  }
  GameManager* gm = GameManager::Instance();
  // Outside the main menu, Back closes the selection only while the current mode is the special
  // city; in any other mode the press does nothing.
  if (gm && gm->currentMode == ModeType::SpecialCity) HidePanel(anim, true);
}

void UISelectModeController::OnEnable() {
  // The token guards against a double hook as it does on the cards; a second listener would run
  // BackAction twice.
  if (btnBack && !token_) token_ = btnBack->onClick.Add([this] { BackAction(); });
}

void UISelectModeController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  if (btnBack && token_) btnBack->onClick.Remove(token_);
  token_ = 0;
}
