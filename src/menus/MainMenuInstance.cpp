/*
 * Builds the menu's showroom in code and keeps the chosen car and driver on display in it. Build
 * creates one root that owns the camera, light, floor and turntable, and Start later puts the
 * player's selected items on the turntable. Every change of model goes through ChangeModels, which
 * empties the matching container before it instantiates the new model. The turntable is turned by
 * TurntableRotation each frame and brought back to its rest pose by ResetTurntable, both writing
 * the same local rotation. Camera views are chosen by name, so the strings in BuildCameraRig are
 * shared with the callers of ChangeCameraView.
 */
#include "menus/MainMenuInstance.h"

#include "Base/UIAnim.h"
#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "flow/UILoading.h"
#include "gameplay/vehicles/CameraControllers.h"
#include "gameplay/vehicles/CarParts.h"
#include "gameplay/vehicles/VehicleTemplates.h"
#include "menus/LevelDetail.h"
#include "menus/RampLevelList.h"
#include "menus/UIInstance.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/camera/StateDrivenCamera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/CarController.h"

using ItemType = Base::Tallowin::ItemType;

namespace {

// A panel still animating in counts as showing, so Start does not open the main menu over a screen
// that is on its way. A null panel counts as not showing.
bool Showing(UIAnim* panel) {
  return panel && (panel->status() == UIAnimStatus::IsShowing || panel->status() == UIAnimStatus::IsShow);
}

// A display model: nothing of it simulates or collides.
void MakeDisplayOnly(GameObject* model) {
  // Kinematic bodies are not moved by gravity or forces, so the model stays on the turntable where
  // ChangeModels puts it.
  for (Rigidbody* body : model->GetComponentsInChildren<Rigidbody>(true)) body->SetIsKinematic(true);
  for (Collider* collider : model->GetComponentsInChildren<Collider>(true)) collider->SetEnabled(false);
  // The car keeps its controller (it places the wheels) but listens to no device.
  for (CarController* car : model->GetComponentsInChildren<CarController>(true)) car->externalInput = true;
}

// One line per model the showroom puts up, with the paint and wheels it wears.
void LogShown(const Base::Tallowin::BaseItemData& item, GameObject* model) {
  // Anything that is not a car is logged as a driver, which holds because ChangeModels logs only
  // those two kinds. The paint and wheel parts are added only when the model carries the matching
  // controller.
  std::string line = "[Garage] showroom " + std::string(item.itemType == ItemType::Car ? "car " : "driver ") +
                     std::to_string(item.id) + " " + item.itemName;
  if (auto* paint = model->GetComponentInChildren<CarColorController>(true))
    line += " paint #" + ToHexRGB(paint->GetCarColor());
  if (auto* wheels = model->GetComponentInChildren<CarWheelChangeController>(true))
    line += " wheels " + std::to_string(wheels->currentWheel());
  Log::Info(line);
}

// Build gives the camera component the same 40 as a literal, so change the two together.
constexpr float kMenuFieldOfView = 40;
constexpr float kViewBlendSeconds = 0.8f;

VirtualCamera* FixedView(Transform* rig, const std::string& name, glm::vec3 position, glm::vec3 lookAt) {
  GameObject* view = GameObject::Create(name, rig);
  auto* cam = view->AddComponent<VirtualCamera>();
  cam->SetFieldOfView(kMenuFieldOfView);
  view->transform().SetPosition(position);
  // The position has to be set first, because the direction to look in is worked out from where
  // the view stands.
  view->transform().LookAt(lookAt);
  return cam;
}

// An orbit view around `focus` that the player may turn with the right mouse button; it stays
// where it is put.
FreeLookCamera* OrbitView(Transform* rig, const std::string& name, Transform* focus, float pivotHeight) {
  GameObject* view = GameObject::Create(name, rig);
  auto* cam = view->AddComponent<FreeLookCamera>();
  cam->SetFieldOfView(kMenuFieldOfView);
  cam->SetFollow(focus);
  cam->pivotHeight = pivotHeight;
  cam->recenter = false;
  cam->avoidObstacles = false;
  return cam;
}

// The garage's camera views. The car views aim a little beside and below the car, so that it
// stands clear of the item panel on the right and the item row along the bottom.
StateDrivenCameraController* BuildCameraRig(GameObject* root, GameObject* camera) {
  auto* brain = camera->AddComponent<CameraBrain>();
  // The menu's view changes still blend while the game's time scale is 0.
  brain->ignoreTimeScale = true;
  auto* blends = camera->AddComponent<CameraBrainController>();
  blends->SetBlendModeCM(CameraBlendStyle::EaseInOut, kViewBlendSeconds);

  GameObject* rig = GameObject::Create("GarageCameras", &root->transform());
  // The focus points hang under the root and not under the turntable, so a turning car does not
  // drag the orbit views round with it.
  Transform* carFocus = &GameObject::Create("CarFocus", &root->transform())->transform();
  carFocus->SetPosition({0.8f, 0.1f, 0});
  Transform* paintFocus = &GameObject::Create("PaintFocus", &root->transform())->transform();
  paintFocus->SetPosition({1.1f, -0.3f, 0});

  // The same position and target as Build gives the camera itself, so the opening view matches the
  // starting pose and nothing jumps. Keep both in step.
  FixedView(&rig->transform(), "Default", {1.2f, 2.6f, -9.5f}, {1.7f, 0.6f, 0});
  OrbitView(&rig->transform(), "Car", carFocus, 0.6f);
  FixedView(&rig->transform(), "Character", {-0.6f, 1.9f, -5.2f}, {-1.2f, 0.9f, -0.8f});
  FixedView(&rig->transform(), "Wheel", {3.3f, 1.3f, -4.6f}, {1.0f, 0.1f, -0.6f});
  OrbitView(&rig->transform(), "FreeLockPaint", paintFocus, 0.6f);

  auto* states = rig->AddComponent<StateDrivenCamera>();
  auto* animator = rig->AddComponent<StateAnimationController>();
  // These repeat the names given to the five views above; a view that is renamed or added has to
  // be changed in both places.
  animator->states = {"Default", "Car", "Character", "Wheel", "FreeLockPaint"};
  auto* controller = rig->AddComponent<StateDrivenCameraController>();
  controller->_animatorCM = animator;
  controller->stateDrivenCamera = states;
  controller->garageCameraRoot = rig;
  states->SetState("Default");
  return controller;
}

}  // namespace

