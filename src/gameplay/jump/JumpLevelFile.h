#pragma once
// A car-jump level as data: content/levels/jump/JUMP_LV<n>.json. It is a level file like the
// ramp levels' (LevelFile.h: blocks, save points, pads, pickups, the bot's waypoints; its
// `finish` is read but builds nothing, a jump ends on its landing ground) plus the jump's own
// members:
//   startGate                 {position, size?, yaw?}  the countdown starts here
//   endGate                   {position, size?, yaw?}  at the lip of the giant ramp; the flight
//                                                      is measured from its position, ahead of
//                                                      its forward (+Z turned by yaw)
//   grounds                   [{position, size, kind? "terrain", color?}]  solid landing grounds
//                             that judge the first contact; "terrain" or "city"
//   theme (optional)          the look of the scenery, read by the level builder
// Anything it cannot use is a LevelFileError naming the file and the field.
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/level/LevelFile.h"

struct JumpGround {
  enum class Kind { Terrain, City };
  Kind kind = Kind::Terrain;
  glm::vec3 position{0};  // centre of the top face
  glm::vec3 size{100, 20, 100};
  glm::vec3 color{0.82f, 0.68f, 0.45f};
};

struct JumpLevelFile {
  LevelFile level;
  LevelVolume startGate;
  LevelVolume endGate;
  std::vector<JumpGround> grounds;
  std::string theme;
};

namespace JumpLevelLoader {
// The folder of jump level files inside the content folder.
inline constexpr std::string_view kFolder = "levels/jump";

JumpLevelFile Parse(const std::string& text, const std::string& file, std::string_view expectedScene = {});
// Reads content/levels/jump/<sceneName>.json. Throws LevelFileError (also for a missing file).
JumpLevelFile Load(const std::string& sceneName);
// Scene names of every jump level file shipped, sorted.
std::vector<std::string> ShippedLevels();
}  // namespace JumpLevelLoader
