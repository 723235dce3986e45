/*
 * Plays the game unattended by pressing the menu's buttons by name, while the driving components
 * on the same object play the levels. Update keeps the timers and, outside a level, lets Act look
 * at the screens from the topmost down and do at most one thing. A handler on the game's state
 * changes records finished levels and ended mode legs, and Act reads those marks to decide where
 * to go next. A run ends through Finish with exit code 0 or Fail with 1; whichever comes first
 * sets `finished_` and blocks the other.
 */
#include "menus/MenuAutopilot.h"

#include "menus/CityAutopilot.h"

#include "Base/UIAnim.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/jump/JumpAutopilot.h"
#include "gameplay/level/Autopilot.h"
#include "menus/Garage.h"
#include "menus/JumpEndScreens.h"
#include "menus/JumpLevelList.h"
#include "menus/LevelEndScreens.h"
#include "menus/MainMenuScreens.h"
#include "menus/RampLevelList.h"
#include "menus/LevelDetail.h"
#include "menus/LanguagePopup.h"
#include "menus/SettingsPanel.h"
#include "menus/UIInstance.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <fstream>

namespace {

// Shown and settled: the panel and every panel above it have finished sliding in.
bool Settled(UIAnim* panel) {
  if (!panel || !panel->gameObject()->activeInHierarchy()) return false;
  // Walks from the panel itself up to the root, because a parent that is still sliding carries the
  // panel with it. Objects without a UIAnim do not count.
  for (Transform* t = &panel->transform(); t; t = t->parent())
    if (UIAnim* a = t->gameObject()->GetComponent<UIAnim>(); a && a->status() != UIAnimStatus::IsShow) return false;
  return true;
}

// The active, pressable button of that name under the panel.
Button* FindIn(UIAnim* panel, const std::string& name) {
  if (!panel) return nullptr;
  // The first match wins. Null means the button is missing or cannot be pressed yet, and callers
  // use that to tell whether a choice is on offer.
  for (Button* b : panel->GetComponentsInChildren<Button>())
    if (b->gameObject()->name() == name && b->IsInteractable()) return b;
  return nullptr;
}

// The settled child panels (a popup's card) count as the popup being there.
bool PopupSettled(UIAnim* popup) {
  // Looks down at the children, where Settled looks up at the parents.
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

// `leg_` indexes this list, so its order is the order of play. Each entry's button name must match
// the mode selection, and its mode must match the GameManager's current mode, or the leg is never
// seen to end.
const std::vector<MenuAutopilot::ModeLeg>& MenuAutopilot::Legs() {
  static const std::vector<ModeLeg> legs = {
      {"ramp", "ButtonModeDodaRamp", ModeType::DodaRamp},
      {"car jump", "ButtonModeCarJump", ModeType::CarJump},
      {"special city", "ButtonModeSpecialCity", ModeType::SpecialCity},
  };
  return legs;
}

MenuAutopilot* MenuAutopilot::Create(int levels, bool modes, double minutes) {
  GameObject* go = GameObject::Create("MenuAutopilot");
  auto* bot = go->AddComponent<MenuAutopilot>();
  bot->levelsToPlay = levels;
  bot->minutesToPlay = minutes;
  // A time limit implies playing the modes in turn, even if `modes` is false. A negative `levels`
  // sets no level target.
  bot->playModes = modes || minutes > 0;
  // The driving parts play each level once it is Ready (each in its own mode); they never quit
  // the game themselves.
  go->AddComponent<Autopilot>()->quitAfterComplete = -1;
  // It has to be on the bot's own object: the state handler looks it up there to set the style of
  // each jump.
  go->AddComponent<JumpAutopilot>()->quitAfterEnd = -1;
  return bot;
}

void MenuAutopilot::CreateWithFirstScene(int levels, bool modes, double minutes) {
  static int token = 0;
  // A second call before any scene has loaded replaces the waiting request, so only one bot is
  // made.
  if (token) SceneManager::sceneLoaded.Remove(token);
  token = SceneManager::sceneLoaded.Add([levels, modes, minutes](Scene*, LoadSceneMode) {
    // Taken off before the bot is created, so later scene loads do not create another one.
    SceneManager::sceneLoaded.Remove(token);
    token = 0;
    Create(levels, modes, minutes);
  });
}

void MenuAutopilot::Awake() {
  // The bot has to outlive the change between menu and level scenes, since its counters run across
  // the whole session.
  GameObject::DontDestroyOnLoad(gameObject());
  gameObject()->AddComponent<CityAutopilot>()->seed = seed;  // the city's runs and offers
  // Every random choice draws from this generator, so the same seed and the same course of screens
  // give the same choices.
  rng_.seed(seed);
  stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
    // Any change of state counts as progress: both the stuck timer and the count of repeated
    // presses start over.
    sinceProgress_ = 0;
    samePresses_ = 0;
    if (current == GameState::Ready) {
      // The time limit applies per attempt, counted from Ready.
      inLevel_ = 0;
      // Each jump the bot flies in a style of the seeded choice, so runs reach every band.
      if (auto* jump = gameObject()->GetComponent<JumpAutopilot>())
        jump->style = static_cast<JumpAutopilot::Style>(std::uniform_int_distribution<int>(0, 2)(rng_));
    }
    if (current == GameState::Complete || current == GameState::GameOver) {
      GameManager* gm = GameManager::Instance();
      // A leg ends with a lost level as well as a completed one, but only in the mode the leg
      // asked for, and once. The size check must stand before the index, as `leg_` can equal the
      // list's size.
      if (playModes && leg_ < Legs().size() && gm && gm->currentMode == Legs()[leg_].mode && !legEnded_) {
        legEnded_ = true;
        Log::Info(std::string(TAG) + "the " + Legs()[leg_].name + " leg has ended");
        if (minutesToPlay > 0) LogMemory();
      }
    }
    if (current == GameState::Complete) {
      ++levelsCompleted_;
      Log::Info(std::string(TAG) + "level complete (" + std::to_string(levelsCompleted_) + ")");
      LogCoins("at the finish");
      // Lets the level list log the balance once more on the next return, to compare with the one
      // at the finish.
      listCoinsLogged_ = false;
    }
    // Each new revive offer is decided afresh.
    if (current == GameState::ReviceContinue) declinedRevive_ = false;
  });
}

