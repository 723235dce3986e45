// Shape factories and flat normals: counts, unit outward normals, winding that agrees with the
// normals (the renderer culls by it), and the ramp's slope.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace {

// Builds meshes on the CPU and checks their geometry without a window. Each ShapeCase pairs a
// factory with its expected counts; Shapes() feeds them to the parameterised suites, and
// ClosedShapes() filters out the open ones for the outward-facing test. The helpers derive normals
// and volume from the index order alone, so they can be held against the normals the mesh stores.
// The single tests below cover sizes, malformed input, copying and the release of GPU handles
// through a static hook.
struct ShapeCase {
  std::string name;
  std::function<std::shared_ptr<Mesh>()> make;
  std::size_t vertices;
  int triangles;
  bool closed;
  glm::vec3 inside;  // a point strictly inside, for closed shapes
};

// Corners are split where faces meet at an edge, which the counts show: a box has 6 faces x 4 = 24
// vertices, a wedge 3 rectangles x 4 + 2 triangles x 3 = 18. The wedge stands on y = 0, so the
// origin lies on its surface and it needs another inside point: at z = 2 the slope is 1.5 high,
// well above 0.5.
std::vector<ShapeCase> Shapes() {
  return {
      {"Box", [] { return Mesh::Box(glm::vec3(2, 4, 6)); }, 24, 12, true, glm::vec3(0)},
      {"Sphere", [] { return Mesh::Sphere(0.5f, 16); }, 153, 224, true, glm::vec3(0)},
      {"Cylinder", [] { return Mesh::Cylinder(0.5f, 1, 16); }, 70, 64, true, glm::vec3(0)},
      {"Capsule", [] { return Mesh::Capsule(0.5f, 2, 12); }, 104, 144, true, glm::vec3(0)},
      {"Plane", [] { return Mesh::Plane(glm::vec2(10, 20)); }, 4, 2, false, glm::vec3(0, -1, 0)},
      {"Wedge", [] { return Mesh::Wedge(glm::vec3(4, 2, 8)); }, 18, 8, true, glm::vec3(0, 0.5f, 2)},
  };
}

// Not normalised: the length is twice the triangle's area, so zero means degenerate. The direction
// depends on the index order, which is what the winding tests examine.
glm::vec3 FaceNormal(const Mesh& m, int t) {
  glm::vec3 a = m.vertices[m.indices[3 * t]], b = m.vertices[m.indices[3 * t + 1]], c = m.vertices[m.indices[3 * t + 2]];
  return glm::cross(b - a, c - a);
}

glm::vec3 Centroid(const Mesh& m, int t) {
  return (m.vertices[m.indices[3 * t]] + m.vertices[m.indices[3 * t + 1]] + m.vertices[m.indices[3 * t + 2]]) / 3.0f;
}

// Total signed volume by the divergence theorem: positive when every face winds outward.
float SignedVolume(const Mesh& m) {
  // Each term is the signed volume of the tetrahedron between the origin and one triangle. For a
  // closed mesh the parts outside cancel, so the origin need not be inside.
  float volume = 0;
  for (int t = 0; t < m.triangleCount(); ++t) {
    glm::vec3 a = m.vertices[m.indices[3 * t]], b = m.vertices[m.indices[3 * t + 1]], c = m.vertices[m.indices[3 * t + 2]];
    volume += glm::dot(a, glm::cross(b, c)) / 6.0f;
  }
  return volume;
}

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapes, CountsAndArraysMatch) {
  auto mesh = GetParam().make();
  EXPECT_EQ(mesh->vertices.size(), GetParam().vertices);
  EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());
  EXPECT_EQ(mesh->triangleCount(), GetParam().triangles);
  // Whole triples and indices in range are asserted here, since the helpers index the vertex array
  // without checks.
  ASSERT_EQ(mesh->indices.size() % 3, 0u);
  for (unsigned i : mesh->indices) ASSERT_LT(i, mesh->vertices.size());
  EXPECT_TRUE(mesh->colors.empty());
  // Building a mesh uploads nothing, so the handle is still zero.
  EXPECT_EQ(mesh->gpuHandle, 0u);
}

