// A person's run through the shipped levels, on the real scenes with real physics: the mode
// scene "RampGamePlay" with the level file's scene on top, the lot's cars and drivers from
// their templates, and the keys a player presses. Falls, boost pads, try cars, the empty car
// and the level cameras.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/GameplayHud.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/BoostSpeedController.h"
#include "gameplay/level/CameraZoneControllers.h"
#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelRunSupport.h"
#include "support/KeyTap.h"
#include "gameplay/vehicles/CarsManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "gameplay/vehicles/ItemIdentifier.h"
#include "gameplay/vehicles/StartPose.h"
#include "gameplay/vehicles/VehicleTemplates.h"
#include "platform/camera/CameraBrain.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ThirdPersonCharacter.h"
#include "platform/vehicle/VehicleEnterExit.h"

namespace {

// Records what the level and car code ask of the HUD.
class RecordingHud : public GameplayHud {
 public:
  std::vector<bool> tryCar;
  void ActivePlayer(GameObject*) override {}
  void SwitchControl(bool) override {}
  void SetRepairStatus(RepairState) override {}
  void SetTryCarActive(bool active) override { tryCar.push_back(active); }
};

class ShippedLevelPlay : public LevelRunTest {
 protected:
  void SetUp() override {
    LevelRunTest::SetUp();
    Input::Reset();
  }
  void TearDown() override {
    Input::Reset();
    GameplayServices::Reset();
    LevelRunTest::TearDown();
  }

  static void Tap(KeyCode key) { TapKey(key, kFrame); }

  // The level up and Ready with its lot parked, as the level list leaves it.
  static void Enter(int season, int level) {
    EnterLevel(season, level);
    ASSERT_TRUE(FramesUntil([] {
      CarsManager* lot = CarsManager::instance();
      return GameStateManager::CurrentState() == GameState::Ready && lot && !lot->playableCars.empty() &&
             CharactersManager::instance() && CharactersManager::instance()->GetCharacter(0);
    }, 60));
  }

