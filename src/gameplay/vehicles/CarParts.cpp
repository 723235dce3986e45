/*
 * Small components that put the player's saved choices on a car and adjust how it drives and looks
 * as it runs. Paint and wheels load at Awake through the car's item id, fall back when nothing
 * usable is stored, and are saved by separate calls that do not themselves repaint or refit the
 * car. The centre-of-mass and nitro parts record original values at Start and work from them on
 * each physics step; brake, shadow and wind react to the car's current state.
 */
#include "gameplay/vehicles/CarParts.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "Base/GameStateManager.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/ramp/RampGameManager.h"
#include "gameplay/vehicles/ItemIdentifier.h"
#include "platform/camera/CarChaseCamera.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/StuntCarBuilder.h"

using Base::Tallowin::ItemType;

namespace {

const Base::Tallowin::BaseItemData* CarItem(int carID) {
  GameDataManager* data = GameDataManager::Instance();
  return data ? data->GetItemData(ItemType::Car, carID) : nullptr;
}

int IdentifierId(const Component& c) {
  if (auto* id = c.GetComponent<ItemIdentifier>()) return id->id;
  if (auto* id = c.GetComponentInParent<ItemIdentifier>()) return id->id;
  return 0;
}

template <typename T>
T* OwnOr(Ref<T>& ref, const Component& self) {
  if (!ref) ref = self.GetComponent<T>();
  return ref.get();
}

}  // namespace

// ---- colours ------------------------------------------------------------------------------

std::optional<glm::vec4> ParseHtmlColor(const std::string& text) {
  // Accepts exactly '#' and six hex digits of either case. "#FF8000" reads as 255, 128, 0 and
  // gives (1, 0.502, 0) with alpha 1; short forms and alpha digits are refused.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int channel[3];
  for (int i = 0; i < 3; ++i) {
    int value = 0;
    for (int j = 0; j < 2; ++j) {
      char ch = text[1 + i * 2 + j];
      int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    channel[i] = value;
  }
  return glm::vec4(channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f, 1.0f);
}

std::string ToHexRGB(const glm::vec4& color) {
  // Clamping keeps each channel to two digits, and + 0.5 rounds instead of cutting: 0.5 becomes
  // 128, written 80. Six digits and the terminator fit the 8 bytes.
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b));
  return buf;
}

// ---- paint --------------------------------------------------------------------------------

void CarColorController::Awake() {
  // The id comes first, because GetUserColor() finds the saved colour through it.
  carID = IdentifierId(*this);
  SetCarColor(GetUserColor());
}

void CarColorController::SetCarColor(glm::vec4 color) {
  if (MeshRenderer* r = meshColor.get()) r->color = color;
}

glm::vec4 CarColorController::GetCarColor() const {
  MeshRenderer* r = meshColor.get();
  return r ? r->color : glm::vec4(1);
}

glm::vec4 CarColorController::GetUserColor() const {
  const auto* item = CarItem(carID);
  // An unknown car, no user data or an unreadable colour text all end in the paint the mesh has
  // now.
  UserDataManager* user = item ? UserDataManager::Instance() : nullptr;
  if (user)
    if (auto parsed = ParseHtmlColor(user->GetCarColor(item))) return *parsed;
  return GetCarColor();
}

void CarColorController::SaveUserColor(glm::vec4 color) {
  const auto* item = CarItem(carID);
  if (!item) return;
  if (UserDataManager* user = UserDataManager::Instance()) user->SetCarColor(item, ToHexRGB(color));
}

// ---- wheels -------------------------------------------------------------------------------

void CarWheelChangeController::Awake() {
  carID = IdentifierId(*this);
  OwnOr(carController, *this);
  SetWheels(GetUserWheel());
}

int CarWheelChangeController::GetUserWheel() const {
  const auto* item = CarItem(carID);
  UserDataManager* user = item ? UserDataManager::Instance() : nullptr;
  // A car the player has not unlocked shows wheel 0, whatever is stored; a negative stored id
  // becomes 0 as well.
  if (!user || !user->IsItemUnlocked(item)) return 0;
  return std::max(user->GetCarWheelID(carID), 0);
}

void CarWheelChangeController::SetWheels(int wheelID) {
  CarController* car = OwnOr(carController, *this);
  GameDataManager* data = GameDataManager::Instance();
  if (!car || !data) return;
  const auto* tuning = data->GetWheelTuning(wheelID);
  // An unknown wheel keeps the old set, and current_ with it.
  if (!tuning) {
    Log::Warning("[CarWheelChangeController] no wheel " + std::to_string(wheelID));
    return;
  }
  std::string path = data->GetWheel(wheelID);
  float radius = tuning->radius;
  // Width and grip of 0 or less count as not set and take 0.3 and 1; the radius is used as it
  // stands.
  float width = tuning->width > 0 ? tuning->width : 0.3f;
  car->ChangeWheels(
      [&] {
        return Resources::Has(path) ? Resources::Instantiate(path)
                                    : StuntCarBuilder::MakeWheelVisual(radius, {0.08f, 0.08f, 0.09f, 1}, width);
      },
      radius);
  car->tyreGripScale = tuning->grip > 0 ? tuning->grip : 1.0f;
  current_ = wheelID;
}

