#pragma once
// How a level looks: its theme picks the sky, the light, the ground and the kinds of scenery
// around the course. Level files name the theme in their top-level "theme" member.
//
//   day     green hills, trees and rocks under a blue sky (the default)
//   sunset  a city at dusk: low orange sun, buildings around the course
//   city    the special city's streets by day: concrete, towers
//   desert  sand, red rock and cacti under a hazy sky (the jump levels)
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

enum class LevelTheme { Day, Sunset, City, Desert };

namespace LevelThemes {
const char* Name(LevelTheme theme);
std::optional<LevelTheme> FromName(std::string_view name);
// "day, sunset, city, desert", for messages.
std::string AllNames();
}  // namespace LevelThemes

// Colours are linear RGB in 0..1.
struct LevelLook {
  LevelTheme theme = LevelTheme::Day;
  // Sky and light.
  glm::vec3 skyTop, skyHorizon, ambient;
  glm::vec3 sunColor;
  glm::vec3 sunEuler;   // degrees: pitch below the horizon, yaw
  float cloudCover;     // 0 clear .. 1 overcast
  glm::vec3 cloudColor;
  // Ground.
  glm::vec3 grass, grassDark, sand, rock, hillTop;
  // Road and ramps.
  glm::vec3 asphalt, roadLine, centreLine, curbRed, curbWhite, deckSide, pillar;
  glm::vec3 rampSurface, chevron, rail;
  // Share of each scenery kind in the bands beside the course (they need not add up to 1).
  float trees, pines, rocks, buildings, cacti;

  static LevelLook For(LevelTheme theme);
  // Sets the sky, ambient, fog colour and cloud fields of RenderSettings.
  void ApplySky() const;
};
