/*
 * Builds triangle meshes from a few measurements and merges them. The round shapes all go through
 * Grid: Lathe hands it the rings of a turned profile, while Sphere and Capsule make a profile for
 * Lathe and then put the result in place with Add. Box writes its six faces itself. New shapes
 * come out white with normals set, so a caller paints a piece first and then adds it to a larger
 * one. Model::Material stands apart and hands out the indexes that nodes use for their materials.
 */
#include "Geometry.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

void Geo::Add(const Geo& other, const glm::mat4& m) {
  // Taken before any point is appended: the incoming indices count from 0 and must be shifted past
  // the points already here.
  auto base = static_cast<unsigned>(positions.size());
  // The inverse transpose keeps normals at right angles to the surface under uneven scaling, such
  // as the flattened chest. It needs a matrix that can be inverted, so no axis may be scaled to
  // zero.
  glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(m)));
  // A mirroring transform turns the corners' order around; wind them back.
  bool mirrored = glm::determinant(glm::mat3(m)) < 0;
  for (std::size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(glm::vec3(m * glm::vec4(other.positions[i], 1)));
    normals.push_back(glm::normalize(turn * other.normals[i]));
    colors.push_back(i < other.colors.size() ? other.colors[i] : glm::vec3(1));
  }
  for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    unsigned a = other.indices[i], b = other.indices[i + 1], c = other.indices[i + 2];
    if (mirrored) std::swap(b, c);
    indices.insert(indices.end(), {base + a, base + b, base + c});
  }
}

// Colours only the points present now, replacing earlier colours. Paint before adding a piece that
// must keep its own.
void Geo::Paint(glm::vec3 color) { colors.assign(positions.size(), color); }

Geo Grid(int rows, int cols, const std::function<glm::vec3(int, int)>& at,
         const std::function<glm::vec3(glm::vec3)>& inside, bool closeCols) {
  Geo g;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) g.positions.push_back(at(i, j));
  g.normals.assign(g.positions.size(), glm::vec3(0));
  // The modulus joins the last column back to the first when the grid is closed. With 12 columns,
  // column 12 is column 0 again.
  auto id = [cols](int i, int j) { return static_cast<unsigned>(i * cols + (j % cols)); };
  auto tri = [&g, &inside](unsigned a, unsigned b, unsigned c) {
    glm::vec3 pa = g.positions[a], pb = g.positions[b], pc = g.positions[c];
    glm::vec3 face = glm::cross(pb - pa, pc - pa);
    // Skips triangles without area. They arise where a whole row meets in one point, as at a
    // sphere's poles, and have no usable direction.
    if (glm::dot(face, face) < 1e-14f) return;
    glm::vec3 centre = (pa + pb + pc) / 3.0f;
    // The callers need not care about winding: a face that looks towards the inside point has two
    // corners swapped and its normal reversed.
    if (glm::dot(face, centre - inside(centre)) < 0) {
      std::swap(b, c);
      face = -face;
    }
    g.indices.insert(g.indices.end(), {a, b, c});
    // `face` is not normalised, so its length is twice the triangle's area and larger triangles
    // weigh more in the smooth normal.
    g.normals[a] += face;
    g.normals[b] += face;
    g.normals[c] += face;
  };
  int lastCol = closeCols ? cols : cols - 1;
  for (int i = 0; i + 1 < rows; ++i)
    for (int j = 0; j < lastCol; ++j) {
      unsigned a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      tri(a, b, c);
      tri(a, c, d);
    }
  // A point with no usable face would give NaN when normalised, so it gets an upward normal
  // instead.
  for (auto& n : g.normals) n = glm::dot(n, n) > 1e-20f ? glm::normalize(n) : glm::vec3(0, 1, 0);
  g.Paint(glm::vec3(1));
  return g;
}

