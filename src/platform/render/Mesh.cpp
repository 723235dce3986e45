/*
 * Builds ready-made shapes and flat-shaded meshes as CPU arrays, and tells the renderer when a GPU
 * copy is out of date or no longer needed. The shape factories feed corners through a MeshBuilder,
 * which sets the winding from the normals and leaves out triangles without area. FromTriangles
 * instead filters bad indices and lets RecalculateNormals derive the normals from the winding as
 * given. Recolouring, assignment and rebuilt normals bump the revision.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "platform/core/Log.h"

namespace {

// Collects vertices and triangles for the shape factories.
struct MeshBuilder {
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

  // Positions and normals are pushed in pairs, so one index serves both. Consecutive calls give
  // consecutive indices, which Cap and the strip-based shapes rely on.
  unsigned Vertex(glm::vec3 position, glm::vec3 normal) {
    mesh->vertices.push_back(position);
    mesh->normals.push_back(normal);
    return static_cast<unsigned>(mesh->vertices.size() - 1);
  }

  // Winds the triangle so that it faces along its corners' normals; drops it when degenerate.
  void Triangle(unsigned a, unsigned b, unsigned c) {
    const auto& v = mesh->vertices;
    glm::vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
    // This is a squared length, and the limit does not scale with the shape: a right triangle with
    // both legs 0.0003 has a cross product of 9e-8, squared 8.1e-15, and is dropped.
    if (glm::dot(face, face) < 1e-14f) return;
    const auto& n = mesh->normals;
    // The sum of the corner normals gives the outward side even where they differ, as on curved
    // shapes. Exchanging two corners turns the face around, so callers may pass either order.
    if (glm::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
    mesh->indices.insert(mesh->indices.end(), {a, b, c});
  }

  // A flat quad centred on `centre` spanning ±u and ±v; it faces along cross(u, v).
  void Quad(glm::vec3 centre, glm::vec3 u, glm::vec3 v) {
    glm::vec3 face = glm::cross(u, v);
    if (glm::dot(face, face) < 1e-14f) return;  // a flat box has no faces along its flat axis
    glm::vec3 n = glm::normalize(face);
    unsigned a = Vertex(centre - u - v, n);
    unsigned b = Vertex(centre + u - v, n);
    unsigned c = Vertex(centre + u + v, n);
    unsigned d = Vertex(centre - u + v, n);
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // Joins two rows of `columns` vertices starting at `row0` and `row1` with quads.
  void Strip(unsigned row0, unsigned row1, int columns) {
    // The last column is not joined back to the first, so each row must repeat its starting
    // column: 17 vertices for 16 segments give 16 quads.
    for (unsigned j = 0; j + 1 < static_cast<unsigned>(columns); ++j) {
      Triangle(row0 + j, row1 + j, row1 + j + 1);
      Triangle(row0 + j, row1 + j + 1, row0 + j + 1);
    }
  }
};

glm::vec3 RingDirection(int j, int segments) {
  float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
  return {std::cos(phi), 0, std::sin(phi)};
}

// A flat disc at height y facing `facing` (+1 up, -1 down).
void Cap(MeshBuilder& b, float radius, float y, float facing, int segments) {
  glm::vec3 n(0, facing, 0);
  unsigned centre = b.Vertex({0, y, 0}, n);
  unsigned first = centre + 1;
  for (int j = 0; j <= segments; ++j) b.Vertex(RingDirection(j, segments) * radius + glm::vec3(0, y, 0), n);
  for (unsigned j = 0; j < static_cast<unsigned>(segments); ++j) b.Triangle(centre, first + j, first + j + 1);
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Box(glm::vec3 size) {
  MeshBuilder b;
  glm::vec3 h = size * 0.5f;
  glm::vec3 x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
  // The half edges are ordered so that their cross product points out of the box: cross(y, z)
  // gives +X, cross(z, y) gives -X.
  b.Quad(x, y, z);    // +X
  b.Quad(-x, z, y);   // -X
  b.Quad(y, z, x);    // +Y
  b.Quad(-y, x, z);   // -Y
  b.Quad(z, x, y);    // +Z
  b.Quad(-z, y, x);   // -Z
  return b.mesh;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments) {
  segments = std::max(segments, 3);
  int rings = std::max(segments / 2, 2);
  MeshBuilder b;
  for (int i = 0; i <= rings; ++i) {
    float theta = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    for (int j = 0; j <= segments; ++j) {
      glm::vec3 ring = RingDirection(j, segments);
      glm::vec3 n(ring.x * std::sin(theta), std::cos(theta), ring.z * std::sin(theta));
      b.Vertex(n * radius, n);
    }
  }
  const unsigned columns = static_cast<unsigned>(segments + 1);
  for (unsigned i = 0; i < static_cast<unsigned>(rings); ++i) b.Strip(i * columns, (i + 1) * columns, segments + 1);
  return b.mesh;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  MeshBuilder b;
  float half = height * 0.5f;
  for (float y : {-half, half})
    for (int j = 0; j <= segments; ++j) {
      glm::vec3 n = RingDirection(j, segments);
      b.Vertex(n * radius + glm::vec3(0, y, 0), n);
    }
  // The bottom row fills indices 0 to segments, so the top row starts at segments + 1. The caps
  // add rim vertices of their own, because the wall needs sideways normals and the discs vertical
  // ones.
  b.Strip(0, static_cast<unsigned>(segments + 1), segments + 1);
  Cap(b, radius, half, 1, segments);
  Cap(b, radius, -half, -1, segments);
  return b.mesh;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  int quarter = std::max(segments / 4, 2);  // latitude rows per hemisphere
  // Half the length of the straight part: the defaults give 2 / 2 - 0.5 = 0.5. A height below
  // twice the radius gives 0, which leaves a sphere of the full radius.
  float spine = std::max(height * 0.5f - radius, 0.0f);
  MeshBuilder b;
  int rows = 0;
  for (int hemisphere = 0; hemisphere < 2; ++hemisphere) {
    float centreY = hemisphere == 0 ? spine : -spine;
    for (int i = 0; i <= quarter; ++i, ++rows) {
      // Hemisphere 0 covers 0 to 90 degrees, hemisphere 1 covers 90 to 180. The equator is thus
      // emitted twice, at +spine and -spine, and the strip between those rows is the straight
      // wall; with a spine of 0 it has no area and is dropped.
      float theta = glm::half_pi<float>() * (static_cast<float>(i) / static_cast<float>(quarter) + static_cast<float>(hemisphere));
      for (int j = 0; j <= segments; ++j) {
        glm::vec3 ring = RingDirection(j, segments);
        glm::vec3 n(ring.x * std::sin(theta), std::cos(theta), ring.z * std::sin(theta));
        b.Vertex(n * radius + glm::vec3(0, centreY, 0), n);
      }
    }
  }
  const unsigned columns = static_cast<unsigned>(segments + 1);
  for (unsigned i = 0; i + 1 < static_cast<unsigned>(rows); ++i) b.Strip(i * columns, (i + 1) * columns, segments + 1);
  return b.mesh;
}

std::shared_ptr<Mesh> Mesh::Plane(glm::vec2 size) {
  MeshBuilder b;
  b.Quad(glm::vec3(0), glm::vec3(0, 0, size.y * 0.5f), glm::vec3(size.x * 0.5f, 0, 0));
  return b.mesh;
}

std::shared_ptr<Mesh> Mesh::Wedge(glm::vec3 size) {
  MeshBuilder b;
  float hx = size.x * 0.5f, hz = size.z * 0.5f, top = size.y;
  // Slope: from the front bottom edge (z = -hz, y = 0) to the back top edge (z = +hz, y = top).
  glm::vec3 slopeAlong(0, top * 0.5f, hz);
  glm::vec3 across(hx, 0, 0);
  b.Quad(glm::vec3(0, top * 0.5f, 0), slopeAlong, across);
  b.Quad(glm::vec3(0), across, glm::vec3(0, 0, hz));                        // bottom, facing -Y
  b.Quad(glm::vec3(0, top * 0.5f, hz), across, glm::vec3(0, top * 0.5f, 0));  // back, facing +Z
  for (float side : {-1.0f, 1.0f}) {
    glm::vec3 n(side, 0, 0);
    unsigned a = b.Vertex({side * hx, 0, -hz}, n);
    unsigned c = b.Vertex({side * hx, 0, hz}, n);
    unsigned d = b.Vertex({side * hx, top, hz}, n);
    // One corner order serves both sides: it faces -X as written, and Triangle reverses it for +X.
    b.Triangle(a, c, d);
  }
  return b.mesh;
}

std::shared_ptr<Mesh> Mesh::FromTriangles(std::vector<glm::vec3> vertices, std::vector<unsigned> indices) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = std::move(vertices);
  const std::size_t count = mesh->vertices.size();
  std::size_t dropped = 0;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] >= count || indices[t + 1] >= count || indices[t + 2] >= count) {
      ++dropped;
      continue;
    }
    mesh->indices.insert(mesh->indices.end(), {indices[t], indices[t + 1], indices[t + 2]});
  }
  // One or two leftover indices count as one more dropped triangle: with 3 vertices, the indices 0
  // 1 2, 0 1 3, 2 keep the first triangle and report 2.
  if (dropped > 0 || indices.size() % 3 != 0)
    Log::Warning("Mesh: dropped " + std::to_string(dropped + (indices.size() % 3 != 0 ? 1 : 0)) +
                 " malformed triangle(s)");
  mesh->RecalculateNormals();
  return mesh;
}

// Reads the old arrays throughout and replaces them only after the loop; indices must already be
// in range. Afterwards there is one vertex per index, so a quad of 4 vertices and 6 indices ends
// with 6, and unused vertices are gone.
void Mesh::RecalculateNormals() {
  // Colours or uvs whose count does not match the vertices are not carried over and end up empty.
  const bool hasColors = colors.size() == vertices.size() && !colors.empty();
  const bool hasUvs = uvs.size() == vertices.size() && !uvs.empty();
  std::vector<glm::vec3> outVertices, outNormals, outColors;
  std::vector<glm::vec2> outUvs;
  std::vector<unsigned> outIndices;
  outVertices.reserve(indices.size());
  outNormals.reserve(indices.size());
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    glm::vec3 a = vertices[indices[t]], b = vertices[indices[t + 1]], c = vertices[indices[t + 2]];
    glm::vec3 face = glm::cross(b - a, c - a);
    float length = glm::length(face);
    // A triangle without area has no direction; pointing it up avoids a division by zero.
    glm::vec3 n = length > 1e-12f ? face / length : glm::vec3(0, 1, 0);
    for (int k = 0; k < 3; ++k) {
      unsigned source = indices[t + static_cast<std::size_t>(k)];
      outIndices.push_back(static_cast<unsigned>(outVertices.size()));
      outVertices.push_back(vertices[source]);
      outNormals.push_back(n);
      if (hasColors) outColors.push_back(colors[source]);
      if (hasUvs) outUvs.push_back(uvs[source]);
    }
  }
  vertices = std::move(outVertices);
  normals = std::move(outNormals);
  indices = std::move(outIndices);
  colors = std::move(outColors);
  uvs = std::move(outUvs);
  MarkChanged();
}

glm::vec3 Mesh::boundsMin() const {
  if (vertices.empty()) return glm::vec3(0);
  glm::vec3 m = vertices.front();
  for (const auto& v : vertices) m = glm::min(m, v);
  return m;
}

glm::vec3 Mesh::boundsMax() const {
  if (vertices.empty()) return glm::vec3(0);
  glm::vec3 m = vertices.front();
  for (const auto& v : vertices) m = glm::max(m, v);
  return m;
}

void Mesh::ReleaseGeometry() {
  // Swapping with a temporary gives the memory back, which clear() need not do. The revision is
  // left alone, since a bump would ask the renderer to upload the now empty arrays.
  std::vector<glm::vec3>().swap(vertices);
  std::vector<glm::vec3>().swap(normals);
  std::vector<unsigned>().swap(indices);
  std::vector<glm::vec3>().swap(colors);
  std::vector<glm::vec2>().swap(uvs);
}

void Mesh::SetColor(glm::vec3 color) {
  colors.assign(vertices.size(), color);
  MarkChanged();
}

// gpuHandle and revision start at 0 here; a copied handle would be released by two destructors.
Mesh::Mesh(const Mesh& other)
    : vertices(other.vertices), normals(other.normals), indices(other.indices), colors(other.colors),
      uvs(other.uvs) {}

Mesh& Mesh::operator=(const Mesh& other) {
  if (this == &other) return *this;
  vertices = other.vertices;
  normals = other.normals;
  indices = other.indices;
  colors = other.colors;
  uvs = other.uvs;
  // The mesh keeps its own gpuHandle, so the new revision is what marks its GPU copy as out of
  // date.
  MarkChanged();
  return *this;
}

Mesh::~Mesh() {
  // onReleaseGpu is empty until something sets it, and calling an empty std::function throws.
  if (gpuHandle != 0 && onReleaseGpu) onReleaseGpu(gpuHandle);
}
