/*
 * Runs the rules the game modes share: falls and respawns, the paid repair, the finished-level
 * count with its unlocks, and the return to the menu. A fall enters through CarOutLevel, which
 * either starts a delayed RespawnCar or hands over to the revive state. RespawnCar takes its pose
 * from the save point LevelManager last recorded, or from a fallback. Both managers keep one
 * shared instance and listen to game state changes. Ads and the mode-selection screen are reached
 * through the replaceable calls in GameplayServices.
 */
#include "gameplay/GameplayManagerBase.h"

#include <string>

#include "ads/AdsManager.h"
#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "flow/UILoading.h"
#include "gameplay/ramp/SavePointController.h"
#include "gameplay/vehicles/StartPose.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/store/Storage.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ThirdPersonCharacter.h"
#include "services/FirebaseManager.h"

namespace {

// A component that is still there for every later check (not queued for destruction).
bool Alive(const Component* c) {
  // The owning object is checked as well, because its destruction can be requested without the
  // component itself being marked.
  return c && !c->IsDestroyRequested() && c->gameObject() && !c->gameObject()->IsDestroyRequested();
}

}  // namespace

namespace {
void AdsVideoReward(AdResult onResult, const std::string& placement, const std::string& item) {
  AdsManager::ShowVideoReward(std::move(onResult), placement, item);
}
void AdsInterstitial(AdResult onResult, const std::string& placement, const std::string& item, bool forceToShow) {
  AdsManager::ShowInterstitial(std::move(onResult), placement, item, forceToShow);
}
}  // namespace

GameplayServices::ShowVideoReward GameplayServices::showVideoReward = AdsVideoReward;
GameplayServices::ShowInterstitial GameplayServices::showInterstitial = AdsInterstitial;

void GameplayServices::Reset() {
  showVideoReward = AdsVideoReward;
  showInterstitial = AdsInterstitial;
  showSelectMode = nullptr;
}

namespace {

// A car through its transport (at rest, suspension settled); a driver on foot stopped where put.
void PutPlayerAt(GameObject* player, const glm::vec3& position, const glm::quat& rotation) {
  // For a car, Transport does the whole move, so the direct transform and body writes below are
  // left to a driver on foot.
  if (auto* car = player->GetComponent<CarController>()) {
    car->Transport(position, rotation);
    return;
  }
  player->transform().SetPositionAndRotation(position, rotation);
  // The body gets the same pose as the transform so that the two agree, and zero velocity so that
  // the speed of the fall does not carry on after the respawn.
  if (auto* body = player->GetComponent<Rigidbody>()) {
    body->SetPosition(position);
    body->SetRotation(rotation);
    body->SetVelocity(glm::vec3(0));
  }
}

}  // namespace

// ---- GameManager ----------------------------------------------------------------------------

GameManager* GameManager::Instance() {
  GameManager* gm = instance_.get();
  // A manager queued for destruction counts as absent, so a new one can register in Awake while
  // the old object still exists.
  return Alive(gm) ? gm : nullptr;
}

void GameManager::Awake() {
  amountRespawn = Constant::AMOUNT_RESPAWN;
  // The listener captures this, so the token is kept for OnDestroy to remove it before the object
  // is gone.
  stateToken_ = GameStateManager::OnGameStateChanged.Add(
      [this](GameState current, GameState last, const std::any& data) { OnGameStateChanged(current, last, data); });
  if (!Instance()) instance_ = Ref<GameManager>(this);
}

void GameManager::OnDisable() {
  // The next level's manager registers itself only once this one is gone.
  if (GameManager* registered = Instance()) GameObject::Destroy(registered);
}

void GameManager::OnDestroy() {
  if (stateToken_) GameStateManager::OnGameStateChanged.Remove(stateToken_);
  stateToken_ = 0;
  // Cleared only while it still points here, so a successor that has already registered keeps its
  // place.
  if (instance_.get() == this) instance_.reset();
}

CarController* GameManager::ActivePlayerCar() const {
  // A stored car that is destroyed or inactive falls through to the tag search. There an object
  // counts only with an enabled CarController, so a tagged driver on foot without one is passed
  // over.
  if (CarController* car = playerCar_.get(); Alive(car) && car->gameObject()->activeInHierarchy()) return car;
  for (GameObject* go : GameObject::FindGameObjectsWithTag(Constant::PLAYER_TAG))
    if (CarController* car = go->GetComponent<CarController>(); Alive(car) && car->enabled()) return car;
  return nullptr;
}

