/*
 * Creates the drivers, hands control to one of them and keeps the scene in step as that driver
 * enters and leaves cars. CharactersManager places the unlocked drivers on slots, while the
 * special city creates the selected one, starts play and seats it in the lot's car.
 * PlayerDriverController listens to the driver's VehicleEnterExit and moves the player tag, the
 * game manager's car and the HUD controls along with it. EnableControls is the shared switch for
 * whether a driver can be controlled, used for spawned drivers, the menu copy and the bot's start.
 */
#include "gameplay/vehicles/CharactersManager.h"

#include "Base/GameStateManager.h"
#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayHud.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/vehicles/CarsManager.h"
#include "gameplay/vehicles/StartPose.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ThirdPersonCharacter.h"
#include "platform/vehicle/VehicleEnterExit.h"

namespace {
constexpr const char* kUntagged = "Untagged";
}  // namespace

CharactersManager* CharactersManager::instance() {
  CharactersManager* m = instance_.get();
  return m && !m->IsDestroyRequested() ? m : nullptr;
}

std::string CharactersManager::CharacterTemplatePath(int id) { return "Character/char_" + std::to_string(id); }

// Switches walking and the enter/exit kit together, skipping whichever the character lacks. A
// seated driver keeps its tag as it is: onEnter has already moved the player tag to the car, and
// tagging the driver here would leave two players in the scene.
void CharactersManager::EnableControls(GameObject* character, bool enable) {
  if (!character) return;
  if (auto* walker = character->GetComponent<ThirdPersonCharacter>()) {
    walker->SetEnabled(enable);
    walker->userControl = enable;
  }
  auto* kit = character->GetComponent<VehicleEnterExit>();
  if (kit) kit->SetEnabled(enable);
  // The driver the player controls is the player while on foot (in a car, the car is).
  if (!kit || !kit->isDriving()) character->SetTag(enable ? Constant::PLAYER_TAG : kUntagged);
}

void CharactersManager::Awake() {
  instance_ = this;
  transform().SetParent(nullptr, true);
}

void CharactersManager::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
}

void CharactersManager::Start() { SpawnCharacter(); }

GameObject* CharactersManager::CreateCharacter(int id, GameObject* slot) {
  GameObject* go = Resources::Instantiate(CharacterTemplatePath(id));
  if (!go) return nullptr;
  go->transform().SetParent(&transform(), false);
  if (slot) go->transform().SetPositionAndRotation(slot->transform().position(), slot->transform().localRotation());
  // Recorded after the placement, so that the pose is the one on the slot.
  StartPose::Record(go);
  return go;
}

void CharactersManager::SpawnCharacter() {
  GameDataManager* data = GameDataManager::Instance();
  UserDataManager* user = UserDataManager::Instance();
  if (!data || !user) return;
  // Counts unlocked drivers, not catalogue rows: if only the first and fourth are unlocked, they
  // take slots 0 and 1. It also advances when a template fails, so an index into
  // playableCharacters can be lower than the driver's slot index.
  std::size_t k = 0;
  for (const auto& item : data->GetCharData().itemDatas) {
    if (!user->IsItemUnlocked(&item)) continue;
    if (k >= characterSlots.size()) {
      Log::Warning("[CharactersManager] no slot left for driver " + std::to_string(item.id));
      break;
    }
    if (GameObject* go = CreateCharacter(item.id, characterSlots[k].get())) playableCharacters.push_back(go);
    ++k;
  }
}

GameObject* CharactersManager::GetCharacter(int index) const {
  // The negative test must come before the cast to size_t, which would turn -1 into a huge index.
  if (index < 0 || index >= static_cast<int>(playableCharacters.size())) return nullptr;
  return playableCharacters[static_cast<std::size_t>(index)].get();
}

// ---- special city -------------------------------------------------------------------------

void CharacterSpecialCityManager::SpawnCharacter() {
  UserDataManager* user = UserDataManager::Instance();
  if (!user) return;
  GameObject* go = CreateCharacter(user->_userData.currentCharacter, characterSlots.empty() ? nullptr : characterSlots[0].get());
  if (!go) return;
  // The order matters up to Play(), which shows GetCharacter(0) on the HUD and takes the driver's
  // name from selectedCharacter. Both must be filled in by then.
  playableCharacters.push_back(go);
  EnableControls(go);
  selectedCharacter = go;
  Play();
  auto* kit = go->GetComponent<VehicleEnterExit>();
  CarsSpecialCityManager* cars = CarsSpecialCityManager::instance();
  // currentCar is set by the lot's SpawnCars, so the lot has to spawn before this runs. With no
  // car yet the driver simply stays on foot.
  GameObject* carGo = cars ? cars->currentCar.get() : nullptr;
  auto* car = carGo ? carGo->GetComponent<CarController>() : nullptr;
  if (kit && car) {
    kit->SetVehicle(car);
    kit->GetIntoVehicle();
  }
}

