/*
 * Chooses where scenery stands around a level, repeatably for the same level, look, course and
 * density. Place runs a Placer, which sets landmarks first and then fills the roadside and the
 * distance with random kinds. Its candidates pass through Add, which rejects those that Clear
 * finds too near the road, a keep-out area, a camera or an earlier item, so earlier placements win
 * the ground. StreetFurniture is a separate pass without random draws that puts lamps and trees on
 * paved blocks.
 */
#include "gameplay/level/Scenery.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include <glm/gtc/constants.hpp>

namespace {

// Draws from one seeded stream; the same on every machine (no library distributions).
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : rng_(seed) {}
  // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The result is at
  // least 0 and below 1.
  float Unit() { return static_cast<float>(rng_() >> 8) / 16777216.0f; }
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  // The product can round up to n in float arithmetic, for example when n is 3 and Unit is at its
  // largest, so the result is capped at n - 1.
  int Below(int n) { return std::min(n - 1, static_cast<int>(Unit() * static_cast<float>(n))); }

 private:
  std::mt19937 rng_;
};

KeepOutArea Rect(glm::vec3 centre, glm::vec2 half, float yaw) { return {{centre.x, centre.z}, half, yaw}; }

// A trigger volume stands on its position; it matters to scenery only if it reaches the floor's height.
void AddVolume(std::vector<KeepOutArea>& out, const LevelVolume& v, float floorY) {
  // With its base at -10 and a height of 6, a volume ends at -4 and is ignored over a floor at 0.
  if (v.position.y + v.size.y < floorY) return;
  out.push_back(Rect(v.position, {v.size.x * 0.5f, v.size.z * 0.5f}, v.yaw));
}

// Radius of the circle an item claims on the ground, used both for its own clearance test and for
// keeping later items off it.
float Footprint(SceneryKind kind, float scale) {
  switch (kind) {
    case SceneryKind::Tree: case SceneryKind::Pine: return 2.3f * scale;
    case SceneryKind::Rock: return 2.6f * scale;
    case SceneryKind::Cactus: return 1.2f * scale;
    case SceneryKind::Building: return 12.5f * scale;
    case SceneryKind::Flag: return 1.2f * scale;
    case SceneryKind::Barrier: return 3.1f * scale;
    case SceneryKind::CrowdStand: return 9 * scale;
    case SceneryKind::Lamp: return 0.5f * scale;
  }
  return scale;
}

// The driving line walked by distance.
struct PathWalk {
  const std::vector<glm::vec2>& p;
  std::vector<float> at;  // distance at each point
  // Holds a reference to the path, which must outlive the walk. Points (0,0), (3,4) and (3,10)
  // give the distances 0, 5 and 11.
  explicit PathWalk(const std::vector<glm::vec2>& path) : p(path) {
    float d = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (i) d += glm::distance(p[i - 1], p[i]);
      at.push_back(d);
    }
  }
  float length() const { return at.empty() ? 0 : at.back(); }
  // Point and unit direction at distance `s`.
  void Sample(float s, glm::vec2& point, glm::vec2& dir) const {
    // Needs at least two points, which Run checks before it creates the walk. Distances before the
    // start or past the end clamp to the end points.
    std::size_t i = 1;
    while (i + 1 < p.size() && at[i] < s) ++i;
    glm::vec2 a = p[i - 1], b = p[i];
    // Coinciding points would give a zero span, so it has a lower limit; the direction below has a
    // fallback for the same case.
    float span = std::max(at[i] - at[i - 1], 1e-3f);
    float t = std::clamp((s - at[i - 1]) / span, 0.0f, 1.0f);
    point = glm::mix(a, b, t);
    glm::vec2 d = b - a;
    dir = glm::dot(d, d) > 1e-6f ? glm::normalize(d) : glm::vec2(0, 1);
  }
};

class Placer {
 public:
  Placer(const LevelFile& level, const LevelLook& look, const CourseShape& course)
      : level_(level), look_(look), course_(course), keepOuts_(Scenery::KeepOuts(level, course)),
        seed_(Scenery::SeedOf(level.scene)) {
    // Camera positions and preview points get their own clearance, so that no item stands right in
    // front of a view.
    for (const LevelCameraZone& z : level.cameraZones) cameras_.push_back({z.camera.x, z.camera.z});
    for (glm::vec3 p : level.previewPoints) cameras_.push_back({p.x, p.z});
  }