  // The first driver chosen (state Play) and seated in the first car; returns that car.
  static CarController* Drive() {
    CarController* car = ChooseFirstDriverAndGetIn();
    EXPECT_NE(car, nullptr);
    Frames(2);
    return car;
  }
  static GameObject* Driver() { return CharactersManager::instance()->selectedCharacter.get(); }
  static VehicleEnterExit* Kit() { return Driver()->GetComponent<VehicleEnterExit>(); }
  static StartPose* StartOf(Component* c) { return c->gameObject()->GetComponent<StartPose>(); }
};

// ---- falls before save point 0 -------------------------------------------------------------------

TEST_F(ShippedLevelPlay, ACarDrivenOffTheStartPadComesBackToItsStartPoseAndStaysOnTheGround) {
  Enter(0, 0);
  CarController* car = Drive();
  ASSERT_NE(StartOf(car), nullptr);
  const glm::vec3 start = StartOf(car)->position;
  GameManager* gm = GameManager::Instance();
  ASSERT_EQ(LevelManager::Instance()->CurrentSavePointIndex(), -1) << "before the start line";

  // Turned towards the pad's right edge, the player holds W and drives off it.
  car->Transport({14, 0, 0}, glm::quat(glm::radians(glm::vec3(0, 90, 0))));
  Input::BeginFrame();
  Input::InjectKey(KeyCode::W, true);
  ASSERT_TRUE(FramesUntil([&] { return gm->IsReSpawn(); }, 60 * 12)) << "the fall was never noticed";
  Input::BeginFrame();
  Input::InjectKey(KeyCode::W, false);
  Tap(KeyCode::E);
  EXPECT_EQ(Kit()->vehicle(), car) << "no getting out of a falling car: the driver would be lost with it";
  ASSERT_TRUE(FramesUntil([&] { return !gm->IsReSpawn(); }, 60 * 3));
  EXPECT_EQ(gm->AmountRespawn(), 4);
  EXPECT_LT(glm::distance(car->transform().position(), start), 0.5f) << "back where the level put it out";

  Seconds(3);
  EXPECT_TRUE(car->isGrounded()) << "on solid ground";
  EXPECT_GT(car->transform().position().y, -0.3f);
  EXPECT_FALSE(gm->IsReSpawn());
  EXPECT_EQ(gm->AmountRespawn(), 4) << "no second fall";
  EXPECT_TRUE(car->canControl()) << "the player drives again";
}

TEST_F(ShippedLevelPlay, ADriverOnFootWhoFallsOffThePadIsPutBackOnIt) {
  Enter(0, 0);
  Drive();
  ASSERT_TRUE(Kit()->GetOut());
  Frames(2);
  GameObject* driver = Driver();
  ASSERT_TRUE(driver->CompareTag("Player")) << "on foot the driver is the player";
  GameManager* gm = GameManager::Instance();
  const glm::vec3 start = StartOf(Kit())->position;

  // A step past the pad's edge.
  glm::vec3 edge(-23.5f, 0.2f, 0);
  driver->transform().SetPosition(edge);
  driver->GetComponent<Rigidbody>()->SetPosition(edge);
  ASSERT_TRUE(FramesUntil([&] { return gm->IsReSpawn(); }, 60 * 12)) << "the fall was never noticed";
  ASSERT_TRUE(FramesUntil([&] { return !gm->IsReSpawn(); }, 60 * 3));
  EXPECT_LT(glm::distance(driver->transform().position(), start), 0.5f);
  Seconds(2);
  EXPECT_GT(driver->transform().position().y, -0.3f) << "standing on the pad";
  EXPECT_TRUE(driver->GetComponent<ThirdPersonCharacter>()->isGrounded());
  EXPECT_TRUE(driver->GetComponent<ThirdPersonCharacter>()->userControl);
  EXPECT_EQ(gm->AmountRespawn(), 4);
}

// ---- boost pads ------------------------------------------------------------------------------

// Every catalogue car driven over every shipped pad sets it off.
TEST_F(ShippedLevelPlay, EveryCatalogueCarSetsOffEveryShippedBoostPad) {
  RegisterVehicleTemplates();
  int checked = 0;
  for (const std::string& scene : LevelLoader::ShippedLevels()) {
    if (LevelLoader::Load(scene).boostPads.empty()) continue;
    SceneManager::LoadScene(scene, LoadSceneMode::Single);
    Frames(2);
    auto pads = GameObject::FindObjectsOfType<BoostSpeedController>();
    ASSERT_FALSE(pads.empty()) << scene;
    for (BoostSpeedController* pad : pads) {
      for (const auto& item : GameDataManager::Instance()->GetCarData().itemDatas) {
        GameObject* go = Resources::Instantiate(CarsManager::CarTemplatePath(item.id));
        ASSERT_NE(go, nullptr);
        go->SetTag("Player");
        auto* car = go->GetComponent<CarController>();
        car->externalInput = true;
        Transform& p = pad->transform();
        car->Transport(p.position() - p.forward() * 14.0f - glm::vec3(0, 0.02f, 0), p.rotation());
        Frames(2);
        const int before = pad->timesFired();
        car->SetThrottleInput(0.7f);
        bool past = FramesUntil([&] {
          return pad->timesFired() > before || glm::dot(car->transform().position() - p.position(), p.forward()) > 6;
        }, 60 * 6);
        EXPECT_TRUE(past) << scene << " car " << item.id << " never reached the pad";
        EXPECT_GT(pad->timesFired(), before) << scene << " " << pad->gameObject()->name() << ": car " << item.id;
        GameObject::Destroy(go);
        Frames(1);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0);
}

// ---- try cars and the empty car --------------------------------------------------------------------

TEST_F(ShippedLevelPlay, ATryCarIsEnteredOnlyOnceItsAdHasPaid) {
  GameObject* hudGo = GameObject::Create("RecordingHud");
  auto* hud = hudGo->AddComponent<RecordingHud>();
  GameObject::DontDestroyOnLoad(hudGo);
  std::vector<AdResult> asked;
  GameplayServices::showVideoReward = [&](AdResult onResult, const std::string& placement, const std::string&) {
    EXPECT_EQ(placement, "TryCar");
    asked.push_back(std::move(onResult));
  };
  Enter(0, 0);
  Drive();
  ASSERT_TRUE(Kit()->GetOut());
  Frames(2);
  CarsManager* lot = CarsManager::instance();
  ASSERT_FALSE(lot->tryCars.empty()) << "a fresh profile has locked cars to try";
  GameObject* tryGo = lot->tryCars.front().get();
  const int id = tryGo->GetComponent<ItemIdentifier>()->id;
  auto* tryCar = tryGo->GetComponent<CarController>();
  EXPECT_EQ(lot->NearTryCarId(), -1);

  // The driver walks up beside the try car: the HUD offers it.
  GameObject* driver = Driver();
  glm::vec3 beside = tryGo->transform().position() - tryGo->transform().right() * 2.2f + glm::vec3(0, 0.1f, 0);
  driver->transform().SetPosition(beside);
  driver->GetComponent<Rigidbody>()->SetPosition(beside);
  Frames(3);
  EXPECT_EQ(lot->NearTryCarId(), id);
  ASSERT_FALSE(hud->tryCar.empty());
  EXPECT_TRUE(hud->tryCar.back());

  Tap(KeyCode::E);
  EXPECT_FALSE(Kit()->isDriving()) << "E does not get into a car nobody has paid for";
  EXPECT_FALSE(tryGo->CompareTag("Player"));

  lot->TryCar(id);
  ASSERT_EQ(asked.size(), 1u);
  asked[0](AdEvent::ShowFailed, AdType::Reward);
  Frames(1);
  EXPECT_FALSE(Kit()->isDriving()) << "an ad that did not pay seats nobody";

  lot->TryCar(id);
  ASSERT_EQ(asked.size(), 2u);
  asked[1](AdEvent::ShowSuccess, AdType::Reward);
  Frames(1);
  EXPECT_EQ(Kit()->vehicle(), tryCar);
  EXPECT_TRUE(tryGo->CompareTag("Player"));
  EXPECT_FALSE(driver->CompareTag("Player"));
  EXPECT_TRUE(lot->IsCarPlayable(id));
  EXPECT_FALSE(hud->tryCar.back()) << "the offer goes once the driver sits in it";

  // Paid for, it is a car like the others: out and back in with E.
  Tap(KeyCode::E);
  EXPECT_FALSE(Kit()->isDriving());
  Tap(KeyCode::E);
  EXPECT_EQ(Kit()->vehicle(), tryCar);
}

TEST_F(ShippedLevelPlay, ACarLeftEmptyIsNoLongerThePlayerAndTheStartLineIgnoresIt) {
  Enter(0, 0);
  CarController* car = Drive();
  Tap(KeyCode::E);
  ASSERT_FALSE(Kit()->isDriving());
  EXPECT_FALSE(car->gameObject()->CompareTag("Player"));
  EXPECT_TRUE(Driver()->CompareTag("Player"));
  EXPECT_EQ(GameManager::Instance()->ActivePlayerCar(), nullptr);

  // The empty car rolls over the start line: save point 0 does not count it.
  const LevelFile file = LevelLoader::Load("SS0_LV0");
  glm::vec3 line = file.savePoints.front().position;
  car->Transport(line - glm::vec3(0, 0, 6), glm::quat(1, 0, 0, 0));
  car->rigidbody()->SetVelocity({0, 0, 10});
  Seconds(1.5f);
  ASSERT_GT(car->transform().position().z, line.z + 2) << "it did cross the line";
  EXPECT_EQ(LevelManager::Instance()->CurrentSavePointIndex(), -1);
}

TEST_F(ShippedLevelPlay, AnEmptyCarThatFallsOffComesBackToTheLotAtNoCost) {
  Enter(0, 0);
  CarController* car = Drive();
  Tap(KeyCode::E);
  ASSERT_FALSE(Kit()->isDriving());
  const glm::vec3 start = StartOf(car)->position;
  // Pushed off the pad's edge, nobody inside.
  car->Transport({21, 0, 10}, glm::quat(glm::radians(glm::vec3(0, 90, 0))));
  car->rigidbody()->SetVelocity({8, 0, 0});
  ASSERT_TRUE(FramesUntil([&] { return glm::distance(car->transform().position(), start) < 0.5f; }, 60 * 12))
      << "the car was lost off the level";
  Seconds(2);
  EXPECT_TRUE(car->isGrounded());
  EXPECT_EQ(GameManager::Instance()->AmountRespawn(), 5) << "no respawn spent on an empty car";
  EXPECT_FALSE(GameManager::Instance()->IsReSpawn());
  Tap(KeyCode::E);  // the driver got out at the lot, where the car stands again
  EXPECT_EQ(Kit()->vehicle(), car);
}

// ---- level cameras --------------------------------------------------------------------------

class LevelCameraPlay : public ShippedLevelPlay {
 protected:
  // The first camera zone of SS0_LV0 (its jump) and the car seated, state Play.
  void SetUp() override {
    ShippedLevelPlay::SetUp();
    Enter(0, 0);
    car = Drive();
    zone = GameObject::FindObjectsOfType<ActiveCameraController>().front();
    container = zone->virtualCameraContainer.get();
    ASSERT_FALSE(container->activeSelf());
  }
  // Puts the car on the approach just short of the zone's entry and lets it run in.
  void RunIntoZone() {
    Transform& e = zone->transform();
    car->Transport(e.position() - e.forward() * 6.0f, e.rotation());
    car->rigidbody()->SetVelocity(e.forward() * 20.0f);
    ASSERT_TRUE(FramesUntil([&] { return container->activeSelf(); }, 60)) << "the level camera never took over";
  }
  static VirtualCamera* Live() { return CameraBrain::main() ? CameraBrain::main()->ActiveVirtualCamera() : nullptr; }

  CarController* car = nullptr;
  ActiveCameraController* zone = nullptr;
  GameObject* container = nullptr;
};

TEST_F(LevelCameraPlay, ACarThatFliesOverTheExitLetsTheLevelCameraGo) {
  RunIntoZone();
  VirtualCamera* levelCam = container->GetComponentInChildren<VirtualCamera>(true);
  EXPECT_EQ(Live(), levelCam);
  // Launched high over the landing deck and the exit trigger, it comes down far beyond it.
  car->rigidbody()->SetVelocity(zone->transform().forward() * 42.0f + glm::vec3(0, 16, 0));
  GameObject* exit = zone->exitZone.get();
  ASSERT_NE(exit, nullptr);
  ASSERT_TRUE(FramesUntil([&] {
    return glm::dot(car->transform().position() - exit->transform().position(), exit->transform().forward()) > 10;
  }, 60 * 6));
  Frames(2);
  EXPECT_FALSE(container->activeSelf()) << "released once the car is past the exit";
  EXPECT_NE(Live(), levelCam);
}

TEST_F(LevelCameraPlay, AFallInsideTheZoneEndsWithTheDrivingCameraAfterTheRespawn) {
  RunIntoZone();
  GameManager* gm = GameManager::Instance();
  // Into the gap: stopped dead over it, the car drops.
  car->Transport(zone->transform().position() + zone->transform().forward() * 11.0f + glm::vec3(0, -3, 0),
                 zone->transform().rotation());
  ASSERT_TRUE(FramesUntil([&] { return gm->IsReSpawn(); }, 60 * 12));
  ASSERT_TRUE(FramesUntil([&] { return !gm->IsReSpawn(); }, 60 * 3));
  Frames(2);
  EXPECT_FALSE(container->activeSelf());
  VirtualCamera* levelCam = container->GetComponentInChildren<VirtualCamera>(true);
  EXPECT_NE(Live(), levelCam);
  // Respawned inside the zone (a save point may stand in one), the camera stays let go too.
  zone->Release();
  RunIntoZone();
  gm->OnRespawn();
  EXPECT_FALSE(container->activeSelf()) << "every respawn lets the level camera go";
}

}  // namespace
