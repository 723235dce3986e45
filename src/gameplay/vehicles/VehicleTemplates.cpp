/*
 * Turns catalogue ids into finished game objects for wheels, cars and drivers, and registers one
 * builder per catalogue row with `Resources`. Each builder looks for the item's model, fills a
 * design from id-picked tables and, for cars and wheels, the tuning rows, then has a platform
 * builder make the object, with box visuals when there is no model. Cars and drivers then get an
 * `ItemIdentifier` and their gameplay components, wired to each other here. The car and wheel
 * builders also work without a catalogue, on default sizes and driving values, but registration
 * needs it loaded first.
 */
#include "gameplay/effects/CarEffects.h"
#include "gameplay/vehicles/VehicleTemplates.h"

#include <array>
#include <string>

#include "data/GameDataManager.h"
#include "gameplay/vehicles/CarParts.h"
#include "gameplay/vehicles/CarShapes.h"
#include "gameplay/vehicles/CarSoundController.h"
#include "gameplay/vehicles/CarsManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "gameplay/vehicles/ItemIdentifier.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/LimbSwing.h"
#include "platform/vehicle/StuntCarBuilder.h"
#include "platform/vehicle/ThirdPersonCharacter.h"
#include "platform/vehicle/VehicleEnterExit.h"

using Base::Tallowin::ItemType;

namespace {

const std::string kCarModels = "models/cars/car_";
const std::string kDriverModels = "models/characters/char_";
const std::string kWheelModels = "models/wheels/wheel_";

std::shared_ptr<const GltfModel> CatalogModel(const std::string& prefix, int id) {
  return ModelLibrary::Get(prefix + std::to_string(id) + ".glb");
}

// Makes a box child at a position local to `parent`. It gets a renderer but no collider, and casts
// no shadow, so it stays decoration.
GameObject* Flat(const char* name, Transform* parent, glm::vec3 at, glm::vec3 size, glm::vec4 color, bool unlit) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().SetLocalPosition(at);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Box(size);
  r->color = color;
  r->unlit = unlit;
  r->castShadows = false;
  return go;
}

}  // namespace

GameObject* BuildCatalogWheel(int id) {
  GameDataManager* data = GameDataManager::Instance();
  const auto* tuning = data ? data->GetWheelTuning(id) : nullptr;
  // With no tuning row both sizes fall back to fixed values. Width also falls back when the row
  // holds zero or less.
  float radius = tuning ? tuning->radius : 0.36f;
  float width = tuning && tuning->width > 0 ? tuning->width : 0.3f;
  static constexpr std::array<glm::vec4, 6> kTyres = {{{0.08f, 0.08f, 0.09f, 1}, {0.1f, 0.1f, 0.12f, 1}, {0.12f, 0.1f, 0.08f, 1},
                                                       {0.07f, 0.07f, 0.07f, 1}, {0.05f, 0.05f, 0.06f, 1}, {0.1f, 0.09f, 0.08f, 1}}};
  std::string name = "wheel_" + std::to_string(id);
  if (auto model = CatalogModel(kWheelModels, id)) {
    // Fitted to the catalogue's radius, so the drawn tyre meets the ground the physics uses.
    GameObject* wheel = GameObject::Create(name);
    GameObject* look = model->Instantiate("Model", &wheel->transform());
    glm::vec3 lo, hi;
    // One scale on all axes makes the model's height equal the tyre's diameter: radius 0.36 and a
    // model 0.9 high give 0.72 / 0.9 = 0.8. The drawn width therefore follows the model, not the
    // catalogue. Without bounds, or with a height of 1 mm or less, the scale is left alone, which
    // avoids dividing by almost nothing.
    if (model->Bounds(lo, hi) && hi.y - lo.y > 1e-3f) look->transform().SetLocalScale(glm::vec3(2 * radius / (hi.y - lo.y)));
    return wheel;
  }
  GameObject* wheel = StuntCarBuilder::MakeWheelVisual(radius, PickById(kTyres, id), width);
  wheel->SetName(name);
  return wheel;
}