  // True when a circle of this radius fits at p. Distances to the road, keep-out areas and cameras
  // are measured from the circle's edge by adding the radius to the limit; against other items
  // both radii are added.
  bool Clear(glm::vec2 p, float radius) const {
    if (course_.DistanceToPath(p) < course_.roadHalfWidth + Scenery::kRoadClearance + radius) return false;
    for (const KeepOutArea& k : keepOuts_)
      if (k.Distance(p) < radius + Scenery::kTriggerClearance + Scenery::kDeckClearance) return false;
    for (glm::vec2 c : cameras_)
      if (glm::distance(c, p) < radius + Scenery::kCameraClearance) return false;
    for (const SceneryItem& s : items_)
      if (glm::distance(glm::vec2(s.position.x, s.position.z), p) < radius + s.radius) return false;
    return true;
  }

  bool Add(SceneryKind kind, glm::vec2 p, float yaw, float scale, int variant) {
    float r = Footprint(kind, scale);
    if (!Clear(p, r)) return false;
    // Stand on the lowest ground under the footprint, so nothing floats on a slope.
    float y = Terrain::HeightAt(course_, look_.theme, seed_, p);
    for (int i = 0; i < 4; ++i) {
      float a = glm::half_pi<float>() * static_cast<float>(i);
      // Samples four points at 0.7 of the radius around the centre and keeps the lowest height.
      y = std::min(y, Terrain::HeightAt(course_, look_.theme, seed_, p + glm::vec2(std::cos(a), std::sin(a)) * r * 0.7f));
    }
    // The radius is stored with the item because Clear compares later candidates against it.
    items_.push_back({kind, {p.x, y, p.y}, yaw, scale, variant, r});
    return true;
  }

  // Picks a natural kind by the theme's shares; buildings only far enough from the line.
  bool Natural(SceneryKind& kind, Dice& dice, bool far) const {
    // The order of these weights must match the order of kinds below. Buildings get no share near
    // the course, so the other shares grow in proportion.
    float w[5] = {look_.trees, look_.pines, look_.rocks, far ? look_.buildings : 0, look_.cacti};
    float sum = w[0] + w[1] + w[2] + w[3] + w[4];
    if (sum <= 0) return false;
    float pick = dice.Unit() * sum;
    const SceneryKind kinds[5] = {SceneryKind::Tree, SceneryKind::Pine, SceneryKind::Rock, SceneryKind::Building,
                                  SceneryKind::Cactus};
    // Walks the shares by subtraction. With weights 2, 1, 1, 0, 0 and a draw of 0.6, pick is 2.4;
    // trees take 2 off, and the remaining 0.4 falls within the pines.
    for (int i = 0; i < 5; ++i) {
      if (pick < w[i]) {
        kind = kinds[i];
        return true;
      }
      pick -= w[i];
    }
    // Rounding can carry pick past the last share; the cactus is then used only if the theme has
    // cacti.
    kind = kinds[4];
    return w[4] > 0;
  }

