/*
 * Turns level JSON into a checked LevelFile, or throws a LevelFileError at the first problem. Load
 * reads the text through ReadLevelText and hands it to Parse, which walks the root section by
 * section with a Reader. The Reader's methods take the path of the field being read along with the
 * value, so nested reads extend that path and an error can name the exact spot. The level is
 * returned only after the whole walk, so a caller gets a complete level or an exception.
 */
#include "gameplay/level/LevelFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Resources.h"

using nlohmann::json;

LevelFileError::LevelFileError(std::string file, std::string field, const std::string& problem)
    : std::runtime_error(file + ": " + field + ": " + problem), file_(std::move(file)), field_(std::move(field)) {}

namespace {

// Walks one file; every read names its field so that a problem points at it.
class Reader {
 public:
  // Only a reference is kept, so the string must outlive the Reader; Parse's own parameter does.
  explicit Reader(const std::string& file) : file_(file) {}

  // Marked noreturn because callers go on to use the value just checked, and Member has nothing to
  // return after a failure.
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    throw LevelFileError(file_, field, problem);
  }

  // `field` is the full path used in the error, not the parent's path; callers add the key
  // themselves.
  const json& Member(const json& object, const std::string& key, const std::string& field) const {
    auto it = object.find(key);
    if (it == object.end()) Fail(field, "missing");
    return *it;
  }

  float Number(const json& v, const std::string& field) const {
    if (!v.is_number()) Fail(field, "expected a number");
    // Beyond the range of a float the value would become an infinity nothing can be placed at.
    const float number = v.get<float>();
    if (!std::isfinite(number)) Fail(field, "number out of range");
    return number;
  }
  // The fallback applies only when the key is absent. A key holding null is present, so it fails
  // the type check instead of taking the default.
  float Number(const json& object, const std::string& key, const std::string& field, float fallback) const {
    auto it = object.find(key);
    return it == object.end() ? fallback : Number(*it, field + "." + key);
  }
  int Integer(const json& object, const std::string& key, const std::string& field, int fallback) const {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    // The test is on how the number was written: 3 passes, while 3.0 is stored as a floating-point
    // value and is refused.
    if (!it->is_number_integer()) Fail(field + "." + key, "expected a whole number");
    // The library stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own 64-bit type before narrowing. For example, 3000000000 exceeds the int
    // maximum of 2147483647 and fails here instead of wrapping in the cast below.
    const bool fits = it->is_number_unsigned()
                          ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                          : it->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                it->get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) Fail(field + "." + key, "whole number out of range");
    return static_cast<int>(it->get<std::int64_t>());
  }
  bool Flag(const json& object, const std::string& key, const std::string& field, bool fallback) const {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) Fail(field + "." + key, "expected true or false");
    return it->get<bool>();
  }
  // Has no fallback: the text must be there. Like Member, it expects the complete path in `field`,
  // unlike the optional reads, which append the key.
  std::string Text(const json& object, const std::string& key, const std::string& field) const {
    const json& v = Member(object, key, field);
    if (!v.is_string()) Fail(field, "expected a text");
    return v.get<std::string>();
  }

  glm::vec3 Vec3(const json& v, const std::string& field) const {
    if (!v.is_array() || v.size() != 3) Fail(field, "expected three numbers");
    // Each component adds its index, so a text in the middle of a position is reported as
    // "blocks[2].position[1]".
    return {Number(v[0], field + "[0]"), Number(v[1], field + "[1]"), Number(v[2], field + "[2]")};
  }
  glm::vec3 Vec3(const json& object, const std::string& key, const std::string& field, glm::vec3 fallback) const {
    auto it = object.find(key);
    return it == object.end() ? fallback : Vec3(*it, field + "." + key);
  }
  glm::vec3 Size(const json& object, const std::string& field, glm::vec3 fallback) const {
    glm::vec3 s = Vec3(object, "size", field, fallback);
    // Zero is refused as well as negative sides, so a flat volume or block cannot be loaded.
    if (s.x <= 0 || s.y <= 0 || s.z <= 0) Fail(field + ".size", "every side must be above 0");
    return s;
  }
  glm::vec3 Color(const json& object, const std::string& field, glm::vec3 fallback) const {
    glm::vec3 c = Vec3(object, "color", field, fallback);
    // Both ends are allowed: 0 and 1 pass, while a colour written in 0..255, such as 200, fails.
    if (glm::any(glm::lessThan(c, glm::vec3(0))) || glm::any(glm::greaterThan(c, glm::vec3(1))))
      Fail(field + ".color", "each channel must lie in 0..1");
    return c;
  }

  const json& Object(const json& v, const std::string& field) const {
    if (!v.is_object()) Fail(field, "expected an object");
    return v;
  }
  // An optional list: absent is empty, anything but an array is an error.
  template <typename F>
  void List(const json& root, const std::string& key, F&& each) const {
    auto it = root.find(key);
    if (it == root.end()) return;
    if (!it->is_array()) Fail(key, "expected a list");
    // Items are visited in file order and numbered from 0, which keeps the output lists in the
    // order written. The path starts at `key`, so a list inside another object needs its parent's
    // name added by the callback.
    for (std::size_t i = 0; i < it->size(); ++i) each((*it)[i], key + "[" + std::to_string(i) + "]");
  }

  LevelVolume Volume(const json& v, const std::string& field, glm::vec3 defaultSize) const {
    // The type is checked before any lookup, so a bare number in place of a volume is reported as
    // the wrong type rather than as a missing position.
    Object(v, field);
    LevelVolume out;
    out.position = Vec3(Member(v, "position", field + ".position"), field + ".position");
    out.size = Size(v, field, defaultSize);
    out.yaw = Number(v, "yaw", field, 0);
    return out;
  }

  // One reader serves obstacles, restoring props, rigid props and effects, which differ here only
  // in default size and colour. All fields are checked for every kind, so a mass of 0 is an error
  // even on an obstacle.
  LevelProp Prop(const json& v, const std::string& field, glm::vec3 defaultSize, glm::vec3 defaultColor) const {
    Object(v, field);
    LevelProp p;
    p.position = Vec3(Member(v, "position", field + ".position"), field + ".position");
    p.size = Size(v, field, defaultSize);
    p.color = Color(v, field, defaultColor);
    p.obstacleValue = Integer(v, "obstacleValue", field, 1);
    p.pointValue = Integer(v, "pointValue", field, 1);
    p.count = Integer(v, "count", field, 3);
    if (p.count < 1) Fail(field + ".count", "must be at least 1");
    p.mass = Number(v, "mass", field, 75);
    if (p.mass <= 0) Fail(field + ".mass", "must be above 0");
    p.radius = Number(v, "radius", field, 6);
    if (p.radius <= 0) Fail(field + ".radius", "must be above 0");
    p.triggerOffset = Vec3(v, "triggerOffset", field, glm::vec3(0));
    return p;
  }

 private:
  const std::string& file_;
};

