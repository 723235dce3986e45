#pragma once
// The three kinds of shipped model: catalogue cars, drivers and wheels.
#include "Geometry.h"

struct WheelSize {
  float radius = 0.33f;
  float width = 0.22f;
};

// The wheel of catalogue wheel `id`: a node "Wheel" (axle along X, centred on the origin) with
// "Tyre", "Rim" and "Spokes".
ModelNode MakeWheel(Model& model, int id, WheelSize size);
// Catalogue car `id` standing on its stock wheels: "Body" (the paint), "Glass", "Trim",
// "HeadLights", "TailLights" and the wheels "WheelFL", "WheelFR", "WheelRL", "WheelRR".
Model MakeCar(int id, WheelSize stockWheel);
// Driver `id`, 1.8 m tall, feet on the ground: "Torso", "Head", and the limbs "ArmL", "ArmR",
// "LegL", "LegR" pivoting at the shoulders and hips.
Model MakeDriver(int id);
