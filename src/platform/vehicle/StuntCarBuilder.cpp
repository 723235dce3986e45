/*
 * Assembles a car from a CarDesign: a rigidbody with a box chassis, four wheel colliders, optional
 * box visuals and a CarController that receives the driving figures. Build derives its heights
 * from the wheel radius, because the car's origin lies at ground level, and uses x for left and
 * right and +z for the front. Wheel looks come either from MakeWheelVisual during Build or from
 * AttachModel afterwards, which matches model nodes to the wheel colliders by object name.
 */
#include "platform/vehicle/StuntCarBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/WheelCollider.h"

namespace {

GameObject* Part(const char* name, Transform* parent, glm::vec3 pos, glm::vec3 size, glm::vec4 color) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().SetLocalPosition(pos);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Box(size);
  r->color = color;
  return go;
}

}  // namespace

GameObject* StuntCarBuilder::MakeWheelVisual(float radius, const glm::vec4& color, float width) {
  GameObject* wheel = GameObject::Create("WheelVisual");
  GameObject* tyre = GameObject::Create("Tyre", &wheel->transform());
  tyre->transform().SetLocalEulerAngles({0, 0, 90});  // the cylinder's axis onto the axle
  auto* r = tyre->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Cylinder(radius, width, 18);
  r->color = color;
  GameObject* rim = GameObject::Create("Rim", &wheel->transform());
  rim->transform().SetLocalEulerAngles({0, 0, 90});
  auto* rr = rim->AddComponent<MeshRenderer>();
  // The rim is 7% wider than the tyre and the spoke 12% wider, so each stands out past the one
  // before instead of being hidden inside it.
  rr->mesh = Mesh::Cylinder(radius * 0.55f, width * 1.07f, 10);
  rr->color = {0.75f, 0.75f, 0.78f, 1};
  // A spoke across the rim, so the spin shows.
  GameObject* spoke = GameObject::Create("Spoke", &wheel->transform());
  auto* sr = spoke->AddComponent<MeshRenderer>();
  // The length, radius * 1.1, equals the rim's diameter of 2 * 0.55 * radius.
  sr->mesh = Mesh::Box({width * 1.12f, radius * 1.1f, radius * 0.18f});
  sr->color = {0.35f, 0.35f, 0.38f, 1};
  return wheel;
}