GameObject* BuildCatalogCar(int id) {
  GameDataManager* data = GameDataManager::Instance();
  const auto* tuning = data ? data->GetCarTuning(id) : nullptr;
  // Every car is designed around wheel 0, whatever its own id. Without that row the design keeps
  // its default wheel size.
  const auto* wheel = data ? data->GetWheelTuning(0) : nullptr;
  CarDesign d;
  d.name = "car_" + std::to_string(id);
  d.bodyColor = PickById(kCarPaints, id);
  const CarShape& shape = PickById(kCarShapes, id);
  auto model = CatalogModel(kCarModels, id);
  // Decided before the build, so a car with a model is not also given box visuals.
  d.boxVisuals = !model;
  d.bodySize = shape.body;
  d.wheelBase = shape.wheelBase;
  d.track = shape.track;
  if (wheel) {
    d.wheelRadius = wheel->radius;
    d.wheelWidth = wheel->width;
  }
  // Without a tuning row these fields keep the defaults of `CarDesign`, and the car is still
  // built.
  if (tuning) {
    d.mass = tuning->mass;
    d.maxSpeed = tuning->topSpeed;
    d.engineTorque = tuning->engineTorque;
    d.brakeTorque = tuning->brakeTorque;
    d.maxSteerAngle = tuning->maxSteerAngle;
    d.tireGrip = tuning->tireGrip;
    d.suspensionTravel = tuning->suspensionTravel;
    d.springRate = tuning->suspensionStiffness;
    d.centerOfMassHeight = tuning->centerOfMassHeight;
  }
  GameObject* car = StuntCarBuilder::Build(d);
  Transform* t = &car->transform();
  // The part to paint comes from the attached model if there is one, otherwise from the built car
  // itself. It can be null, which is why the paint step below checks it.
  GameObject* body = model ? FindModelPart(StuntCarBuilder::AttachModel(car, *model)->transform(), "Body")
                           : FindModelPart(*t, "Body");
  auto* controller = car->GetComponent<CarController>();
  controller->externalInput = true;  // parked until a driver gets in
  controller->boostTopSpeed = 0;     // the nitro component raises the top speed
  controller->boostAcceleration = 3;

  auto* ident = car->AddComponent<ItemIdentifier>();
  ident->type = ItemType::Car;
  ident->id = id;

  // A thin translucent slab just above the car's origin, slightly larger than the body: a body 2
  // wide gets a shadow 2.1 wide.
  GameObject* shadow = Flat("Shadow", t, {0, 0.03f, 0}, {d.bodySize.x * 1.05f, 0.01f, d.bodySize.z * 1.02f},
                            {0.05f, 0.05f, 0.06f, 0.45f}, true);
  GameObject* wind = GameObject::Create("WindVfx", t);
  for (int i = 0; i < 4; ++i) {
    // The remainder picks the side and the whole-number division picks the row. So i = 0 and 1 sit
    // left and right at height 0.5, and i = 2 and 3 at 0.95. On a body 2 wide, x is -1.2 or 1.2,
    // just outside the flanks.
    float x = (i % 2 ? 1 : -1) * (d.bodySize.x * 0.6f), y = 0.5f + 0.45f * static_cast<float>(i / 2);
    Flat("Streak", &wind->transform(), {x, y, -d.bodySize.z * 0.6f}, {0.03f, 0.03f, 2.2f}, {1, 1, 1, 0.55f}, true);
  }
  // The streaks start hidden, and the parent object is handed to `WindVfxController` below, so all
  // four switch together.
  wind->SetActive(false);
  GameObject* adsMarker = Flat("AdsMarker", t, {0, 2.2f, 0}, {0.9f, 0.5f, 0.08f}, {1.0f, 0.8f, 0.1f, 1}, true);
  Flat("Play", &adsMarker->transform(), {0, 0, -0.05f}, {0.25f, 0.25f, 0.02f}, {0.1f, 0.1f, 0.1f, 1}, true);
  adsMarker->SetActive(false);

  auto* paint = car->AddComponent<CarColorController>();
  if (body) paint->meshColor = body->GetComponent<MeshRenderer>();
  auto* wheels = car->AddComponent<CarWheelChangeController>();
  wheels->carController = controller;
  auto* com = car->AddComponent<CarCOMController>();
  com->carControllerV3 = controller;
  // Taken from the built controller, so the component moves the same centre-of-mass object that
  // the controller refers to.
  com->carCOM = controller->COM;
  car->AddComponent<CarNitroController>()->car = controller;
  car->AddComponent<CarBrake>()->carController = controller;
  auto* shadowCtl = car->AddComponent<CarShadowController>();
  shadowCtl->shadow = shadow;
  shadowCtl->carController = controller;
  auto* windCtl = car->AddComponent<WindVfxController>();
  windCtl->windVfx = wind;
  windCtl->SetTarget(controller);
  car->AddComponent<CarAdsController>()->adsGO = adsMarker;
  car->AddComponent<CarSoundController>();
  CarEffects::Attach(car);
  return car;
}

