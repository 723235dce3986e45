/*
 * Moves a capsule character by steering its rigidbody's velocity, and builds that character.
 * Update or the external setters leave their wishes in move_, running_ and jumpRequested_;
 * FixedUpdate reads them, probes for ground, limits the change in velocity and turns the body.
 * CharacterBuilder creates the rigidbody with its rotation frozen, so turning comes from
 * FixedUpdate alone. The origin is at the feet, which the ground probe relies on.
 */
#include "platform/vehicle/ThirdPersonCharacter.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/CameraMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/VehicleEnterExit.h"

Rigidbody* ThirdPersonCharacter::body() const { return GetComponent<Rigidbody>(); }

float ThirdPersonCharacter::groundSpeed() const {
  Rigidbody* rb = body();
  if (!rb) return 0;
  glm::vec3 v = rb->velocity();
  return std::sqrt(v.x * v.x + v.z * v.z);
}

void ThirdPersonCharacter::Update() {
  if (externalInput || !userControl) return;
  move_ = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
  running_ = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  // Latched rather than assigned, because a frame may pass without a physics step and the press
  // would be lost.
  if (Input::GetButtonDown("Jump")) jumpRequested_ = true;
}

void ThirdPersonCharacter::FixedUpdate() {
  Rigidbody* rb = body();
  if (!rb) return;
  float dt = Time::fixedDeltaTime();
  glm::vec3 feet = transform().position();
  RaycastHit hit;
  grounded_ = false;
  // The ray starts 0.4 m above the feet and is 0.55 m long, so ground up to 0.15 m below them
  // still counts.
  for (const RaycastHit& h : Physics::RaycastAll(feet + glm::vec3(0, 0.4f, 0), {0, -1, 0}, 0.55f,
                                                 Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore)) {
    // The ray starts inside the character's own capsule, so its own colliders must not count as
    // ground.
    if (h.collider->transform().IsChildOf(&transform())) continue;
    grounded_ = true;
    break;
  }

  glm::vec2 move = userControl ? move_ : glm::vec2(0);
  // Walk relative to the view: forward is where the camera looks, flattened.
  glm::vec3 fwd(0, 0, 1);
  if (Camera* cam = Camera::main()) fwd = cam->transform().forward();
  fwd.y = 0;
  // A camera looking straight up or down leaves almost no flat part to normalize, so world +z is
  // used instead.
  fwd = glm::dot(fwd, fwd) > 1e-6f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
  glm::vec3 right(fwd.z, 0, -fwd.x);
  glm::vec3 dir = right * move.x + fwd * move.y;
  // Capped so that diagonal input (1, 1), of length 1.41, is no faster than straight walking;
  // smaller inputs keep their proportion.
  float amount = std::min(glm::length(dir), 1.0f);
  glm::vec3 wantV = amount > 0.01f ? glm::normalize(dir) * amount * (running_ ? runSpeed : walkSpeed) : glm::vec3(0);

  glm::vec3 v = rb->velocity();
  glm::vec3 flat(v.x, 0, v.z);
  float control = grounded_ ? 1.0f : 0.25f;
  glm::vec3 dv = wantV - flat;
  // With a 0.02 s step the default acceleration allows 0.6 m/s of change per step on the ground
  // and 0.15 m/s in the air.
  float maxDv = acceleration * control * dt;
  if (glm::length(dv) > maxDv) dv = glm::normalize(dv) * maxDv;
  // dv has no vertical part, so falling speed carries over untouched.
  v += dv;
  if (jumpRequested_ && grounded_ && userControl) v.y = jumpSpeed;
  // Cleared even when no jump happened, so a press in mid-air is not saved for the landing.
  jumpRequested_ = false;
  rb->SetVelocity(v);

  if (amount > 0.01f) {
    glm::quat want = LookRotation(glm::normalize(dir));
    // A quaternion and its negative are the same rotation, hence the abs; the clamp keeps rounding
    // from pushing acos out of its domain.
    float angle = glm::degrees(2.0f * std::acos(std::clamp(std::abs(glm::dot(transform().rotation(), want)), 0.0f, 1.0f)));
    // The share of the remaining angle covered in this step: 720 degrees/s over 0.02 s is 14.4
    // degrees, so t is 0.16 for a 90 degree turn.
    float t = angle > 1e-3f ? std::min(1.0f, turnSpeed * dt / angle) : 1.0f;
    rb->SetRotation(glm::slerp(transform().rotation(), want, t));
  }
}

namespace {
GameObject* Piece(const char* name, Transform* parent, std::shared_ptr<Mesh> mesh, glm::vec3 at, glm::vec4 color) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().SetLocalPosition(at);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->color = color;
  return go;
}
}  // namespace

GameObject* CharacterBuilder::Build(const CharacterDesign& d) {
  GameObject* go = GameObject::Create(d.name);
  Transform* t = &go->transform();
  const float h = std::max(d.height, 1.0f);
  // The piece sizes below are written for a 1.8 m figure and scaled by this.
  const float s = h / 1.8f;
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(70);
  rb->SetAngularDrag(0);
  rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
  auto* capsule = go->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.32f * s);
  capsule->SetHeight(h);
  capsule->SetCenter({0, h / 2, 0});
  capsule->SetFriction(0);

  if (d.boxVisuals) {
    Piece("Legs", t, Mesh::Box({0.42f * s, 0.8f * s, 0.26f * s}), {0, 0.42f * s, 0}, d.trousersColor);
    Piece("Torso", t, Mesh::Capsule(0.24f * s, 0.72f * s, 12), {0, 1.18f * s, 0}, d.shirtColor);
    Piece("Head", t, Mesh::Sphere(0.14f * s, 14), {0, 1.64f * s, 0}, d.skinColor);
    Piece("Hair", t, Mesh::Box({0.26f * s, 0.07f * s, 0.27f * s}), {0, 1.75f * s, -0.01f * s}, d.hairColor);
    Piece("Nose", t, Mesh::Box({0.05f * s, 0.05f * s, 0.06f * s}), {0, 1.63f * s, 0.14f * s}, d.skinColor);
  }

  go->AddComponent<ThirdPersonCharacter>();
  go->AddComponent<VehicleEnterExit>();
  return go;
}