void GameManager::SetPlayerCar(CarController* car) { playerCar_ = Ref<CarController>(car); }

GameObject* GameManager::ActivePlayer() const {
  if (CarController* car = ActivePlayerCar()) return car->gameObject();
  for (GameObject* go : GameObject::FindGameObjectsWithTag(Constant::PLAYER_TAG))
    if (go->activeInHierarchy() && !go->IsDestroyRequested()) return go;
  return nullptr;
}

// Position and rotation are written only when the result is true, so callers must check it before
// using them. A null player merely skips the start pose step.
bool GameManager::RespawnPose(GameObject* player, glm::vec3& position, glm::quat& rotation) const {
  LevelManager* lm = LevelManager::Instance();
  if (lm && lm->GetCurrentSavePoint()) {
    position = lm->GetCurrentSavePointPosition();
    rotation = lm->GetCurrentSavePointRotation();
    return true;
  }
  if (StartPose* start = player ? player->GetComponent<StartPose>() : nullptr) {
    position = start->position;
    rotation = start->rotation;
    return true;
  }
  if (!lm) return false;
  position = lm->transform().position();
  rotation = lm->transform().rotation();
  return true;
}

// Null is accepted, so CarOutLevel can pass the result of ActivePlayer unchecked.
void GameManager::SetPlayerControl(GameObject* player, bool on) {
  if (!player) return;
  if (auto* car = player->GetComponent<CarController>()) car->SetCanControl(on);
  if (auto* walker = player->GetComponent<ThirdPersonCharacter>()) walker->userControl = on;
}

void GameManager::PauseGame() { Time::SetTimeScale(0); }
void GameManager::ResumeGame() { Time::SetTimeScale(1); }

void GameManager::CurrentSeasonLevel(int& season, int& level) {
  season = 0;
  level = 0;
  UserDataManager* progress = UserDataManager::Instance();
  // Without progress data both stay 0; a season that has no record of its own keeps its number
  // with level 0.
  if (!progress) return;
  season = progress->_userData.currentRampSeason;
  if (auto* record = progress->GetUserRampSeason(season)) level = record->currentLevel;
}

std::string GameManager::LevelParam() {
  int season = 0, level = 0;
  CurrentSeasonLevel(season, level);
  return std::to_string(season) + "_" + std::to_string(level);
}

// For example, the prefix "x_" with season 0 and level 4 gives "x__0_4".
std::string GameManager::PerLevelEventName(const std::string& prefix, int season, int level) {
  // "{0}_{1}_{2}": the prefix already ends with "_", so two follow each other.
  return prefix + "_" + std::to_string(season) + "_" + std::to_string(level);
}

void GameManager::CarOutLevel() {
  if (GameStateManager::CurrentState() != GameState::Play || isReSpawn) return;
  // Set before the delay starts, so repeated contacts during one fall start one respawn and log
  // one set of events.
  isReSpawn = true;
  int season = 0, level = 0;
  CurrentSeasonLevel(season, level);
  const std::string levelParam = std::to_string(season) + "_" + std::to_string(level);
  // Season 0, level 9 logs its own event besides the shared one; level 10, or a level of another
  // season, logs the shared one alone.
  const bool perLevel = season == 0 && level >= 0 && level <= 9;
  auto perLevelParams = [this] {
    LevelManager* lm = LevelManager::Instance();
    // Without a level manager this is -1, the same value LevelManager holds before its first save
    // point.
    int index = lm ? lm->CurrentSavePointIndex() : -1;
    return AnalyticsParams{{FirebaseEvent::USE_CAR_PARAM, carName},
                           {FirebaseEvent::USE_CHAR_PARAM, charName},
                           {FirebaseEvent::POSITION_REVIVE_PARAM, std::to_string(index)}};
  };

  // The budget is tested here but spent in RespawnCar. With 1 left, this fall still respawns and
  // leaves 0, and the next fall takes the revive branch.
  if (amountRespawn > 0) {
    // Control stays off during the wait; RespawnCar turns it back on.
    SetPlayerControl(ActivePlayer(), false);
    StartCoroutine(DORespawnAfterDelay(respawnDelay));
    FirebaseManager::LogEvent(FirebaseEvent::LEVEL_DIED_ALL_EVENT, {{FirebaseEvent::LEVEL_PARAM, levelParam}});
    if (perLevel)
      FirebaseManager::LogEvent(PerLevelEventName(FirebaseEvent::LEVEL_DIED_EVENT, season, level), perLevelParams());
  } else {
    // The respawn flag stays set on this branch. RespawnCar clears it only when the budget is
    // above 0, so AddAmountRespawn has to come first.
    GameStateManager::Revice(false);
    FirebaseManager::LogEvent(FirebaseEvent::LEVEL_REVIVE_ALL_EVENT, {{FirebaseEvent::LEVEL_PARAM, levelParam}});
    if (perLevel)
      FirebaseManager::LogEvent(PerLevelEventName(FirebaseEvent::LEVEL_REVIVE_EVENT, season, level), perLevelParams());
  }
}

