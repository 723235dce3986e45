// The shipped car, driver and wheel models (made at build time) and the templates that wear
// them: every catalogue item has its model with the parts the game moves, the garage's paint and
// wheels land on the model, wheels turn and steer, drivers swing their limbs, and headless runs
// read no model and drive exactly the same.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Base/GameStateManager.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/vehicles/CarParts.h"
#include "gameplay/vehicles/CarShapes.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "gameplay/vehicles/VehicleSceneTest.h"
#include "gameplay/vehicles/VehicleTemplates.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/GltfModel.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/store/Storage.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/LimbSwing.h"
#include "platform/vehicle/ThirdPersonCharacter.h"
#include "platform/vehicle/WheelCollider.h"
#include "support/TempDir.h"

namespace {

// Checks the model files first and then the objects built from them. The first three tests walk
// the catalogue, read nodes, materials and bounds through ModelLibrary, and go on to the next item
// when a model does not load. The later ones build cars and drivers, run frames and inspect the
// renderers, wheel visuals and limb rotations. Headless mode, the content directory and the
// library's loaded models are shared between tests, so TearDown resets the first and the
// broken-model test puts back the other two.
class VehicleModelsTest : public VehicleSceneTest {
 protected:
  void TearDown() override {
    Application::SetHeadless(false);
    VehicleSceneTest::TearDown();
  }

