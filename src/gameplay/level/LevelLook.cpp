/*
 * Keeps the look of each theme as constant tables and turns a LevelTheme into a filled LevelLook.
 * The enum's number is the only key: it indexes the name list and the four row tables, so all five
 * must keep the same order. Text from outside enters through FromName, For copies the matching
 * rows into one flat struct, and ApplySky pushes the sky part of that struct into the global
 * RenderSettings. The ground, road and scatter values stay in the struct for the mesh and scenery
 * builders to read.
 */
#include "gameplay/level/LevelLook.h"

#include <array>
#include <iterator>

#include "platform/render/MeshRenderer.h"

namespace {

// The position is the theme's number: "city" sits at 2 because LevelTheme::City is 2.
constexpr std::array<const char*, 4> kNames{"day", "sunset", "city", "desert"};

}  // namespace

// The index is unchecked, so the theme must be one of the four enumerators.
const char* LevelThemes::Name(LevelTheme theme) { return kNames[static_cast<std::size_t>(theme)]; }

// Compares the text exactly, including case: "city" matches at index 2 and gives LevelTheme::City,
// while "City" or an empty name gives nullopt, leaving the fallback to the caller.
std::optional<LevelTheme> LevelThemes::FromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<LevelTheme>(i);
  return std::nullopt;
}