Routine GameManager::DORespawnAfterDelay(float seconds) {
  co_await WaitForSecondsRealtime(seconds);
  // The call is virtual, so a mode's own override runs after the wait.
  RespawnCar();
}

void GameManager::RespawnCar() {
  // With no respawns left, nothing changes: the flag stays as it is and OnRespawn is not raised.
  if (amountRespawn <= 0) return;
  amountRespawn -= 1;
  // With no player found, the respawn is still spent, the flag cleared and the listeners told;
  // only the move and the control switch are skipped.
  if (GameObject* player = ActivePlayer()) {
    glm::vec3 position;
    glm::quat rotation;
    if (RespawnPose(player, position, rotation)) PutPlayerAt(player, position, rotation);
    SetPlayerControl(player, true);
  }
  // Cleared before the event, so listeners already see the respawn as finished.
  isReSpawn = false;
  OnRespawn();
}

void GameManager::AddAmountRespawn() { amountRespawn += Constant::ADD_RESPAWN; }

void GameManager::RepairCar() {
  if (!GameplayServices::showVideoReward) {
    Log::Warning(std::string(TAG) + "RepairCar: no rewarded-ad front is wired");
    return;
  }
  // The ad result can arrive after this manager is gone, so the callback holds a Ref, which then
  // reads null, instead of this.
  Ref<GameManager> self(this);
  GameplayServices::showVideoReward(
      [self](AdEvent status, AdType) {
        if (status != AdEvent::ShowSuccess || !self) return;
        // The car is looked up when the ad ends, so the repair goes to the one in use at that
        // moment, not the one at the request.
        if (CarController* car = self->ActivePlayerCar()) car->Repair();
        if (GameplayHud* hud = GameplayHud::Instance()) hud->SetRepairStatus(RepairState::None);
      },
      kRepairPlacement, "default");
}

void GameManager::CountComplete() {
  SettingsStore::SetInt(Constant::COMPLETE_COUNT, SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0) + 1);
  SettingsStore::Save();
}

bool GameManager::IsCanShowUnLockModePopup() {
  int count = SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0);
  return count == 3 || count == 5;
}

int GameManager::RewardCarNumber(int rateCount) {
  switch (rateCount) {
    case 1: return 1;
    case 2: return 2;
    case 7: return 3;
    default: return 0;
  }
}

void GameManager::CheckUnlockGameMode() {
  UserDataManager* progress = UserDataManager::Instance();
  if (!progress) return;
  // Both modes are handled in the same pass, so one finished level counts towards each mode that
  // is still locked.
  for (ModeType mode : {ModeType::FreeCity, ModeType::SpecialCity})
    if (!progress->IsGameModeUnlocked(mode)) progress->UpdateGameModeCurrentUnlockAmount(mode, -1);
}

void GameManager::CheckUnlockRewardCar() {
  int reward = RewardCarNumber(SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0));
  // Counts without a reward, such as 3, end here before the catalogue is searched.
  if (reward == 0) return;
  GameDataManager* catalogue = GameDataManager::Instance();
  UserDataManager* progress = UserDataManager::Instance();
  if (!catalogue || !progress) return;
  for (const auto& car : catalogue->carDatas->itemDatas) {
    // For cars of unlock type Level, unlockPrice is compared with the reward number. A count of 7
    // gives reward 3 and so picks the first such car with unlockPrice 3.
    if (car.unlockType != Base::Tallowin::UnlockType::Level || car.unlockPrice != reward) continue;
    // A car already owned is left alone, and the search still ends with it instead of moving on to
    // another.
    if (!progress->IsItemUnlocked(&car)) progress->SetUserItemUnlock(&car);
    return;  // only the first such car
  }
}

