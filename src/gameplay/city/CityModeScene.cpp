#include "gameplay/city/CityModeScene.h"

#include <string>

#include "Base/GameStateManager.h"
#include "flow/LevelLoadFailure.h"
#include "flow/SceneHelper.h"
#include "flow/SceneNames.h"
#include "flow/UILoading.h"
#include "gameplay/DrivingStage.h"
#include "gameplay/city/CityLevelManager.h"
#include "gameplay/city/SPCityGameManager.h"
#include "gameplay/hud/UISPCityGamePlayManager.h"
#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelSceneBuilder.h"
#include "gameplay/missions/MissionSender.h"
#include "gameplay/missions/SubMissionsProgressController.h"
#include "gameplay/vehicles/CarsManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "gameplay/vehicles/VehicleTemplates.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"

namespace {

constexpr const char* TAG = "[SpecialCity] ";

// The mode scene's starter: Ready once the scene is up (the driver manager then sets Play).
// It also makes sure the car and driver templates are there (tools and tests may skip them).
class SpecialCityStarter : public Component {
 public:
  void Awake() override {
    if (!Resources::Has(CarsManager::CarTemplatePath(0))) RegisterVehicleTemplates();
  }
  void Start() override { GameStateManager::Ready(); }
  std::string_view TypeName() const override { return "SpecialCityStarter"; }
};

// Gives the city car what the city measures (drift, air time) and points the driving camera
// at the car the driver sits in.
class CityCarKit : public Component {
 public:
  Ref<VirtualCamera> drivingCamera;

  void Update() override {
    CarsSpecialCityManager* lot = CarsSpecialCityManager::instance();
    if (GameObject* car = lot ? lot->currentCar.get() : nullptr; car && !car->GetComponent<DriftMissionSender>()) {
      car->AddComponent<DriftMissionSender>();
      car->AddComponent<OnAirMissionSender>();
    }
    DrivingStage::FollowDrivenCar(drivingCamera.get());
  }
  std::string_view TypeName() const override { return "CityCarKit"; }
};

}  // namespace

using DrivingStage::Slot;

void SpecialCityGamePlayScene::Build(Scene&) {
  // Creation order is start order: Ready, the run's clock, the car, then the driver (Play).
  GameObject::Create("SpecialCityStarter")->AddComponent<SpecialCityStarter>();
  GameObject* manager = GameObject::Create("SPCityGameManager");
  manager->AddComponent<SPCityGameManager>();
  manager->AddComponent<SubMissionsProgressController>();
  UIGamePlayManager::Create<UISPCityGamePlayManager>("UISPCityGamePlayManager", 5);

  VirtualCamera* drivingCamera = DrivingStage::BuildCameras({0, 4, kCarSlots[0].y - 12});

  GameObject* lotGo = GameObject::Create("CarsSpecialCityManager");
  auto* lot = lotGo->AddComponent<CarsSpecialCityManager>();
  int index = 0;
  for (const glm::vec3& s : kCarSlots)
    lot->carSlots.emplace_back(Slot("CarSlot " + std::to_string(index++), &lotGo->transform(), {s.x, 0, s.y}, s.z));

  GameObject* charsGo = GameObject::Create("CharacterSpecialCityManager");
  auto* chars = charsGo->AddComponent<CharacterSpecialCityManager>();
  // On the pavement beside the first slot; the driver gets in at once.
  chars->characterSlots.emplace_back(
      Slot("CharacterSlot 0", &charsGo->transform(), {kCarSlots[0].x + 4, 0, kCarSlots[0].y}, 0));

  GameObject::Create("CityCarKit")->AddComponent<CityCarKit>()->drivingCamera = drivingCamera;
}

void SpecialCityGamePlayScene::BuildLevel(Scene& scene) {
  LevelSceneBuilder::Build(LevelLoader::Load(scene.name()),
                           [](GameObject* manager) { manager->AddComponent<CityLevelManager>(); });
}

int RegisterCityScenes(int firstBuildIndex) {
  int index = firstBuildIndex;
  SceneManager::SetBuildScene(index++, SceneNames::SpecialCityGamePlay, SpecialCityGamePlayScene::Build);
  SceneManager::SetBuildScene(index++, SceneNames::SpecialCityLevel, SpecialCityGamePlayScene::BuildLevel);
  return index;
}

void PlaySpecialCity() {
  if (!SceneManager::IsInBuildList(SceneNames::SpecialCityLevel)) {
    Log::Error(std::string(TAG) + "the city has no scene in the build list");
    return;
  }
  Log::Info(std::string(TAG) + "starting " + SceneNames::SpecialCityLevel);
  UILoading::Show({}, 3, "");
  SceneManager::LoadScene(SceneNames::SpecialCityGamePlay, LoadSceneMode::Single);
  SceneHelper::LoadScene(SceneNames::SpecialCityLevel, [](bool ok) {
    if (ok) {
      UILoading::Hide();
      return;
    }
    std::string reason = "the city could not be built";
    try {
      LevelLoader::Load(SceneNames::SpecialCityLevel);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    LevelLoadFailure::Report(SceneNames::SpecialCityLevel, reason);
  });
}
