/*
 * Turns a renderer's surface settings into a plain value that can serve as a hash map key.
 * StaticBatching::Build takes one with Of and looks up the batch to merge into.
 */
#include "platform/render/SurfaceLook.h"

#include "platform/render/MeshRenderer.h"

SurfaceLook SurfaceLook::Of(const MeshRenderer& r) {
  // A setting left out here would keep its default, and renderers differing in it would compare
  // equal and be merged.
  SurfaceLook look;
  look.color = r.color;
  look.texture = r.baseColorTexture.get();
  look.emissive = r.emissive;
  look.metallic = r.metallic;
  look.roughness = r.roughness;
  look.gridSpacing = r.gridSpacing;
  look.castShadows = r.castShadows;
  look.receiveShadows = r.receiveShadows;
  look.unlit = r.unlit;
  look.bakedLight = r.bakedLight;
  look.doubleSided = r.doubleSided;
  look.alphaMode = r.alphaMode;
  look.alphaCutoff = r.alphaCutoff;
  return look;
}

// Covers the same fields as the defaulted ==, and equal floats hash equally, so equal looks share
// a hash.
std::size_t SurfaceLookHash::operator()(const SurfaceLook& l) const {
  std::size_t h = std::hash<const void*>()(static_cast<const void*>(l.texture));
  auto mix = [&h](float v) { h = h * 1000003u ^ std::hash<float>()(v); };
  for (int i = 0; i < 4; ++i) mix(l.color[i]);
  for (int i = 0; i < 3; ++i) mix(l.emissive[i]);
  mix(l.metallic);
  mix(l.roughness);
  mix(l.gridSpacing);
  mix(l.alphaCutoff);
  h = h * 7u + static_cast<std::size_t>(l.alphaMode);
  // Each flag has its own bit, so the added sum tells all combinations apart: cast and receive
  // shadows alone give 3.
  h = h * 31u + (l.castShadows ? 1u : 0u) + (l.receiveShadows ? 2u : 0u) + (l.unlit ? 4u : 0u) + (l.doubleSided ? 8u : 0u) +
      (l.bakedLight ? 16u : 0u);
  return h;
}