int LineOf(const std::string& text, std::size_t byte) {
  // Clamped because an error at the end of the input can carry an offset past the last character.
  byte = std::min(byte, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(byte), '\n'));
}

}  // namespace

LevelFile LevelLoader::Parse(const std::string& text, const std::string& file, std::string_view expectedScene) {
  Reader r(file);
  json root;
  try {
    // The library's exceptions are turned into LevelFileError here, so callers have one error type
    // to handle for unreadable text and bad fields alike.
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    r.Fail("(text)", "not valid JSON near line " + std::to_string(LineOf(text, e.byte)));
  } catch (const json::out_of_range&) {
    // The parser says no more than that, and not where.
    r.Fail("(text)", "holds a number too large to read");
  }
  // Valid JSON may still be a list or a number at the top; the lookups below need an object.
  r.Object(root, "(root)");

  LevelFile level;
  level.file = file;
  level.scene = r.Text(root, "scene", "scene");
  // An empty expectedScene skips the comparison, which lets Parse take text that is not tied to a
  // scene name.
  if (!expectedScene.empty() && level.scene != expectedScene)
    r.Fail("scene", "names " + level.scene + " but the file is for " + std::string(expectedScene));
  level.name = root.contains("name") ? r.Text(root, "name", "name") : level.scene;

  if (auto it = root.find("theme"); it != root.end()) {
    const std::string name = r.Text(root, "theme", "theme");
    auto theme = LevelThemes::FromName(name);
    if (!theme) r.Fail("theme", "unknown theme \"" + name + "\" (" + LevelThemes::AllNames() + ")");
    level.theme = *theme;
  }
  // The flag is set as soon as the section exists, even if it names one colour or none. A colour
  // left out keeps LevelFile's own default.
  if (auto it = root.find("sky"); it != root.end()) {
    r.Object(*it, "sky");
    level.customSky = true;
    level.skyTop = r.Vec3(*it, "top", "sky", level.skyTop);
    level.skyHorizon = r.Vec3(*it, "horizon", "sky", level.skyHorizon);
  }
  if (auto it = root.find("fog"); it != root.end()) {
    r.Object(*it, "fog");
    level.fogStart = r.Number(*it, "start", "fog", level.fogStart);
    level.fogEnd = r.Number(*it, "end", "fog", level.fogEnd);
  }

  r.List(root, "blocks", [&](const json& v, const std::string& f) {
    r.Object(v, f);
    LevelBlock b;
    std::string shape = r.Text(v, "shape", f + ".shape");
    if (shape == "box")
      b.shape = LevelBlock::Shape::Box;
    else if (shape == "ramp")
      b.shape = LevelBlock::Shape::Ramp;
    else
      r.Fail(f + ".shape", "unknown shape \"" + shape + "\" (box or ramp)");
    b.position = r.Vec3(r.Member(v, "position", f + ".position"), f + ".position");
    b.size = r.Size(v, f, glm::vec3(1));
    b.rotation = r.Vec3(v, "rotation", f, glm::vec3(0));
    b.color = r.Color(v, f, glm::vec3(0.6f));
    if (v.contains("look")) {
      // Built once and shared by all blocks; a new look needs an entry here and a mention in the
      // message below.
      static const std::pair<const char*, LevelBlock::Look> kLooks[] = {
          {"deck", LevelBlock::Look::Deck}, {"building", LevelBlock::Look::Building},
          {"pavement", LevelBlock::Look::Pavement}, {"square", LevelBlock::Look::Square}};
      const std::string look = r.Text(v, "look", f + ".look");
      auto it = std::find_if(std::begin(kLooks), std::end(kLooks), [&](const auto& k) { return look == k.first; });
      if (it == std::end(kLooks)) r.Fail(f + ".look", "unknown look \"" + look + "\" (deck, building, pavement or square)");
      // Deck is the one look a ramp may name, matching the default it gets without the key.
      if (it->second != LevelBlock::Look::Deck && b.shape != LevelBlock::Shape::Box) r.Fail(f + ".look", "only a box can be " + look);
      b.look = it->second;
    }
    level.blocks.push_back(b);
  });
  r.List(root, "streets", [&](const json& v, const std::string& f) {
    r.Object(v, f);
    LevelStreet s;
    glm::vec3 from = r.Vec3(r.Member(v, "from", f + ".from"), f + ".from");
    glm::vec3 to = r.Vec3(r.Member(v, "to", f + ".to"), f + ".to");
    // Streets are stored flat: x and z become the 2D ends, and the height comes from `from` alone.
    // From [0, 0.1, 5] to [0, 9, 25] gives ends (0, 5) and (0, 25) with y = 0.1; the 9 is dropped.
    s.from = {from.x, from.z};
    s.to = {to.x, to.z};
    s.y = from.y;
    s.width = r.Number(v, "width", f, 16);
    if (s.width <= 0) r.Fail(f + ".width", "must be above 0");
    // Measured on the flat ends, so a difference in height adds no length. The street in the
    // example above is 20 long.
    if (glm::distance(s.from, s.to) < 1) r.Fail(f + ".to", "a street is at least 1 m long");
    level.streets.push_back(s);
  });

  // List treats an absent key as empty, so a required list has to be fetched and checked here
  // before it is walked.
  const json& savePoints = r.Member(root, "savePoints", "savePoints");
  if (!savePoints.is_array()) r.Fail("savePoints", "expected a list");
  if (savePoints.empty()) r.Fail("savePoints[0]", "missing: save point 0 marks the start line");
  r.List(root, "savePoints", [&](const json& v, const std::string& f) {
    level.savePoints.push_back(r.Volume(v, f, glm::vec3(14, 6, 2)));
  });
  level.finish = r.Volume(r.Member(root, "finish", "finish"), "finish", glm::vec3(14, 8, 2));

  // Shared by the lists whose entries are bare positions, with no object around them.
  auto points = [&](const char* key, std::vector<glm::vec3>& out) {
    r.List(root, key, [&](const json& v, const std::string& f) { out.push_back(r.Vec3(v, f)); });
  };
  points("coins", level.coins);
  points("nitros", level.nitros);
  points("adCoins", level.adCoins);
  r.List(root, "boostPads", [&](const json& v, const std::string& f) {
    LevelVolume pad = r.Volume(v, f, glm::vec3(4, 2, 6));
    // Exactly 1 m is accepted, and the default height of 2 passes; 0.9 would be refused with a
    // message giving the limit as 100 cm.
    if (pad.size.y < LevelLoader::kMinBoostPadHeight)
      r.Fail(f + ".size", "a pad lower than " + std::to_string(static_cast<int>(LevelLoader::kMinBoostPadHeight * 100)) +
                              " cm never reaches a car's body");
    level.boostPads.push_back(pad);
  });
  r.List(root, "obstacles", [&](const json& v, const std::string& f) {
    level.obstacles.push_back(r.Prop(v, f, glm::vec3(1.2f), glm::vec3(0.85f, 0.55f, 0.2f)));
  });
  r.List(root, "restoringProps", [&](const json& v, const std::string& f) {
    level.restoringProps.push_back(r.Prop(v, f, glm::vec3(0.8f), glm::vec3(0.95f, 0.45f, 0.1f)));
  });
  r.List(root, "rigidProps", [&](const json& v, const std::string& f) {
    level.rigidProps.push_back(r.Prop(v, f, glm::vec3(1, 1.4f, 1), glm::vec3(0.25f, 0.45f, 0.8f)));
  });
  r.List(root, "outZones", [&](const json& v, const std::string& f) {
    level.outZones.push_back(r.Volume(v, f, glm::vec3(100, 10, 100)));
  });
  r.List(root, "cameraZones", [&](const json& v, const std::string& f) {
    r.Object(v, f);
    LevelCameraZone z;
    // Enter and exit are each full volumes, so a missing position inside one is reported as
    // "cameraZones[0].enter.position".
    z.enter = r.Volume(r.Member(v, "enter", f + ".enter"), f + ".enter", glm::vec3(14, 6, 2));
    z.exit = r.Volume(r.Member(v, "exit", f + ".exit"), f + ".exit", glm::vec3(14, 6, 2));
    z.camera = r.Vec3(r.Member(v, "camera", f + ".camera"), f + ".camera");
    z.lookAt = r.Flag(v, "lookAt", f, true);
    z.follow = r.Flag(v, "follow", f, false);
    level.cameraZones.push_back(z);
  });
  r.List(root, "effects", [&](const json& v, const std::string& f) {
    level.effects.push_back(r.Prop(v, f, glm::vec3(14, 6, 2), glm::vec3(1, 0.85f, 0.2f)));
  });

  const json& waypoints = r.Member(root, "waypoints", "waypoints");
  if (!waypoints.is_array()) r.Fail("waypoints", "expected a list");
  // Checked on the raw array, before any single point is read; a list with one malformed point is
  // reported as too short.
  if (waypoints.size() < 2) r.Fail("waypoints", "the AI path needs at least two points");
  r.List(root, "waypoints", [&](const json& v, const std::string& f) {
    r.Object(v, f);
    LevelWaypoint w;
    w.position = r.Vec3(r.Member(v, "position", f + ".position"), f + ".position");
    w.speed = r.Number(v, "speed", f, 60);
    if (w.speed <= 0) r.Fail(f + ".speed", "must be above 0");
    level.waypoints.push_back(w);
  });

  if (auto it = root.find("preview"); it != root.end()) {
    r.Object(*it, "preview");
    r.List(*it, "points", [&](const json& v, const std::string& f) {
      // List was given the preview object, so `f` is only "points[0]"; the prefix makes it
      // "preview.points[0]".
      level.previewPoints.push_back(r.Vec3(v, "preview." + f));
    });
    level.previewDuration = r.Number(*it, "duration", "preview", 4);
  }
  return level;
}