void CarWheelChangeController::SetUserWheels(int wheelID) {
  if (UserDataManager* user = UserDataManager::Instance()) user->SetCarWheel(carID, wheelID);
}

// ---- air stability ------------------------------------------------------------------------

void CarCOMController::Start() {
  OwnOr(carControllerV3, *this);
  if (!carCOM && carControllerV3) carCOM = carControllerV3->COM;
  // Taken before the first airborne step shifts it, so landing can restore it.
  if (GameObject* com = carCOM.get()) originCOMPosition = com->transform().localPosition();
}

void CarCOMController::FixedUpdate() {
  CarController* car = carControllerV3.get();
  GameObject* com = carCOM.get();
  if (!car || !com) return;
  if (car->isGrounded()) {
    com->transform().SetLocalPosition(originCOMPosition);
    return;
  }
  // Only z moves, to a fixed value, so repeated air steps do not drift. The push goes along the
  // car's own down axis, not the world's, and through the centre of mass, so it adds no spin.
  glm::vec3 p = com->transform().localPosition();
  com->transform().SetLocalPosition({p.x, p.y, kAirCOMForward});
  if (Rigidbody* rb = car->rigidbody())
    rb->AddForceAtPosition(-car->transform().up() * downForce, rb->worldCenterOfMass());
}

// ---- nitro --------------------------------------------------------------------------------

void CarNitroController::Start() {
  CarController* c = OwnOr(car, *this);
  if (!c) return;
  // Boosted values are computed from these two and not from the current ones, so boost steps do
  // not compound and release restores the car. Changes made elsewhere to maxSpeed or engineTorque
  // after this are overwritten on the next physics step.
  defaultSpeed = c->maxSpeed;
  defaultTorque = c->engineTorque;
}

CarChaseCamera* CarNitroController::Camera() const {
  for (CarChaseCamera* cam : GameObject::FindObjectsOfType<CarChaseCamera>())
    if (cam->car() == car.get()) return cam;
  return nullptr;
}

void CarNitroController::FixedUpdate() {
  CarController* c = car.get();
  if (!c) return;
  bool on = c->boostInput() > 0;
  if (on) {
    c->maxSpeed = defaultSpeed + kExtraSpeed;
    c->engineTorque = defaultTorque * kTorqueFactor;
    // Reported per physics step, so one second of boost adds up to kMeterPerSecond; the ramp
    // manager drops it before the start line.
    if (RampGameManager* ramp = RampGameManager::Instance())
      ramp->UpdateSubMissionsProgress(Base::Tallowin::SubMissionGameData::ESubMissionType::NitroMeter,
                                      Time::fixedDeltaTime() * kMeterPerSecond);
  } else {
    c->maxSpeed = defaultSpeed;
    c->engineTorque = defaultTorque;
  }
  // Runs on each boosted step, so a camera that appears mid-boost gets the fringe, and once more
  // on release to clear it. Idle steps skip the scene search.
  if (on != boosting_ || on) {
    if (CarChaseCamera* cam = Camera()) cam->SetColorFringe(on);
  }
  boosting_ = on;
}

// ---- coasting brake -----------------------------------------------------------------------

void CarBrake::Start() { OwnOr(carController, *this); }

void CarBrake::LateUpdate() {
  CarController* c = carController.get();
  if (!c) return;
  // Either input, or a speed of 0, leaves the car alone, so the coasting brake does not override
  // the driver.
  if (c->brakeInput() == 0 && c->throttleInput() == 0 && c->speed() > 0) c->SetBrakeInput(kCoastBrake);
}

// ---- shadow -------------------------------------------------------------------------------

void CarShadowController::Start() { OwnOr(carController, *this); }

void CarShadowController::Update() {
  CarController* c = carController.get();
  GameObject* s = shadow.get();
  if (!c || !s || GameStateManager::CurrentState() == GameState::Main) return;
  bool grounded = c->isGrounded();
  if (s->activeSelf() != grounded) s->SetActive(grounded);
}

// ---- wind ---------------------------------------------------------------------------------

void WindVfxController::FixedUpdate() {
  CarController* c = car.get();
  GameObject* vfx = windVfx.get();
  if (!c || !vfx) return;
  float boost = c->boostInput();
  // Values strictly between 0 and 1 match neither test and leave the effect as it was.
  if (boost == 1) vfx->SetActive(true);
  else if (boost == 0) vfx->SetActive(false);
}

// ---- random skin --------------------------------------------------------------------------

void CarSkin::Start() {
  if (!randomCarSkin) return;
  // Seed 0 means a fresh random pick; another seed repeats its pick on each run.
  std::mt19937 rng(seed ? seed : std::random_device{}());
  auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  std::size_t texture = carTextures.empty() ? 0 : pick(carTextures.size());
  (void)texture;  // no textures to show: a texture pick keeps the paint
  if (!carTextures.empty() || carColors.empty()) return;
  glm::vec4 color = carColors[pick(carColors.size())];
  if (carParts.empty())  // no parts named: the car's painted body
    if (auto* paint = GetComponent<CarColorController>(); paint && paint->meshColor) carParts.push_back(paint->meshColor);
  for (auto& part : carParts)
    if (MeshRenderer* r = part.get()) r->color = color;
}