std::string LevelThemes::AllNames() {
  std::string out;
  // The separator goes in front of every name but the first, since out is empty only then; no
  // trailing comma has to be cut off.
  for (const char* n : kNames) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

namespace {

using glm::vec3;

// One row per theme, in the order of LevelTheme; the markings, curbs, chevrons, rails and
// pillars are the same everywhere (see For).
struct SkyRow { vec3 top, horizon, ambient, sun, sunEuler; float clouds; vec3 cloudColor; };
// The field names fit the day row best. Other themes reuse the slots: the city's grassDark is a
// plain grey and the desert's grass is a sandy tan.
struct GroundRow { vec3 grass, grassDark, sand, rock, hillTop; };
struct RoadRow { vec3 asphalt, deckSide, rampSurface; };
// Weights rather than exact fractions: the city row adds up to 1.05.
struct ScatterRow { float trees, pines, rocks, buildings, cacti; };

//                          sky top              horizon              ambient              sun                  pitch, yaw    clouds  cloud colour
constexpr SkyRow kSkies[] = {
    /* day    */ {{0.25f, 0.5f, 0.9f},   {0.72f, 0.84f, 0.96f}, {0.4f, 0.42f, 0.46f}, {1, 0.96f, 0.88f},  {50, -30, 0}, 0.35f, {1, 1, 1}},
    /* sunset */ {{0.22f, 0.22f, 0.5f},  {0.98f, 0.62f, 0.38f}, {0.5f, 0.42f, 0.46f}, {1, 0.74f, 0.5f},   {24, -35, 0}, 0.45f, {1, 0.72f, 0.6f}},
    /* city   */ {{0.3f, 0.52f, 0.85f},  {0.78f, 0.84f, 0.9f},  {0.42f, 0.43f, 0.46f}, {1, 0.97f, 0.92f}, {55, 20, 0},  0.25f, {0.98f, 0.98f, 1}},
    /* desert */ {{0.35f, 0.55f, 0.85f}, {0.92f, 0.84f, 0.7f},  {0.46f, 0.42f, 0.38f}, {1, 0.92f, 0.78f}, {60, -20, 0}, 0.1f,  {1, 0.96f, 0.9f}},
};
//                             grass                 dark grass           sand (sunset: pavement)  rock                 hill tops
constexpr GroundRow kGrounds[] = {
    /* day    */ {{0.3f, 0.55f, 0.2f},   {0.22f, 0.44f, 0.16f}, {0.76f, 0.68f, 0.48f}, {0.5f, 0.48f, 0.45f},  {0.36f, 0.5f, 0.28f}},
    /* sunset */ {{0.3f, 0.42f, 0.22f},  {0.24f, 0.34f, 0.2f},  {0.55f, 0.52f, 0.5f},  {0.45f, 0.42f, 0.44f}, {0.32f, 0.3f, 0.38f}},
    /* city   */ {{0.32f, 0.5f, 0.24f},  {0.5f, 0.5f, 0.5f},    {0.62f, 0.61f, 0.58f}, {0.5f, 0.5f, 0.52f},   {0.45f, 0.48f, 0.5f}},
    /* desert */ {{0.86f, 0.7f, 0.46f},  {0.8f, 0.62f, 0.4f},   {0.9f, 0.78f, 0.55f},  {0.66f, 0.38f, 0.26f}, {0.72f, 0.46f, 0.3f}},
};
//                           asphalt               deck sides           ramp surface
constexpr RoadRow kRoads[] = {
    /* day    */ {{0.26f, 0.27f, 0.29f}, {0.7f, 0.68f, 0.64f},  {0.2f, 0.22f, 0.26f}},
    /* sunset */ {{0.27f, 0.27f, 0.3f},  {0.66f, 0.62f, 0.6f},  {0.18f, 0.18f, 0.24f}},
    /* city   */ {{0.24f, 0.24f, 0.26f}, {0.66f, 0.66f, 0.66f}, {0.2f, 0.2f, 0.24f}},
    /* desert */ {{0.3f, 0.28f, 0.27f},  {0.75f, 0.62f, 0.5f},  {0.24f, 0.22f, 0.22f}},
};
//                              trees  pines  rocks  buildings  cacti
constexpr ScatterRow kScatters[] = {
    /* day    */ {0.5f,  0.3f, 0.2f,  0,     0},
    /* sunset */ {0.2f,  0,    0.05f, 0.75f, 0},
    /* city   */ {0.2f,  0,    0,     0.85f, 0},
    /* desert */ {0,     0,    0.5f,  0.05f, 0.45f},
};

// The tables take their length from their rows, so a forgotten row stops the build here. Only the
// count is checked: two swapped rows still compile and give each theme the other's look.
static_assert(std::size(kSkies) == kNames.size() && std::size(kGrounds) == kNames.size() &&
              std::size(kRoads) == kNames.size() && std::size(kScatters) == kNames.size());

}  // namespace

// One index picks a row from each table. The colour and float fields of LevelLook have no
// defaults, so a field added there must also be set here.
LevelLook LevelLook::For(LevelTheme theme) {
  const auto i = static_cast<std::size_t>(theme);
  const SkyRow& sky = kSkies[i];
  const GroundRow& ground = kGrounds[i];
  const RoadRow& road = kRoads[i];
  const ScatterRow& scatter = kScatters[i];
  LevelLook l;
  l.theme = theme;
  l.skyTop = sky.top, l.skyHorizon = sky.horizon, l.ambient = sky.ambient, l.sunColor = sky.sun;
  l.sunEuler = sky.sunEuler, l.cloudCover = sky.clouds, l.cloudColor = sky.cloudColor;
  l.grass = ground.grass, l.grassDark = ground.grassDark, l.sand = ground.sand, l.rock = ground.rock;
  l.hillTop = ground.hillTop;
  l.asphalt = road.asphalt, l.deckSide = road.deckSide, l.rampSurface = road.rampSurface;
  l.trees = scatter.trees, l.pines = scatter.pines, l.rocks = scatter.rocks, l.buildings = scatter.buildings;
  l.cacti = scatter.cacti;
  // The same in every theme.
  l.roadLine = {0.95f, 0.95f, 0.92f};
  l.centreLine = {0.98f, 0.82f, 0.2f};
  l.curbRed = {0.82f, 0.12f, 0.1f};
  l.curbWhite = {0.94f, 0.94f, 0.94f};
  l.chevron = {0.98f, 0.8f, 0.1f};
  l.rail = {0.85f, 0.87f, 0.9f};
  l.pillar = {0.62f, 0.62f, 0.6f};
  return l;
}

void LevelLook::ApplySky() const {
  RenderSettings::skyTop = skyTop;
  RenderSettings::skyHorizon = skyHorizon;
  // Fog takes the horizon colour, so distant things fade into the sky behind them.
  RenderSettings::fogColor = skyHorizon;
  RenderSettings::ambient = ambient;
  RenderSettings::defaultSunColor = sunColor;
  RenderSettings::cloudCover = cloudCover;
  RenderSettings::cloudColor = cloudColor;
}