void GameManager::OnGameStateChanged(GameState current, GameState /*last*/, const std::any& /*data*/) {
  switch (current) {
    case GameState::WaitComplete: {
      // The count is raised in this state so that the unlock check in Complete reads the new
      // total: a stored 6 becomes 7 here, which then gives reward 3.
      CountComplete();
      // The finish camera starts with the view the player had.
      Camera* playerCamera = Camera::main();
      if (VirtualCamera* finish = _virtualCameraController.get(); finish && playerCamera)
        finish->SetFieldOfView(playerCamera->fieldOfView);
      break;
    }
    case GameState::Complete:
      CheckUnlockGameMode();
      CheckUnlockRewardCar();
      break;
    default:
      break;
  }
}

void GameManager::ReturnToMenu(bool openSelectMode) {
  // Captures only the flag and not this, because the loading screen may call it later, and it
  // replaces the scene this manager belongs to.
  auto action = [openSelectMode] {
    SceneManager::LoadScene(Constant::SCENE_HOME, LoadSceneMode::Single);
    GameStateManager::Main(false);
    if (openSelectMode) {
      if (GameplayServices::showSelectMode)
        GameplayServices::showSelectMode();
      else
        Log::Warning(std::string(TAG) + "no mode-selection screen is wired");
    }
  };
  if (UILoading::instance()) {
    UILoading::Show(action, 1, "");
  } else {
    // Without a loading screen there is nothing to wait for; never strand the player in the level.
    action();
  }
}

void GameManager::ReturnToSelectModeScreen() { ReturnToMenu(true); }
void GameManager::ReturnToGarage() { ReturnToMenu(false); }

// ---- LevelManager -----------------------------------------------------------------------------

void LevelManager::Awake() {
  if (!Instance()) instance_ = Ref<LevelManager>(this);
}

LevelManager* LevelManager::Instance() {
  LevelManager* lm = instance_.get();
  return Alive(lm) ? lm : nullptr;
}

// The subscription lasts only while the component is enabled, unlike GameManager's, which runs
// from Awake to OnDestroy.
void LevelManager::OnEnable() {
  stateToken_ = GameStateManager::OnGameStateChanged.Add(
      [this](GameState current, GameState last, const std::any& data) { OnGameStateChanged(current, last, data); });
}

void LevelManager::OnDisable() {
  if (stateToken_) GameStateManager::OnGameStateChanged.Remove(stateToken_);
  // Zero marks that there is no subscription, so another call has nothing to remove.
  stateToken_ = 0;
}

void LevelManager::OnDestroy() {
  LevelManager* registered = instance_.get();
  instance_.reset();
  if (registered && registered != this) GameObject::Destroy(registered);
}

void LevelManager::Start() { CollectSavePoints(); }

void LevelManager::CollectSavePoints() {
  savePoints = GetComponentsInChildren<SavePointController>();
  // The number equals the position in the list. SavePointEnter stores it and GetCurrentSavePoint
  // uses it as the subscript, so list and numbers must change together.
  for (std::size_t i = 0; i < savePoints.size(); ++i) savePoints[i]->savePointIndex = static_cast<int>(i);
}

SavePointController* LevelManager::GetCurrentSavePoint() const {
  // The starting value -1 and an index past the end both mean that there is no current save point.
  if (currentSavePointIndex < 0 || currentSavePointIndex >= static_cast<int>(savePoints.size())) return nullptr;
  SavePointController* sp = savePoints[static_cast<std::size_t>(currentSavePointIndex)];
  // A save point being destroyed reads as none, so the pose getters fall back to the manager's own
  // transform.
  return Alive(sp) ? sp : nullptr;
}

glm::vec3 LevelManager::GetCurrentSavePointPosition() const {
  SavePointController* sp = GetCurrentSavePoint();
  return sp ? sp->transform().position() : transform().position();
}

glm::quat LevelManager::GetCurrentSavePointRotation() const {
  SavePointController* sp = GetCurrentSavePoint();
  return sp ? sp->transform().rotation() : transform().rotation();
}

void LevelManager::ActiveBlocker(bool isActive) {
  // A blocker that is unset or already gone is ignored.
  if (GameObject* go = blocker.get()) go->SetActive(isActive);
}

void LevelManager::SavePointEnter(SavePointController* savePoint) {
  if (!savePoint) return;
  // A contact in the level's first frame can come before the first update numbered them.
  if (savePoints.empty()) CollectSavePoints();
  // A save point without a collider still becomes the current one.
  if (Collider* c = savePoint->collider.get()) c->SetEnabled(false);
  // The last one entered counts, not the highest: entering point 1 after point 3 makes 1 current.
  currentSavePointIndex = savePoint->savePointIndex;
}