TEST_P(MeshShapes, NormalsAreUnitAndWindingFollowsThem) {
  auto mesh = GetParam().make();
  for (const auto& n : mesh->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
  for (int t = 0; t < mesh->triangleCount(); ++t) {
    glm::vec3 face = FaceNormal(*mesh, t);
    // A zero-area triangle has no direction, so the comparison with the corner normals would mean
    // nothing.
    ASSERT_GT(glm::length(face), 0) << "degenerate triangle " << t;
    // Round shapes have smooth normals that lean away from the flat face, so the test asks for the
    // same side, not equality.
    for (int k = 0; k < 3; ++k)
      EXPECT_GT(glm::dot(face, mesh->normals[mesh->indices[3 * t + k]]), 0) << "triangle " << t << " corner " << k;
  }
}

// A suite of its own, so the test below runs with the closed shapes alone. Tests of the base
// fixture are not repeated for it.
class ClosedMeshShapes : public MeshShapes {};

TEST_P(ClosedMeshShapes, FaceOutward) {
  auto mesh = GetParam().make();
  // The vector from the inside point to the face's centre points outward, and a face wound
  // correctly agrees with it. This works because these shapes are convex.
  for (int t = 0; t < mesh->triangleCount(); ++t)
    EXPECT_GT(glm::dot(FaceNormal(*mesh, t), Centroid(*mesh, t) - GetParam().inside), 0) << "triangle " << t;
  EXPECT_GT(SignedVolume(*mesh), 0);
}

std::vector<ShapeCase> ClosedShapes() {
  std::vector<ShapeCase> closed;
  for (auto& c : Shapes())
    if (c.closed) closed.push_back(c);
  return closed;
}

// The lambda names each case after its shape, so a failure reads as Box or Wedge instead of a
// number. GoogleTest needs these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(All, MeshShapes, ::testing::ValuesIn(Shapes()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(All, ClosedMeshShapes, ::testing::ValuesIn(ClosedShapes()),
                         [](const auto& info) { return info.param.name; });