void CharacterSpecialCityManager::Play() {
  if (GameplayHud* hud = GameplayHud::Instance()) hud->ActivePlayer(GetCharacter(0));
  GameStateManager::Play();
  if (GameManager* gm = GameManager::Instance())
    if (GameObject* go = selectedCharacter.get()) gm->charName = go->name();
}

// ---- following the driver in and out --------------------------------------------------------

void PlayerDriverController::Awake() {
  auto* kit = GetComponent<VehicleEnterExit>();
  if (!kit) return;
  // A try car is entered only once its ad has paid (CarsManager::TryCar seats the driver then).
  kit->canEnter = [](CarController* car) {
    CarsManager* lot = CarsManager::instance();
    // In a scene without a lot there are no try cars, so no car is refused.
    return !lot || !lot->IsLockedTryCar(car);
  };
  // The tag goes where the driver goes: onto the car it drives, and back off it when it leaves.
  enterToken_ = kit->onEnter.Add([this](CarController* car) {
    // The driver loses the tag before the car gains it, so the two never carry it together.
    // CarSoundController plays the engine only for a car with this tag.
    gameObject()->SetTag(kUntagged);
    car->gameObject()->SetTag(Constant::PLAYER_TAG);
    if (GameManager* gm = GameManager::Instance()) {
      gm->SetPlayerCar(car);
      gm->carName = car->gameObject()->name();
    }
    if (GameplayHud* hud = GameplayHud::Instance()) hud->SwitchControl(false);
  });
  // The reverse of entering: the tag returns to the driver, the game manager has no player car and
  // the HUD goes back to the controls on foot. carName is left as it was, so it still names the
  // last car driven.
  exitToken_ = kit->onExit.Add([this](CarController* car) {
    car->gameObject()->SetTag(kUntagged);
    gameObject()->SetTag(Constant::PLAYER_TAG);
    if (GameManager* gm = GameManager::Instance()) gm->SetPlayerCar(nullptr);
    if (GameplayHud* hud = GameplayHud::Instance()) hud->SwitchControl(true);
  });
}

void PlayerDriverController::OnDestroy() {
  // The enter and exit handlers capture this, so they must be removed before the component goes.
  // The canEnter test captures nothing and can stay.
  if (auto* kit = GetComponent<VehicleEnterExit>()) {
    kit->onEnter.Remove(enterToken_);
    kit->onExit.Remove(exitToken_);
  }
}

// ---- menu showcase --------------------------------------------------------------------------

void CharGenerate::Start() {
  UserDataManager* user = UserDataManager::Instance();
  if (!user) return;
  int id = user->_userData.currentCharacter;
  // The name must match a listed object's name exactly, such as "char_2" for id 2. Without a match
  // nothing is shown.
  std::string name = "char_" + std::to_string(id);
  bool listed = false;
  for (auto& c : characters)
    if (c && c->name() == name) listed = true;
  if (!listed) return;
  // The showcase copy is made from the same template as the listed object.
  GameObject* copy = Resources::Instantiate(CharactersManager::CharacterTemplatePath(id));
  if (!copy) return;
  copy->transform().SetPositionAndRotation(transform().position(), transform().rotation());
  // The copy is only for display: with its controls off it neither walks nor enters cars, and it
  // is not tagged as the player.
  CharactersManager::EnableControls(copy, false);
  shown_ = copy;
  if (FreeLookCamera* cam = playerCamera.get()) cam->SetFollow(&copy->transform());
}

// ---- the bot's way in -----------------------------------------------------------------------

CarController* ChooseFirstDriverAndGetIn() {
  CharactersManager* chars = CharactersManager::instance();
  CarsManager* cars = CarsManager::instance();
  if (!chars || !cars) return nullptr;
  // A driver already chosen is kept; otherwise the first one created is taken.
  GameObject* driver = chars->selectedCharacter ? chars->selectedCharacter.get() : chars->GetCharacter(0);
  CarController* car = nullptr;
  for (auto& c : cars->playableCars)
    if (c && (car = c->GetComponent<CarController>())) break;
  // Tested before anything is changed, so without a driver or a car the selection, the HUD and the
  // game state stay as they were.
  if (!driver || !car) return nullptr;
  chars->selectedCharacter = driver;
  CharactersManager::EnableControls(driver);
  if (GameplayHud* hud = GameplayHud::Instance()) hud->ActivePlayer(driver);
  GameStateManager::Play();
  auto* kit = driver->GetComponent<VehicleEnterExit>();
  if (!kit) return nullptr;
  if (!kit->isDriving()) kit->GetIn(car);
  // A driver who was already seated stays in that car, so the result is the kit's own vehicle,
  // which may differ from the car found above.
  return kit->vehicle();
}
