#pragma once
// How each catalogue car and wheel drives, for the vehicle physics. Kept apart from the garage
// records, which only say what an item is called and how it unlocks. Keyed by catalogue id.
#include <cstdint>
#include <vector>

namespace Base::Tallowin {

struct CarTuningData {
  std::int32_t id = 0;
  float topSpeed = 0;             // km/h, before nitro (nitro adds 30)
  float engineTorque = 0;         // N·m shared by the driven wheels, before nitro (nitro × 3)
  float brakeTorque = 0;          // N·m per wheel
  float mass = 0;                 // kg
  float maxSteerAngle = 0;        // degrees at the front wheels, at standstill
  float tireGrip = 0;             // sideways friction coefficient of the stock tyres
  float suspensionTravel = 0;     // m
  float suspensionStiffness = 0;  // N/m per wheel
  float centerOfMassHeight = 0;   // m above the chassis origin (negative: below)
};

struct WheelTuningData {
  std::int32_t id = 0;
  float radius = 0;  // m
  float width = 0;   // m
  float grip = 0;    // multiplies the car's tireGrip
};

struct CarTuningGameData {
  std::vector<CarTuningData> cars;
  std::vector<WheelTuningData> wheels;
};

}  // namespace Base::Tallowin
