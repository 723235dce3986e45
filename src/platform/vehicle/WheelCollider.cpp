/*
 * Gives out the wheel's stored ground contact and pose without computing either.
 */
#include "platform/vehicle/WheelCollider.h"

#include "platform/core/GameObject.h"

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  // The caller's hit is left unchanged when there is no contact.
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
  // With a negative index_ the object's own transform stands in for the stored pose.
  if (index_ < 0) {
    position = transform().position();
    rotation = transform().rotation();
    return;
  }
  position = posePosition_;
  rotation = poseRotation_;
}
