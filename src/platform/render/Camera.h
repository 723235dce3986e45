#pragma once
// A view into the world. The enabled camera with the highest `depth` draws the scene; a
// render target turns it into an off-screen picture (screenshots, the garage preview).
#include <glm/glm.hpp>

#include "platform/core/Component.h"

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  glm::vec4 backgroundColor{0.3f, 0.5f, 0.8f, 1};
  bool clearSky = true;  // draw the sky gradient instead of the background colour

  // The enabled camera with the highest depth, tagged "MainCamera" first.
  static Camera* main();
  static Camera* current();

  float aspect() const;
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  // Pixels, bottom-left origin; z is the distance in front of the camera.
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  Ray ScreenPointToRay(glm::vec2 screen) const;
};
