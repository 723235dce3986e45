/*
 * Fills a scene's lot with cars and decides which of them the driver may use. Start calls
 * SpawnCars, which sorts the catalogue into unlocked and locked cars, places the random try cars
 * first, removes their slots and then places the unlocked cars on what is left. Update watches the
 * chosen driver on foot and tells the HUD when a locked try car comes near or is left. TryCar
 * shows the ad, and its success leads to OnTryCarResult, which adds the car to playableCars and
 * seats the driver. The special city replaces only the spawning step.
 */
#include "gameplay/vehicles/CarsManager.h"

#include <algorithm>
#include <random>
#include <utility>

#include "Base/AdsEnums.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayHud.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/vehicles/CarParts.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "gameplay/vehicles/ItemIdentifier.h"
#include "gameplay/vehicles/StartPose.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleEnterExit.h"

namespace {
constexpr int kTrySlot = 3;   // the first try car's slot (the fourth)
constexpr int kMaxTryCars = 2;
}  // namespace

CarsManager* CarsManager::instance() {
  CarsManager* m = instance_.get();
  return m && !m->IsDestroyRequested() ? m : nullptr;
}

std::string CarsManager::CarTemplatePath(int id) { return "Car/car_" + std::to_string(id); }

void CarsManager::Awake() {
  instance_ = this;
  transform().SetParent(nullptr, true);
}

void CarsManager::OnDestroy() {
  // Another manager may have registered itself in its own Awake by now, so only the one still
  // registered clears the pointer.
  if (instance_.get() == this) instance_ = nullptr;
}

void CarsManager::Start() { SpawnCars(); }

GameObject* CarsManager::CreateCar(int id, GameObject* slot) {
  GameObject* car = Resources::Instantiate(CarTemplatePath(id));
  if (!car) return nullptr;
  car->transform().SetParent(&transform(), false);
  if (slot) car->transform().SetPositionAndRotation(slot->transform().position(), slot->transform().localRotation());
  // The controller gets the pose just set on the transform, so this has to follow the placement.
  // The same goes for StartPose::Record, which would otherwise see the car before it stands on its
  // slot.
  if (auto* c = car->GetComponent<CarController>()) c->Transport(car->transform().position(), car->transform().rotation());
  StartPose::Record(car);
  return car;
}

void CarsManager::SpawnCars() {
  GameDataManager* data = GameDataManager::Instance();
  UserDataManager* user = UserDataManager::Instance();
  if (!data || !user) return;
  idCarsUnlocked.clear();
  idCarsNotUnlocked.clear();
  for (const auto& item : data->GetCarData().itemDatas)
    (user->IsItemUnlocked(&item) ? idCarsUnlocked : idCarsNotUnlocked).push_back(item.id);

  if (!idCarsNotUnlocked.empty()) {
    // A shuffle by sorting: each locked id gets a random key and the lowest keys win. A nonzero
    // seed gives the same keys, and so the same pair, on each run with the same locked cars.
    std::mt19937 rng(seed ? seed : std::random_device{}());
    std::uniform_real_distribution<float> key(0, 1);
    std::vector<std::pair<float, int>> keyed;
    for (int id : idCarsNotUnlocked) keyed.emplace_back(key(rng), id);
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    int taken = 0;
    for (int k = 0; k < kMaxTryCars && k < static_cast<int>(keyed.size()); ++k) {
      std::size_t slot = static_cast<std::size_t>(kTrySlot + k);
      GameObject* car = CreateCar(keyed[k].second, slot < carSlots.size() ? carSlots[slot].get() : nullptr);
      // Counted before the null check, so a car whose template fails to load still uses up its
      // slot.
      ++taken;
      if (!car) continue;
      tryCars.push_back(car);
      if (auto* ads = car->GetComponent<CarAdsController>()) ads->Show(true);
    }
    // Take the try cars' slots out so that no unlocked car is put on top of them. Each erase moves
    // the later slots down, so erasing index 3 twice removes the old fourth and fifth. With six
    // slots, the old sixth becomes the fourth and is free for an unlocked car.
    for (int k = 0; k < taken; ++k)
      if (carSlots.size() > static_cast<std::size_t>(kTrySlot)) carSlots.erase(carSlots.begin() + kTrySlot);
  }

  for (std::size_t k = 0; k < idCarsUnlocked.size(); ++k) {
    if (k >= carSlots.size()) {
      Log::Warning("[CarsManager] no slot left for car " + std::to_string(idCarsUnlocked[k]));
      break;
    }
    // Car k belongs to slot k. If its template fails, that slot stays empty and the next car does
    // not move up.
    if (GameObject* car = CreateCar(idCarsUnlocked[k], carSlots[k].get())) playableCars.push_back(car);
  }
}

