#pragma once
// Surface textures for the levels, made from seeded noise when a level loads in a window
// (headless runs make none). They carry grain, not colour: their texels sit near white, so the
// meshes' vertex colours (asphalt grey, grass green, road markings) keep their hue and read the
// same with and without a texture. Every texture tiles: its left edge continues its right edge
// and its top its bottom.
#include <memory>

#include "gameplay/level/LevelLook.h"
#include "platform/render/Texture.h"

namespace LevelTextures {
inline constexpr int kSize = 128;  // texels a side

// Road and ramp surface: fine grain with small stones.
std::shared_ptr<Texture> Asphalt(int size = kSize);
// Ground of the theme: grass tufts (day, sunset, city) or wind-rippled sand (desert).
std::shared_ptr<Texture> Ground(LevelTheme theme, int size = kSize);
// Scenery surfaces: rough stone.
std::shared_ptr<Texture> Rock(int size = kSize);
}  // namespace LevelTextures