LevelLoader::LevelText LevelLoader::ReadLevelText(std::string_view folder, const std::string& sceneName) {
  std::string relative = std::string(folder) + "/" + sceneName + ".json";
  // Worked out before reading, so that a failed read can still name the path it tried.
  std::string file = Resources::ContentPath(relative).string();
  auto text = Resources::ReadText(relative);
  if (!text) throw LevelFileError(file, "(file)", "cannot be read");
  return {std::move(*text), std::move(file)};
}

std::vector<std::string> LevelLoader::SceneNamesIn(std::string_view folder) {
  std::vector<std::string> out;
  // With an error code, opening a folder that does not exist gives an empty range instead of an
  // exception, so the result is an empty list.
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(Resources::ContentPath(folder), ec))
    if (entry.path().extension() == ".json") out.push_back(entry.path().stem().string());
  // Directory order is unspecified, so sorting is what makes the list the same from run to run.
  // The order is plain text order: "LV10" comes before "LV2".
  std::sort(out.begin(), out.end());
  return out;
}

LevelFile LevelLoader::Load(const std::string& sceneName) {
  LevelText level = ReadLevelText(kFolder, sceneName);
  // The requested name is passed on as the expected scene, so a file copied under a new name
  // without changing its `scene` is refused.
  return Parse(level.text, level.file, sceneName);
}

std::vector<std::string> LevelLoader::ShippedLevels() { return SceneNamesIn(kFolder); }
