/*
 * Builds the hilly ground around a course from seeded noise, so the same level, theme and seed
 * give the same mesh. CourseShape::Of first reduces the level to a flat path, bounds, a floor
 * height and a road half width. Terrain::HeightAt turns distance from that path into height, and
 * BuildMesh samples it on a grid and colours each vertex. BakeLight is a separate pass that needs
 * the finished normals and colours.
 */
#include "gameplay/level/Terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"

namespace {

// Unsigned arithmetic makes overflow wrap, so negative cells hash consistently too.
std::uint32_t Hash2(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393U + static_cast<std::uint32_t>(y) * 668265263U + seed * 2246822519U;
  h = (h ^ (h >> 13)) * 1274126177U;
  return h ^ (h >> 16);
}

float Lattice(int x, int y, std::uint32_t seed) { return static_cast<float>(Hash2(x, y, seed) & 0xffff) / 65535.0f; }

// Smooth value noise in 0..1.
float Noise(glm::vec2 p, std::uint32_t seed) {
  // Floor, unlike a plain cast, rounds down below zero: -0.25 gives cell -1 and fraction 0.75, so
  // f stays within 0..1.
  glm::vec2 i = glm::floor(p), f = p - i;
  glm::vec2 u = f * f * (3.0f - 2.0f * f);
  int x = static_cast<int>(i.x), y = static_cast<int>(i.y);
  float a = Lattice(x, y, seed), b = Lattice(x + 1, y, seed), c = Lattice(x, y + 1, seed), d = Lattice(x + 1, y + 1, seed);
  return glm::mix(glm::mix(a, b, u.x), glm::mix(c, d, u.x), u.y);
}

// Each octave has its own seed and roughly double the frequency. The weights 0.5, 0.25, 0.125 and
// 0.0625 add up to 0.9375, and dividing by that brings the result back to 0..1.
float Fbm(glm::vec2 p, std::uint32_t seed) {
  float sum = 0, amp = 0.5f;
  for (int o = 0; o < 4; ++o) {
    sum += amp * Noise(p, seed + static_cast<std::uint32_t>(o) * 131U);
    p *= 2.03f;
    amp *= 0.5f;
  }
  return sum / 0.9375f;
}

float HillHeight(LevelTheme theme) {
  switch (theme) {
    case LevelTheme::Day: return 70;
    case LevelTheme::Desert: return 55;
    default: return 35;  // the city's buildings make its skyline
  }
}

}  // namespace

CourseShape CourseShape::Of(const LevelFile& level) {
  CourseShape c;
  for (const LevelWaypoint& w : level.waypoints) c.path.push_back({w.position.x, w.position.z});
  float lowest = 0;
  bool first = true;
  for (const LevelBlock& b : level.blocks) {
    // A deck's reach from its centre, whatever its turn.
    float reach = 0.5f * std::sqrt(b.size.x * b.size.x + b.size.z * b.size.z);
    glm::vec2 centre(b.position.x, b.position.z);
    glm::vec2 lo = centre - glm::vec2(reach), hi = centre + glm::vec2(reach);
    // A ramp's position is taken as its foot, with 2 allowed below it; other blocks are centred on
    // their position.
    float bottom = b.shape == LevelBlock::Shape::Ramp ? b.position.y - 2 : b.position.y - b.size.y * 0.5f;
    if (first) {
      c.boundsMin = lo, c.boundsMax = hi, lowest = bottom;
      first = false;
    } else {
      c.boundsMin = glm::min(c.boundsMin, lo), c.boundsMax = glm::max(c.boundsMax, hi), lowest = std::min(lowest, bottom);
    }
  }
  for (glm::vec2 p : c.path) c.boundsMin = glm::min(c.boundsMin, p), c.boundsMax = glm::max(c.boundsMax, p);
  c.floorY = lowest - Terrain::kFloorDepth;
  // The widest road of the level sets how far scenery keeps off the line.
  float widest = 0;
  // Blocks 30 or more across don't count as road: widths 12 and 40 give a half width of 6. With no
  // narrower block it falls back to 8.
  for (const LevelBlock& b : level.blocks)
    if (b.size.x < 30) widest = std::max(widest, b.size.x);
  c.roadHalfWidth = widest > 0 ? widest * 0.5f : 8;
  return c;
}

float CourseShape::DistanceToPath(glm::vec2 p) const {
  if (path.empty()) return 1e9f;
  if (path.size() == 1) return glm::distance(path[0], p);
  float best = 1e9f;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    glm::vec2 a = path[i], ab = path[i + 1] - a;
    float len2 = glm::dot(ab, ab);
    // Clamping keeps the nearest point on the segment. From (0,0) to (10,0), the point (13,4)
    // gives t = 1.3, cut to 1, and distance 5. Coinciding waypoints take t = 0 to avoid dividing
    // by zero.
    float t = len2 < 1e-6f ? 0.0f : std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    best = std::min(best, glm::distance(a + ab * t, p));
  }
  return best;
}

