#pragma once
// Draws a mesh at its object's transform, lit by the scene's light.
#include <memory>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1};
  bool castShadows = true;
  bool receiveShadows = true;
  bool unlit = false;
};

// The sun: one directional light per scene (the first active one is used).
class Light : public Component {
 public:
  glm::vec3 color{1, 0.97f, 0.9f};
  float intensity = 1;
};

// Sky and ambient for the scenes; per-scene builders set them.
struct RenderSettings {
  static inline glm::vec3 skyTop{0.32f, 0.55f, 0.9f};
  static inline glm::vec3 skyHorizon{0.75f, 0.86f, 0.97f};
  static inline glm::vec3 ambient{0.38f, 0.4f, 0.45f};
  static inline bool fog = true;
  static inline glm::vec3 fogColor{0.75f, 0.86f, 0.97f};
  static inline float fogStart = 150;
  static inline float fogEnd = 600;
};