  // Builds the path from its pieces: "cars", "car_" and 2 give models/cars/car_2.glb. The check is
  // not fatal and the result can be null, so callers must test it before using the model.
  static std::shared_ptr<const GltfModel> Model(const std::string& kind, const std::string& stem, int id) {
    auto model = ModelLibrary::Get("models/" + kind + "/" + stem + std::to_string(id) + ".glb");
    EXPECT_TRUE(model) << stem << id << " is missing or does not load";
    return model;
  }
  static void ExpectNodes(const GltfModel& model, std::initializer_list<const char*> names) {
    for (const char* name : names) EXPECT_GE(model.FindNode(name), 0) << "no node " << name;
  }
  // Gives null both when the part is not found under the root and when it has no renderer, so one
  // check by the caller covers both cases.
  static MeshRenderer* Renderer(GameObject* root, const char* part) {
    GameObject* go = FindModelPart(root->transform(), part);
    return go ? go->GetComponent<MeshRenderer>() : nullptr;
  }
  // Turns the forward axis by q and measures its heading on the ground plane: +Z gives 0 and +X
  // gives 90 degrees. The height of the turned axis is ignored.
  static float Yaw(const glm::quat& q) {
    glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
  }
};

TEST_F(VehicleModelsTest, EveryCatalogueCarHasADistinctBodyAroundItsChassisAndFourRealWheels) {
  std::vector<glm::vec3> sizes;
  for (const auto& item : data->GetCarData().itemDatas) {
    SCOPED_TRACE("car " + std::to_string(item.id));
    auto model = Model("cars", "car_", item.id);
    if (!model) continue;
    ExpectNodes(*model, {"Body", "Trim", "HeadLights", "TailLights", "WheelFL", "WheelFR", "WheelRL", "WheelRR"});
    for (const char* wheel : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
      const GltfNode& w = model->nodes()[std::size_t(model->FindNode(wheel))];
      std::vector<std::string> parts;
      for (int c : w.children) parts.push_back(model->nodes()[std::size_t(c)].name);
      // Comparing whole lists fixes the order as well as the names: a fourth child, or Rim before
      // Tyre, fails.
      EXPECT_EQ(parts, (std::vector<std::string>{"Tyre", "Rim", "Spokes"}));
    }
    // Follows the indices from the Body node to its mesh, then to the material of that mesh's
    // first part.
    const GltfMaterial& paint = model->materials()[std::size_t(model->meshes()[std::size_t(model->nodes()[std::size_t(model->FindNode("Body"))].mesh)][0].material)];
    EXPECT_EQ(paint.name, "Paint");
    // The drawn body hugs the box the physics drives.
    const CarShape& shape = PickById(kCarShapes, item.id);
    glm::vec3 lo, hi;
    ASSERT_TRUE(model->Bounds(lo, hi));
    glm::vec3 size = hi - lo;
    // The wider of body and wheels sets the expected width. A body 1.8 wide on a track of 1.6
    // would give max(1.8, 1.9) = 1.9, with 0.15 allowed outside the track on each side.
    EXPECT_NEAR(size.x, std::max(shape.body.x, shape.track + 0.3f), 0.35f);
    EXPECT_NEAR(size.z, shape.body.z, 0.5f);
    EXPECT_NEAR(lo.y, 0, 0.02f) << "the tyres stand on the ground";
    // Each car is compared with all those measured before it, so every pair is checked once. Only
    // overall size counts: two differently shaped cars with equal bounds would fail here.
    for (const glm::vec3& other : sizes) EXPECT_GT(glm::length(other - size), 0.01f) << "looks like another car";
    sizes.push_back(size);
  }
}

TEST_F(VehicleModelsTest, EveryDriverIsAFigureWithHeadTorsoAndLimbsOnPivots) {
  for (const auto& item : data->GetCharData().itemDatas) {
    SCOPED_TRACE("driver " + std::to_string(item.id));
    auto model = Model("characters", "char_", item.id);
    if (!model) continue;
    ExpectNodes(*model, {"Head", "Torso", "ArmL", "ArmR", "LegL", "LegR"});
    glm::vec3 lo, hi;
    ASSERT_TRUE(model->Bounds(lo, hi));
    EXPECT_NEAR(lo.y, 0, 0.03f) << "feet on the ground";
    EXPECT_NEAR(hi.y, 1.8f, 0.06f);
    // The legs pivot at the hips, the arms at the shoulders, on their own sides.
    const auto& legL = model->nodes()[std::size_t(model->FindNode("LegL"))];
    const auto& armR = model->nodes()[std::size_t(model->FindNode("ArmR"))];
    // Left is negative x in these models, so a mirrored figure fails on this line or the next.
    EXPECT_LT(legL.position.x, 0);
    EXPECT_GT(armR.position.x, 0);
    EXPECT_GT(armR.position.y, legL.position.y + 0.3f);
  }
}

TEST_F(VehicleModelsTest, EveryWheelHasItsOwnRimAtItsCatalogueSize) {
  std::vector<std::string> rims;
  for (const auto& item : data->GetWheelData().itemDatas) {
    SCOPED_TRACE("wheel " + std::to_string(item.id));
    auto model = Model("wheels", "wheel_", item.id);
    if (!model) continue;
    ExpectNodes(*model, {"Wheel", "Tyre", "Rim", "Spokes"});
    glm::vec3 lo, hi;
    ASSERT_TRUE(model->Bounds(lo, hi));
    // Half the model's height is its outer radius, which must agree with the radius in the wheel's
    // tuning data to within 0.03.
    EXPECT_NEAR((hi.y - lo.y) / 2, data->GetWheelTuning(item.id)->radius, 0.03f);
    const auto& rim = model->nodes()[std::size_t(model->FindNode("Rim"))];
    std::string name = model->materials()[std::size_t(model->meshes()[std::size_t(rim.mesh)][0].material)].name;
    // Rims are told apart by material name, not by shape. Names are collected as the loop goes, so
    // a repeated one is reported at the later wheel.
    EXPECT_EQ(std::count(rims.begin(), rims.end(), name), 0) << name << " is another wheel's rim";
    rims.push_back(name);
  }
}

TEST_F(VehicleModelsTest, TheCarWearsItsModelAndThePaintLandsOnTheModelsBody) {
  GameObject* car = Resources::Instantiate("Car/car_0");
  ASSERT_TRUE(car);
  GameObject* look = car->transform().Find("Model") ? car->transform().Find("Model")->gameObject() : nullptr;
  ASSERT_TRUE(look) << "the car wears its model";
  EXPECT_FALSE(car->transform().Find("Cabin")) << "no stand-in boxes under a model";
  auto* paint = car->GetComponent<CarColorController>();
  MeshRenderer* body = Renderer(look, "Body");
  ASSERT_TRUE(body);
  // The paint controller must point at the model's own renderer, otherwise the colour set below
  // would land on something that is not drawn as the body.
  EXPECT_EQ(paint->meshColor.get(), body);
  EXPECT_NEAR(paint->GetCarColor().r, PickById(kCarPaints, 0).r, 0.01f) << "the factory paint";

  paint->SetCarColor({0.2f, 0.8f, 0.4f, 1});
  EXPECT_EQ(body->color, glm::vec4(0.2f, 0.8f, 0.4f, 1));
  paint->SaveUserColor({0.2f, 0.8f, 0.4f, 1});
  // This car gets no SetCarColor call, so the green checked below has to reach it through the
  // colour saved on the line before.
  GameObject* next = Resources::Instantiate("Car/car_0");
  EXPECT_NEAR(Renderer(next->transform().Find("Model")->gameObject(), "Body")->color.g, 0.8f, 0.01f)
      << "the stored paint comes back on the next car";
  // The paint's red is 0.2, so a trim still at 1 shows that the colour did not spill over onto it.
  EXPECT_NEAR(Renderer(look, "Trim")->color.r, 1, 1e-5f) << "only the body is painted";
}

TEST_F(VehicleModelsTest, ChosenWheelsAreTheWheelsModelFittedToItsRadius) {
  GameObject* car = Resources::Instantiate("Car/car_0");
  auto* wheels = car->GetComponent<CarWheelChangeController>();
  wheels->SetWheels(3);
  Frames(1);
  float radius = data->GetWheelTuning(3)->radius;
  for (WheelCollider* wc : car->GetComponentsInChildren<WheelCollider>()) {
    SCOPED_TRACE(wc->gameObject()->name());
    GameObject* visual = wc->visual.get();
    ASSERT_TRUE(visual);
    EXPECT_EQ(visual->name(), "wheel_3");
    MeshRenderer* rim = Renderer(visual, "Rim");
    ASSERT_TRUE(rim);
    EXPECT_GT(rim->metallic, 0.9f) << "the chrome rim";
    MeshRenderer* tyre = Renderer(visual, "Tyre");
    ASSERT_TRUE(tyre);
    glm::vec3 lo = tyre->mesh->boundsMin(), hi = tyre->mesh->boundsMax();
    // Mesh bounds are in the mesh's own units, so the world scale is needed to get the drawn
    // radius. A tyre 0.7 high at scale 1.1 is drawn with radius 0.35 * 1.1 = 0.385.
    float drawn = (hi.y - lo.y) / 2 * tyre->transform().lossyScale().y;
    EXPECT_NEAR(drawn, radius, 0.02f);
  }
}

TEST_F(VehicleModelsTest, TheModelsWheelsTurnWithTheRoadAndTheFrontOnesSteer) {
  GameObject* car = Resources::Instantiate("Car/car_1");
  car->transform().SetPosition({0, 0.05f, 0});
  auto* c = car->GetComponent<CarController>();
  c->externalInput = true;
  // Lets the car settle on its wheels before the starting rotation is read.
  Seconds(1);
  WheelCollider* front = nullptr;
  WheelCollider* rear = nullptr;
  for (WheelCollider* wc : car->GetComponentsInChildren<WheelCollider>()) {
    if (wc->gameObject()->name() == "WheelFL") front = wc;
    if (wc->gameObject()->name() == "WheelRL") rear = wc;
  }
  ASSERT_TRUE(front && rear && front->visual && rear->visual);
  ASSERT_TRUE(FindModelPart(front->visual->transform(), "Spokes"));
  // Removing the car's rotation leaves the wheel's rotation relative to the car. Without this, the
  // turning of the steered car itself would count as wheel movement.
  glm::quat spinBefore = glm::inverse(car->transform().rotation()) * rear->visual->transform().rotation();
  c->SetThrottleInput(0.6f);
  c->SetSteerInput(1);
  Seconds(1);
  glm::quat carTurn = car->transform().rotation();
  float frontYaw = Yaw(glm::inverse(carTurn) * front->visual->transform().rotation());
  float rearYaw = Yaw(glm::inverse(carTurn) * rear->visual->transform().rotation());
  EXPECT_GT(std::abs(frontYaw), 5) << "the front wheel is steered";
  EXPECT_LT(std::abs(rearYaw), 1) << "the rear wheel is not";
  glm::quat spinAfter = glm::inverse(carTurn) * rear->visual->transform().rotation();
  // For unit quaternions the dot product is the cosine of half the angle between them, and abs is
  // needed because q and -q are the same rotation. Below 0.9999 means the wheel's rotation differs
  // by more than about 1.6 degrees.
  EXPECT_LT(std::abs(glm::dot(spinBefore, spinAfter)), 0.9999f) << "the wheel turns with the road";
  // The drawn wheel must stay within 0.4 of its collider, which catches a visual left behind as
  // the car drives off.
  EXPECT_NEAR(glm::length(front->visual->transform().position() - front->transform().position()), 0, 0.4f);
}

TEST_F(VehicleModelsTest, ADriverSwingsItsLimbsWhileWalkingAndStandsStraightWhenStopped) {
  GameObject* driver = Resources::Instantiate("Character/char_2");
  ASSERT_TRUE(driver);
  ASSERT_TRUE(driver->GetComponent<LimbSwing>());
  auto* walker = driver->GetComponent<ThirdPersonCharacter>();
  CharactersManager::EnableControls(driver, true);
  walker->externalInput = true;
  driver->transform().SetPosition({0, 0.02f, 0});
  GameObject* legL = FindModelPart(driver->transform(), "LegL");
  GameObject* armL = FindModelPart(driver->transform(), "ArmL");
  ASSERT_TRUE(legL && armL);
  Frames(10);
  // The rest pose is read before any move input; every later angle, including the final return to
  // standing, is measured from it.
  glm::quat legRest = legL->transform().localRotation(), armRest = armL->transform().localRotation();
  walker->SetMoveInput({0, 1});
  float widest = 0, legForwardArmBack = 0;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    float legTurn = glm::degrees(glm::angle(glm::inverse(legRest) * legL->transform().localRotation()));
    widest = std::max(widest, legTurn);
    auto* swing = driver->GetComponent<LimbSwing>();
    if (swing->swing() > 10) {
      // The left leg forward: its foot ahead of the hip, the left arm behind.
      glm::vec3 foot = legL->transform().localRotation() * glm::vec3(0, -1, 0);
      // A hanging limb points down, so turning (0, -1, 0) by its local rotation shows where its
      // end has swung: positive z is ahead of the pivot, negative z behind.
      glm::vec3 hand = armL->transform().localRotation() * glm::vec3(0, -1, 0);
      // The smaller value is positive only if the foot is ahead and the hand behind in the same
      // frame. Foot 0.3 with hand -0.2 gives 0.2; foot 0.3 with hand 0.2 gives -0.2, and the
      // maximum ignores it.
      legForwardArmBack = std::max(legForwardArmBack, std::min(foot.z, -hand.z));
    }
  }
  EXPECT_GT(walker->groundSpeed(), 1);
  EXPECT_GT(widest, 15) << "the legs swing while walking";
  EXPECT_GT(legForwardArmBack, 0.1f) << "arms swing against the legs";
  walker->SetMoveInput({0, 0});
  Seconds(2);
  EXPECT_LT(glm::degrees(glm::angle(glm::inverse(legRest) * legL->transform().localRotation())), 1);
  EXPECT_LT(glm::degrees(glm::angle(glm::inverse(armRest) * armL->transform().localRotation())), 1);
}