// Ground stays at floorY within kFlatRadius and reaches full hills 260 further out. Halfway there
// rise is 0.5; with hills at 0.5 the ridge is 0.5125, so Day adds 0.5 * 0.5125 * 70 * 0.75, about
// 13.5.
float Terrain::HeightAt(const CourseShape& course, LevelTheme theme, std::uint32_t seed, glm::vec2 p) {
  float d = course.DistanceToPath(p);
  float rise = glm::smoothstep(kFlatRadius, kFlatRadius + 260, d);
  if (rise <= 0) return course.floorY;
  float hills = Fbm(p / 210.0f, seed);
  float ridge = 0.35f + 0.65f * hills * hills;
  return course.floorY + rise * ridge * HillHeight(theme) * (0.5f + 0.5f * glm::smoothstep(0.0f, 1.0f, rise));
}

std::shared_ptr<Mesh> Terrain::BuildMesh(const CourseShape& course, const LevelLook& look, std::uint32_t seed) {
  constexpr int kCells = 40;
  glm::vec2 lo = course.boundsMin - glm::vec2(kReach), hi = course.boundsMax + glm::vec2(kReach);
  glm::vec2 step = (hi - lo) / static_cast<float>(kCells);
  auto mesh = std::make_shared<Mesh>();
  const int n = kCells + 1;
  std::vector<float> heights(static_cast<std::size_t>(n * n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      heights[static_cast<std::size_t>(j * n + i)] = HeightAt(course, look.theme, seed, lo + step * glm::vec2(i, j));
  auto h = [&](int i, int j) {
    // Border vertices have no outer neighbour, so the index is held inside the grid.
    i = std::clamp(i, 0, n - 1), j = std::clamp(j, 0, n - 1);
    return heights[static_cast<std::size_t>(j * n + i)];
  };
  const float hill = HillHeight(look.theme);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      glm::vec2 p = lo + step * glm::vec2(i, j);
      float y = h(i, j);
      // Normal from the neighbours' heights.
      glm::vec3 normal = glm::normalize(glm::vec3((h(i - 1, j) - h(i + 1, j)) / (2 * step.x), 1,
                                                  (h(i, j - 1) - h(i, j + 1)) / (2 * step.y)));
      // Runs from 0 at the floor to at most 1, since HeightAt adds no more than HillHeight.
      float up = (y - course.floorY) / hill;
      float patch = Fbm(p / 40.0f, seed + 77);
      glm::vec3 c = glm::mix(look.grassDark, look.grass, patch);
      float d = course.DistanceToPath(p);
      c = glm::mix(look.sand, c, glm::smoothstep(course.roadHalfWidth + 2, course.roadHalfWidth + 14, d));
      // Steepness and altitude weights add up and can pass 1, so the colour may overshoot until it
      // is clamped below.
      c = glm::mix(c, look.rock, glm::smoothstep(0.5f, 0.75f, 1 - normal.y) + glm::smoothstep(0.55f, 0.8f, up) * 0.6f);
      c = glm::mix(c, look.hillTop, glm::smoothstep(0.75f, 1.0f, up) * 0.5f);
      mesh->vertices.push_back({p.x, y, p.y});
      mesh->normals.push_back(normal);
      mesh->colors.push_back(glm::clamp(c, glm::vec3(0), glm::vec3(1)));
      mesh->uvs.push_back(p / 8.0f);
    }
  // Corners run clockwise seen from above (the engine's axes are left-handed).
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      unsigned a = static_cast<unsigned>(j * n + i), b = a + 1, c = a + static_cast<unsigned>(n), d = c + 1;
      glm::vec3 face = glm::cross(mesh->vertices[c] - mesh->vertices[a], mesh->vertices[b] - mesh->vertices[a]);
      if (face.y > 0)
        mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
      else
        mesh->indices.insert(mesh->indices.end(), {a, b, c, b, d, c});
    }
  return mesh;
}

// Overwrites the colours in place, so a second call would light them twice.
void Terrain::BakeLight(Mesh& mesh, glm::vec3 sunDirection, glm::vec3 sunColor, glm::vec3 ambient) {
  if (mesh.colors.size() != mesh.vertices.size() || mesh.normals.size() != mesh.vertices.size()) return;
  const glm::vec3 toSun = -glm::normalize(sunDirection);
  for (std::size_t i = 0; i < mesh.colors.size(); ++i) {
    glm::vec3 n = mesh.normals[i];
    // Faces pointing down get 60% of the ambient light, sideways 80%, up all of it.
    glm::vec3 sky = glm::mix(ambient * 0.6f, ambient, n.y * 0.5f + 0.5f);
    glm::vec3 lit = mesh.colors[i] * (sky + sunColor * std::max(glm::dot(n, toSun), 0.0f));
    mesh.colors[i] = glm::clamp(lit, glm::vec3(0), glm::vec3(1));
  }
}