  // Uses one Dice for everything random, so an added, removed or reordered draw changes all
  // placements after it. A path of fewer than two points has no direction to place along and
  // yields nothing.
  std::vector<SceneryItem> Run(float density) {
    if (density <= 0 || course_.path.size() < 2) return {};
    density = std::min(density, 1.0f);
    Dice dice(seed_);
    PathWalk walk(course_.path);
    // Landmarks go first, while the ground is still free, and the random items have to fit around
    // them.
    Landmarks(walk, dice);
    // Along the course: a few items on each side every stretch.
    const float spacing = 8 / density;
    for (float s = 0; s < walk.length(); s += spacing) {
      glm::vec2 p, dir;
      walk.Sample(s, p, dir);
      glm::vec2 normal(dir.y, -dir.x);
      for (float side : {-1.0f, 1.0f}) {
        // The exponent pulls items towards the road: a draw of 0.5 gives about 0.33, or 49 of the
        // possible 150, instead of 75.
        float lateral = course_.roadHalfWidth + Scenery::kRoadClearance + 3 + std::pow(dice.Unit(), 1.6f) * 150;
        bool far = lateral > Scenery::kBuildingDistance + 12;
        SceneryKind kind;
        if (!Natural(kind, dice, far)) continue;
        // The shift along the course, up to half a step either way, breaks up the regular rows.
        glm::vec2 at = p + normal * side * lateral + dir * dice.Range(-spacing, spacing) * 0.5f;
        Add(kind, at, dice.Range(0, 360), dice.Range(0.8f, 1.35f), dice.Below(Scenery::kVariants * 2));
      }
    }
    // The skyline and the woods on the rising ground.
    int far = static_cast<int>(70 * density);
    glm::vec2 lo = course_.boundsMin - glm::vec2(220), hi = course_.boundsMax + glm::vec2(220);
    for (int i = 0; i < far * 3 && far > 0; ++i) {
      glm::vec2 at(dice.Range(lo.x, hi.x), dice.Range(lo.y, hi.y));
      float d = course_.DistanceToPath(at);
      // Keeps the distant items in a band from 60 to 320 off the course; nearer ground belongs to
      // the roadside loop above.
      if (d < 60 || d > 320) continue;
      SceneryKind kind;
      if (!Natural(kind, dice, true)) continue;
      if (Add(kind, at, dice.Range(0, 360), dice.Range(1.0f, 1.6f), dice.Below(Scenery::kVariants * 2)) && --far <= 0) break;
    }
    for (SceneryItem& s : items_)
      if (s.kind != SceneryKind::Building) s.variant %= Scenery::kVariants;
    return items_;
  }

 private:
  float FacingYaw(glm::vec2 from, glm::vec2 to) const {
    glm::vec2 d = to - from;
    // At yaw 0 the front points to -Z, so the negated direction goes in: a target straight along
    // -Z gives atan2(0, positive), which is 0.
    return glm::degrees(std::atan2(-d.x, -d.y));  // the item's front (-Z) looks at `to`
  }

  void Landmarks(const PathWalk& walk, Dice& dice) {
    // Flags both sides of the start and ahead of the finish; barriers along the finish straight.
    for (float s = 0; s < std::min(150.0f, walk.length()); s += 16) Pair(walk, s, SceneryKind::Flag, 5);
    // On a short course the first distances are negative and are skipped; a length of 100 starts
    // at -30 and first places at 2.
    for (float s = walk.length() - 130; s < walk.length(); s += 16)
      if (s > 0) Pair(walk, s, SceneryKind::Flag, 5);
    // Barriers have a footprint radius of 3.1, so two of them need 6.2. The step of 6.4 lets
    // neighbours on a straight stand almost end to end without rejecting each other.
    for (float s = walk.length() - 110; s < walk.length() - 20; s += 6.4f)
      if (s > 0) Pair(walk, s, SceneryKind::Barrier, 1.5f, true);
    // Crowd stands: beside the finish and halfway.
    Stand(walk, walk.length() - 70, 1);
    Stand(walk, walk.length() * 0.5f, -1);
    if (look_.theme == LevelTheme::City) Skyline(dice);
  }

  // Towers close round a city's blocks, so every street's view ends on buildings, not sky.
  void Skyline(Dice& dice) {
    // Without blocks the bounds below would keep their starting extremes.
    if (level_.blocks.empty()) return;
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const LevelBlock& b : level_.blocks) {
      glm::vec2 half(b.size.x * 0.5f, b.size.z * 0.5f), c(b.position.x, b.position.z);
      lo = glm::min(lo, c - half), hi = glm::max(hi, c + half);
    }
    constexpr float kOut = 24, kStep = 28;
    lo -= glm::vec2(kOut), hi += glm::vec2(kOut);
    const glm::vec2 corners[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    for (int side = 0; side < 4; ++side) {
      glm::vec2 a = corners[side], b = corners[(side + 1) % 4];
      const float length = glm::distance(a, b);
      // Stops short of the far corner, because the next side starts there.
      for (float s = 0; s < length; s += kStep) {
        glm::vec2 at = a + (b - a) * (s / length);
        // Scale and variant are drawn once per tower, so every push outwards tries the same
        // building.
        float scale = dice.Range(1.0f, 1.5f);
        int variant = dice.Below(Scenery::kVariants * 2);
        // Step outwards until clear of the blocks and of the towers already standing.
        glm::vec2 out = glm::normalize(at - (lo + hi) * 0.5f);
        // Tries offsets 0, 8, 16, 24 and 32. At scale 1.5 a tower's radius is 18.75, so two such
        // neighbours need 37.5 between them, more than the step of 28, and one has to move out.
        for (float push = 0; push < 40; push += 8)
          if (Add(SceneryKind::Building, at + out * push, dice.Range(0, 4) < 2 ? 0.0f : 90.0f, scale, variant)) break;
      }
    }
  }

