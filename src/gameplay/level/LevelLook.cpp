#include "gameplay/level/LevelLook.h"

#include <array>

#include "platform/render/MeshRenderer.h"

namespace {

constexpr std::array<const char*, 4> kNames{"day", "sunset", "city", "desert"};

}  // namespace

const char* LevelThemes::Name(LevelTheme theme) { return kNames[static_cast<std::size_t>(theme)]; }

std::optional<LevelTheme> LevelThemes::FromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<LevelTheme>(i);
  return std::nullopt;
}

std::string LevelThemes::AllNames() {
  std::string out;
  for (const char* n : kNames) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

LevelLook LevelLook::For(LevelTheme theme) {
  LevelLook l;
  l.theme = theme;
  // Shared by every theme unless changed below.
  l.roadLine = {0.95f, 0.95f, 0.92f};
  l.centreLine = {0.98f, 0.82f, 0.2f};
  l.curbRed = {0.82f, 0.12f, 0.1f};
  l.curbWhite = {0.94f, 0.94f, 0.94f};
  l.chevron = {0.98f, 0.8f, 0.1f};
  l.rail = {0.85f, 0.87f, 0.9f};
  l.pillar = {0.62f, 0.62f, 0.6f};
  switch (theme) {
    case LevelTheme::Day:
      l.skyTop = {0.25f, 0.5f, 0.9f};
      l.skyHorizon = {0.72f, 0.84f, 0.96f};
      l.ambient = {0.4f, 0.42f, 0.46f};
      l.sunColor = {1, 0.96f, 0.88f};
      l.sunEuler = {50, -30, 0};
      l.cloudCover = 0.35f;
      l.cloudColor = {1, 1, 1};
      l.grass = {0.3f, 0.55f, 0.2f};
      l.grassDark = {0.22f, 0.44f, 0.16f};
      l.sand = {0.76f, 0.68f, 0.48f};
      l.rock = {0.5f, 0.48f, 0.45f};
      l.hillTop = {0.36f, 0.5f, 0.28f};
      l.asphalt = {0.26f, 0.27f, 0.29f};
      l.deckSide = {0.7f, 0.68f, 0.64f};
      l.rampSurface = {0.2f, 0.22f, 0.26f};
      l.trees = 0.5f, l.pines = 0.3f, l.rocks = 0.2f, l.buildings = 0, l.cacti = 0;
      break;
    case LevelTheme::Sunset:
      l.skyTop = {0.22f, 0.22f, 0.5f};
      l.skyHorizon = {0.98f, 0.62f, 0.38f};
      l.ambient = {0.5f, 0.42f, 0.46f};
      l.sunColor = {1, 0.74f, 0.5f};
      l.sunEuler = {24, -35, 0};
      l.cloudCover = 0.45f;
      l.cloudColor = {1, 0.72f, 0.6f};
      l.grass = {0.3f, 0.42f, 0.22f};
      l.grassDark = {0.24f, 0.34f, 0.2f};
      l.sand = {0.55f, 0.52f, 0.5f};  // pavement
      l.rock = {0.45f, 0.42f, 0.44f};
      l.hillTop = {0.32f, 0.3f, 0.38f};
      l.asphalt = {0.27f, 0.27f, 0.3f};
      l.deckSide = {0.66f, 0.62f, 0.6f};
      l.rampSurface = {0.18f, 0.18f, 0.24f};
      l.trees = 0.2f, l.pines = 0, l.rocks = 0.05f, l.buildings = 0.75f, l.cacti = 0;
      break;
    case LevelTheme::City:
      l.skyTop = {0.3f, 0.52f, 0.85f};
      l.skyHorizon = {0.78f, 0.84f, 0.9f};
      l.ambient = {0.42f, 0.43f, 0.46f};
      l.sunColor = {1, 0.97f, 0.92f};
      l.sunEuler = {55, 20, 0};
      l.cloudCover = 0.25f;
      l.cloudColor = {0.98f, 0.98f, 1};
      l.grass = {0.32f, 0.5f, 0.24f};
      l.grassDark = {0.5f, 0.5f, 0.5f};
      l.sand = {0.62f, 0.61f, 0.58f};
      l.rock = {0.5f, 0.5f, 0.52f};
      l.hillTop = {0.45f, 0.48f, 0.5f};
      l.asphalt = {0.24f, 0.24f, 0.26f};
      l.deckSide = {0.66f, 0.66f, 0.66f};
      l.rampSurface = {0.2f, 0.2f, 0.24f};
      l.trees = 0.2f, l.pines = 0, l.rocks = 0, l.buildings = 0.85f, l.cacti = 0;
      break;
    case LevelTheme::Desert:
      l.skyTop = {0.35f, 0.55f, 0.85f};
      l.skyHorizon = {0.92f, 0.84f, 0.7f};
      l.ambient = {0.46f, 0.42f, 0.38f};
      l.sunColor = {1, 0.92f, 0.78f};
      l.sunEuler = {60, -20, 0};
      l.cloudCover = 0.1f;
      l.cloudColor = {1, 0.96f, 0.9f};
      l.grass = {0.86f, 0.7f, 0.46f};
      l.grassDark = {0.8f, 0.62f, 0.4f};
      l.sand = {0.9f, 0.78f, 0.55f};
      l.rock = {0.66f, 0.38f, 0.26f};
      l.hillTop = {0.72f, 0.46f, 0.3f};
      l.asphalt = {0.3f, 0.28f, 0.27f};
      l.deckSide = {0.75f, 0.62f, 0.5f};
      l.rampSurface = {0.24f, 0.22f, 0.22f};
      l.trees = 0, l.pines = 0, l.rocks = 0.5f, l.buildings = 0.05f, l.cacti = 0.45f;
      break;
  }
  return l;
}

void LevelLook::ApplySky() const {
  RenderSettings::skyTop = skyTop;
  RenderSettings::skyHorizon = skyHorizon;
  RenderSettings::fogColor = skyHorizon;
  RenderSettings::ambient = ambient;
  RenderSettings::defaultSunColor = sunColor;
  RenderSettings::cloudCover = cloudCover;
  RenderSettings::cloudColor = cloudColor;
}
