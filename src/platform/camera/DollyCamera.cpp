/*
 * Flies a view along the key list: Play rewinds and snaps, Update advances progress_ by frame
 * time, and Desired turns it into a pose that the base class damps and writes to the transform.
 * With no keys, Play leaves it stopped and Desired uses the base placement.
 */
#include "platform/camera/DollyCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/CameraMath.h"
#include "platform/core/Time.h"

namespace {
glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}
}  // namespace

void DollyCamera::Play() {
  progress_ = 0;
  playing_ = !keys.empty();
  Snap();
}

void DollyCamera::Stop() { playing_ = false; }

// Each segment gets an equal share of t, whatever its length: with 5 keys, t = 0.625 gives f =
// 2.5, so segment 2 at u = 0.5.
DollyKey DollyCamera::Evaluate(float t) const {
  if (keys.empty()) return {};
  if (keys.size() == 1) return keys.front();
  t = std::clamp(t, 0.0f, 1.0f);
  float f = t * static_cast<float>(keys.size() - 1);
  // At t = 1 this keeps the last segment with u = 1, so key i + 1 still exists.
  int i = std::min(static_cast<int>(f), static_cast<int>(keys.size()) - 2);
  float u = f - static_cast<float>(i);
  auto at = [this](int k) { return keys[static_cast<std::size_t>(std::clamp(k, 0, static_cast<int>(keys.size()) - 1))]; };
  DollyKey out;
  out.position = CatmullRom(at(i - 1).position, at(i).position, at(i + 1).position, at(i + 2).position, u);
  out.lookAt = glm::mix(at(i).lookAt, at(i + 1).lookAt, u * u * (3 - 2 * u));
  return out;
}

void DollyCamera::Update() {
  if (!playing_) return;
  // A duration of zero or less completes the path in one update.
  progress_ += duration > 0 ? Time::deltaTime() / duration : 1;
  if (progress_ < 1) return;
  if (loop) {
    progress_ = std::fmod(progress_, 1.0f);
    return;
  }
  progress_ = 1;
  playing_ = false;
  // Raised last, so a handler that calls Play does not have its restart overwritten.
  onFinished();
}

CameraState DollyCamera::Desired() {
  if (keys.empty()) return VirtualCamera::Desired();
  DollyKey k = Evaluate(progress_);
  CameraState s;
  s.position = k.position;
  s.rotation = LookRotation(k.lookAt - k.position);
  s.fieldOfView = fieldOfView();
  return s;
}