  void Pair(const PathWalk& walk, float s, SceneryKind kind, float lateralExtra, bool along = false) {
    glm::vec2 p, dir;
    walk.Sample(s, p, dir);
    glm::vec2 normal(dir.y, -dir.x);
    for (float side : {-1.0f, 1.0f}) {
      // Step outwards until clear: the start pad is wider than the road.
      for (float out = 0; out < 30; out += 3) {
        float lateral = course_.roadHalfWidth + Scenery::kRoadClearance + lateralExtra + out;
        glm::vec2 at = p + normal * side * lateral;
        // Along the course, the yaw turns the item's local X axis onto the driving direction;
        // otherwise it turns local +Z onto it.
        float yaw = along ? glm::degrees(std::atan2(-dir.y, dir.x)) : glm::degrees(std::atan2(dir.x, dir.y));
        // Taking the variant from the item count varies the look without using up a random draw.
        if (Add(kind, at, yaw, kind == SceneryKind::Flag ? 1.8f : 1.0f, static_cast<int>(items_.size()) % Scenery::kVariants)) break;
      }
    }
  }

  void Stand(const PathWalk& walk, float s, float side) {
    if (s <= 0) return;
    glm::vec2 p, dir;
    walk.Sample(s, p, dir);
    glm::vec2 normal(dir.y, -dir.x);
    // Six tries, each 4 further from the road and 6 further along it; if none fits, the stand is
    // left out.
    for (float tries = 0; tries < 6; ++tries) {
      glm::vec2 at = p + normal * side * (course_.roadHalfWidth + Scenery::kRoadClearance + 12 + tries * 4) +
                     dir * (tries * 6);
      if (Add(SceneryKind::CrowdStand, at, FacingYaw(at, p), 1.4f, static_cast<int>(tries) % Scenery::kVariants)) return;
    }
  }

  const LevelFile& level_;
  const LevelLook& look_;
  const CourseShape& course_;
  std::vector<KeepOutArea> keepOuts_;
  std::vector<glm::vec2> cameras_;
  std::vector<SceneryItem> items_;
  std::uint32_t seed_;
};

}  // namespace

float KeepOutArea::Distance(glm::vec2 p) const {
  float r = glm::radians(yaw);
  glm::vec2 d = p - centre;
  // Into the area's own axes: its local +Z is (sin, cos), its local +X is (cos, -sin).
  glm::vec2 local(d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r));
  // Negative overshoot becomes 0, so a point inside has distance 0. For half sizes (1, 4), a yaw
  // of 90 and an offset of (6, 0), the local point is (0, 6), 2 beyond the long half, so the
  // distance is 2.
  glm::vec2 outside = glm::max(glm::abs(local) - halfSize, glm::vec2(0));
  return glm::length(outside);
}

// The seed depends on the scene name alone, so renaming a scene rearranges its scenery. It is
// computed by hand because std::hash may differ between libraries.
std::uint32_t Scenery::SeedOf(const std::string& scene) {
  std::uint32_t h = 2166136261U;  // FNV-1a
  for (unsigned char c : scene) h = (h ^ c) * 16777619U;
  return h;
}

