#pragma once
// Triangle meshes with normals, shared between renderers (and used as mesh colliders).
#include <memory>
#include <vector>

#include <glm/glm.hpp>

struct Mesh {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::vector<unsigned> indices;
  std::vector<glm::vec3> colors;  // per vertex; empty uses the renderer's colour
  unsigned gpuHandle = 0;          // set by the renderer on first draw

  // Unit shapes centred on the origin, scaled by the transform unless sizes are given.
  static std::shared_ptr<Mesh> Box(glm::vec3 size = glm::vec3(1));
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16);
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1, int segments = 16);  // along Y
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 12);   // along Y
  static std::shared_ptr<Mesh> Plane(glm::vec2 size = glm::vec2(10));  // XZ, facing +Y
  // A ramp rising along +Z from height 0 to `size.y`, `size.x` wide and `size.z` long.
  static std::shared_ptr<Mesh> Wedge(glm::vec3 size = glm::vec3(1));
  static std::shared_ptr<Mesh> FromTriangles(std::vector<glm::vec3> vertices, std::vector<unsigned> indices);
  void RecalculateNormals();  // flat normals
};