GameObject* StuntCarBuilder::Build(const CarDesign& design) {
  GameObject* car = GameObject::Create(design.name);
  Transform* t = &car->transform();
  const glm::vec3 body = design.bodySize;
  const float r = design.wheelRadius;
  const float bodyBottom = BodyBottom(r);
  // The default radius of 0.36 puts the centre of mass 0.342 m up; the 0.1 floor keeps a strongly
  // negative centerOfMassHeight from sinking it into the ground.
  const glm::vec3 comLocal(0, std::max(0.1f, r * 0.95f + design.centerOfMassHeight), 0.05f);

  auto* rb = car->AddComponent<Rigidbody>();
  rb->SetMass(design.mass);
  rb->SetDrag(0.02f);
  rb->SetAngularDrag(0.3f);
  rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  rb->SetCenterOfMass(comLocal);
  // Heavier in roll and pitch than a plain box of its size: it shrugs off kerbs and edges.
  float m12 = design.mass / 12.0f;
  // The solid box formula for each axis, in the order pitch, yaw, roll, then scaled up. For the
  // default design m12 is 100, so roll comes to 100 * 3.725 * 2.2, about 820 kg m^2.
  rb->SetInertiaTensor(glm::vec3(m12 * (body.y * body.y + body.z * body.z) * 1.5f,
                                 m12 * (body.x * body.x + body.z * body.z) * 1.5f,
                                 m12 * (body.x * body.x + body.y * body.y) * 2.2f));
  auto* chassis = car->AddComponent<BoxCollider>();
  chassis->SetSize(body);
  // A box is centred on its own middle, so half its height is added to the underside: 0.48 + 0.275
  // = 0.755 m by default.
  chassis->SetCenter({0, bodyBottom + body.y * 0.5f, 0});
  chassis->SetFriction(0.3f);

  if (design.boxVisuals) {
    Part("Body", t, {0, bodyBottom + body.y * 0.5f, 0}, body, design.bodyColor);
    Part("Cabin", t, {0, bodyBottom + body.y + 0.22f, -0.25f}, {body.x * 0.82f, 0.44f, body.z * 0.45f}, design.cabinColor);
    Part("Spoiler", t, {0, bodyBottom + body.y + 0.2f, -body.z * 0.46f}, {body.x * 0.9f, 0.06f, 0.35f}, design.cabinColor);
  }
  GameObject* com = GameObject::Create("COM", t);
  com->transform().SetLocalPosition(comLocal);

  // Stays null without box visuals, which makes the wheel loop below skip the wheel looks.
  GameObject* visuals = design.boxVisuals ? GameObject::Create("Wheels", t) : nullptr;
  struct Place {
    const char* name;
    float x, z;
    bool front;
  };
  // The names matter beyond display: AttachModel searches the model for nodes called the same.
  const Place places[] = {{"WheelFL", -design.track / 2, design.wheelBase / 2, true},
                          {"WheelFR", design.track / 2, design.wheelBase / 2, true},
                          {"WheelRL", -design.track / 2, -design.wheelBase / 2, false},
                          {"WheelRR", design.track / 2, -design.wheelBase / 2, false}};
  for (const Place& p : places) {
    GameObject* w = GameObject::Create(p.name, t);
    auto* wc = w->AddComponent<WheelCollider>();
    wc->radius = r;
    // Where the wheel stands when the car rests on flat ground: on the ground under the origin.
    w->transform().SetLocalPosition({p.x, r, p.z});
    wc->steer = p.front;
    // Without all-wheel drive only the rear pair is driven.
    wc->motor = design.allWheelDrive || !p.front;
    wc->handbrake = !p.front;
    // The front tyres get slightly more slip friction than the rear; the 0.1 floor keeps a zero or
    // negative tireGrip from removing grip altogether.
    wc->frictionSlip = (p.front ? 2.5f : 2.35f) * std::max(design.tireGrip, 0.1f);
    wc->suspensionDistance = std::max(design.suspensionTravel, 0.08f);
    if (design.springRate > 0) {
      // Per kilogram of car; the damping keeps the same share of critical.
      float stiffness = design.springRate / std::max(design.mass, 1.0f);
      // Critical damping grows with the square root of stiffness, so four times the stiffness
      // needs twice the damping. This must be worked out before the stock stiffness is overwritten
      // on the next line.
      float scale = std::sqrt(stiffness / wc->suspensionStiffness);
      wc->suspensionStiffness = stiffness;
      wc->dampingCompression *= scale;
      wc->dampingRelaxation *= scale;
    }
    if (!visuals) continue;
    GameObject* v = MakeWheelVisual(r, design.wheelColor, design.wheelWidth);
    v->transform().SetParent(&visuals->transform(), false);
    // The wheel's local position can be copied as it is because "Wheels" is given no offset from
    // the car.
    v->transform().SetLocalPosition(w->transform().localPosition());
    wc->visual = v;
  }

  auto* controller = car->AddComponent<CarController>();
  controller->maxSpeed = design.maxSpeed;
  controller->engineTorque = design.engineTorque;
  controller->maxSteerAngle = design.maxSteerAngle;
  // Converts torque per wheel into one force for the whole car: 900 N m on 0.36 m wheels gives 4 *
  // 900 / 0.36 = 10000 N.
  if (design.brakeTorque > 0) controller->brakeForce = 4 * design.brakeTorque / r;
  // The marker sits at the same comLocal point that was given to the rigidbody.
  controller->COM = com;
  return car;
}

GameObject* StuntCarBuilder::AttachModel(GameObject* car, const GltfModel& model) {
  GameObject* look = model.Instantiate("Model", &car->transform());
  for (WheelCollider* wc : car->GetComponentsInChildren<WheelCollider>(true)) {
    GameObject* node = FindModelPart(look->transform(), wc->gameObject()->name());
    // A wheel with no node of its name keeps whatever visual it had.
    if (!node) continue;
    // Set in world space, so the node lands on its wheel wherever the model's own hierarchy had
    // placed it.
    node->transform().SetPositionAndRotation(wc->transform().position(), car->transform().rotation());
    wc->visual = node;
  }
  return look;
}
