#pragma once
// What a renderer's surface looks like, apart from its mesh and place: the colour, texture and
// material, and how it is lit and culled. Two renderers with equal looks can share one draw, which
// is how static level geometry is merged.
#include <cstddef>
#include <functional>

#include <glm/glm.hpp>

class MeshRenderer;
struct Texture;

// How a surface uses the alpha of its base colour texture: not at all; as a cut-out (texels
// under the cutoff are holes: leaves, fences, flag cloth; drawn and shadowed like solid
// geometry); or blended over what lies behind (glass, smoke cards).
enum class AlphaMode { Opaque, Cutout, Blend };

struct SurfaceLook {
  glm::vec4 color{1};
  Texture* texture = nullptr;
  glm::vec3 emissive{0};
  float metallic = 0;
  float roughness = 0.8f;
  float gridSpacing = 0;
  bool castShadows = true;
  bool receiveShadows = true;
  bool unlit = false;
  bool bakedLight = false;
  bool doubleSided = false;
  AlphaMode alphaMode = AlphaMode::Opaque;
  float alphaCutoff = 0.5f;

  // Drawn over what lies behind it, after the opaque pass.
  bool blended() const { return color.a < 1 || alphaMode == AlphaMode::Blend; }

  static SurfaceLook Of(const MeshRenderer& renderer);
  bool operator==(const SurfaceLook&) const = default;
};

struct SurfaceLookHash {
  std::size_t operator()(const SurfaceLook& look) const;
};
