/*
 * Turns a shared mesh into a Bullet shape, either a convex hull of its vertices or a tree over its
 * triangles, and finds the nearest point by trying the triangles one by one. Vertices are scaled
 * as they are read, so the mesh itself is never changed.
 */
#include "platform/physics/MeshCollider.h"

#include <limits>

#include <btBulletCollisionCommon.h>

#include "platform/physics/BulletConvert.h"

namespace {

// A triangle shape that owns its triangles; the holder base is built first.
struct TriangleHolder {
  std::unique_ptr<btTriangleMesh> triangles = std::make_unique<btTriangleMesh>();
};

// Bullet's mesh shape keeps just a pointer to the triangles, so they must exist before its
// constructor builds the tree and outlive its destructor.
struct OwnedTriangleShape : TriangleHolder, btBvhTriangleMeshShape {
  explicit OwnedTriangleShape(std::unique_ptr<btTriangleMesh> t)
      : TriangleHolder{std::move(t)}, btBvhTriangleMeshShape(triangles.get(), true) {}
};

// Nearest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
glm::vec3 ClosestOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  // Corners are tested first, then edges, then the face. For a (0,0,0), b (1,0,0), c (0,1,0) and p
  // (0.5,-1,0), vc is -1 with d1 = 0.5 and d3 = -0.5, so edge ab answers with (0.5,0,0).
  glm::vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  glm::vec3 bp = p - b;
  float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  glm::vec3 cp = p - c;
  float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const glm::vec3& scale) const {
  // A collider without triangles stays registered but touches nothing.
  if (!mesh_ || mesh_->triangleCount() == 0) return std::make_unique<btEmptyShape>();
  const auto& v = mesh_->vertices;
  if (convex_) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const glm::vec3& p : v) hull->addPoint(ToBt(p * scale), false);
    // addPoint was told to leave the bounds alone, so they are worked out once here.
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(0.01f);
    return hull;
  }
  auto triangles = std::make_unique<btTriangleMesh>();
  const auto& idx = mesh_->indices;
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    // A triangle with an index past the vertices is dropped, as in ClosestPointLocal; the loop
    // bound drops an incomplete last triple.
    if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
    triangles->addTriangle(ToBt(v[idx[i]] * scale), ToBt(v[idx[i + 1]] * scale), ToBt(v[idx[i + 2]] * scale), true);
  }
  if (triangles->getNumTriangles() == 0) return std::make_unique<btEmptyShape>();
  return std::make_unique<OwnedTriangleShape>(std::move(triangles));
}

glm::vec3 MeshCollider::ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale) const {
  if (!mesh_ || mesh_->triangleCount() == 0) return p;
  const auto& v = mesh_->vertices;
  const auto& idx = mesh_->indices;
  glm::vec3 best = p;
  float bestDist = std::numeric_limits<float>::max();
  // A triangle soup has no inside, so without convex the answer is a surface point.
  bool inside = convex_;
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
    glm::vec3 a = v[idx[i]] * scale, b = v[idx[i + 1]] * scale, c = v[idx[i + 2]] * scale;
    glm::vec3 q = ClosestOnTriangle(p, a, b, c);
    float d = glm::dot(q - p, q - p);
    if (d < bestDist) {
      bestDist = d;
      best = q;
    }
    // A convex mesh holds the point when it lies behind every face.
    glm::vec3 n = glm::cross(b - a, c - a);
    // Relies on faces wound so that n points outward; a point exactly on a face's plane still
    // counts as behind it.
    if (glm::dot(n, p - a) > 0) inside = false;
  }
  return inside ? p : best;
}
