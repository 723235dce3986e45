#pragma once
// The car lot of a mode scene. On its first update it creates the catalogue's cars from their
// templates ("Car/car_" + id): the unlocked ones in catalogue order on the slots from the first,
// and up to two random locked ones as "try" cars on the fourth and fifth slots, marked as
// drivable after a rewarded ad. Nothing is stored: every level offers a new pair.
//
// A try car is driven only once its rewarded ad has paid (`TryCar`): until then E does not get
// into it. While the chosen driver stands on foot next to one, the HUD's try-car button shows
// (`GameplayHud::SetTryCarActive`) and `NearTryCarId()` names the car it is for.
//
// The special city's lot (`CarsSpecialCityManager`) creates only the player's selected car, on
// a random slot that is also the city's respawn point.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class CarController;

class CarsManager : public Component {
 public:
  // The lot of the running scene, or null.
  static CarsManager* instance();
  // "Car/car_{id}"
  static std::string CarTemplatePath(int id);

  std::vector<Ref<GameObject>> carSlots;        // placements, in order
  std::vector<Ref<GameObject>> playableCars;    // cars the player may drive
  std::vector<Ref<GameObject>> tryCars;         // locked cars offered for an ad
  std::vector<int> idCarsUnlocked, idCarsNotUnlocked;
  unsigned seed = 0;  // 0: a fresh shuffle of the locked cars

  virtual void SpawnCars();
  // A car with identifier `id` is among the playable cars and active.
  bool IsCarPlayable(int id) const;
  // Rewarded ad "TryCar"; on success that try car becomes playable and the driver gets in.
  void TryCar(int id);
  // The playable car with identifier `id`, or null.
  GameObject* GetPlayableCar(int id) const;
  // A try car whose ad has not paid yet.
  bool IsLockedTryCar(const CarController* car) const;
  // Identifier of the locked try car the chosen driver stands next to on foot, or -1.
  int NearTryCarId() const { return nearTryCarId_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "CarsManager"; }

 protected:
  // A car from its template under the manager, at the slot's position and local rotation.
  GameObject* CreateCar(int id, GameObject* slot);
  void OnTryCarResult(int id);

 private:
  static inline Ref<CarsManager> instance_;
  int nearTryCarId_ = -1;
};

class CarsSpecialCityManager : public CarsManager {
 public:
  Ref<GameObject> currentCar;
  Ref<GameObject> carSpawnPosition;

  static CarsSpecialCityManager* instance();
  void SpawnCars() override;
  std::string_view TypeName() const override { return "CarsSpecialCityManager"; }
};
