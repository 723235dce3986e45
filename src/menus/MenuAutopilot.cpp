#include "menus/MenuAutopilot.h"

#include "menus/CityAutopilot.h"

#include "Base/UIAnim.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/Autopilot.h"
#include "menus/LevelEndScreens.h"
#include "menus/MainMenuScreens.h"
#include "menus/RampLevelList.h"
#include "menus/LevelDetail.h"
#include "menus/UIInstance.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"

namespace {

// Shown and settled: the panel and every panel above it have finished sliding in.
bool Settled(UIAnim* panel) {
  if (!panel || !panel->gameObject()->activeInHierarchy()) return false;
  for (Transform* t = &panel->transform(); t; t = t->parent())
    if (UIAnim* a = t->gameObject()->GetComponent<UIAnim>(); a && a->status() != UIAnimStatus::IsShow) return false;
  return true;
}

// The active, pressable button of that name under the panel.
Button* FindIn(UIAnim* panel, const std::string& name) {
  if (!panel) return nullptr;
  for (Button* b : panel->GetComponentsInChildren<Button>())
    if (b->gameObject()->name() == name && b->IsInteractable()) return b;
  return nullptr;
}

// The settled child panels (a popup's card) count as the popup being there.
bool PopupSettled(UIAnim* popup) {
  if (!popup || popup->status() != UIAnimStatus::IsShow) return false;
  for (UIAnim* child : popup->GetComponentsInChildren<UIAnim>())
    if (child != popup && child->status() != UIAnimStatus::IsShow) return false;
  return true;
}

// The panel or one of its child panels is sliding or fading.
bool Moving(UIAnim* panel) {
  if (!panel || !panel->gameObject()->activeInHierarchy()) return false;
  for (UIAnim* a : panel->GetComponentsInChildren<UIAnim>())
    if (a->isAnimation()) return true;
  return false;
}

}  // namespace

MenuAutopilot* MenuAutopilot::Create(int levels) {
  GameObject* go = GameObject::Create("MenuAutopilot");
  auto* bot = go->AddComponent<MenuAutopilot>();
  bot->levelsToPlay = levels;
  // The driving part plays each level once it is Ready; it never quits the game itself.
  go->AddComponent<Autopilot>()->quitAfterComplete = -1;
  return bot;
}

void MenuAutopilot::CreateWithFirstScene(int levels) {
  static int token = 0;
  if (token) SceneManager::sceneLoaded.Remove(token);
  token = SceneManager::sceneLoaded.Add([levels](Scene*, LoadSceneMode) {
    SceneManager::sceneLoaded.Remove(token);
    token = 0;
    Create(levels);
  });
}

void MenuAutopilot::Awake() {
  GameObject::DontDestroyOnLoad(gameObject());
  gameObject()->AddComponent<CityAutopilot>()->seed = seed;  // the city's runs and offers
  rng_.seed(seed);
  stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
    sinceProgress_ = 0;
    if (current == GameState::Ready) inLevel_ = 0;
    if (current == GameState::Complete) {
      ++levelsCompleted_;
      Log::Info(std::string(TAG) + "level complete (" + std::to_string(levelsCompleted_) + ")");
      LogCoins("at the finish");
      listCoinsLogged_ = false;
    }
    if (current == GameState::ReviceContinue) declinedRevive_ = false;
  });
}

void MenuAutopilot::OnDestroy() { GameStateManager::OnGameStateChanged.Remove(stateToken_); }

bool MenuAutopilot::Choose(double probability) { return std::bernoulli_distribution(probability)(rng_); }

void MenuAutopilot::Fail(const std::string& reason) {
  if (finished_) return;
  finished_ = true;
  Log::Error(std::string(TAG) + "cannot go on: " + reason);
  Engine::RequestQuit(1);
}

void MenuAutopilot::Finish() {
  if (finished_) return;
  finished_ = true;
  Log::Info(std::string(TAG) + "played " + std::to_string(levelsCompleted_) + " levels from the menu");
  Engine::RequestQuit(0);
}

void MenuAutopilot::LogCoins(const std::string& where) const {
  if (UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr)
    Log::Info(std::string(TAG) + "coins " + where + ": " + std::to_string(progress->GetUserCoin()));
}

void MenuAutopilot::OnApplicationQuit() {
  if (finished_ || levelsToPlay < 0) return;
  Fail("the run ended after " + std::to_string(levelsCompleted_) + " of " + std::to_string(levelsToPlay) + " levels");
}

bool MenuAutopilot::Press(UIAnim* panel, const std::string& buttonName, const std::string& why) {
  Button* button = FindIn(panel, buttonName);
  if (!button || !button->Click()) return false;
  Log::Info(std::string(TAG) + "pressed " + buttonName + (why.empty() ? "" : " (" + why + ")"));
  return true;
}

void MenuAutopilot::Update() {
  if (finished_) return;
  float dt = Time::unscaledDeltaTime();
  sincePress_ += dt;
  sinceProgress_ += dt;
  GameState state = GameStateManager::CurrentState();
  bool playing = state == GameState::Ready || state == GameState::Play || state == GameState::WaitComplete;
  if (playing && GameManager::Instance()) {
    inLevel_ += dt;
    sinceProgress_ = 0;
    if (inLevel_ > levelSeconds) Fail("the level did not end in " + std::to_string(static_cast<int>(levelSeconds)) + " s");
    return;
  }
  if (sinceProgress_ > stuckSeconds) {
    Fail("nothing to press for " + std::to_string(static_cast<int>(stuckSeconds)) + " s in state " +
         ToString(state));
    return;
  }
  if (sincePress_ < pressInterval) return;
  if (Act()) {
    sincePress_ = 0;
    sinceProgress_ = 0;
  }
}

