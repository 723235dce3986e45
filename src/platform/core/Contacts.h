#pragma once
// What a collision callback receives. Colliders and bodies live in the physics layer.
#include <vector>

#include <glm/glm.hpp>

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
  glm::vec3 point{0};
  glm::vec3 normal{0};
};

struct Collision {
  Collider* collider = nullptr;      // the other object's collider
  GameObject* gameObject = nullptr;  // the other object
  Rigidbody* rigidbody = nullptr;    // the other object's body, if any
  glm::vec3 relativeVelocity{0};
  std::vector<ContactPoint> contacts;
};
