#pragma once
// A view into the world. The enabled camera with the highest `depth` draws the scene; a
// render target turns it into an off-screen picture (screenshots, the garage preview).
//
// The camera looks along its transform's forward (+Z) with +Y up and +X to the right: a camera
// at (0, 0, -10) with no rotation looks at the origin. The maths below needs no window, so
// headless runs and tests can project points and cast rays as the desktop does.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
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
  // The camera being drawn right now (during an off-screen capture, the captured one), else main().
  static Camera* current();
  // Every enabled camera on an active object, in the order they were enabled.
  static const std::vector<Camera*>& allCameras() { return cameras_; }

  // The picture size the camera draws into: the screen, or the capture target while capturing.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  // Pixels, bottom-left origin; z is the distance in front of the camera (negative behind it).
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  // The ray from the near plane through a pixel (bottom-left origin).
  Ray ScreenPointToRay(glm::vec2 screen) const;

  // Renderer side: while set, this camera is current() and draws at the given size.
  static void BeginCapture(Camera* camera, int width, int height);
  static void EndCapture();

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

 private:
  static inline std::vector<Camera*> cameras_;
  static inline Camera* capturing_ = nullptr;
  static inline int captureWidth_ = 0;
  static inline int captureHeight_ = 0;
};