TEST_F(VehicleModelsTest, ADecorativeCarsRandomPaintCoversTheModelsBody) {
  GameObject* car = Resources::Instantiate("Car/car_5");
  auto* skin = car->AddComponent<CarSkin>();
  // With a single colour in the list the random pick has one possible result, so the exact
  // comparison below holds.
  skin->carColors = {{0.1f, 0.9f, 0.9f, 1}};
  skin->seed = 3;
  Frames(2);
  EXPECT_EQ(Renderer(car->transform().Find("Model")->gameObject(), "Body")->color, glm::vec4(0.1f, 0.9f, 0.9f, 1));
}

TEST_F(VehicleModelsTest, ACarWhoseModelIsBrokenIsReportedAndKeepsThePlainLook) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "models" / "cars");
  // The file begins with the real glTF signature, so it is the content after the signature that
  // makes loading fail.
  std::ofstream(dir.path() / "models" / "cars" / "car_2.glb") << "glTF\x02 not really";
  Resources::SetContentDir(dir.path());
  // Must follow the change of directory: a car_2 model already held by the library would otherwise
  // hide the broken file.
  ModelLibrary::Clear();
  LogCapture log;
  GameObject* car = BuildCatalogCar(2);
  EXPECT_EQ(log.Count("car_2.glb"), 1) << "the fault is reported with the file";
  EXPECT_FALSE(car->transform().Find("Model"));
  ASSERT_TRUE(car->transform().Find("Body"));
  EXPECT_EQ(car->GetComponent<CarColorController>()->meshColor.get(),
            car->transform().Find("Body")->gameObject()->GetComponent<MeshRenderer>());
  for (WheelCollider* wc : car->GetComponentsInChildren<WheelCollider>()) EXPECT_TRUE(wc->visual);
  BuildCatalogCar(2);
  // The second build of the same car must add no further line, so the count stays at 1 and does
  // not become 2.
  EXPECT_EQ(log.Count("car_2.glb"), 1) << "reported once";
  Resources::SetContentDir({});
  // Forgets what was remembered about the broken file, so later tests load car_2 afresh from the
  // restored directory.
  ModelLibrary::Clear();
}