// Collects everything on the ground plane that scenery must not cover. Volumes are filtered by
// height in AddVolume; blocks, props and pickups always count.
std::vector<KeepOutArea> Scenery::KeepOuts(const LevelFile& level, const CourseShape& course) {
  std::vector<KeepOutArea> out;
  const float floorY = course.floorY;
  for (const LevelBlock& b : level.blocks) out.push_back(Rect(b.position, {b.size.x * 0.5f, b.size.z * 0.5f}, b.rotation.y));
  for (const LevelVolume& v : level.savePoints) AddVolume(out, v, floorY);
  AddVolume(out, level.finish, floorY);
  for (const LevelVolume& v : level.boostPads) AddVolume(out, v, floorY);
  for (const LevelVolume& v : level.outZones) AddVolume(out, v, floorY);
  for (const LevelCameraZone& z : level.cameraZones) {
    AddVolume(out, z.enter, floorY);
    AddVolume(out, z.exit, floorY);
  }
  for (const LevelProp& e : level.effects) out.push_back(Rect(e.position, {e.size.x * 0.5f, e.size.z * 0.5f}, 0));
  for (const LevelProp& o : level.obstacles) out.push_back(Rect(o.position, glm::vec2(o.size.x, o.size.z) * 0.5f + 0.2f, 0));
  // Restoring props reserve three times their size, centred on their trigger: a size of 2 gives a
  // half extent of 3, so 6 across.
  for (const LevelProp& r : level.restoringProps)
    out.push_back(Rect(r.position + r.triggerOffset, glm::vec2(r.size.x, r.size.z) * 1.5f, 0));
  for (const LevelProp& r : level.rigidProps) out.push_back(Rect(r.position, glm::vec2(r.radius), 0));
  for (const auto* points : {&level.coins, &level.nitros, &level.adCoins})
    for (glm::vec3 p : *points) out.push_back(Rect(p, glm::vec2(1.6f), 0));
  return out;
}

std::vector<SceneryItem> Scenery::Place(const LevelFile& level, const LevelLook& look, const CourseShape& course,
                                        float density) {
  return Placer(level, look, course).Run(density);
}

namespace {

// The top of the highest pavement or square under `p`, if there is one.
std::optional<float> PavedTop(const LevelFile& level, glm::vec2 p, float margin) {
  std::optional<float> top;
  for (const LevelBlock& b : level.blocks) {
    if (b.look != LevelBlock::Look::Pavement && b.look != LevelBlock::Look::Square) continue;
    // The margin shrinks the block, so a point on its very edge does not count as paved.
    if (Rect(b.position, {b.size.x * 0.5f - margin, b.size.z * 0.5f - margin}, b.rotation.y).Distance(p) > 0) continue;
    float y = b.position.y + b.size.y * 0.5f;
    // Where paved blocks overlap, the highest top wins, so an item is not sunk into the upper one.
    if (!top || y > *top) top = y;
  }
  return top;
}

bool UnderBuilding(const LevelFile& level, glm::vec2 p, float margin) {
  for (const LevelBlock& b : level.blocks)
    if (b.look == LevelBlock::Look::Building &&
        Rect(b.position, {b.size.x * 0.5f, b.size.z * 0.5f}, b.rotation.y).Distance(p) < margin)
      return true;
  return false;
}

// Anything a player drives to or through on a square: props, pickups, the car's slot.
bool NearProp(const LevelFile& level, glm::vec2 p, float clearance) {
  // Props and pickups are measured from their centres whatever their size, while ramps below are
  // measured from their edges.
  auto near = [&](glm::vec3 q) { return glm::distance(glm::vec2(q.x, q.z), p) < clearance; };
  for (const auto* props : {&level.obstacles, &level.restoringProps, &level.rigidProps, &level.effects})
    for (const LevelProp& o : *props)
      if (near(o.position)) return true;
  for (const auto* points : {&level.coins, &level.nitros, &level.adCoins})
    for (glm::vec3 q : *points)
      if (near(q)) return true;
  for (const LevelBlock& b : level.blocks)
    if (b.shape == LevelBlock::Shape::Ramp && Rect(b.position, {b.size.x * 0.5f, b.size.z * 0.5f}, b.rotation.y).Distance(p) < clearance)
      return true;
  return false;
}

}  // namespace

