#pragma once
// Getting in and out of cars, on the walking driver. On foot, E (or GetIn from code) enters the
// nearest car within `enterDistance`, or the bound car (`SetVehicle`) wherever it is when
// GetIntoVehicle is called. Inside, the driver's object is hidden and the car takes the player's
// controls; E again (or GetOut) stops the car's controls, holds it on its brakes and puts the
// driver back beside the driver's door.
//
// Cameras: when set, `playerCamera` is live on foot and `vehicleCamera` follows the car inside
// (their priorities are raised and lowered; nothing else about them changes).
//
// `onEnter` / `onExit` tell game code (tags, the HUD, the mode manager) with the car.
// `canEnter` lets game code keep the key out of some cars (cars that must be paid for first);
// GetIn from code is not filtered. A car that has its controls taken away (a fall, the finish)
// holds its driver: E does not get out of it.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/vehicle/CarController.h"

class VirtualCamera;
class CarChaseCamera;

class VehicleEnterExit;

// Put on a car while a driver sits in it: watches E for getting out (the driver's own object is
// switched off meanwhile).
class DriverSeat : public Component {
 public:
  Ref<VehicleEnterExit> driver;
  void Update() override;
  std::string_view TypeName() const override { return "DriverSeat"; }
};

class VehicleEnterExit : public Component {
 public:
  float enterDistance = 4;   // m from the car's centre
  bool keyControl = true;    // E gets in and out
  Ref<VirtualCamera> playerCamera;
  Ref<CarChaseCamera> vehicleCamera;
  int liveCameraPriority = 50;  // given to the camera that should show
  int idleCameraPriority = 0;
  // Cars E may enter; unset: every car.
  std::function<bool(CarController*)> canEnter;

  // Binds the car GetIntoVehicle enters (the driving component's car).
  void SetVehicle(CarController* car) { bound_ = car; }
  CarController* boundVehicle() const { return bound_.get(); }
  // Enters the bound car; false without one.
  bool GetIntoVehicle();
  // Enters `car` at once (no distance check); false when already driving or no car.
  bool GetIn(CarController* car);
  // Leaves the car; false when on foot.
  bool GetOut();
  bool isDriving() const { return vehicle_.get() != nullptr; }
  CarController* vehicle() const { return vehicle_.get(); }
  // The nearest car within `enterDistance` that `canEnter` allows, or null.
  CarController* NearestVehicle() const;
  // The nearest car within `enterDistance`, allowed or not, or null.
  CarController* NearestAnyVehicle() const;

  Event<CarController*> onEnter;
  Event<CarController*> onExit;

  void Update() override;
  std::string_view TypeName() const override { return "VehicleEnterExit"; }

 private:
  friend class DriverSeat;
  void ShowCameras(bool driving);

  Ref<CarController> bound_;
  Ref<CarController> vehicle_;
  int enteredFrame_ = -1;
};