GameObject* BuildCatalogCharacter(int id) {
  static constexpr std::array<glm::vec4, 6> kShirts = {{{0.2f, 0.45f, 0.85f, 1}, {0.85f, 0.2f, 0.3f, 1}, {0.2f, 0.7f, 0.35f, 1},
                                                        {0.95f, 0.6f, 0.1f, 1}, {0.5f, 0.25f, 0.7f, 1}, {0.15f, 0.15f, 0.15f, 1}}};
  static constexpr std::array<glm::vec4, 4> kSkins = {
      {{0.93f, 0.76f, 0.62f, 1}, {0.72f, 0.52f, 0.38f, 1}, {0.98f, 0.84f, 0.72f, 1}, {0.45f, 0.3f, 0.22f, 1}}};
  CharacterDesign d;
  d.name = "char_" + std::to_string(id);
  d.shirtColor = PickById(kShirts, id);
  d.skinColor = PickById(kSkins, id);
  // Heights repeat every four ids: 0 to 3 give 1.72, 1.76, 1.80 and 1.84, and id 5 gives 1.76
  // again.
  d.height = 1.72f + 0.04f * static_cast<float>(id % 4);
  auto model = CatalogModel(kDriverModels, id);
  d.boxVisuals = !model;
  GameObject* go = CharacterBuilder::Build(d);
  if (model) {
    // The figure is modelled 1.8 m tall.
    GameObject* look = model->Instantiate("Model", &go->transform());
    // Scales the figure to the design height, so 1.76 gives about 0.98. `LimbSwing` is added only
    // on this path; the box figure goes without it.
    look->transform().SetLocalScale(glm::vec3(d.height / 1.8f));
    go->AddComponent<LimbSwing>();
  }
  auto* ident = go->AddComponent<ItemIdentifier>();
  ident->type = ItemType::Character;
  ident->id = id;
  go->AddComponent<PlayerDriverController>();
  CharactersManager::EnableControls(go, false);
  return go;
}

// Does nothing when there is no data manager, so no template paths exist until it is called with
// one.
void RegisterVehicleTemplates() {
  GameDataManager* data = GameDataManager::Instance();
  if (!data) return;
  for (const auto& car : data->GetCarData().itemDatas) {
    int id = car.id;
    // The id is captured by value because the builder can run long after this loop has ended.
    // Tuning is looked up when the builder runs, not here.
    Resources::Register(CarsManager::CarTemplatePath(id), [id] { return BuildCatalogCar(id); });
  }
  for (const auto& ch : data->GetCharData().itemDatas) {
    int id = ch.id;
    Resources::Register(CharactersManager::CharacterTemplatePath(id), [id] { return BuildCatalogCharacter(id); });
  }
  for (const auto& w : data->GetWheelData().itemDatas) {
    int id = w.id;
    // A wheel's path comes from its catalogue entry, while car and driver paths are computed from
    // the id.
    Resources::Register(data->GetWheel(id), [id] { return BuildCatalogWheel(id); });
  }
}
