/*
 * Shows the jump levels as a row of buttons and starts the one chosen. Opening the panel slides it
 * in, and a coroutine then adds the buttons one by one. A button's Play ends in StartJumpLevel,
 * which can also be called without the list and takes care of hiding the menus, the ad and the
 * load. Disabling the panel stops the coroutine and destroys the buttons, so each opening builds
 * them afresh from the catalogue and the player's progress.
 */
#include "menus/JumpLevelList.h"

#include "Base/UIAnim.h"
#include "data/DataManager.h"
#include "data/GameConfig.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/jump/JumpScenes.h"
#include "menus/MenuWidgets.h"
#include "menus/UIInstance.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

using namespace MenuWidgets;

namespace {

UserDataManager* Progress() { return UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr; }

// Falls back to 0 without user data, so the first level then counts as the highest.
int HighestJumpLevel() {
  UserDataManager* progress = Progress();
  return progress ? progress->GetHighestJumpModeLevel() : 0;
}

void SetCurrentJumpLevel(int levelID) {
  if (UserDataManager* progress = Progress()) progress->SetCurrentJumpModeLevel(levelID);
}

}  // namespace

// With setCurrentNow the level is written twice, now and again when the scene has loaded, with the
// same value. Without it the old current level stands until the load has succeeded.
void StartJumpLevel(int levelID, bool setCurrentNow) {
  if (setCurrentNow) SetCurrentJumpLevel(levelID);
  // Each panel is checked on its own, because the UI instance may exist without all of them.
  if (UIInstance* ui = UIInstance::instance()) {
    if (ui->MainMenuUI) ui->MainMenuUI->Hide();
    if (ui->UISelectMode) ui->UISelectMode->Hide();
    if (ui->UIModeJump) ui->UIModeJump->Hide();
  }
  GameConfig* config = DataManager::GameConfig();
  // Without a config no interstitial is shown and the level still loads.
  if (config && config->adInterOnStart()) MenuAds::ShowInterstitial("StartLevel", "default");
  PlayJumpLevel(levelID, [levelID] { SetCurrentJumpLevel(levelID); });
}

// ---- LevelJumpBtnController ------------------------------------------------------------------

LevelJumpBtnController* LevelJumpBtnController::Build(UiParent parent, int levelID) {
  Button* button = MakeLevelButton(parent, levelID);
  auto* c = button->gameObject()->AddComponent<LevelJumpBtnController>();
  c->DressFace(button);
  c->Init(levelID);
  return c;
}

// Counts as unlocked only when user data exists and says so; without it every level shows as
// locked.
void LevelJumpBtnController::Init(int level) {
  UserDataManager* progress = Progress();
  ShowLevel(level, progress && progress->IsLevelJumpUnlocked(level) ? LevelState::Unlocked : LevelState::Locked);
}

// Reads the progress at each call, so it follows a highest level that has changed since the button
// was built.
bool LevelJumpBtnController::IsHighest() const { return levelID == HighestJumpLevel(); }

// A level picked from the list becomes the current one at once, before its scene has loaded.
void LevelJumpBtnController::Play() { StartJumpLevel(levelID, true); }

// ---- UIModeJumpController --------------------------------------------------------------------

UIModeJumpController* UIModeJumpController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UIModeJump");
  UiBuilder::MakePanel(anim, "Backdrop", UiFill(), UiTheme::kBackdrop);
  auto* c = anim->gameObject()->AddComponent<UIModeJumpController>();
  c->anim = anim;
  MakeTitle(anim, "Title", Tr("MODE_CAR_JUMP"), {UiAnchor::Top, {0, -50}, {1200, 100}})->fontSize = UiTheme::kTitleSize;
  c->btnBack = MakeCancelButton(anim, "ButtonBack", Tr("COMMON_BACK"), {UiAnchor::TopLeft, {40, -40}, UiTheme::kSmallButtonSize});
  ScrollRect* scroll = UiBuilder::MakeScrollList(anim, "Levels", {UiAnchor::Stretch, {0, -60}, {-80, -520}},
                                                 LayoutGroup::Kind::Horizontal, 30);
  c->levelsBtnContainer = scroll->content.get();
  return c;
}

// The buttons are made in the callback, not here, so none appear while the panel is still moving.
void UIModeJumpController::Show() {
  if (!anim) return;
  anim->Show({}, [this] {
    // Stops a creation still under way; otherwise two coroutines would add to levelBtns at the
    // same time and levels would appear twice.
    StopCoroutine(creating_);
    creating_ = StartCoroutine(CreateLevelButtons());
  });
}

void UIModeJumpController::Hide() {
  if (anim) anim->Hide();
}

// Removes the old buttons first, so a repeated run gives no duplicates; without a catalogue the
// list is left empty. The pause follows each button: with 12 levels the first comes at once and
// the last after about 1.1 s.
Routine UIModeJumpController::CreateLevelButtons() {
  DeleteLevelButtons();
  GameDataManager* catalogue = GameDataManager::HasInstance() ? GameDataManager::Instance() : nullptr;
  if (!catalogue || !catalogue->jumpModeDatas || !levelsBtnContainer) co_return;
  std::size_t count = catalogue->jumpModeDatas->levelDatas.size();
  for (std::size_t i = 0; i < count; ++i) {
    levelBtns.push_back(LevelJumpBtnController::Build(levelsBtnContainer, static_cast<int>(i)));
    co_await WaitForSecondsRealtime(kButtonInterval);
  }
}

void UIModeJumpController::DeleteLevelButtons() {
  for (LevelJumpBtnController* b : levelBtns) GameObject::Destroy(b->gameObject());
  levelBtns.clear();
}

// A token of 0 means not subscribed. Checking it keeps a second enabling from adding the handler
// twice, which would run Back twice per click.
void UIModeJumpController::OnEnable() {
  if (btnBack && !token_)
    token_ = btnBack->onClick.Add([this] {
      Hide();
      if (UIInstance* ui = UIInstance::instance(); ui && ui->UISelectMode) ui->UISelectMode->Show();
    });
}

void UIModeJumpController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  if (btnBack && token_) btnBack->onClick.Remove(token_);
  token_ = 0;
  // The coroutine is stopped before the buttons go, or it would keep adding new ones to the
  // emptied list.
  StopCoroutine(creating_);
  DeleteLevelButtons();
}
