#pragma once
// A virtual camera: a candidate view that the CameraBrain may make live. It does not draw; the
// brain copies the live camera's pose and lens to the real Camera, blending when the live camera
// changes. The enabled camera with the highest priority is live (on a tie, the one enabled last).
//
// Placement each frame (while live or blending):
//   - with a follow target: the target's position plus `followOffset` turned by the target's
//     heading (yaw only), approached with `positionDamping` seconds of lag;
//   - without one: wherever the camera's own transform is;
//   - with a look-at target: aimed at it (plus `lookAtOffset`); otherwise the follow target's
//     heading, or the transform's own rotation.
// The computed pose is written to the camera's own transform.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

struct CameraState {
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;
};

class VirtualCamera : public Component {
 public:
  int priority() const { return priority_; }
  void SetPriority(int p);
  Transform* follow() const { return follow_ ? &follow_->transform() : nullptr; }
  void SetFollow(Transform* target);
  Transform* lookAt() const { return lookAt_ ? &lookAt_->transform() : nullptr; }
  void SetLookAt(Transform* target);
  // The lens (vertical degrees).
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float fov) { fieldOfView_ = fov; }
  // The lens by another name, for the camera wrappers.
  void SetPOV(float fov) { SetFieldOfView(fov); }

  glm::vec3 followOffset{0, 3, -7};
  glm::vec3 lookAtOffset{0, 1, 0};
  float positionDamping = 0.15f;  // seconds; 0 is rigid
  float rotationDamping = 0;

  // Computes this frame's state (the brain calls it; `dt` may be 0 while paused).
  virtual void UpdateState(float dt);
  const CameraState& state() const { return state_; }
  // Drops the damping history: the next update lands exactly on the target view.
  void Snap() { snap_ = true; }
  // Whether the brain shows this camera now.
  bool isLive() const;

  // Enabled cameras, in the order they were enabled.
  static const std::vector<VirtualCamera*>& all() { return cameras_; }
  long activationStamp() const { return stamp_; }

  void OnEnable() override;
  void OnDisable() override;
  ~VirtualCamera() override;

 protected:
  // Desired pose before damping; subclasses place the camera their own way.
  virtual CameraState Desired();
  // Aim from `position` at the look-at target, else `fallback`.
  glm::quat Aim(const glm::vec3& position, const glm::quat& fallback) const;
  bool snap_ = true;
  CameraState state_;

 private:
  void Unlist();

  int priority_ = 10;
  Ref<GameObject> follow_;
  Ref<GameObject> lookAt_;
  float fieldOfView_ = 60;
  long stamp_ = 0;
  static inline std::vector<VirtualCamera*> cameras_;
  static inline long nextStamp_ = 1;
};
