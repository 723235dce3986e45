#pragma once
// A triangle mesh as a collider. Static by default (a triangle soup, any shape); `convex` uses
// the mesh's convex hull instead, which is what a moving body or a trigger needs.
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"

class MeshCollider : public Collider {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  bool convex() const { return convex_; }
  void SetConvex(bool convex);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
  glm::vec3 ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale) const override;

 private:
  std::shared_ptr<Mesh> mesh_;
  bool convex_ = false;
};
