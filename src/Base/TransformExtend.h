#pragma once
// One-line helpers on transforms and objects.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

class Transform;
class GameObject;

class TransformExtend {
 public:
  // World and local position components.
  static void SetPositionX(Transform& t, float x);
  static void SetPositionY(Transform& t, float y);
  static void SetPositionZ(Transform& t, float z);
  static void SetLocalPositionX(Transform& t, float x);
  static void SetLocalPositionY(Transform& t, float y);
  static void SetLocalPositionZ(Transform& t, float z);
  static void SetPosition(Transform& t, glm::vec3 position);
  static float GetPositionX(const Transform& t);
  static float GetPositionY(const Transform& t);
  static float GetPositionZ(const Transform& t);

  // Local scale, uniform or per axis, at once or tweened (then `onDone`).
  static void SetScale(Transform& t, float scale);
  static void SetScale(Transform& t, float x, float y, float z);
  static void DOScale(Transform& t, float scale, float duration, std::function<void()> onDone = {});
  static void DOScale(Transform& t, glm::vec3 scale, float duration, std::function<void()> onDone = {});

  // Local rotation, and the 2D angle (around Z, degrees).
  static void SetRotation(Transform& t, glm::vec3 eulerDegrees);
  static float GetAngle2D(const Transform& t);
  static void SetAngle2D(Transform& t, float degrees);

  // The layer on an object and everything below it.
  static void SetLayer(GameObject* object, int layer);
  // The direct children, in order.
  static std::vector<Transform*> GetChilds(const Transform& t);
};

class VectorExtend {
 public:
  static glm::vec2 Multi(glm::vec2 a, glm::vec2 b) { return a * b; }
  static glm::vec3 Multi(glm::vec3 a, glm::vec3 b) { return a * b; }
};
