#pragma once
// A ramp level as data: one JSON file per level scene under content/levels/, named after the
// scene ("SS0_LV3.json"). The loader reads and checks a file and gives a LevelFile; anything it
// cannot use is a LevelFileError naming the file and the field, so a broken level never
// half-builds.
//
// Conventions every level follows (the mode scene's car lot relies on them): the start pad lies
// around the origin, the track leads away along +Z, save point 0 is the start line just ahead
// of the lot. Units are metres and degrees; colours are RGB in 0..1.
//
// Members of the file (optional ones say their default):
//   scene, name                     texts; `scene` must equal the file's scene name
//   theme (optional)                "day" (default), "sunset", "city" or "desert": sky, light,
//                                   ground and scenery (see LevelLook.h)
//   sky, fog (optional)             {"top": rgb, "horizon": rgb}, {"start": m, "end": m}; a sky
//                                   given here replaces the theme's colours
//   blocks                          [{shape: "box"|"ramp", position, size, rotation?, color?, look?}]
//                                   "ramp" is a wedge rising along its +Z to size.y; a box's look
//                                   is "deck" (default: a road deck), "building" (facades,
//                                   shops and a roof), "pavement" (slabs within kerbs) or
//                                   "square" (a paved square with trees at its edges)
//   streets (optional)              [{from: position, to: position, width}]  painted street
//                                   centre lines, crossings at both ends and lamps on both sides
//   savePoints                      [{position, size?, yaw?}]  at least one: index 0 is the start line
//   finish                          {position, size?, yaw?}
//   coins, nitros, adCoins          [position]
//   boostPads                       [{position, size? [4,2,6], yaw?}]  the trigger volume stands on
//                                   the road and must reach the car bodies (their underside rides
//                                   about 0.45 m up): at least kMinBoostPadHeight tall
//   obstacles                       [{position, size?, color?, obstacleValue? 1, pointValue? 1}]
//   restoringProps                  [{position, size?, color?, count? 3, triggerOffset? [0,0,0]}]
//                                   a stack that rebuilds itself; its trigger may stand beside it
//   rigidProps                      [{position, size?, color?, mass? 75, radius? 6}]  physical when near
//   outZones                        [{position, size}]  fall-out volumes
//   cameraZones                     [{enter: volume, exit: volume, camera: position, lookAt? true, follow? false}]
//   effects                         [{position, size?, color?}]  shows its effect objects on contact
//   waypoints                       [{position, speed? 60}]  the AI path, at least two; speed in km/h
//   preview (optional)              {points: [position], duration? 4}
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "gameplay/level/LevelLook.h"

class LevelFileError : public std::runtime_error {
 public:
  LevelFileError(std::string file, std::string field, const std::string& problem);
  const std::string& file() const { return file_; }
  const std::string& field() const { return field_; }

 private:
  std::string file_;
  std::string field_;
};

struct LevelVolume {
  glm::vec3 position{0};
  glm::vec3 size{4};
  float yaw = 0;
};

struct LevelBlock {
  enum class Shape { Box, Ramp };
  enum class Look { Deck, Building, Pavement, Square };
  Shape shape = Shape::Box;
  Look look = Look::Deck;
  glm::vec3 position{0};
  glm::vec3 size{1};
  glm::vec3 rotation{0};  // euler degrees
  glm::vec3 color{0.6f};
};

struct LevelProp {
  glm::vec3 position{0};
  glm::vec3 size{1};
  glm::vec3 color{0.8f, 0.5f, 0.2f};
  int obstacleValue = 1;
  int pointValue = 1;
  int count = 3;
  float mass = 75;
  float radius = 6;
  glm::vec3 triggerOffset{0};  // restoring props: where the contact zone stands, from the stack
};

struct LevelCameraZone {
  LevelVolume enter;
  LevelVolume exit;
  glm::vec3 camera{0};
  bool lookAt = true;
  bool follow = false;
};

// A street of the city seen from above: only drawn (the ground under it is a block).
struct LevelStreet {
  glm::vec2 from{0}, to{0};
  float y = 0;  // height of its surface (the height of `from` in the file)
  float width = 16;
};

struct LevelWaypoint {
  glm::vec3 position{0};
  float speed = 60;  // km/h the bot aims for on the way to this point
};

struct LevelFile {
  std::string file;   // where it came from, for messages
  std::string scene;
  std::string name;
  LevelTheme theme = LevelTheme::Day;
  bool customSky = false;  // the file gave its own sky colours
  glm::vec3 skyTop{0.32f, 0.55f, 0.9f};
  glm::vec3 skyHorizon{0.75f, 0.86f, 0.97f};
  float fogStart = 150;
  float fogEnd = 600;

  std::vector<LevelBlock> blocks;
  std::vector<LevelStreet> streets;
  std::vector<LevelVolume> savePoints;
  LevelVolume finish;
  std::vector<glm::vec3> coins;
  std::vector<glm::vec3> nitros;
  std::vector<glm::vec3> adCoins;
  std::vector<LevelVolume> boostPads;
  std::vector<LevelProp> obstacles;
  std::vector<LevelProp> restoringProps;
  std::vector<LevelProp> rigidProps;
  std::vector<LevelVolume> outZones;
  std::vector<LevelCameraZone> cameraZones;
  std::vector<LevelProp> effects;
  std::vector<LevelWaypoint> waypoints;
  std::vector<glm::vec3> previewPoints;
  float previewDuration = 4;
};

namespace LevelLoader {
// The folder of level files inside the content folder.
inline constexpr std::string_view kFolder = "levels";
// m; a lower boost pad passes under every car without a contact.
inline constexpr float kMinBoostPadHeight = 1.0f;

// Parses and checks level text; `file` names it in errors. Throws LevelFileError.
LevelFile Parse(const std::string& text, const std::string& file, std::string_view expectedScene = {});
// Reads content/levels/<sceneName>.json. Throws LevelFileError (also for a missing file).
LevelFile Load(const std::string& sceneName);
// Scene names of every level file shipped in the content folder, sorted.
std::vector<std::string> ShippedLevels();

// The text of content/<folder>/<sceneName>.json and the path that names it in errors. Throws
// LevelFileError when it cannot be read.
struct LevelText {
  std::string text;
  std::string file;
};
LevelText ReadLevelText(std::string_view folder, const std::string& sceneName);
// Scene names of the level files directly in content/<folder>, sorted.
std::vector<std::string> SceneNamesIn(std::string_view folder);
}  // namespace LevelLoader
