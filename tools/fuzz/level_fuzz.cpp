// libFuzzer target for the level files.
//
// Any text must end in a level or in LevelFileError. A level that was accepted must be one the
// scene builder can use: the start line and the AI path are there and every number is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gameplay/level/LevelFile.h"
#include "platform/core/Resources.h"

// The target parses text only; the loader's file access is answered here so that the engine
// layer need not be built into it.
std::filesystem::path Resources::ContentPath(std::string_view relative) { return relative; }
std::optional<std::string> Resources::ReadText(std::string_view) { return std::nullopt; }

namespace {

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Usable(const LevelVolume& v) { return Finite(v.position) && Finite(v.size) && std::isfinite(v.yaw); }

bool Usable(const LevelProp& p) {
  return Finite(p.position) && Finite(p.size) && Finite(p.color) && Finite(p.triggerOffset) &&
         std::isfinite(p.mass) && std::isfinite(p.radius);
}

bool Usable(const LevelFile& level) {
  if (level.savePoints.empty() || level.waypoints.size() < 2) return false;
  if (!Finite(level.skyTop) || !Finite(level.skyHorizon) || !std::isfinite(level.fogStart) ||
      !std::isfinite(level.fogEnd) || !std::isfinite(level.previewDuration) || !Usable(level.finish))
    return false;
  for (const LevelBlock& b : level.blocks)
    if (!Finite(b.position) || !Finite(b.size) || !Finite(b.rotation) || !Finite(b.color)) return false;
  for (const auto* list : {&level.savePoints, &level.boostPads, &level.outZones})
    for (const LevelVolume& v : *list)
      if (!Usable(v)) return false;
  for (const auto* list : {&level.obstacles, &level.restoringProps, &level.rigidProps, &level.effects})
    for (const LevelProp& p : *list)
      if (!Usable(p)) return false;
  for (const auto* list : {&level.coins, &level.nitros, &level.adCoins, &level.previewPoints})
    for (glm::vec3 p : *list)
      if (!Finite(p)) return false;
  for (const LevelCameraZone& z : level.cameraZones)
    if (!Usable(z.enter) || !Usable(z.exit) || !Finite(z.camera)) return false;
  for (const LevelWaypoint& w : level.waypoints)
    if (!Finite(w.position) || !std::isfinite(w.speed)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    LevelFile level = LevelLoader::Parse(text, "fuzz.json");
    if (!Usable(level)) std::abort();
  } catch (const LevelFileError&) {
  }
  return 0;
}
