#pragma once
// Draws a mesh at its object's transform, lit by the scene's light.
//
// Renderers and lights list themselves while enabled on an active object, so the renderer
// walks only what is visible instead of every component.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"
#include "platform/render/SurfaceLook.h"
#include "platform/render/Texture.h"

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1};  // times the mesh's vertex colours; alpha < 1 blends
  bool castShadows = true;
  bool receiveShadows = true;
  bool unlit = false;
  bool doubleSided = false;  // draw back faces too (open meshes made from triangles)
  float gridSpacing = 0;     // > 0 draws faint world-space lines this many metres apart (ground)
  // Never moves once the level is built: merged into one draw with the other static geometry of
  // the same look nearby (level blocks, ramps, scenery). Moving it afterwards is not shown.
  bool isStatic = false;
  // Lies behind nearly everything else and covers much of the view (the ground, the hills): drawn
  // after the other opaque meshes, so that what stands on it has already hidden its pixels.
  bool background = false;
  // Material: the base colour texture is sampled at the mesh's uvs (times `color`); metallic
  // and roughness shape the sun's highlight; emissive adds light of its own (lamps, glow).
  std::shared_ptr<Texture> baseColorTexture;
  glm::vec3 emissive{0};
  float metallic = 0;
  float roughness = 0.8f;
  // What the texture's alpha does (nothing by default); a cut-out leaves out the texels whose
  // alpha is under `alphaCutoff`, in the picture and in the shadow alike.
  AlphaMode alphaMode = AlphaMode::Opaque;
  float alphaCutoff = 0.5f;
  // Unlit because its light is baked into its colours (the ground): it still darkens where the
  // sun's shadows fall on it when it receives shadows.
  bool bakedLight = false;

  static const std::vector<MeshRenderer*>& all() { return renderers_; }

  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;

 private:
  void Unlist();

  static inline std::vector<MeshRenderer*> renderers_;
  int listIndex_ = -1;  // place in renderers_, -1 when not listed
};

// The sun: one directional light per scene (the first active one is used). It shines along its
// transform's forward.
class Light : public Component {
 public:
  glm::vec3 color{1, 0.97f, 0.9f};
  float intensity = 1;
  bool shadows = true;

  // The first enabled light on an active object, or null.
  static Light* sun();
  glm::vec3 direction() const;

  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;

 private:
  static inline std::vector<Light*> lights_;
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
  // Used when no Light is active: late-morning sun from behind the left shoulder.
  static inline glm::vec3 defaultSunDirection{0.35f, -0.8f, 0.45f};
  static inline glm::vec3 defaultSunColor{1, 0.97f, 0.9f};
  // Sun shadows cover this many metres in front of the camera; 0 turns them off.
  static inline float shadowDistance = 90;
  // Clouds over the sky: the share of the sky they cover (0 clear, the default, .. 1 overcast), their colour
  // in full sun, the size of one cloud (about, metres across at cloud height) and how fast they
  // drift (metres per second along +X).
  static inline float cloudCover = 0;
  static inline glm::vec3 cloudColor{1, 1, 1};
  static inline float cloudSize = 900;
  static inline float cloudSpeed = 6;
  // The sun's disc (angular size against the default) and the strength of the glow around it.
  static inline float sunSize = 1;
  static inline float sunGlow = 1;
  // Whether a level's scenery casts sun shadows (and its baked ground receives them); set by the
  // graphics quality for the levels built after it.
  static inline bool sceneryShadows = false;
  // Share of a level's scenery (trees, rocks, buildings, flags, stands) that is built: 1 is
  // the full set, 0 none; the course and its props are never thinned. The graphics quality
  // sets it in a window.
  static inline float sceneryDensity = 1;
};
