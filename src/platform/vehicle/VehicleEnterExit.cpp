/*
 * Switches the player between walking and driving. GetIn records the car, hands it the controls,
 * puts a DriverSeat on it and switches the driver's object off; GetOut undoes this and places the
 * driver beside the car. On foot this component's Update watches E, and while driving the seat's
 * Update does. Both compare the frame with enteredFrame_, so one key press cannot trigger both
 * changes.
 */
#include "platform/vehicle/VehicleEnterExit.h"

#include <limits>

#include "platform/camera/CameraMath.h"
#include "platform/camera/CarChaseCamera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ThirdPersonCharacter.h"

namespace {

CarController* Nearest(const glm::vec3& me, float reach, const std::function<bool(CarController*)>& allowed) {
  CarController* best = nullptr;
  // Starting at reach makes the limit part of the comparison; a car exactly at that distance still
  // qualifies.
  float bestDist = reach;
  for (CarController* car : GameObject::FindObjectsOfType<CarController>()) {
    // An empty function lets every car through, which is how NearestAnyVehicle ignores canEnter.
    if (allowed && !allowed(car)) continue;
    float d = glm::distance(car->transform().position(), me);
    if (d <= bestDist) {
      bestDist = d;
      best = car;
    }
  }
  return best;
}

}  // namespace

CarController* VehicleEnterExit::NearestVehicle() const {
  return Nearest(transform().position(), enterDistance, canEnter);
}

CarController* VehicleEnterExit::NearestAnyVehicle() const { return Nearest(transform().position(), enterDistance, nullptr); }

bool VehicleEnterExit::GetIntoVehicle() { return GetIn(bound_.get()); }

bool VehicleEnterExit::GetIn(CarController* car) {
  if (!car || isDriving()) return false;
  vehicle_ = car;
  // Binding the car as well lets a later GetIntoVehicle return to it after GetOut has cleared
  // vehicle_.
  bound_ = car;
  enteredFrame_ = static_cast<int>(Time::frameCount());
  // Move input is held until changed, so without this the driver could walk off with the old input
  // after getting out.
  if (auto* walker = GetComponent<ThirdPersonCharacter>()) walker->SetMoveInput({0, 0});
  car->externalInput = false;
  car->SetCanControl(true);
  car->StartEngine();
  // The driver rides along out of sight; its object is switched off, so the car's seat watches
  // the key for getting out.
  auto* seat = car->gameObject()->GetOrAddComponent<DriverSeat>();
  seat->driver = this;
  seat->SetEnabled(true);
  // Needs vehicle_ to be set already, since the chase camera is pointed at it.
  ShowCameras(true);
  onEnter(car);
  // Comes last, so onEnter handlers still find the driver's object active.
  gameObject()->SetActive(false);
  return true;
}

bool VehicleEnterExit::GetOut() {
  CarController* car = vehicle_.get();
  if (!car) return false;
  // Cleared early, so isDriving is already false when onExit runs; the local pointer serves the
  // rest of the method.
  vehicle_ = nullptr;
  if (auto* seat = car->GetComponent<DriverSeat>()) {
    seat->driver = nullptr;
    seat->SetEnabled(false);
  }
  car->SetThrottleInput(0);
  car->SetBoostInput(0);
  car->SetCanControl(false);
  // Beside the driver's door (the car's left), standing upright, facing the way the car does.
  Transform& ct = car->transform();
  glm::vec3 spot = ct.position() - ct.right() * 1.9f + glm::vec3(0, 0.3f, 0);
  gameObject()->SetActive(true);
  transform().SetPositionAndRotation(spot, YawOf(ct.rotation()));
  // The rigidbody gets the new position too, and loses any speed it had before the driver got in.
  if (auto* rb = GetComponent<Rigidbody>()) {
    rb->SetPosition(spot);
    rb->SetVelocity(glm::vec3(0));
  }
  enteredFrame_ = static_cast<int>(Time::frameCount());
  ShowCameras(false);
  onExit(car);
  return true;
}

void VehicleEnterExit::ShowCameras(bool driving) {
  if (CarChaseCamera* vc = vehicleCamera.get()) {
    if (driving) vc->SetCar(vehicle_.get());
    vc->SetPriority(driving ? liveCameraPriority : idleCameraPriority);
  }
  if (VirtualCamera* pc = playerCamera.get()) {
    pc->SetPriority(driving ? idleCameraPriority : liveCameraPriority);
    if (!driving) pc->Snap();
  }
}

void VehicleEnterExit::Update() {
  if (!keyControl || isDriving()) return;
  if (static_cast<int>(Time::frameCount()) == enteredFrame_) return;  // the E that got us out
  if (Input::GetKeyDown(KeyCode::E)) GetIn(NearestVehicle());
}

void DriverSeat::Update() {
  VehicleEnterExit* d = driver.get();
  // Acts only while the driver's current car is the one this seat is on.
  if (!d || d->vehicle() != GetComponent<CarController>()) return;
  if (!d->keyControl || static_cast<int>(Time::frameCount()) == d->enteredFrame_) return;
  if (!d->vehicle()->canControl()) return;
  if (Input::GetKeyDown(KeyCode::E)) d->GetOut();
}
