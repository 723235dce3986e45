#include "gameplay/RampGamePlayScene.h"

#include <string>

#include "Base/GameStateManager.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/DrivingStage.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/WrongTurnAlert.h"
#include "gameplay/missions/MissionSender.h"
#include "gameplay/hud/UIRampGamePlayManager.h"
#include "gameplay/missions/SubMissionsProgressController.h"
#include "gameplay/ramp/RampGameManager.h"
#include "gameplay/vehicles/CarsManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "gameplay/vehicles/VehicleTemplates.h"
#include "gameplay/level/PreviewMapController.h"
#include "menus/UISelectCharacterController.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace {

// The mode scene's starter: the run is Ready once the scene is up.
class RampGamePlayStarter : public Component {
 public:
  void Start() override { GameStateManager::Ready(); }
  std::string_view TypeName() const override { return "RampGamePlayStarter"; }
};

// Gives every drivable car of the lot what a ramp run measures on the car (drift, air time,
// the wrong-way alert), and points the driving camera at the car the driver sits in.
class RampCarKit : public Component {
 public:
  Ref<VirtualCamera> drivingCamera;

  void Update() override {
    if (CarsManager* lot = CarsManager::instance())
      for (auto& car : lot->playableCars)
        if (car && !car->GetComponent<WrongTurnAlert>()) {
          car->AddComponent<WrongTurnAlert>();
          car->AddComponent<DriftMissionSender>();
          car->AddComponent<OnAirMissionSender>();
        }
    DrivingStage::FollowDrivenCar(drivingCamera.get());
  }
  std::string_view TypeName() const override { return "RampCarKit"; }
};

// The lot's cars come from the vehicle templates; a start that skipped their registration
// (tools, tests) gets them here, before the lot spawns on its first update.
class VehicleTemplatesCheck : public Component {
 public:
  void Awake() override {
    if (Resources::Has(CarsManager::CarTemplatePath(0))) return;
    Log::Info("[RampGamePlay] registering the vehicle templates");
    RegisterVehicleTemplates();
  }
  std::string_view TypeName() const override { return "VehicleTemplatesCheck"; }
};

}  // namespace

using DrivingStage::Slot;

// Above the HUD read-out (5), below popups.
constexpr int kSelectCharacterOrder = 8;

void RampGamePlayScene::Build(Scene& scene) {
  GameObject* manager = GameObject::Create("RampGameManager");
  manager->AddComponent<RampGameManager>();
  manager->AddComponent<SubMissionsProgressController>();
  // The HUD carries the main-mission bars; the manager's object the sub-mission accumulator.
  UIGamePlayManager::Create<UIRampGamePlayManager>("UIRampGamePlayManager", 5);
  BuildStage(scene);
}

void RampGamePlayScene::BuildStage(Scene&) {
  GameObject::Create("VehicleTemplates")->AddComponent<VehicleTemplatesCheck>();
  GameObject::Create("RampGamePlayStarter")->AddComponent<RampGamePlayStarter>();

  VirtualCamera* drivingCamera = DrivingStage::BuildCameras({0, 4, kLotZ - 12});

  // The lot: the first slot faces the start line straight ahead; the others park beside it.
  GameObject* lotGo = GameObject::Create("CarsManager");
  auto* lot = lotGo->AddComponent<CarsManager>();
  const glm::vec3 carSlots[] = {{0, 0, kLotZ}, {-6, 0, kLotZ}, {6, 0, kLotZ}, {-12, 0, kLotZ},
                                {12, 0, kLotZ}, {-6, 0, kLotZ - 9}, {6, 0, kLotZ - 9}, {-12, 0, kLotZ - 9},
                                {12, 0, kLotZ - 9}, {0, 0, kLotZ - 9}};
  int index = 0;
  for (const glm::vec3& p : carSlots) lot->carSlots.emplace_back(Slot("CarSlot " + std::to_string(index++), &lotGo->transform(), p, 0));

  GameObject* charsGo = GameObject::Create("CharactersManager");
  auto* chars = charsGo->AddComponent<CharactersManager>();
  for (int i = 0; i < 6; ++i)
    chars->characterSlots.emplace_back(
        Slot("CharacterSlot " + std::to_string(i), &charsGo->transform(), {-7.5f + i * 3.0f, 0, kLotZ + 6}, 180));

  GameObject::Create("RampCarKit")->AddComponent<RampCarKit>()->drivingCamera = drivingCamera;

  // The driver choice, above the HUD; the level preview shows it. Its camera faces the driver
  // on show and follows the chosen one on foot until the car's camera takes over.
  GameObject* charCam = GameObject::Create(PreviewMapController::kCharacterCameraName);
  charCam->transform().SetPosition({0, 2, kLotZ + 10});
  auto* characterCamera = charCam->AddComponent<VirtualCamera>();
  characterCamera->SetPriority(10);
  UISelectCharacterController::Create(kSelectCharacterOrder)->playerCamera = characterCamera;
}