// ---- TurntableRotation -------------------------------------------------------------------------

void TurntableRotation::Update() {
  glm::vec2 pointer = Input::mousePosition();
  // A drag can begin only on a press with no UI under the pointer, so buttons do not turn the
  // table. Once begun it lasts until the button is released, even if the pointer then crosses the
  // UI.
  if (Input::GetMouseButtonDown(0) && !UiSystem::RaycastTopmost(pointer)) {
    dragging_ = true;
    lastX_ = pointer.x;
  }
  if (!Input::GetMouseButton(0)) dragging_ = false;
  float turn = 0;
  if (dragging_) {
    // Only the movement since the last frame counts. A pointer going from x 100 to 110 turns the
    // table by -10 times degreesPerPixel, and one held still gives 0, so the idle spin pauses
    // while the player holds the table.
    turn = -(pointer.x - lastX_) * degreesPerPixel;
    lastX_ = pointer.x;
  } else {
    // Unscaled time keeps the idle spin going at the same speed whatever the time scale is.
    turn = idleSpeed * Time::unscaledDeltaTime();
  }
  if (turn != 0) {
    glm::vec3 e = transform().localEulerAngles();
    transform().SetLocalEulerAngles({e.x, e.y + turn, e.z});
  }
}

// ---- MainMenuInstance --------------------------------------------------------------------------

MainMenuInstance* MainMenuInstance::instance() {
  MainMenuInstance* m = instance_.get();
  // One queued for destruction with its scene is no longer the showroom.
  return m && !m->IsDestroyRequested() && !m->gameObject()->IsDestroyRequested() ? m : nullptr;
}

