// The HUD's get-in, try-car and get-out buttons on the shipped first level: on foot beside one of
// the player's cars the get-in button shows and gets the driver in (so does Enter); in the car
// get-out shows until the start line and gets the driver out; beside a try car still locked
// behind its ad only the try-car button helps, and it asks for the "TryCar" video.
#include <string>
#include <vector>

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/hud/HudTestInput.h"
#include "gameplay/hud/UIGamePlayManager.h"
#include "gameplay/level/LevelRunSupport.h"
#include "gameplay/vehicles/CarsManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "platform/core/Localization.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleEnterExit.h"

namespace {

class VehicleButtonsTest : public LevelRunTest {
 protected:
  GameObject* driver = nullptr;
  VehicleEnterExit* kit = nullptr;
  UIGamePlayManager* hud = nullptr;

  void SetUp() override {
    LevelRunTest::SetUp();
    Localization::Load();
  }
  void TearDown() override {
    GameplayServices::Reset();
    Input::Reset();
    LevelRunTest::TearDown();
  }
  // The level up and the first driver chosen, standing `offset` from `car`.
  void StandBeside(GameObject* car, glm::vec3 offset) {
    glm::vec3 at = car->transform().position() + offset;
    driver->transform().SetPosition(at);
    if (auto* rb = driver->GetComponent<Rigidbody>()) rb->SetPosition(at);
    Frames(2);
  }
  void ChooseDriver() {
    EnterLevel(0, 0);
    ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }, 120));
    Frames(2);
    hud = UIGamePlayManager::Instance();
    ASSERT_NE(hud, nullptr);
    driver = CharactersManager::instance()->GetCharacter(0);
    ASSERT_NE(driver, nullptr);
    hud->ActivePlayer(driver);
    GameStateManager::Play();
    kit = driver->GetComponent<VehicleEnterExit>();
    ASSERT_NE(kit, nullptr);
  }
  static bool Showing(const Ref<Button>& b) { return b && b->gameObject()->activeInHierarchy(); }
};

TEST_F(VehicleButtonsTest, BesideACarGetInGetsTheDriverInAndGetOutBackOut) {
  ChooseDriver();
  GameObject* car = CarsManager::instance()->playableCars.front().get();
  StandBeside(car, {-2, 0, 0});
  ASSERT_TRUE(Showing(hud->getInVehicle));
  EXPECT_FALSE(Showing(hud->tryCar));
  EXPECT_FALSE(Showing(hud->getOutVehicle));
  EXPECT_TRUE(hud->getInVehicle->Click());
  Frames(1);
  ASSERT_TRUE(kit->isDriving());
  EXPECT_EQ(kit->vehicle(), car->GetComponent<CarController>());
  EXPECT_FALSE(hud->isCharacterControl());
  EXPECT_FALSE(Showing(hud->getInVehicle));
  ASSERT_TRUE(Showing(hud->getOutVehicle));
  EXPECT_TRUE(hud->uiControlCar->activeSelf());
  EXPECT_TRUE(hud->getOutVehicle->Click());
  Frames(2);
  EXPECT_FALSE(kit->isDriving());
  EXPECT_TRUE(hud->uiControlCharacter->activeSelf());
  EXPECT_TRUE(Showing(hud->getInVehicle)) << "still beside the car";
}

TEST_F(VehicleButtonsTest, EnterPressesTheButtonThatShows) {
  ChooseDriver();
  StandBeside(CarsManager::instance()->playableCars.front().get(), {-2, 0, 0});
  ASSERT_TRUE(Showing(hud->getInVehicle));
  hudtest::Press(KeyCode::Return);
  EXPECT_TRUE(kit->isDriving());
  hudtest::Press(KeyCode::Return);
  EXPECT_FALSE(kit->isDriving()) << "Enter again gets out while the button shows";
}

TEST_F(VehicleButtonsTest, FarFromEveryCarNoVehicleButtonShows) {
  ChooseDriver();
  StandBeside(CarsManager::instance()->playableCars.front().get(), {0, 0, 30});
  EXPECT_FALSE(Showing(hud->getInVehicle));
  EXPECT_FALSE(Showing(hud->tryCar));
  EXPECT_FALSE(Showing(hud->getOutVehicle));
}

TEST_F(VehicleButtonsTest, BesideALockedTryCarOnlyTheTryButtonHelpsAndItAsksForTheVideo) {
  std::vector<std::string> placements;
  GameplayServices::showVideoReward = [&](AdResult, const std::string& placement, const std::string&) {
    placements.push_back(placement);
  };
  ChooseDriver();
  CarsManager* lot = CarsManager::instance();
  ASSERT_FALSE(lot->tryCars.empty()) << "a fresh profile has locked cars to try";
  StandBeside(lot->tryCars.front().get(), {-2, 0, 0});
  EXPECT_FALSE(Showing(hud->getInVehicle)) << "a try car is not entered without its ad";
  hud->SetTryCarActive(true);  // the lot offers it
  ASSERT_TRUE(Showing(hud->tryCar));
  EXPECT_TRUE(hud->tryCar->Click());
  EXPECT_EQ(placements, std::vector<std::string>{"TryCar"});
  EXPECT_FALSE(kit->isDriving()) << "nothing until the video has paid";
}

}  // namespace
