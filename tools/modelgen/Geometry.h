#pragma once
// Shape building for the model generator, in the game's axes (left-handed: +X right, +Y up,
// +Z forward; a triangle's corners run so that cross(b - a, c - a) points out of the surface).
// The writer turns everything into glTF's axes on the way out.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

struct Geo {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec3> colors;  // display colours, one per vertex
  std::vector<unsigned> indices;

  bool empty() const { return indices.empty(); }
  // Appends `other` moved by `m` (normals turned with it).
  void Add(const Geo& other, const glm::mat4& m = glm::mat4(1));
  void Paint(glm::vec3 color);  // every vertex
};

// A grid of `rows` x `cols` points made by `at(i, j)` (i along the rows, j across), joined into
// quads; each triangle faces away from `inside(its centre)`. Normals are smooth from the faces
// around each point (repeat a row to get a hard edge there).
Geo Grid(int rows, int cols, const std::function<glm::vec3(int, int)>& at,
         const std::function<glm::vec3(glm::vec3)>& inside, bool closeCols);
// A surface of revolution about +Y: `profile` lists (radius, height). Faces point away from the
// axis, or away from `core` (a (radius, height) point turned with the surface) when given.
Geo Lathe(const std::vector<glm::vec2>& profile, int segments, glm::vec2 core = glm::vec2(-1));
Geo Box(glm::vec3 size);  // centred on the origin, flat faces
Geo Sphere(glm::vec3 radii, int segments = 12);
// A rounded rod from `a` to `b`.
Geo Capsule(glm::vec3 a, glm::vec3 b, float radius, int segments = 10);

glm::mat4 Place(glm::vec3 position, glm::vec3 eulerDegrees = glm::vec3(0), glm::vec3 scale = glm::vec3(1));

// ---- the model being written ----------------------------------------------------------------

struct ModelMaterial {
  std::string name;
  glm::vec4 color{1};  // display colour
  float metallic = 0;
  float roughness = 0.8f;
  glm::vec3 emissive{0};
};

struct ModelNode {
  std::string name;
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1};
  Geo geo;            // empty: a node without a mesh
  int material = -1;  // into the model's materials
  bool vertexColors = false;
  std::vector<ModelNode> children;
};

struct Model {
  std::vector<ModelMaterial> materials;
  std::vector<ModelNode> roots;
  int Material(const ModelMaterial& m);  // index, added once by name
};

// Writes `model` as a binary glTF (".glb"); false with `error` on failure.
bool WriteGlb(const Model& model, const std::string& file, std::string& error);