Geo Lathe(const std::vector<glm::vec2>& profile, int segments, glm::vec2 core) {
  auto around = [segments](int j) { return glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments); };
  return Grid(
      static_cast<int>(profile.size()), segments,
      [&](int i, int j) {
        float a = around(j);
        return glm::vec3(std::cos(a) * profile[std::size_t(i)].x, profile[std::size_t(i)].y, std::sin(a) * profile[std::size_t(i)].x);
      },
      [core](glm::vec3 p) {
        // A negative core radius means the axis at the point's own height. That cannot decide a
        // flat cap, whose face is at right angles to that direction, nor the inner wall of a ring,
        // which must face the axis. Such profiles pass a core inside their solid part.
        if (core.x < 0) return glm::vec3(0, p.y, 0);
        float a = std::atan2(p.z, p.x);
        return glm::vec3(std::cos(a) * core.x, core.y, std::sin(a) * core.x);
      },
      true);
}

Geo Box(glm::vec3 size) {
  Geo g;
  glm::vec3 h = size * 0.5f;
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; ++k)
    for (float s : {1.0f, -1.0f}) {
      glm::vec3 n = axes[k] * s, u = axes[(k + 1) % 3], v = axes[(k + 2) % 3];
      glm::vec3 c = n * h, du = u * h, dv = v * h;
      auto base = static_cast<unsigned>(g.positions.size());
      for (glm::vec2 q : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        g.positions.push_back(c + du * q.x + dv * q.y);
        g.normals.push_back(n);
      }
      unsigned a = base, b = base + 1, cc = base + 2, d = base + 3;
      glm::vec3 face = glm::cross(g.positions[b] - g.positions[a], g.positions[cc] - g.positions[a]);
      // u x v always points along +axis, so the faces on the negative side come out reversed and
      // need b and d exchanged.
      if (glm::dot(face, n) < 0) std::swap(b, d);
      g.indices.insert(g.indices.end(), {a, b, cc, a, cc, d});
    }
  g.Paint(glm::vec3(1));
  return g;
}

Geo Sphere(glm::vec3 radii, int segments) {
  std::vector<glm::vec2> profile;
  // 12 segments give 6 rings, 30 degrees apart both ways. Fewer than 4 leave only the two poles
  // and so no triangles.
  int rings = segments / 2;
  for (int i = 0; i <= rings; ++i) {
    float t = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({std::sin(t), -std::cos(t)});
  }
  Geo unit = Lathe(profile, segments);
  Geo g;
  g.Add(unit, glm::scale(glm::mat4(1), radii));
  return g;
}

Geo Capsule(glm::vec3 a, glm::vec3 b, float radius, int segments) {
  float length = glm::length(b - a);
  std::vector<glm::vec2> profile;
  // Steps per rounded end: 10 segments give 3, at 0, 30, 60 and 90 degrees. The ends are added
  // beyond `a` and `b`, so the whole rod is longer by twice the radius.
  int half = segments / 4 + 1;
  for (int i = 0; i <= half; ++i) {
    float t = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(half);
    profile.push_back({std::sin(t) * radius, -std::cos(t) * radius});
  }
  for (int i = 0; i <= half; ++i) {
    float t = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(half);
    profile.push_back({std::cos(t) * radius, length + std::sin(t) * radius});
  }
  Geo unit = Lathe(profile, segments);
  // With both ends at one point there is no direction to divide out, so +Y stands in and the
  // result is a ball.
  glm::vec3 dir = length > 1e-6f ? (b - a) / length : glm::vec3(0, 1, 0);
  glm::quat turn = glm::rotation(glm::vec3(0, 1, 0), dir);
  Geo g;
  g.Add(unit, glm::translate(glm::mat4(1), a) * glm::mat4_cast(turn));
  return g;
}

glm::mat4 Place(glm::vec3 position, glm::vec3 eulerDegrees, glm::vec3 scale) {
  glm::quat q(glm::radians(eulerDegrees));
  // Read from the right: scale, then turn, then move, so the position is not affected by the other
  // two.
  return glm::translate(glm::mat4(1), position) * glm::mat4_cast(q) * glm::scale(glm::mat4(1), scale);
}

int Model::Material(const ModelMaterial& m) {
  // The first material with a name wins. A later one with the same name but other values is
  // ignored and gets the first one's index.
  for (std::size_t i = 0; i < materials.size(); ++i)
    if (materials[i].name == m.name) return static_cast<int>(i);
  materials.push_back(m);
  return static_cast<int>(materials.size() - 1);
}
