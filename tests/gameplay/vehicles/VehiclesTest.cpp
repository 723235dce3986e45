/*
 * Exercises the car lot, the drivers, paint and wheels, the driving helpers and the garage camera
 * through real components on the flat ground of the base fixture. A test typically prepares the
 * profile or catalogue first, then creates managers or cars, then runs frames so their updates
 * act, and only then reads the result. That order matters, because the managers pick up their
 * slots, seed and unlocked items while frames run. Physics tests also let a car settle for a
 * second or more before measuring it.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/AdsEnums.h"
#include "Base/GameStateManager.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/vehicles/CameraControllers.h"
#include "gameplay/vehicles/CarParts.h"
#include "gameplay/vehicles/CarsManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "gameplay/vehicles/ItemIdentifier.h"
#include "gameplay/vehicles/VehicleTemplates.h"
#include "platform/camera/CarChaseCamera.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Storage.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleEnterExit.h"
#include "platform/vehicle/WheelCollider.h"
#include "gameplay/vehicles/VehicleSceneTest.h"
#include "support/EngineTest.h"

using namespace Base::Tallowin;

namespace {

// The helpers share one convention: lot slots stand 10 units apart along x, so a car's position
// tells which slot it was given.
class VehiclesTest : public VehicleSceneTest {
 protected:
  // Keeps the first `count` cars of the catalogue, unlocking those in `unlocked`.
  void UseCars(std::size_t count, const std::set<int>& unlocked) {
    // Works on a copy, so shortening the list leaves the loaded car data whole.
    auto cars = std::make_shared<CarGameData>(*data->carDatas);
    // The minimum stops resize from growing the list with blank cars when count exceeds the
    // catalogue.
    cars->itemDatas.resize(std::min(count, cars->itemDatas.size()));
    // Only the car list is replaced; the other parts go back in unchanged, because SetCatalog
    // takes the catalogue as a whole.
    Catalog c{cars, data->charDatas, data->levelRampDatas, data->rampDatas, data->modeDatas, data->jumpModeDatas,
              data->wheelDatas, data->carTuning};
    data->SetCatalog(c);
    // Runs after SetCatalog so the profile is handed items of the catalogue now in use. It only
    // adds unlocks: a car the profile already has unlocked stays so, even if its id is not in the
    // set.
    for (const auto& item : data->GetCarData().itemDatas)
      if (unlocked.count(item.id) && !user->IsItemUnlocked(&item)) user->SetUserItemUnlock(&item);
  }
  // Seed and slots are filled in after AddComponent, so callers must run a frame before they read
  // the lot's car lists.
  CarsManager* Lot(int slots, unsigned seed = 7) {
    GameObject* go = GameObject::Create("Cars");
    auto* m = go->AddComponent<CarsManager>();
    m->seed = seed;
    for (int i = 0; i < slots; ++i) {
      GameObject* slot = GameObject::Create("slot" + std::to_string(i));
      // The ground's top is at y = 0, so slots sit just above it. Slot 3, for example, is at x =
      // 30.
      slot->transform().SetPosition({10.0f * static_cast<float>(i), 0.1f, 0});
      m->carSlots.push_back(slot);
    }
    return m;
  }
  static int IdOf(GameObject* go) { return go->GetComponent<ItemIdentifier>()->id; }
  // Undoes the spacing used by Lot. Rounding absorbs small shifts while a car settles: x = 29.8
  // gives 2.98, which is slot 3.
  static int SlotOf(GameObject* go) { return static_cast<int>(std::lround(go->transform().position().x / 10.0f)); }
  static bool Marked(GameObject* go) { return go->GetComponent<CarAdsController>()->shown(); }
};

// ---- the car lot ----------------------------------------------------------------------------

TEST_F(VehiclesTest, TwoRandomLockedCarsTakeTheFourthAndFifthSlots) {
  // Three locked cars for two try places, so one locked car has to be left out of the lot.
  UseCars(8, {0, 1, 3, 5, 7});  // locked: 2, 4, 6
  CarsManager* lot = Lot(8);
  Frames(1);
  ASSERT_EQ(lot->tryCars.size(), 2u);
  std::set<int> tryIds;
  for (auto& car : lot->tryCars) {
    tryIds.insert(IdOf(car.get()));
    EXPECT_TRUE(Marked(car.get())) << "try cars show the ad marker";
  }
  EXPECT_EQ(tryIds.size(), 2u);
  for (int id : tryIds) EXPECT_TRUE(id == 2 || id == 4 || id == 6);
  // Slot numbers count from zero, so 3 and 4 are the fourth and fifth. Comparing vectors also
  // fixes which try car stands where.
  std::vector<int> trySlots = {SlotOf(lot->tryCars[0].get()), SlotOf(lot->tryCars[1].get())};
  EXPECT_EQ(trySlots, (std::vector<int>{3, 4}));

  std::vector<int> ids, slots;
  for (auto& car : lot->playableCars) {
    ids.push_back(IdOf(car.get()));
    slots.push_back(SlotOf(car.get()));
    EXPECT_FALSE(Marked(car.get()));
  }
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 3, 5, 7})) << "catalogue order";
  // Five playable cars fill 0, 1 and 2, step over the try cars on 3 and 4, and go on at 5 and 6.
  // Slot 7 stays empty.
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 5, 6})) << "the other slots close up";
  // Lists every locked car, including the one that did not become a try car.
  EXPECT_EQ(lot->idCarsNotUnlocked, (std::vector<int>{2, 4, 6}));
  EXPECT_TRUE(lot->IsCarPlayable(5));
  EXPECT_FALSE(lot->IsCarPlayable(*tryIds.begin()));
}

TEST_F(VehiclesTest, TheTryPairChangesWithTheShuffle) {
  UseCars(8, {0});
  // A set of sets ignores the order within a pair, so {2, 4} and {4, 2} count once. Seven locked
  // cars would allow 7 * 6 / 2 = 21 pairs.
  std::set<std::set<int>> pairs;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    CarsManager* lot = Lot(8, seed);
    Frames(1);
    std::set<int> ids;
    for (auto& car : lot->tryCars) ids.insert(IdOf(car.get()));
    pairs.insert(ids);
    GameObject::Destroy(lot->gameObject());
    Frames(1);
  }
  // Twelve seeds may repeat a pair, so the test asks for at least four different ones rather than
  // twelve.
  EXPECT_GT(pairs.size(), 3u);
}

TEST_F(VehiclesTest, WithNoLockedCarsThereAreNoTryCarsAndTheSlotsFillFromTheFirst) {
  UseCars(4, {0, 1, 2, 3});
  // More slots than cars: with no try cars, slot 3 is not held back and goes to the fourth car,
  // while 4 and 5 stay empty.
  CarsManager* lot = Lot(6);
  Frames(1);
  EXPECT_TRUE(lot->tryCars.empty());
  std::vector<int> slots;
  for (auto& car : lot->playableCars) slots.push_back(SlotOf(car.get()));
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(VehiclesTest, TryCarAfterAWatchedAdMakesTheCarPlayableAndSeatsTheDriver) {
  UseCars(4, {0, 1});
  CarsManager* lot = Lot(6);
  auto* chars = GameObject::Create("Chars")->AddComponent<CharactersManager>();
  GameObject* slot = GameObject::Create("charSlot");
  slot->transform().SetPosition({0, 0.05f, 8});
  chars->characterSlots.push_back(slot);
  // The fake ad below captures this by reference, so changing it between TryCar calls changes the
  // next ad's outcome. The fake answers at once, which is why results are checked without running
  // a frame.
  AdEvent answer = AdEvent::ShowSuccess;
  std::vector<std::string> asked;
  GameplayServices::showVideoReward = [&](AdResult done, const std::string& placement, const std::string& item) {
    asked.push_back(placement + "/" + item);
    done(answer, AdType::Reward);
  };
  Frames(1);
  ASSERT_EQ(lot->tryCars.size(), 2u);
  // The driver must be chosen before the reward arrives, as this is the character expected in the
  // seat afterwards.
  chars->selectedCharacter = chars->GetCharacter(0);
  ASSERT_TRUE(chars->selectedCharacter);
  GameObject* tryCar = lot->tryCars[0].get();
  int id = IdOf(tryCar);

  answer = AdEvent::ShowFailed;
  lot->TryCar(id);
  EXPECT_FALSE(lot->IsCarPlayable(id)) << "no reward without a watched ad";
  EXPECT_TRUE(Marked(tryCar));

  answer = AdEvent::ShowSuccess;
  // The ad would succeed here, so only the unknown id can keep the count at two, the unlocked cars
  // 0 and 1.
  lot->TryCar(99);  // not a try car
  EXPECT_EQ(lot->playableCars.size(), 2u);
  EXPECT_TRUE(Marked(tryCar));

  // The same car that was refused after the failed ad is now granted: the marker goes, the driver
  // is seated and the car carries the player tag.
  lot->TryCar(id);
  EXPECT_EQ(asked.back(), "TryCar/default");
  EXPECT_TRUE(lot->IsCarPlayable(id));
  EXPECT_FALSE(Marked(tryCar));
  auto* kit = chars->selectedCharacter->GetComponent<VehicleEnterExit>();
  EXPECT_EQ(kit->vehicle(), tryCar->GetComponent<CarController>());
  EXPECT_EQ(tryCar->tag(), "Player");
}

TEST_F(VehiclesTest, SpecialCityPutsTheSelectedDriverInTheSelectedCar) {
  // The selection goes into the profile before either manager exists, so both find it when their
  // first frame runs.
  user->SetCurrentCar(0);
  user->SetCurrentCharacter(1);
  auto* cars = GameObject::Create("Cars")->AddComponent<CarsSpecialCityManager>();
  for (int i = 0; i < 3; ++i) {
    GameObject* s = GameObject::Create("slot");
    s->transform().SetPosition({20.0f * static_cast<float>(i), 0.1f, 0});
    cars->carSlots.push_back(s);
  }
  auto* chars = GameObject::Create("Chars")->AddComponent<CharacterSpecialCityManager>();
  chars->characterSlots.push_back(GameObject::Create("charSlot"));
  Frames(2);
  ASSERT_TRUE(cars->currentCar);
  EXPECT_EQ(IdOf(cars->currentCar.get()), 0);
  // Which of the three slots is used is left open; the spawn position only has to be one of them.
  EXPECT_NE(std::find(cars->carSlots.begin(), cars->carSlots.end(), cars->carSpawnPosition), cars->carSlots.end());
  ASSERT_TRUE(chars->selectedCharacter);
  EXPECT_EQ(chars->selectedCharacter->name(), "char_1");
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  auto* kit = chars->selectedCharacter->GetComponent<VehicleEnterExit>();
  EXPECT_EQ(kit->vehicle(), cars->currentCar->GetComponent<CarController>());
}

TEST_F(VehiclesTest, UnlockedDriversStandOnTheSlotsInCatalogueOrder) {
  auto* chars = GameObject::Create("Chars")->AddComponent<CharactersManager>();
  for (int i = 0; i < 8; ++i) {
    GameObject* s = GameObject::Create("slot");
    s->transform().SetPosition({2.0f * static_cast<float>(i), 0.05f, 0});
    chars->characterSlots.push_back(s);
  }
  Frames(1);
  // Expected ids are worked out from the profile, so the test does not depend on which drivers
  // start unlocked. The check for an empty list keeps it from passing with nothing to compare.
  std::vector<int> expected;
  for (const auto& item : data->GetCharData().itemDatas)
    if (user->IsItemUnlocked(&item)) expected.push_back(item.id);
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(chars->playableCharacters.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    GameObject* c = chars->GetCharacter(static_cast<int>(k));
    EXPECT_EQ(IdOf(c), expected[k]);
    // Slots are 2 units apart, so a tolerance of 0.3 allows for settling but cannot accept a
    // neighbouring slot.
    EXPECT_NEAR(c->transform().position().x, 2.0f * static_cast<float>(k), 0.3f);
    EXPECT_FALSE(c->GetComponent<VehicleEnterExit>()->enabled()) << "idle until chosen";
  }
  // The argument is a position in the playable list, not a catalogue id; out of range on either
  // side gives null.
  EXPECT_EQ(chars->GetCharacter(-1), nullptr);
  EXPECT_EQ(chars->GetCharacter(99), nullptr);
}

// ---- paint and wheels -------------------------------------------------------------------------

TEST_F(VehiclesTest, HtmlColoursParseOnlyInTheirExactForm) {
  // Accepted is a hash and exactly six hex digits in either case. Eight digits fail too, so there
  // is no form with alpha.
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"#FF0000", true}, {"#ff00aa", true}, {"#123456", true}, {"FF0000", false},
               {"#FF00", false},  {"#GG0000", false}, {"#FF000000", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(ParseHtmlColor(c.text).has_value(), c.ok) << c.text;
  auto v = ParseHtmlColor("#FF8000");
  ASSERT_TRUE(v);
  EXPECT_NEAR(v->g, 128 / 255.0f, 1e-4f);
  // Channels are rounded and alpha is dropped: 0.5 * 255 = 127.5 becomes 128, which is 80 in hex.
  EXPECT_EQ(ToHexRGB({1, 0.5f, 0, 0.3f}), "FF8000");
}

TEST_F(VehiclesTest, PaintIsStoredAsHexAndComesBackOnTheNextCar) {
  GameObject* car = Resources::Instantiate("Car/car_0");
  auto* paint = car->GetComponent<CarColorController>();
  // Read before saving, so the last check can show that the second car does not simply wear the
  // template paint.
  glm::vec4 stock = paint->GetCarColor();
  paint->SaveUserColor({0.0f, 1.0f, 0.2f, 0.5f});
  // 0.2 * 255 = 51, which is 33 in hex. The alpha of 0.5 is not stored.
  EXPECT_EQ(user->GetCarColor(data->GetItemData(ItemType::Car, 0)), "#00FF33");
  GameObject* again = Resources::Instantiate("Car/car_0");
  glm::vec4 c = again->GetComponent<CarColorController>()->GetCarColor();
  EXPECT_NEAR(c.g, 1.0f, 1e-4f);
  EXPECT_NEAR(c.b, 0.2f, 0.01f);
  EXPECT_NE(c, stock);
}

TEST_F(VehiclesTest, AnUnreadableStoredColourKeepsTheTemplatePaint) {
  const auto* item = data->GetItemData(ItemType::Car, 0);
  user->SetCarColor(item, "nonsense");
  // Gives the template paint to compare with, since the instantiated car has to fall back to it
  // when the stored text does not parse.
  glm::vec4 stock = BuildCatalogCar(0)->GetComponent<CarColorController>()->GetCarColor();
  GameObject* car = Resources::Instantiate("Car/car_0");
  EXPECT_EQ(car->GetComponent<CarColorController>()->GetCarColor(), stock);
}

TEST_F(VehiclesTest, StoredWheelsFitAnUnlockedCarButALockedCarAlwaysGetsWheelZero) {
  UseCars(9, {0});
  user->SetCarWheel(0, 5);
  GameObject* mine = Resources::Instantiate("Car/car_0");
  auto* wheels = mine->GetComponent<CarWheelChangeController>();
  // GetUserWheel gives the stored choice and currentWheel the fitted one; for an unlocked car both
  // must agree.
  EXPECT_EQ(wheels->GetUserWheel(), 5);
  EXPECT_EQ(wheels->currentWheel(), 5);
  float radius5 = data->GetWheelTuning(5)->radius;
  // Fitting a wheel must reach the physics as well: every collider takes the radius from the
  // wheel's tuning.
  for (WheelCollider* w : mine->GetComponent<CarController>()->wheels()) EXPECT_FLOAT_EQ(w->radius, radius5);

  GameObject* locked = Resources::Instantiate("Car/car_3");
  EXPECT_EQ(locked->GetComponent<CarWheelChangeController>()->currentWheel(), 0);
}

TEST_F(VehiclesTest, FittingBiggerWheelsLiftsTheParkedCar) {
  GameObject* car = Resources::Instantiate("Car/car_0");
  car->transform().SetPosition({0, 0.05f, 0});
  // The suspension needs time to settle, both here and after the change; otherwise its movement
  // would be measured as lift.
  Seconds(1.5f);
  float before = car->transform().position().y;
  auto* wheels = car->GetComponent<CarWheelChangeController>();
  wheels->SetWheels(5);
  Seconds(1.5f);
  // A bigger radius raises the axle, and the body with it, by the difference. This takes the car
  // to start on wheel 0.
  float lift = data->GetWheelTuning(5)->radius - data->GetWheelTuning(0)->radius;
  EXPECT_NEAR(car->transform().position().y - before, lift, 0.03f);
  EXPECT_TRUE(car->GetComponent<CarController>()->allWheelsGrounded());
}

// ---- driving helpers --------------------------------------------------------------------------

TEST_F(VehiclesTest, EveryCatalogueCarRestsOnItsWheelsAndDrives) {
  for (const auto& item : data->GetCarData().itemDatas) {
    SCOPED_TRACE("car " + std::to_string(item.id));
    GameObject* car = BuildCatalogCar(item.id);
    // Each car has its own lane, 30 units from the next. The ground reaches 1000 units from the
    // origin, so z = -400 leaves 1400 towards +z.
    car->transform().SetPosition({30.0f * static_cast<float>(item.id), 0.05f, -400});
    auto* c = car->GetComponent<CarController>();
    Seconds(1.5f);
    EXPECT_TRUE(c->allWheelsGrounded());
    EXPECT_NEAR(car->transform().position().y, 0, 0.1f);
    EXPECT_LT(c->speed(), 0.5f) << "a parked car holds still";
    c->SetThrottleInput(1);
    Seconds(5);
    EXPECT_GT(c->speed(), 60);
    // An up.y of 0.98 is a tilt of about 11 degrees, so a car that rolls over or rears up fails.
    EXPECT_GT(car->transform().up().y, 0.98f);
    GameObject::Destroy(car);
    Frames(1);
  }
}

TEST_F(VehiclesTest, WindShowsOnFullBoostHidesOnNoneAndHoldsInBetween) {
  GameObject* car = Resources::Instantiate("Car/car_0");
  auto* c = car->GetComponent<CarController>();
  GameObject* wind = car->GetComponent<WindVfxController>()->windVfx.get();
  struct Step {
    float boost;
    bool shown;
  } steps[] = {{0.5f, false}, {1, true}, {0.5f, true}, {0, false}, {0.5f, false}};
  // The order matters, as each step starts from the state the last one left. A boost of 0.5
  // appears three times: hidden at first, still shown after 1, still hidden after 0.
  for (const Step& s : steps) {
    c->SetBoostInput(s.boost);
    Frames(2);
    EXPECT_EQ(wind->activeSelf(), s.shown) << "boost " << s.boost;
  }
}

TEST_F(VehiclesTest, NitroRaisesTopSpeedAndTorqueWhileBoostingAndWidensTheCamera) {
  GameObject* car = Resources::Instantiate("Car/car_1");
  auto* c = car->GetComponent<CarController>();
  auto* chase = GameObject::Create("cam")->AddComponent<CarChaseCamera>();
  chase->SetCar(c);
  Frames(1);
  const auto* tuning = data->GetCarTuning(1);
  c->SetBoostInput(1);
  Frames(2);
  // Boosting adds 30 to the tuned top speed and triples the tuned torque. After release both must
  // equal the tuning exactly, so nothing of the boost may remain.
  EXPECT_FLOAT_EQ(c->maxSpeed, tuning->topSpeed + 30);
  EXPECT_FLOAT_EQ(c->engineTorque, tuning->engineTorque * 3);
  EXPECT_TRUE(chase->colorFringe());
  c->SetBoostInput(0);
  Frames(2);
  EXPECT_FLOAT_EQ(c->maxSpeed, tuning->topSpeed);
  EXPECT_FLOAT_EQ(c->engineTorque, tuning->engineTorque);
  EXPECT_FALSE(chase->colorFringe());
}

TEST_F(VehiclesTest, InTheAirTheCentreOfMassMovesForwardAndComesBackOnLanding) {
  GameObject* car = Resources::Instantiate("Car/car_0");
  car->transform().SetPosition({0, 0.05f, 0});
  auto* c = car->GetComponent<CarController>();
  auto* com = car->GetComponent<CarCOMController>();
  Seconds(1);
  glm::vec3 rest = com->carCOM->transform().localPosition();
  EXPECT_EQ(rest, com->originCOMPosition);
  c->Transport({0, 8, 0}, glm::quat(1, 0, 0, 0));
  // Long enough for the car to count as airborne but far too short to fall 8 units; the assertion
  // below confirms it.
  Frames(6);
  ASSERT_FALSE(c->isGrounded());
  EXPECT_FLOAT_EQ(com->carCOM->transform().localPosition().z, CarCOMController::kAirCOMForward);
  EXPECT_NEAR(car->GetComponent<Rigidbody>()->centerOfMass().z, CarCOMController::kAirCOMForward, 1e-4f)
      << "the body follows the marker";
  // Covers the fall and the settling, after which the marker must be back at exactly its resting
  // place.
  Seconds(3);
  EXPECT_TRUE(c->allWheelsGrounded());
  EXPECT_EQ(com->carCOM->transform().localPosition(), rest);
  EXPECT_GT(car->transform().up().y, 0.99f);
}

TEST_F(VehiclesTest, ACoastingCarGetsALightBrakeAndADrivenOneDoesNot) {
  GameObject* car = Resources::Instantiate("Car/car_0");
  auto* c = car->GetComponent<CarController>();
  c->SetThrottleInput(1);
  Seconds(2);
  EXPECT_EQ(c->brakeInput(), 0) << "throttle held: no brake";
  c->SetThrottleInput(0);
  // One frame after the throttle is released is enough for the coast brake to be applied.
  Frames(1);
  EXPECT_FLOAT_EQ(c->brakeInput(), CarBrake::kCoastBrake);
  float speed = c->speed();
  Seconds(3);
  EXPECT_LT(c->speed(), speed) << "coasting slows it down";
  EXPECT_GE(c->forwardSpeed(), -0.1f) << "the light brake never reverses";
}

TEST_F(VehiclesTest, TheShadowFollowsTheGroundOutsideTheMenu) {
  GameObject* car = Resources::Instantiate("Car/car_0");
  car->transform().SetPosition({0, 0.05f, 0});
  auto* c = car->GetComponent<CarController>();
  GameObject* shadow = car->GetComponent<CarShadowController>()->shadow.get();
  GameStateManager::Play();
  Seconds(1);
  EXPECT_TRUE(shadow->activeSelf());
  // Lifting the car hides the shadow before the menu opens. Only then does landing in the menu
  // prove anything: in play the shadow would return, here it must stay hidden.
  c->Transport({0, 10, 0}, glm::quat(1, 0, 0, 0));
  Frames(3);
  EXPECT_FALSE(shadow->activeSelf());
  GameStateManager::Main(true);
  Seconds(2);
  EXPECT_TRUE(c->isGrounded());
  EXPECT_FALSE(shadow->activeSelf()) << "the menu leaves the shadow alone";
}

// ---- camera and animation wrappers -----------------------------------------------------------

TEST_F(VehiclesTest, GarageCameraStatesSwitchTheCameraAndPlaceTheFreeLookViews) {
  GameObject* rig = GameObject::Create("rig");
  // The rig has one camera per state name. The free look views below reuse two of those names
  // under a separate root, which is what the controller gets as garageCameraRoot.
  for (const char* name : {"Default", "Car", "Character", "Wheel", "FreeLockPaint"})
    GameObject::Create(name, &rig->transform())->AddComponent<VirtualCamera>();
  auto* sdc = rig->AddComponent<StateDrivenCamera>();
  GameObject* root = GameObject::Create("GarageCameras");
  auto* carLook = GameObject::Create("Car", &root->transform())->AddComponent<FreeLookCamera>();
  auto* paintLook = GameObject::Create("FreeLockPaint", &root->transform())->AddComponent<FreeLookCamera>();
  auto* anim = GameObject::Create("anim")->AddComponent<StateAnimationController>();
  anim->states = {"Default", "Car", "Character", "Wheel", "FreeLockPaint"};
  auto* ctl = GameObject::Create("ctl")->AddComponent<StateDrivenCameraController>();
  ctl->_animatorCM = anim;
  ctl->stateDrivenCamera = sdc;
  ctl->garageCameraRoot = root;
  Frames(1);
  ctl->ChangeState("Car");
  EXPECT_EQ(sdc->state(), "Car");
  EXPECT_NEAR(carLook->transform().position().x, -0.84f, 1e-4f);
  EXPECT_NEAR(carLook->transform().position().z, -6.2f, 1e-4f);
  ctl->ChangeState("FreeLockPaint");
  EXPECT_EQ(sdc->state(), "FreeLockPaint");
  glm::vec3 f = paintLook->transform().forward();
  // Heading measured from +z towards +x: forward (0, 0, 1) is 0 degrees and (1, 0, 0) is 90.
  EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 101, 0.1f);
  // Capture starts just before the unknown state, which must be logged and leave the current
  // camera in place. The text is matched letter for letter.
  LogCapture log;
  ctl->ChangeState("Nope");
  EXPECT_EQ(sdc->state(), "FreeLockPaint");
  EXPECT_TRUE(log.Contains("Can't not find Nope animation"));
}

}  // namespace