GameObject* CarsManager::GetPlayableCar(int id) const {
  for (const auto& car : playableCars) {
    GameObject* go = car.get();
    if (!go) continue;
    auto* ident = go->GetComponent<ItemIdentifier>();
    if (ident && ident->id == id) return go;
  }
  return nullptr;
}

bool CarsManager::IsLockedTryCar(const CarController* car) const {
  if (!car) return false;
  const GameObject* go = car->gameObject();
  auto holds = [go](const std::vector<Ref<GameObject>>& list) {
    return std::any_of(list.begin(), list.end(), [go](const Ref<GameObject>& c) { return c.get() == go; });
  };
  // A paid try car stays in tryCars and is also added to playableCars, so being in both lists
  // means unlocked.
  return holds(tryCars) && !holds(playableCars);
}

void CarsManager::Update() {
  int near = -1;
  CharactersManager* chars = CharactersManager::instance();
  GameObject* driver = chars ? chars->selectedCharacter.get() : nullptr;
  auto* kit = driver && driver->activeInHierarchy() ? driver->GetComponent<VehicleEnterExit>() : nullptr;
  // A disabled kit or a seated driver leaves near at -1, which hides the button. Ids start from 0
  // for this test, so 0 counts as a car.
  if (kit && kit->enabled() && !kit->isDriving())
    if (CarController* car = kit->NearestAnyVehicle(); IsLockedTryCar(car))
      if (auto* ident = car->GetComponent<ItemIdentifier>()) near = ident->id;
  // The HUD is called only on a change. Walking straight from one try car to another is a change
  // too, since the ids differ.
  if (near == nearTryCarId_) return;
  nearTryCarId_ = near;
  if (GameplayHud* hud = GameplayHud::Instance()) hud->SetTryCarActive(near >= 0);
}

bool CarsManager::IsCarPlayable(int id) const {
  GameObject* go = GetPlayableCar(id);
  return go && go->activeInHierarchy();
}

void CarsManager::TryCar(int id) {
  if (!GameplayServices::showVideoReward) {
    Log::Warning("[CarsManager] rewarded ads are not wired; TryCar ignored");
    return;
  }
  // The ad can end after this lot is gone, so the callback holds a Ref and checks it before use.
  Ref<CarsManager> self(this);
  GameplayServices::showVideoReward(
      [self, id](AdEvent status, AdType) {
        if (status != AdEvent::ShowSuccess) return;
        if (CarsManager* m = self.get()) m->OnTryCarResult(id);
      },
      "TryCar", "default");
}

void CarsManager::OnTryCarResult(int id) {
  GameObject* found = nullptr;
  for (const auto& car : tryCars) {
    GameObject* go = car.get();
    auto* ident = go ? go->GetComponent<ItemIdentifier>() : nullptr;
    if (ident && ident->id == id) {
      found = go;
      break;
    }
  }
  if (found) {
    // Paying twice for the same car must not list it twice. Once it is listed, IsLockedTryCar
    // turns false and the driver's canEnter test admits it, so this comes before GetIn.
    if (std::none_of(playableCars.begin(), playableCars.end(), [found](auto& c) { return c.get() == found; }))
      playableCars.push_back(found);
    if (auto* ads = found->GetComponent<CarAdsController>()) ads->Show(false);
  }
  // The driver gets into that car (a car that was not found leaves the driver where it is).
  CharactersManager* chars = CharactersManager::instance();
  GameObject* driver = chars ? chars->selectedCharacter.get() : nullptr;
  auto* kit = driver ? driver->GetComponent<VehicleEnterExit>() : nullptr;
  auto* car = found ? found->GetComponent<CarController>() : nullptr;
  if (kit && car) {
    // A driver already in another car leaves it first, so its exit handlers run before the new car
    // is entered.
    if (kit->isDriving()) kit->GetOut();
    kit->GetIn(car);
  }
}

// ---- special city -----------------------------------------------------------------------

CarsSpecialCityManager* CarsSpecialCityManager::instance() {
  // Null when the running lot is an ordinary one, so callers can use this to ask whether the scene
  // is the special city.
  return dynamic_cast<CarsSpecialCityManager*>(CarsManager::instance());
}

void CarsSpecialCityManager::SpawnCars() {
  UserDataManager* user = UserDataManager::Instance();
  if (!user || carSlots.empty()) return;
  std::mt19937 rng(seed ? seed : std::random_device{}());
  // The range includes both ends, hence size() - 1. The empty check above keeps that from wrapping
  // around to a huge index.
  std::size_t pick = std::uniform_int_distribution<std::size_t>(0, carSlots.size() - 1)(rng);
  carSpawnPosition = carSlots[pick];
  GameObject* car = CreateCar(user->_userData.currentCar, carSpawnPosition.get());
  currentCar = car;
  if (car) playableCars.push_back(car);
}