// Headless the same car is built from its stand-in without reading any model, and drives the
// same: the look never touches the physics.
TEST_F(VehicleModelsTest, HeadlessCarsReadNoModelAndDriveExactlyLikeDressedOnes) {
  auto drive = [this](bool headless) {
    Application::SetHeadless(headless);
    // Each run starts with an empty library, so the loaded count checked below belongs to this run
    // alone.
    ModelLibrary::Clear();
    GameObject* car = BuildCatalogCar(4);
    car->transform().SetPosition({0, 0.05f, 0});
    EXPECT_EQ(car->transform().Find("Model") != nullptr, !headless);
    EXPECT_EQ(car->transform().Find("Body") != nullptr, headless) << "headless keeps the plain stand-in";
    // The equality tests both ways: a headless run must have loaded nothing, and a dressed run at
    // least one model.
    EXPECT_EQ(ModelLibrary::LoadedCount() == 0, headless);
    auto* c = car->GetComponent<CarController>();
    Seconds(1);
    c->SetThrottleInput(1);
    c->SetSteerInput(0.4f);
    Seconds(4);
    glm::vec3 at = car->transform().position();
    GameObject::Destroy(car);
    // A frame passes after the destroy so that the first car is gone before the second is built
    // and set down on the same spot.
    Frames(1);
    return at;
  };
  glm::vec3 dressed = drive(false);
  glm::vec3 plain = drive(true);
  // Two cars that never moved would also match, so the distance from the origin must show a real
  // drive before the end points are compared.
  EXPECT_GT(glm::length(dressed), 10) << "it drove";
  EXPECT_NEAR(glm::length(dressed - plain), 0, 1e-3f);
  Application::SetHeadless(false);
}

}  // namespace
