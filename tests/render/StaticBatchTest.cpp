// Merging static geometry: what goes in, what stays out, where the merged vertices end up, and
// when the batches must be made again.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/StaticBatch.h"
#include "support/EngineTest.h"

namespace {

// Builds small scenes of boxes and wedges and checks what StaticBatching makes of them. Each test
// places its pieces through the fixture's helper, hands the shared list from MeshRenderer::all()
// to Build or Signature, and examines the result. Because that list covers the whole scene, the
// expected counts hold only while the scene contains nothing but the pieces the test made.
class StaticBatchTest : public EngineTest {
 protected:
  MeshRenderer* Piece(glm::vec3 at, glm::vec3 color, bool isStatic = true, std::shared_ptr<Mesh> mesh = nullptr) {
    GameObject* go = GameObject::Create("piece");
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh ? mesh : Mesh::Box(glm::vec3(2));
    r->color = glm::vec4(color, 1);
    r->isStatic = isStatic;
    return r;
  }
};

TEST_F(StaticBatchTest, StaticOpaquePiecesOfOneLookInOneAreaBecomeOneMesh) {
  const glm::vec3 grey(0.5f), red(1, 0, 0);
  Piece({0, 0, 0}, grey);
  Piece({5, 0, 0}, grey);
  Piece({10, 0, 3}, grey);
  Piece({0, 5, 0}, red);                     // another look
  Piece({200, 0, 0}, grey);                  // another area
  Piece({0, 0, 8}, grey, false);             // moves: drawn on its own
  Piece({0, 0, 12}, grey)->color.a = 0.5f;   // blended: sorted on its own
  std::vector<StaticBatch> batches;
  StaticBatching::Build(MeshRenderer::all(), 64, batches);
  // Seven pieces go in and two stay out, so five are left: three near grey ones, the red one and
  // the far grey one, 3 + 1 + 1.
  ASSERT_EQ(batches.size(), 3u);
  int members = 0;
  for (const StaticBatch& b : batches) members += b.members;
  EXPECT_EQ(members, 5);
  // The group of the first piece made is expected to come first, so the order of the result
  // matters here.
  const StaticBatch& first = batches[0];
  EXPECT_EQ(first.members, 3);
  EXPECT_EQ(first.look.color, glm::vec4(grey, 1));
  const auto box = Mesh::Box(glm::vec3(2));
  EXPECT_EQ(first.mesh->vertices.size(), box->vertices.size() * 3);
  EXPECT_EQ(first.mesh->indices.size(), box->indices.size() * 3);
  EXPECT_EQ(first.mesh->normals.size(), first.mesh->vertices.size());
  EXPECT_TRUE(first.mesh->uvs.empty()) << "untextured batches carry no texture coordinates";
  // Vertices are in world space: the merged bounds span all three boxes.
  EXPECT_EQ(first.mesh->boundsMin(), glm::vec3(-1, -1, -1));
  // A box of size 2 reaches 1 each way from its centre: x runs from 0 - 1 to 10 + 1, z from 0 - 1
  // to 3 + 1.
  EXPECT_EQ(first.mesh->boundsMax(), glm::vec3(11, 1, 4));
}

TEST_F(StaticBatchTest, TurnedScaledAndMirroredPiecesKeepTheirShapeAndFacing) {
  auto wedge = Mesh::Wedge(glm::vec3(2, 1, 4));
  MeshRenderer* r = Piece({3, 0, -2}, glm::vec3(1), true, wedge);
  r->transform().SetEulerAngles({0, 90, 0});
  // One negative axis flips handedness, so copying the index order unchanged would turn the faces
  // inside out; the winding loop below catches that.
  r->transform().SetLocalScale({-1, 2, 1});  // mirrored
  std::vector<StaticBatch> batches;
  StaticBatching::Build(MeshRenderer::all(), 64, batches);
  ASSERT_EQ(batches.size(), 1u);
  const Mesh& merged = *batches[0].mesh;
  glm::mat4 model = r->transform().localToWorldMatrix();
  ASSERT_EQ(merged.vertices.size(), wedge->vertices.size());
  for (std::size_t i = 0; i < merged.vertices.size(); ++i) {
    glm::vec3 want = glm::vec3(model * glm::vec4(wedge->vertices[i], 1));
    EXPECT_NEAR(glm::distance(merged.vertices[i], want), 0, 1e-4f) << i;
    // The uneven scale also stretches normals, so they must be brought back to unit length.
    EXPECT_NEAR(glm::length(merged.normals[i]), 1, 1e-4f) << i;
  }
  // Each merged triangle still winds clockwise seen from the side its normal points to.
  for (std::size_t t = 0; t + 2 < merged.indices.size(); t += 3) {
    glm::vec3 a = merged.vertices[merged.indices[t]], b = merged.vertices[merged.indices[t + 1]],
              c = merged.vertices[merged.indices[t + 2]];
    glm::vec3 face = glm::cross(b - a, c - a);
    // A triangle with almost no area has no dependable direction, so it is passed over.
    if (glm::length(face) < 1e-6f) continue;
    EXPECT_GT(glm::dot(face, merged.normals[merged.indices[t]]), 0) << "triangle " << t / 3;
  }
}

TEST_F(StaticBatchTest, TheSignatureChangesWithTheStaticSetAndTheirMeshes) {
  MeshRenderer* a = Piece({0, 0, 0}, glm::vec3(1));
  Piece({4, 0, 0}, glm::vec3(1));
  auto signature = [] { return StaticBatching::Signature(MeshRenderer::all()); };
  auto base = signature();
  EXPECT_EQ(signature(), base) << "the same set gives the same signature";
  Piece({8, 0, 0}, glm::vec3(1), false);
  EXPECT_EQ(signature(), base) << "moving pieces do not count";
  // No renderer comes or goes here; the edit of the mesh alone must change the signature.
  a->mesh->MarkChanged();
  auto changed = signature();
  EXPECT_NE(changed, base);
  MeshRenderer* c = Piece({8, 0, 0}, glm::vec3(1));
  EXPECT_NE(signature(), changed);
  c->SetEnabled(false);
  // Getting the earlier value back shows that the signature follows the present set and does not
  // count changes.
  EXPECT_EQ(signature(), changed) << "a disabled renderer leaves the set";
}

}  // namespace