void MenuAutopilot::OnDestroy() { GameStateManager::OnGameStateChanged.Remove(stateToken_); }

// Each call advances the generator, so an added or dropped call shifts all later choices of a
// seeded run.
bool MenuAutopilot::Choose(double probability) { return std::bernoulli_distribution(probability)(rng_); }

void MenuAutopilot::Fail(const std::string& reason) {
  if (finished_) return;
  // Set before the quit is requested, so OnApplicationQuit does not report a second failure.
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

// Reads the process's resident memory from Linux's status file. A line such as "VmRSS:   182340
// kB" loses its first six characters and then everything but digits, leaving "182340". Where the
// file does not exist, the loop ends at once and nothing is logged.
void MenuAutopilot::LogMemory() const {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) {
      std::string kb = line.substr(6);
      kb.erase(std::remove_if(kb.begin(), kb.end(), [](char c) { return c < '0' || c > '9'; }), kb.end());
      Log::Info(std::string(TAG) + "memory after " + std::to_string(levelsCompleted_) + " levels: " + kb + " KB");
      return;
    }
}

void MenuAutopilot::LogCoins(const std::string& where) const {
  if (UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr)
    Log::Info(std::string(TAG) + "coins " + where + ": " + std::to_string(progress->GetUserCoin()));
}

// A run closed before its target was reached counts as failed, for example after 3 of 10 levels.
// Without a target there is nothing to miss.
void MenuAutopilot::OnApplicationQuit() {
  if (finished_ || levelsToPlay < 0) return;
  Fail("the run ended after " + std::to_string(levelsCompleted_) + " of " + std::to_string(levelsToPlay) + " levels");
}

bool MenuAutopilot::Press(UIAnim* panel, const std::string& buttonName, const std::string& why) {
  Button* button = FindIn(panel, buttonName);
  // False means nothing was pressed, so Update does not restart its timers and tries again on the
  // next frame.
  if (!button || !button->Click()) return false;
  // The same button over and over with nothing else happening: the press leads nowhere.
  samePresses_ = buttonName == lastPress_ ? samePresses_ + 1 : 1;
  lastPress_ = buttonName;
  if (samePresses_ > kMostSamePresses) {
    Fail("pressing " + buttonName + " " + std::to_string(kMostSamePresses) + " times in a row led nowhere");
    return false;
  }
  Log::Info(std::string(TAG) + "pressed " + buttonName + (why.empty() ? "" : " (" + why + ")"));
  return true;
}

