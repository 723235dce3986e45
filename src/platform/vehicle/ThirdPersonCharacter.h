#pragma once
// The walking driver: a capsule body that the player steers on foot, seen from behind by the
// player camera. Movement is relative to the view (the main camera's heading, or the
// character's own without a camera): "Vertical" walks forward and back, "Horizontal" sideways,
// Left Shift runs, "Jump" (Space) jumps while on the ground. The character turns to face where
// it walks. Bots and tests set `externalInput` and call SetMoveInput / Jump instead.
//
// `CharacterBuilder::Build` makes a complete driver: Rigidbody (upright, no tipping),
// CapsuleCollider, a body, a head and legs drawn as lit coloured meshes (or no look, for a
// model to go on), this component and a VehicleEnterExit.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

class Rigidbody;
class GameObject;

class ThirdPersonCharacter : public Component {
 public:
  float walkSpeed = 3.2f;   // m/s
  float runSpeed = 6.5f;    // m/s
  float turnSpeed = 720;    // degrees per second towards the walking direction
  float jumpSpeed = 4.8f;   // m/s upwards
  float acceleration = 30;  // m/s^2 towards the wanted ground speed
  bool externalInput = false;
  bool userControl = true;  // false: stands still (while driving, in cut scenes)

  // x sideways (+ right), y forward; each -1..1, held until changed.
  void SetMoveInput(glm::vec2 move) { move_ = glm::clamp(move, glm::vec2(-1), glm::vec2(1)); }
  glm::vec2 moveInput() const { return move_; }
  void SetRunning(bool run) { running_ = run; }
  void Jump() { jumpRequested_ = true; }

  bool isGrounded() const { return grounded_; }
  float groundSpeed() const;  // m/s along the ground

  void Update() override;
  void FixedUpdate() override;
  std::string_view TypeName() const override { return "ThirdPersonCharacter"; }

 private:
  Rigidbody* body() const;
  glm::vec2 move_{0};
  bool running_ = false;
  bool jumpRequested_ = false;
  bool grounded_ = false;
};

struct CharacterDesign {
  std::string name = "Driver";
  glm::vec4 shirtColor{0.2f, 0.45f, 0.85f, 1};
  glm::vec4 trousersColor{0.15f, 0.15f, 0.2f, 1};
  glm::vec4 skinColor{0.93f, 0.76f, 0.62f, 1};
  glm::vec4 hairColor{0.2f, 0.13f, 0.08f, 1};
  float height = 1.8f;
  bool boxVisuals = true;  // false: no look at all (a model goes on afterwards, or none headless)
};

class CharacterBuilder {
 public:
  // The driver stands with its feet at its origin.
  static GameObject* Build(const CharacterDesign& design = {});
};
