/*
 * Reads a jump level file in two passes over the same text. The shared level loader takes the part
 * common to other levels, then JumpReader picks out the gates, the landing grounds and the
 * optional theme. Any value that breaks a rule ends the parse with a LevelFileError naming the
 * file and the field, so a caller gets either a complete level or an exception, never a
 * half-filled one.
 */
#include "gameplay/jump/JumpLevelFile.h"

#include <cmath>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Reads the jump's own members; each read names its field.
class JumpReader {
 public:
  explicit JumpReader(const std::string& file) : file_(file) {}

  // Never returns, so the code after each check can rely on the check having held.
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    throw LevelFileError(file_, field, problem);
  }

  // Returns a reference into the parsed document, so the root must outlive its use. The error
  // names the full path: a start gate without a position is reported as "startGate.position".
  const json& Member(const json& object, const std::string& key, const std::string& field) const {
    if (!object.is_object()) Fail(field, "expected an object");
    auto it = object.find(key);
    if (it == object.end()) Fail(field + "." + key, "missing");
    return *it;
  }

  float Number(const json& v, const std::string& field) const {
    if (!v.is_number()) Fail(field, "expected a number");
    float n = v.get<float>();
    // Catches numbers that JSON can hold as a double but a float cannot, such as 1e39.
    if (!std::isfinite(n)) Fail(field, "number out of range");
    return n;
  }

  glm::vec3 Vec3(const json& v, const std::string& field) const {
    if (!v.is_array() || v.size() != 3) Fail(field, "expected [x, y, z]");
    return {Number(v[0], field + "[0]"), Number(v[1], field + "[1]"), Number(v[2], field + "[2]")};
  }

  glm::vec3 Size(const json& object, const std::string& field, glm::vec3 fallback) const {
    auto it = object.find("size");
    if (it == object.end()) return fallback;
    glm::vec3 s = Vec3(*it, field + ".size");
    // A side of 0 is refused along with negative ones, since these sizes become colliders and
    // meshes. The fallback is returned above without this check.
    if (s.x <= 0 || s.y <= 0 || s.z <= 0) Fail(field + ".size", "every side must be above 0");
    return s;
  }

  LevelVolume Volume(const json& root, const std::string& key, glm::vec3 defaultSize) const {
    const json& v = Member(root, key, "(root)");
    if (!v.is_object()) Fail(key, "expected an object");
    LevelVolume volume;
    volume.position = Vec3(Member(v, "position", key), key + ".position");
    volume.size = Size(v, key, defaultSize);
    // Without a yaw the volume keeps the default of LevelVolume.
    if (auto it = v.find("yaw"); it != v.end()) volume.yaw = Number(*it, key + ".yaw");
    return volume;
  }

  JumpGround Ground(const json& v, const std::string& field) const {
    if (!v.is_object()) Fail(field, "expected an object");
    JumpGround g;
    g.position = Vec3(Member(v, "position", field), field + ".position");
    // The ground's own initial size is passed as the fallback, so the default lives in JumpGround
    // alone.
    g.size = Size(v, field, g.size);
    if (auto it = v.find("color"); it != v.end()) g.color = Vec3(*it, field + ".color");
    // A ground without a kind keeps the struct's default, but a kind that is present must be one
    // of the two names; a misspelt one fails instead of falling back.
    if (auto it = v.find("kind"); it != v.end()) {
      std::string kind = it->is_string() ? it->get<std::string>() : "";
      if (kind == "terrain") g.kind = JumpGround::Kind::Terrain;
      else if (kind == "city") g.kind = JumpGround::Kind::City;
      else Fail(field + ".kind", "expected \"terrain\" or \"city\"");
    }
    return g;
  }

 private:
  std::string file_;
};

}  // namespace

JumpLevelFile JumpLevelLoader::Parse(const std::string& text, const std::string& file, std::string_view expectedScene) {
  JumpLevelFile jump;
  jump.level = LevelLoader::Parse(text, file, expectedScene);
  // The text is valid JSON by now: the level loader has read it.
  const json root = json::parse(text);
  JumpReader r(file);
  jump.startGate = r.Volume(root, "startGate", {16, 8, 2});
  jump.endGate = r.Volume(root, "endGate", {16, 8, 2});
  const json& grounds = r.Member(root, "grounds", "(root)");
  // An empty list is refused because the jump is judged by its contact with a landing ground.
  if (!grounds.is_array() || grounds.empty()) r.Fail("grounds", "expected a list with at least one landing ground");
  // The index goes into the field name, counted from 0, so a fault in the third ground is reported
  // under "grounds[2]".
  for (std::size_t i = 0; i < grounds.size(); ++i)
    jump.grounds.push_back(r.Ground(grounds[i], "grounds[" + std::to_string(i) + "]"));
  if (auto it = root.find("theme"); it != root.end()) {
    if (!it->is_string()) r.Fail("theme", "expected a text");
    jump.theme = it->get<std::string>();
  }
  return jump;
}

// The scene name is used twice: to find the file, and as the name the level loader is told to
// expect in it.
JumpLevelFile JumpLevelLoader::Load(const std::string& sceneName) {
  LevelLoader::LevelText level = LevelLoader::ReadLevelText(kFolder, sceneName);
  return Parse(level.text, level.file, sceneName);
}

std::vector<std::string> JumpLevelLoader::ShippedLevels() { return LevelLoader::SceneNamesIn(kFolder); }