void MenuAutopilot::Update() {
  if (finished_) return;
  // Unscaled time keeps the timers running while the game is paused or slowed down.
  float dt = Time::unscaledDeltaTime();
  sincePress_ += dt;
  sinceProgress_ += dt;
  GameState state = GameStateManager::CurrentState();
  bool playing = state == GameState::Ready || state == GameState::Play || state == GameState::WaitComplete ||
                 state == GameState::WaitGameOver;
  // During a level the driving parts are in charge, so the menu's stuck timer is held at zero and
  // only the level's own time limit applies.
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
  // When Act only waits, it returns false and the stuck timer goes on growing, so a screen that
  // never offers anything ends the run in Fail.
  if (Act()) {
    sincePress_ = 0;
    sinceProgress_ = 0;
  }
}

// Goes through the screens by priority, and the first one that is up decides. True means a press
// or a decision was made and restarts the timers; false means wait and look again.
bool MenuAutopilot::Act() {
  UIInstance* ui = UIInstance::instance();
  if (!ui) return false;

  // Nothing is pressed while a panel is still moving.
  for (UIAnim* panel : {ui->MainMenuUI, ui->UISelectMode, ui->UILevelCompleteRampMode,
                        ui->UIModeRamp ? ui->UIModeRamp->anim : nullptr, ui->UILevelDetail ? ui->UILevelDetail->anim : nullptr,
                        ui->UIBonusReward ? ui->UIBonusReward->anim : nullptr, ui->uiReviveRamp ? ui->uiReviveRamp->anim : nullptr,
                        ui->UIRate ? ui->UIRate->anim : nullptr, ui->uiRewardUnlockCar ? ui->uiRewardUnlockCar->anim : nullptr,
                        ui->uiRewardUnlockMode ? ui->uiRewardUnlockMode->anim : nullptr,
                        ui->uiComingSoon ? ui->uiComingSoon->anim : nullptr, ui->UIModeJump ? ui->UIModeJump->anim : nullptr,
                        ui->UILevelCompleteJumpMode, ui->UIBonusJumpMode, ui->uiReviveJump, ui->UILevelOverJumpMode})
    if (Moving(panel)) return false;

  // Popups first: they lie over everything else. The first start's language choice keeps the
  // language the game opened in.
  if (PopupSelectLanguageController* language = SettingsScreens::LanguageIfBuilt();
      language && !Moving(language->anim) && PopupSettled(language->anim))
    return Press(language->anim, "ButtonLanguageClose", "language");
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
      // Declining means pressing nothing. The Restart button below is used only once the revive
      // button has gone.
      if (declinedRevive_) return false;  // waiting for the count-down
      if (Choose(0.5)) return Press(revive, "ButtonRevive", "revive");
      declinedRevive_ = true;
      Log::Info(std::string(TAG) + "lets the revive offer run out");
      // Nothing was pressed, but the decision counts as progress, so the count-down gets the full
      // stuck time.
      return true;
    }
    return Press(revive, "ButtonRestart", "after game over");
  }
  if (Settled(ui->UILevelCompleteRampMode)) return Press(ui->UILevelCompleteRampMode, "ButtonNext", "");
  if (ui->UIBonusReward && Settled(ui->UIBonusReward->anim)) return ActBonus(ui->UIBonusReward->anim, "ButtonX3");
  bool handled = false;
  bool pressed = ActJump(ui, handled);
  // A jump screen that is up ends the search even if nothing was pressed, so no panel beneath it
  // gets a press.
  if (handled) return pressed;
  // No bonus screen is up at this point, so the mark is cleared for the next one.
  x3Pressed_ = false;

  // Into the next level.
  if (ui->UILevelDetail && PopupSettled(ui->UILevelDetail->anim)) return Press(ui->UILevelDetail->anim, "ButtonPlayLevel", "");
  // While the detail card is neither settled nor fully hidden, the level list behind it must not
  // be pressed.
  if (ui->UILevelDetail && ui->UILevelDetail->anim->status() != UIAnimStatus::IsHide) return false;
  if (ui->UIModeRamp && Settled(ui->UIModeRamp->anim) && !ui->UIModeRamp->levelBtns.empty()) {
    if (!listCoinsLogged_ && levelsCompleted_ > 0) {
      LogCoins("back in the list");
      listCoinsLogged_ = true;
    }
    // Stands before the level target, so an ended leg leads back to the mode selection first.
    if (playModes && legEnded_) return Press(ui->UIModeRamp->anim, "ButtonBack", "on to the next mode");
    if (levelsToPlay >= 0 && levelsCompleted_ >= levelsToPlay) {
      Finish();
      return true;
    }
    int season = ui->UIModeRamp->currentSelectedSeason;
    UserDataManager* progress = UserDataManager::Instance();
    int highest = progress && progress->GetUserRampSeason(season) ? progress->GetHighestRampSeasonLevel(season) : 0;
    int last = static_cast<int>(ui->UIModeRamp->levelBtns.size()) - 1;
    // The index is capped at the last button: with 20 buttons and a highest level of 20,
    // ButtonLevel19 is pressed. A season without a record gives ButtonLevel0.
    return Press(ui->UIModeRamp->anim, "ButtonLevel" + std::to_string(std::min(highest, last)), "highest unlocked");
  }
  if (Settled(ui->UISelectMode)) return playModes ? ActModes(ui) : Press(ui->UISelectMode, "ButtonModeDodaRamp", "");
  if (GaraController* garage = GaraController::IfBuilt(); garage && inGarage_) {
    if (Moving(garage->anim)) return false;
    if (Settled(garage->anim)) return ActGarage(garage->anim);
  }
  if (Settled(ui->MainMenuUI)) {
    // The visit starts from the menu with the first item. `inGarage_` is what makes the garage
    // branch above take over on the following calls.
    if (garageDue_) {
      garageDue_ = false;
      inGarage_ = true;
      garageItem_ = 0;
      itemChosen_ = false;
      return Press(ui->MainMenuUI, "ButtonGarage", "a visit after round " + std::to_string(rounds_));
    }
    return Press(ui->MainMenuUI, "ButtonPlay", "");
  }
  return false;
}