// The containers are filled in here because Start parents the selected models to them through
// ShowSelectedItems.
MainMenuInstance* MainMenuInstance::Build() {
  GameObject* root = GameObject::Create("MainMenuInstance");
  auto* room = root->AddComponent<MainMenuInstance>();

  GameObject* camera = GameObject::Create("MenuCamera", &root->transform());
  camera->SetTag("MainCamera");
  auto* cam = camera->AddComponent<Camera>();
  cam->fieldOfView = 40;
  // The models sit left of the button column.
  camera->transform().SetPosition({1.2f, 2.6f, -9.5f});
  camera->transform().LookAt({1.7f, 0.6f, 0});

  room->GaraCameraController = BuildCameraRig(root, camera);

  GameObject* sun = GameObject::Create("Sun", &root->transform());
  sun->transform().SetRotation(glm::quat(glm::radians(glm::vec3(45, -35, 0))));
  sun->AddComponent<Light>();

  GameObject* garage = GameObject::Create("Garage", &root->transform());
  auto* floor = garage->AddComponent<MeshRenderer>();
  floor->mesh = Mesh::Plane({60, 60});
  floor->color = {0.20f, 0.23f, 0.30f, 1};
  room->garage = garage;

  GameObject* turntable = GameObject::Create("Turntable", &root->transform());
  auto* disc = GameObject::Create("Disc", &turntable->transform())->AddComponent<MeshRenderer>();
  disc->mesh = Mesh::Cylinder(3.4f, 0.12f, 48);
  disc->color = {0.33f, 0.37f, 0.46f, 1};
  // The disc is 0.12 thick and raised by half of that, so its top lies at 0.12, the height at
  // which both containers are placed. A change of thickness has to be carried into all three
  // values.
  disc->transform().SetLocalPosition({0, 0.06f, 0});
  room->container = &turntable->transform();
  room->containerRotationController = turntable->AddComponent<TurntableRotation>();
  GameObject* cars = GameObject::Create("CarContainer", &turntable->transform());
  cars->transform().SetLocalPosition({0, 0.12f, 0});
  room->carContainer = &cars->transform();
  // Being a child of the turntable, the driver circles with the car while it turns.
  GameObject* chars = GameObject::Create("CharContainer", &turntable->transform());
  chars->transform().SetLocalPosition({-2.2f, 0.12f, -0.8f});
  chars->transform().SetLocalEulerAngles({0, 150, 0});
  room->charContainer = &chars->transform();
  return room;
}

void MainMenuInstance::Awake() {
  // The first live room keeps the slot. As instance() does not count a room queued for
  // destruction, a new room can take over before the old one is gone.
  if (!instance()) instance_ = Ref<MainMenuInstance>(this);
}

void MainMenuInstance::OnDestroy() {
  // A successor may already have claimed the slot in its Awake, so a room clears it only while it
  // is still the one registered.
  if (instance_.get() == this) instance_.reset();
}

void MainMenuInstance::Start() {
  // Back from a level, the loading screen is still up: the menu is here, so it goes.
  UILoading::Hide();
  if (UIInstance* ui = UIInstance::instance()) {
    // Mode selection or the ramp level list may already be open when the menu scene starts. The
    // main menu panel then stays closed and the garage is switched off.
    bool flowOpen = Showing(ui->UISelectMode) || (ui->UIModeRamp && Showing(ui->UIModeRamp->anim));
    if (!flowOpen && ui->MainMenuUI) ui->MainMenuUI->Show();
    if (flowOpen) ActiveGarage(false);
  }
  ShowSelectedItems();
}

void MainMenuInstance::ShowSelectedItems() {
  GameDataManager* catalogue = GameDataManager::HasInstance() ? GameDataManager::Instance() : nullptr;
  UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
  // Without both the catalogue and the player's data there is nothing to look up, so the turntable
  // stays empty.
  if (!catalogue || !progress) return;
  ChangeModels(catalogue->GetItemData(ItemType::Car, progress->_userData.currentCar));
  ChangeModels(catalogue->GetItemData(ItemType::Character, progress->_userData.currentCharacter));
}

