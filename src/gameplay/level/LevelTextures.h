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

// A building's wall, one bay wide and two storeys' worth tall: v 0..0.5 is a ground-floor shop
// front (a plinth, wide glass, a sign band), v 0.5..1 an upper floor's window in its frame.
// Wall texels are near white like the grain textures; glass is dark and cool. kFacadePlain is
// a texel of bare wall for the faces that show no window (roofs, cornices).
inline constexpr float kFacadeShopTop = 0.5f;
inline constexpr float kFacadePlainU = 0.06f, kFacadePlainV = 0.56f;
std::shared_ptr<Texture> Facade(int width = 64, int height = 128);
// Paving slabs with their joints, four slabs a side; each slab its own shade. kPavingPlain is
// a texel in the middle of a pale slab, for untextured faces drawn with the paving.
inline constexpr float kPavingPlainU = 0.125f, kPavingPlainV = 0.125f;
std::shared_ptr<Texture> Paving(int size = 64);
}  // namespace LevelTextures