bool MenuAutopilot::ActGarage(UIAnim* garage) {
  // The car items in the order they stand in the row.
  std::vector<Button*> items;
  for (Button* b : garage->GetComponentsInChildren<Button>())
    if (b->gameObject()->name().rfind("Item", 0) == 0 && b->IsInteractable()) items.push_back(b);
  // Also true for an empty row, so a garage without items is left at once.
  if (garageItem_ >= static_cast<int>(items.size())) {
    inGarage_ = false;
    LogCoins("leaving the garage");
    return Press(garage, "ButtonBack", "done in the garage");
  }
  // Each item takes two calls: the first selects it, the next tries to buy it. Three items take
  // six calls, and the seventh goes back.
  if (!itemChosen_) {
    itemChosen_ = true;
    Button* item = items[static_cast<std::size_t>(garageItem_)];
    if (!item->Click()) return false;
    Log::Info(std::string(TAG) + "looked at " + item->gameObject()->name() + " in the garage");
    return true;
  }
  // Moves on before the press, so an item without a pressable buy button is simply passed over.
  ++garageItem_;
  itemChosen_ = false;
  // A coin price is pressed whether or not the coins suffice: the garage refuses what is too dear.
  return Press(garage, "ButtonBuyCoins", "buy with coins");
}

bool MenuAutopilot::ActBonus(UIAnim* bonus, const std::string& multiplyButton) {
  // Once Next can be pressed the bonus is settled, whichever way was chosen, so this is checked
  // first.
  if (FindIn(bonus, "ButtonNext")) return Press(bonus, "ButtonNext", "");
  if (x3Pressed_) {
    // Waiting for the video; one that never pays leaves the miss-out button to go on.
    if (Time::unscaledTime() - x3Wait_ < 20) return false;
    return Press(bonus, "ButtonMissout", "the video did not pay");
  }
  // Decide once, when the miss-out button has appeared, so that both choices are open.
  if (!FindIn(bonus, "ButtonMissout")) return false;
  if (Choose(0.5)) {
    // Set only if the press worked; otherwise the choice is made again on a later call. The wait
    // is measured from here: pressed at 100 s, the miss-out button is tried from 120 s on.
    x3Pressed_ = Press(bonus, multiplyButton, "take the multiplied coins");
    x3Wait_ = Time::unscaledTime();
    return x3Pressed_;
  }
  return Press(bonus, "ButtonMissout", "decline the multiplied coins");
}