glm::vec3 Scenery::TrunkSize(SceneryKind kind) {
  return kind == SceneryKind::Lamp ? glm::vec3(0.3f, 6.3f, 0.3f) : glm::vec3(0.6f, 3.0f, 0.6f);
}

std::vector<SceneryItem> Scenery::StreetFurniture(const LevelFile& level) {
  std::vector<SceneryItem> out;
  constexpr float kLampSpacing = 32, kKerbGap = 0.7f, kJunction = 7;
  for (const LevelStreet& s : level.streets) {
    const float length = glm::distance(s.from, s.to);
    // The ends of a street must differ, since the direction is divided by its length.
    const glm::vec2 dir = (s.to - s.from) / length, across(dir.y, -dir.x);
    // Lamp stations lie at 24, 56, 88 and so on, so a street of length 100 gets three.
    for (float a = kLampSpacing * 0.75f; a < length; a += kLampSpacing) {
      glm::vec2 centre = s.from + dir * a;
      // Off the junctions: no other street's asphalt within a few metres along.
      bool junction = false;
      for (const LevelStreet& o : level.streets) {
        if (&o == &s) continue;
        glm::vec2 od = o.to - o.from;
        // Finds the nearest point on the other street's centre line, clamped to its ends. If that
        // street is 8 wide, stations closer than 4 + 7 = 11 to the line are dropped.
        float t = std::clamp(glm::dot(centre - o.from, od) / glm::dot(od, od), 0.0f, 1.0f);
        if (glm::distance(o.from + od * t, centre) < o.width * 0.5f + kJunction) junction = true;
      }
      if (junction) continue;
      for (float side : {-1.0f, 1.0f}) {
        glm::vec2 p = centre + across * side * (s.width * 0.5f + kKerbGap);
        std::optional<float> top = PavedTop(level, p, 0.2f);
        // A lamp needs paving beneath it, whose top gives its height; each side is decided on its
        // own, so one may stand without its partner.
        if (!top || NearProp(level, p, 3)) continue;
        glm::vec2 toStreet = centre - p;
        float yaw = glm::degrees(std::atan2(-toStreet.x, -toStreet.y));  // the arm (-Z) over the street
        out.push_back({SceneryKind::Lamp, {p.x, *top, p.y}, yaw, 1, 0, Footprint(SceneryKind::Lamp, 1)});
      }
    }
  }
  // Trees along the edges of every square, leaving its corners and middles open to drive in.
  int variant = 0;
  for (const LevelBlock& b : level.blocks) {
    // Smaller squares stay empty, which leaves room between opposite rows of trees.
    if (b.look != LevelBlock::Look::Square || b.size.x < 24 || b.size.z < 24) continue;
    const glm::vec2 half(b.size.x * 0.5f, b.size.z * 0.5f), c(b.position.x, b.position.z);
    const float top = b.position.y + b.size.y * 0.5f, inset = 3.5f;
    for (int edge = 0; edge < 4; ++edge) {
      // Edges 0 and 1 run along X at the low and high Z side; edges 2 and 3 run along Z at the low
      // and high X side.
      const bool alongX = edge < 2;
      const float extent = alongX ? half.x : half.y, sign = edge % 2 ? 1.0f : -1.0f;
      for (float f : {-0.3f, -0.15f, 0.15f, 0.3f}) {
        // On a square 40 by 40 the trees stand 6 and 12 either side of the middle, in a row 16.5
        // from the centre.
        glm::vec2 p = alongX ? c + glm::vec2(f * extent * 2, sign * (half.y - inset)) : c + glm::vec2(sign * (half.x - inset), f * extent * 2);
        if (NearProp(level, p, 4) || UnderBuilding(level, p, 2)) continue;
        // Multiples of 137 degrees scatter the yaw without random numbers: 0, 137, 274, then 51.
        // The counter moves only when a tree is placed, so skipped spots leave no gap in the
        // sequence.
        out.push_back({SceneryKind::Tree, {p.x, top, p.y}, static_cast<float>((variant * 137) % 360), 0.9f,
                       variant % kVariants, Footprint(SceneryKind::Tree, 0.9f)});
        ++variant;
      }
    }
  }
  return out;
}
