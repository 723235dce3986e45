#pragma once
// Triangle meshes with normals, shared between renderers (and used as mesh colliders).
//
// Winding: seen from the side a normal points to, a triangle's corners run clockwise (the
// engine's axes are left-handed), so cross(b - a, c - a) points along the face's normal. The
// geometry is plain CPU data; the renderer uploads it on first draw and again after
// MarkChanged(), and frees the GPU copy when the mesh goes away.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

struct Mesh {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::vector<unsigned> indices;
  std::vector<glm::vec3> colors;  // per vertex; empty uses the renderer's colour
  std::vector<glm::vec2> uvs;     // per vertex texture coordinates; empty when untextured
  unsigned gpuHandle = 0;          // set by the renderer on first draw
  unsigned revision = 0;           // bumped by MarkChanged; the renderer re-uploads on change

  // Unit shapes centred on the origin, scaled by the transform unless sizes are given.
  static std::shared_ptr<Mesh> Box(glm::vec3 size = glm::vec3(1));
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16);
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1, int segments = 16);  // along Y
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 12);   // along Y
  static std::shared_ptr<Mesh> Plane(glm::vec2 size = glm::vec2(10));  // XZ, facing +Y
  // A ramp rising along +Z from height 0 to `size.y`, `size.x` wide and `size.z` long: centred
  // on the origin in X and Z, standing on y = 0. Faces: the slope, the bottom, the tall back
  // face at +Z and two triangular sides.
  static std::shared_ptr<Mesh> Wedge(glm::vec3 size = glm::vec3(1));
  // Flat-shaded mesh from a triangle list; triangles with an index out of range are dropped.
  static std::shared_ptr<Mesh> FromTriangles(std::vector<glm::vec3> vertices, std::vector<unsigned> indices);
  // Flat normals: every triangle gets its own three corners (colours follow their vertex).
  void RecalculateNormals();

  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  // Axis-aligned bounds of the vertices; both zero for an empty mesh.
  glm::vec3 boundsMin() const;
  glm::vec3 boundsMax() const;
  // Fills `colors` with one colour for every vertex.
  void SetColor(glm::vec3 color);
  void MarkChanged() { ++revision; }
  // Frees the CPU geometry of a mesh drawn only from its GPU copy from now on (merged level
  // geometry): its bounds, a collider or a new upload cannot be had from it afterwards.
  void ReleaseGeometry();

  Mesh() = default;
  // A copy shares no GPU data with its source.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);
  ~Mesh();

  // Renderer side: told the handle of every mesh that goes away while it has GPU data.
  static inline std::function<void(unsigned)> onReleaseGpu;
};