void MainMenuInstance::ChangeModels(const BaseItemData* item) {
  if (!item) return;
  if (item->itemType == ItemType::Car) {
    // Items are compared by address, so asking for the car already on display does not rebuild it.
    // Wheels are not remembered this way and are applied on every call.
    if (item == currentCar) return;
    currentCar = item;
  } else if (item->itemType == ItemType::Character) {
    if (item == currentChar) return;
    currentChar = item;
  }
  DeleteCurrentModel(item);
  if (item->itemType == ItemType::Wheel) {
    // A wheel is tried on the car on display.
    GameObject* car = currentCarGO_.get();
    // With no car on display, or a car without a wheel controller, the request has no effect.
    if (auto* wheels = car ? car->GetComponentInChildren<CarWheelChangeController>(true) : nullptr) wheels->SetWheels(item->id);
    return;
  }
  // Car 0 serves as the probe for whether the templates are registered, so later model changes
  // skip the registration.
  if (!Resources::Has(Constant::CAR_RESOURCE_PATH + Constant::CAR_PREFIX + "0")) RegisterVehicleTemplates();
  if (item->itemType == ItemType::Car) {
    GameObject* car = Resources::Instantiate(Constant::CAR_RESOURCE_PATH + Constant::CAR_PREFIX + std::to_string(item->id));
    if (!car) return;
    MakeDisplayOnly(car);
    // The model is parented first and its local pose reset afterwards, so it sits exactly at the
    // container's origin whatever pose it was created with. The quaternion is written w first,
    // making 1, 0, 0, 0 no rotation.
    car->transform().SetParent(carContainer, false);
    car->transform().SetLocalPosition({0, 0, 0});
    car->transform().SetLocalRotation({1, 0, 0, 0});
    car->transform().SetLocalScale({1, 1, 1});
    // Kept so that a wheel chosen later can find the car it is tried on; the driver needs no such
    // reference.
    currentCarGO_ = Ref<GameObject>(car);
    LogShown(*item, car);
  } else if (item->itemType == ItemType::Character) {
    GameObject* driver =
        Resources::Instantiate(Constant::CHAR_RESOURCE_PATH + Constant::CHARACTER_PREFIX + std::to_string(item->id));
    if (!driver) return;
    MakeDisplayOnly(driver);
    driver->transform().SetParent(charContainer, false);
    driver->transform().SetLocalPosition({0, 0, 0});
    driver->transform().SetLocalRotation({1, 0, 0, 0});
    LogShown(*item, driver);
  }
}

void MainMenuInstance::DeleteCurrentModel(const BaseItemData* item) {
  // A wheel has no container of its own, so nothing is removed and the car stays to receive it.
  Transform* from = item->itemType == ItemType::Car ? carContainer : item->itemType == ItemType::Character ? charContainer : nullptr;
  if (!from) return;
  // The list of children is copied, so destroying models cannot disturb the loop that walks it.
  std::vector<Transform*> models = from->children();
  for (Transform* child : models) GameObject::Destroy(child->gameObject());
}

void MainMenuInstance::ActiveGarage(bool isActive) {
  // This object holds the floor; the turntable with its models is its sibling and is not switched
  // here.
  if (garage) garage->SetActive(isActive);
}

void MainMenuInstance::ChangeCameraView(const std::string& view) {
  if (!GaraCameraController) return;
  Log::Info("[Garage] camera view " + view);
  GaraCameraController->ChangeState(view);
}

void MainMenuInstance::ResetTurntable(float seconds) {
  if (!container) return;
  Transform* t = container;
  // The starting rotation is captured once and each step is computed from it, so turns that
  // TurntableRotation adds meanwhile are overwritten, not accumulated.
  glm::quat from = t->localRotation();
  // k runs from 0 to 1 over the given seconds, and slerp takes the shorter way round: a table at
  // 90 degrees stands at 45 when k is 0.5, and one at 270 goes on to 360 instead of back through
  // 180. The step holds a raw pointer to the turntable, so the tween is linked to the room that
  // owns it.
  Tweens::To([] { return 0.0f; },
             [t, from](const float& k) { t->SetLocalRotation(glm::slerp(from, glm::quat(1, 0, 0, 0), k)); }, 1.0f, seconds)
      .SetUpdate(true)
      .SetLink(gameObject());
}
