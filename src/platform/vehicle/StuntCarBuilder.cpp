#include <cstdlib>
#include "platform/vehicle/StuntCarBuilder.h"

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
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

GameObject* StuntCarBuilder::MakeWheelVisual(float radius, const glm::vec4& color) {
  GameObject* wheel = GameObject::Create("WheelVisual");
  GameObject* tyre = GameObject::Create("Tyre", &wheel->transform());
  tyre->transform().SetLocalEulerAngles({0, 0, 90});  // the cylinder's axis onto the axle
  auto* r = tyre->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Cylinder(radius, 0.3f, 18);
  r->color = color;
  GameObject* rim = GameObject::Create("Rim", &wheel->transform());
  rim->transform().SetLocalEulerAngles({0, 0, 90});
  auto* rr = rim->AddComponent<MeshRenderer>();
  rr->mesh = Mesh::Cylinder(radius * 0.55f, 0.32f, 10);
  rr->color = {0.75f, 0.75f, 0.78f, 1};
  return wheel;
}

GameObject* StuntCarBuilder::Build(const CarSpec& spec) {
  GameObject* car = GameObject::Create(spec.name);
  Transform* t = &car->transform();
  const glm::vec3 body = spec.bodySize;
  const float bodyBottom = spec.wheelRadius + 0.12f;
  const glm::vec3 comLocal(0, spec.wheelRadius * 0.95f, 0.05f);

  auto* rb = car->AddComponent<Rigidbody>();
  rb->SetMass(spec.mass);
  rb->SetDrag(0.02f);
  rb->SetAngularDrag(0.3f);
  if (!getenv("NOCCD")) rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  if (!getenv("NOCOM")) rb->SetCenterOfMass(comLocal);
  // Heavier in roll and pitch than a plain box of its size: it shrugs off kerbs and edges.
  float m12 = spec.mass / 12.0f;
  if (!getenv("NOINERTIA")) rb->SetInertiaTensor(glm::vec3(m12 * (body.y * body.y + body.z * body.z) * 1.5f,
                                 m12 * (body.x * body.x + body.z * body.z) * 1.5f,
                                 m12 * (body.x * body.x + body.y * body.y) * 2.2f));
  auto* chassis = car->AddComponent<BoxCollider>();
  chassis->SetSize(body);
  chassis->SetCenter({0, bodyBottom + body.y * 0.5f, 0});
  chassis->SetFriction(0.3f);

  Part("Body", t, {0, bodyBottom + body.y * 0.5f, 0}, body, spec.bodyColor);
  Part("Cabin", t, {0, bodyBottom + body.y + 0.22f, -0.25f}, {body.x * 0.82f, 0.44f, body.z * 0.45f}, spec.cabinColor);
  Part("Spoiler", t, {0, bodyBottom + body.y + 0.2f, -body.z * 0.46f}, {body.x * 0.9f, 0.06f, 0.35f}, spec.cabinColor);
  GameObject* com = GameObject::Create("COM", t);
  com->transform().SetLocalPosition(comLocal);

  GameObject* visuals = GameObject::Create("Wheels", t);
  struct Place {
    const char* name;
    float x, z;
    bool front;
  };
  const Place places[] = {{"WheelFL", -spec.track / 2, spec.wheelBase / 2, true},
                          {"WheelFR", spec.track / 2, spec.wheelBase / 2, true},
                          {"WheelRL", -spec.track / 2, -spec.wheelBase / 2, false},
                          {"WheelRR", spec.track / 2, -spec.wheelBase / 2, false}};
  for (const Place& p : places) {
    GameObject* w = GameObject::Create(p.name, t);
    auto* wc = w->AddComponent<WheelCollider>();
    wc->radius = spec.wheelRadius;
    // At rest on the ground the springs carry the car's weight.
    float sag = 9.81f / (4 * wc->suspensionStiffness);
    w->transform().SetLocalPosition({p.x, spec.wheelRadius + sag, p.z});
    wc->steer = p.front;
    wc->motor = spec.allWheelDrive || !p.front;
    wc->handbrake = !p.front;
    wc->frictionSlip = p.front ? 2.5f : 2.35f;
    GameObject* v = MakeWheelVisual(spec.wheelRadius, spec.wheelColor);
    v->transform().SetParent(&visuals->transform(), false);
    v->transform().SetLocalPosition(w->transform().localPosition());
    wc->visual = v;
  }

  auto* controller = car->AddComponent<CarController>();
  controller->maxSpeed = spec.maxSpeed;
  controller->engineTorque = spec.engineTorque;
  return car;
}