bool MenuAutopilot::Act() {
  UIInstance* ui = UIInstance::instance();
  if (!ui) return false;

  // Nothing is pressed while a panel is still moving.
  for (UIAnim* panel : {ui->MainMenuUI, ui->UISelectMode, ui->UILevelCompleteRampMode,
                        ui->UIModeRamp ? ui->UIModeRamp->anim : nullptr, ui->UILevelDetail ? ui->UILevelDetail->anim : nullptr,
                        ui->UIBonusReward ? ui->UIBonusReward->anim : nullptr, ui->uiReviveRamp ? ui->uiReviveRamp->anim : nullptr,
                        ui->UIRate ? ui->UIRate->anim : nullptr, ui->uiRewardUnlockCar ? ui->uiRewardUnlockCar->anim : nullptr,
                        ui->uiRewardUnlockMode ? ui->uiRewardUnlockMode->anim : nullptr,
                        ui->uiComingSoon ? ui->uiComingSoon->anim : nullptr})
    if (Moving(panel)) return false;

  // Popups first: they lie over everything else.
  if (ui->uiComingSoon && PopupSettled(ui->uiComingSoon->anim)) return Press(ui->uiComingSoon->anim, "ButtonClose", "");
  if (ui->UIRate && PopupSettled(ui->UIRate->anim)) {
    bool rate = Choose(0.5);
    return Press(ui->UIRate->anim, rate ? "ButtonRate" : "ButtonClose", rate ? "rate" : "later");
  }
  if (ui->uiRewardUnlockCar && PopupSettled(ui->uiRewardUnlockCar->anim))
    return Press(ui->uiRewardUnlockCar->anim, "ButtonClose", "new car");
  if (ui->uiRewardUnlockMode && PopupSettled(ui->uiRewardUnlockMode->anim))
    return Press(ui->uiRewardUnlockMode->anim, "ButtonClose", "new mode");

  // End screens.
  if (ui->uiReviveRamp && Settled(ui->uiReviveRamp->anim)) {
    UIAnim* revive = ui->uiReviveRamp->anim;
    if (FindIn(revive, "ButtonRevive")) {
      if (declinedRevive_) return false;  // waiting for the count-down
      if (Choose(0.5)) return Press(revive, "ButtonRevive", "revive");
      declinedRevive_ = true;
      Log::Info(std::string(TAG) + "lets the revive offer run out");
      return true;
    }
    return Press(revive, "ButtonRestart", "after game over");
  }
  if (Settled(ui->UILevelCompleteRampMode)) return Press(ui->UILevelCompleteRampMode, "ButtonNext", "");
  if (ui->UIBonusReward && Settled(ui->UIBonusReward->anim)) {
    UIAnim* bonus = ui->UIBonusReward->anim;
    if (FindIn(bonus, "ButtonNext")) return Press(bonus, "ButtonNext", "");
    if (x3Pressed_) {
      // Waiting for the video; one that never pays leaves the miss-out button to go on.
      if (Time::unscaledTime() - x3Wait_ < 20) return false;
      return Press(bonus, "ButtonMissout", "the video did not pay");
    }
    // Decide once, when the miss-out button has appeared, so that both choices are open.
    if (!FindIn(bonus, "ButtonMissout")) return false;
    if (Choose(0.5)) {
      x3Pressed_ = Press(bonus, "ButtonX3", "take x3");
      x3Wait_ = Time::unscaledTime();
      return x3Pressed_;
    }
    return Press(bonus, "ButtonMissout", "decline x3");
  }
  x3Pressed_ = false;

  // Into the next level.
  if (ui->UILevelDetail && PopupSettled(ui->UILevelDetail->anim)) return Press(ui->UILevelDetail->anim, "ButtonPlayLevel", "");
  if (ui->UILevelDetail && ui->UILevelDetail->anim->status() != UIAnimStatus::IsHide) return false;
  if (ui->UIModeRamp && Settled(ui->UIModeRamp->anim) && !ui->UIModeRamp->levelBtns.empty()) {
    if (!listCoinsLogged_ && levelsCompleted_ > 0) {
      LogCoins("back in the list");
      listCoinsLogged_ = true;
    }
    if (levelsToPlay >= 0 && levelsCompleted_ >= levelsToPlay) {
      Finish();
      return true;
    }
    int season = ui->UIModeRamp->currentSelectedSeason;
    UserDataManager* progress = UserDataManager::Instance();
    int highest = progress && progress->GetUserRampSeason(season) ? progress->GetHighestRampSeasonLevel(season) : 0;
    int last = static_cast<int>(ui->UIModeRamp->levelBtns.size()) - 1;
    return Press(ui->UIModeRamp->anim, "ButtonLevel" + std::to_string(std::min(highest, last)), "highest unlocked");
  }
  if (Settled(ui->UISelectMode)) return Press(ui->UISelectMode, "ButtonModeDodaRamp", "");
  if (Settled(ui->MainMenuUI)) return Press(ui->MainMenuUI, "ButtonPlay", "");
  return false;
}
