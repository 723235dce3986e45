/*
 * Keeps the list of enabled cameras, picks the one to draw with, and converts between world and
 * screen. Cameras join the list in OnEnable and leave it in OnDisable or on destruction. A capture
 * overrides that choice and the picture size through static state shared by all cameras, so
 * BeginCapture must be paired with EndCapture.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"

namespace {

void Unregister(std::vector<Camera*>& list, Camera* camera) {
  list.erase(std::remove(list.begin(), list.end(), camera), list.end());
}

}  // namespace

// ---- registry ----

void Camera::OnEnable() {
  if (std::find(cameras_.begin(), cameras_.end(), this) == cameras_.end()) cameras_.push_back(this);
}

void Camera::OnDisable() { Unregister(cameras_, this); }

Camera::~Camera() {
  // The list and `capturing_` hold raw pointers, so both must let go here. Unregistering twice
  // does no harm.
  Unregister(cameras_, this);
  if (capturing_ == this) capturing_ = nullptr;
}

Camera* Camera::main() {
  Camera* best = nullptr;
  bool bestTagged = false;
  for (Camera* c : cameras_) {
    if (c->IsDestroyRequested() || c->gameObject()->IsDestroyRequested()) continue;
    bool tagged = c->CompareTag("MainCamera");
    // A tagged camera at depth 0 beats an untagged one at depth 5; depth decides only between
    // equals. On a tie the one enabled first stays.
    if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth > best->depth)) {
      best = c;
      bestTagged = tagged;
    }
  }
  return best;
}

Camera* Camera::current() { return capturing_ ? capturing_ : main(); }

void Camera::BeginCapture(Camera* camera, int width, int height) {
  capturing_ = camera;
  captureWidth_ = width;
  captureHeight_ = height;
}

void Camera::EndCapture() { capturing_ = nullptr; }

// ---- maths ----

int Camera::pixelWidth() const { return capturing_ == this ? captureWidth_ : Screen::width(); }
int Camera::pixelHeight() const { return capturing_ == this ? captureHeight_ : Screen::height(); }

float Camera::aspect() const {
  int h = pixelHeight();
  // A minimised window can report no height; 1 keeps the projection finite.
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  glm::vec3 eye = t.position();
  return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::ProjectionMatrix() const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  glm::vec4 view = ViewMatrix() * glm::vec4(world, 1);
  glm::vec4 clip = ProjectionMatrix() * view;
  // Points on the camera plane have no projection; keep them finite.
  float w = std::abs(clip.w) < 1e-6f ? (clip.w < 0 ? -1e-6f : 1e-6f) : clip.w;
  glm::vec2 ndc(clip.x / w, clip.y / w);
  // Maps -1..1 to pixels: at a width of 800, 0 lands on 400.
  return {(ndc.x + 1) * 0.5f * static_cast<float>(pixelWidth()),
          (ndc.y + 1) * 0.5f * static_cast<float>(pixelHeight()), view.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
  // At least one pixel, so the divisions below never divide by zero.
  float w = static_cast<float>(std::max(pixelWidth(), 1));
  float h = static_cast<float>(std::max(pixelHeight(), 1));
  glm::vec2 ndc(screen.x / w * 2 - 1, screen.y / h * 2 - 1);
  float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // The point at unit depth in view space: x right, y up, z forward.
  glm::vec3 viewPoint(ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1);
  const Transform& t = transform();
  glm::quat rotation = t.rotation();
  Ray ray;
  // `viewPoint` has depth 1, so scaling it by the near distance puts the origin exactly on the
  // near plane.
  ray.origin = t.position() + rotation * (viewPoint * nearClipPlane);
  ray.direction = glm::normalize(rotation * viewPoint);
  return ray;
}