TEST(MeshTest, ShapesHaveTheirSizes) {
  auto box = Mesh::Box(glm::vec3(2, 4, 6));
  // The box is centred on the origin, so each bound is half the size: 2, 4, 6 gives 1, 2, 3.
  EXPECT_EQ(box->boundsMin(), glm::vec3(-1, -2, -3));
  EXPECT_EQ(box->boundsMax(), glm::vec3(1, 2, 3));
  EXPECT_NEAR(SignedVolume(*box), 48, 1e-3);

  auto sphere = Mesh::Sphere(1.5f, 24);
  for (const auto& v : sphere->vertices) EXPECT_NEAR(glm::length(v), 1.5f, 1e-5f);

  auto cylinder = Mesh::Cylinder(0.5f, 3, 16);
  EXPECT_NEAR(cylinder->boundsMin().y, -1.5f, 1e-6);
  EXPECT_NEAR(cylinder->boundsMax().y, 1.5f, 1e-6);
  EXPECT_NEAR(cylinder->boundsMax().x, 0.5f, 1e-6);

  // Height counts the round ends, as a capsule collider's does.
  auto capsule = Mesh::Capsule(0.5f, 3, 12);
  EXPECT_NEAR(capsule->boundsMin().y, -1.5f, 1e-5);
  EXPECT_NEAR(capsule->boundsMax().y, 1.5f, 1e-5);
  EXPECT_NEAR(capsule->boundsMax().x, 0.5f, 1e-5);

  auto plane = Mesh::Plane(glm::vec2(10, 20));
  EXPECT_EQ(plane->boundsMin(), glm::vec3(-5, 0, -10));
  EXPECT_EQ(plane->boundsMax(), glm::vec3(5, 0, 10));
  for (const auto& n : plane->normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
}

TEST(MeshTest, CapsuleShorterThanItsWidthIsASphere) {
  // A height of 0.5 is less than the two round ends need (2 x 0.5 = 1). The radius wins and no
  // straight part is left, so each vertex lies 0.5 from the centre.
  auto capsule = Mesh::Capsule(0.5f, 0.5f, 12);
  for (const auto& v : capsule->vertices) EXPECT_NEAR(glm::length(v), 0.5f, 1e-5f);
}

TEST(MeshTest, WedgeRisesAlongForward) {
  const float width = 4, height = 2, length = 8;
  auto wedge = Mesh::Wedge(glm::vec3(width, height, length));
  EXPECT_EQ(wedge->boundsMin(), glm::vec3(-2, 0, -4));
  EXPECT_EQ(wedge->boundsMax(), glm::vec3(2, 2, 4));
  // Every vertex at full height is at the back (+Z); the front edge lies on the ground.
  for (const auto& v : wedge->vertices) {
    if (v.y > height - 1e-5f) {
      EXPECT_FLOAT_EQ(v.z, length / 2);
    }
    if (v.z < -length / 2 + 1e-5f) {
      EXPECT_FLOAT_EQ(v.y, 0);
    }
  }
  // The slope faces up and towards the low end, at atan(height / length) from the ground.
  glm::vec3 slope = glm::normalize(glm::vec3(0, length, -height));
  int slopeTriangles = 0;
  for (int t = 0; t < wedge->triangleCount(); ++t) {
    glm::vec3 n = glm::normalize(FaceNormal(*wedge, t));
    if (glm::length(n - slope) < 1e-5f) ++slopeTriangles;
  }
  // The slope is one rectangle, so exactly two triangles may share its normal.
  EXPECT_EQ(slopeTriangles, 2);
  float angle = std::acos(glm::dot(slope, glm::vec3(0, 1, 0)));
  EXPECT_NEAR(angle, std::atan(height / length), 1e-5);
  // Half of the surrounding box: 4 x 2 x 8 / 2 = 32.
  EXPECT_NEAR(SignedVolume(*wedge), width * height * length / 2, 1e-3);
}

TEST(MeshTest, FlatBoxDropsOnlyItsEmptyFaces) {
  // With no height the four sides have no area. Their 8 triangles go, leaving 4 of 12.
  auto flat = Mesh::Box(glm::vec3(2, 0, 2));
  EXPECT_EQ(flat->triangleCount(), 4);  // top and bottom remain
  for (const auto& n : flat->normals) EXPECT_NEAR(std::abs(n.y), 1.0f, 1e-6);
}

TEST(MeshTest, FromTrianglesGivesFlatNormalsAndDropsBadTriangles) {
  LogCapture log;
  Log::SetConsoleEnabled(false);
  // A tetrahedron plus one triangle pointing past the vertex list and a trailing index.
  std::vector<glm::vec3> v{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  // Sixteen indices make five triples and one left over. The fifth triple names vertex 9 of 4, and
  // the lone 2 completes no triangle; the log counts these as two.
  std::vector<unsigned> i{0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2, 0, 1, 9, 2};
  auto mesh = Mesh::FromTriangles(v, i);
  EXPECT_EQ(mesh->triangleCount(), 4);
  // Corners are not shared between faces, since each face needs its own flat normal: 4 x 3 = 12.
  EXPECT_EQ(mesh->vertices.size(), 12u);  // three corners per triangle
  for (int t = 0; t < mesh->triangleCount(); ++t) {
    glm::vec3 face = glm::normalize(FaceNormal(*mesh, t));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(glm::length(mesh->normals[mesh->indices[3 * t + k]] - face), 0, 1e-6);
  }
  EXPECT_TRUE(log.Contains("dropped 2 malformed triangle"));
}

TEST(MeshTest, RecalculateNormalsKeepsVertexColoursAndUvs) {
  auto box = Mesh::Box();
  box->colors.assign(box->vertices.size(), glm::vec3(0));
  box->uvs.assign(box->vertices.size(), glm::vec2(0));
  // Colours and uvs are computed from the position, so the check after the rebuild can work out
  // the expected value from each vertex, even if vertices were split or reordered.
  for (std::size_t k = 0; k < box->vertices.size(); ++k) {
    box->colors[k] = box->vertices[k] + glm::vec3(0.5f);
    box->uvs[k] = glm::vec2(box->vertices[k].x, box->vertices[k].z) + glm::vec2(0.5f);
  }
  unsigned before = box->revision;
  box->RecalculateNormals();
  EXPECT_GT(box->revision, before);
  ASSERT_EQ(box->colors.size(), box->vertices.size());
  ASSERT_EQ(box->uvs.size(), box->vertices.size());
  for (std::size_t k = 0; k < box->vertices.size(); ++k) {
    EXPECT_EQ(box->colors[k], box->vertices[k] + glm::vec3(0.5f));
    EXPECT_EQ(box->uvs[k], glm::vec2(box->vertices[k].x, box->vertices[k].z) + glm::vec2(0.5f));
  }
  Mesh copy(*box);
  EXPECT_EQ(copy.uvs, box->uvs);
}

TEST(MeshTest, TextureFromRgbaChecksItsSize) {
  EXPECT_NE(Texture::FromRgba(2, 1, std::vector<unsigned char>(8, 255)), nullptr);
  // 2 x 2 texels need 16 bytes, not 8. The next case has a matching byte count of zero, yet an
  // empty size is refused too.
  EXPECT_EQ(Texture::FromRgba(2, 2, std::vector<unsigned char>(8, 255)), nullptr);
  EXPECT_EQ(Texture::FromRgba(0, 1, {}), nullptr);
}

TEST(MeshTest, DegenerateTriangleGetsAUsableNormal) {
  // Three points on a line give a zero cross product, which cannot be normalised. The triangle is
  // kept and must still get unit normals, unlike one with a bad index.
  auto mesh = Mesh::FromTriangles({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
  ASSERT_EQ(mesh->normals.size(), 3u);
  for (const auto& n : mesh->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-6);
}

TEST(MeshTest, GpuCopyIsReleasedWithTheMeshAndNeverShared) {
  std::vector<unsigned> released;
  // The hook is static and captures a local by reference, so it has to be cleared before this test
  // returns.
  Mesh::onReleaseGpu = [&](unsigned h) { released.push_back(h); };
  {
    auto mesh = Mesh::Box();
    // An invented handle: nothing is uploaded, the number just has to be recognisable when
    // released.
    mesh->gpuHandle = 7;
    Mesh copy(*mesh);
    // Had the copy taken over 7, the same handle would be released twice.
    EXPECT_EQ(copy.gpuHandle, 0u);
    EXPECT_EQ(copy.vertices, mesh->vertices);
    Mesh assigned;
    assigned.gpuHandle = 9;
    assigned = *mesh;
    EXPECT_EQ(assigned.gpuHandle, 9u);  // keeps its own GPU copy, refreshed on next draw
    EXPECT_EQ(assigned.indices, mesh->indices);
  }
  Mesh::onReleaseGpu = nullptr;
  // Locals are destroyed in reverse order, so 9 comes before 7. Sorting keeps the test independent
  // of that, and the copy's zero handle must not appear.
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<unsigned>{7, 9}));
}

}  // namespace