bool MenuAutopilot::ActJump(UIInstance* ui, bool& handled) {
  // Assumed true because every branch below belongs to a jump screen that is up. Only falling
  // through all of them sets it back to false.
  handled = true;
  if (Settled(ui->UILevelOverJumpMode))
    return Press(ui->UILevelOverJumpMode, playModes ? "ButtonHome" : "ButtonSkip", "after the bad jump");
  if (Settled(ui->uiReviveJump)) {
    if (!FindIn(ui->uiReviveJump, "ButtonRevive")) return false;  // the game-over screen comes
    if (declinedRevive_) return false;
    // Drawn once per offer: declining sets the mark that makes the following calls wait.
    if (Choose(0.5)) return Press(ui->uiReviveJump, "ButtonRevive", "revive");
    declinedRevive_ = true;
    Log::Info(std::string(TAG) + "lets the jump revive offer run out");
    return true;
  }
  if (Settled(ui->UILevelCompleteJumpMode))
    return Press(ui->UILevelCompleteJumpMode, playModes ? "ButtonHome" : "ButtonNext", "");
  if (Settled(ui->UIBonusJumpMode)) return ActBonus(ui->UIBonusJumpMode, "ButtonX5");
  handled = false;
  return false;
}

// Called with the mode selection on screen. It first closes the leg that has ended, then checks
// the time, a due garage visit and locked modes, and only then presses the next mode.
bool MenuAutopilot::ActModes(UIInstance* ui) {
  if (legEnded_) {
    ++leg_;
    legEnded_ = false;
    // Only timed runs start over: with three legs, `leg_` reaches 3, goes back to 0, and a round
    // and a garage visit are noted. Otherwise it stays at 3 and the check further down ends the
    // run.
    if (minutesToPlay > 0 && leg_ >= Legs().size()) {
      leg_ = 0;
      ++rounds_;
      garageDue_ = true;
      Log::Info(std::string(TAG) + "round " + std::to_string(rounds_) + " of every mode played");
    }
  }
  // The time is checked only here, between levels, so a level under way is played to its end. 30
  // minutes means 1800 s on the clock.
  if (minutesToPlay > 0 && Time::unscaledTime() >= minutesToPlay * 60) {
    Log::Info(std::string(TAG) + "played every mode in turn for " + std::to_string(static_cast<int>(minutesToPlay)) +
              " minutes (" + std::to_string(rounds_) + " rounds)");
    Finish();
    return true;
  }
  // Leads back to the main menu, where Act opens the garage and clears the mark.
  if (garageDue_) return Press(ui->UISelectMode, "ButtonBack", "to the garage");
  // A mode the profile has not opened yet is passed over (a fresh profile opens the city later).
  if (leg_ < Legs().size()) {
    UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
    GameDataManager* catalogue = GameDataManager::HasInstance() ? GameDataManager::Instance() : nullptr;
    const auto* mode = catalogue ? catalogue->GetGameModeData(Legs()[leg_].mode) : nullptr;
    bool free = mode && mode->unlockType == Base::Tallowin::ModeData::UnlockType::Free;
    if (progress && !free && !progress->IsGameModeUnlocked(Legs()[leg_].mode)) {
      Log::Info(std::string(TAG) + "the " + Legs()[leg_].name + " leg is passed over: the mode is still locked");
      // A locked mode is treated like an ended leg, so the next call moves on to the one after it.
      legEnded_ = true;
      return true;
    }
  }
  if (leg_ >= Legs().size()) {
    Log::Info(std::string(TAG) + "played one level of every mode");
    Finish();
    return true;
  }
  // `leg_` is not advanced here but only after the leg has ended, so coming back early picks the
  // same mode again.
  return Press(ui->UISelectMode, Legs()[leg_].modeButton, std::string("the ") + Legs()[leg_].name + " leg");
}
