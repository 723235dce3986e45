/*
 * Caches world poses for a tree of transforms. Setters store local values, converting world input
 * through the parent's pose, and then call Changed, which marks this transform and those below it
 * stale. World getters call Refresh first, which brings the ancestors up to date before combining
 * their pose with the local one. A transform with a fresh cache therefore has fresh ancestors, and
 * reparenting has to keep both that and the parent and child links in step.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/GameObject.h"

void Transform::Changed() {
  // Counted before the early return, so a second change made while the cache is still stale also
  // shows in the version.
  ++worldVersion_;
  if (stale_) return;
  stale_ = true;
  for (Transform* c : children_) c->Changed();
}

void Transform::Refresh() const {
  if (!stale_) return;
  // Scale applies first, then rotation, then translation. With a parent at (10,0,0) scaled by 2, a
  // local position of (1,0,0) ends at (12,0,0).
  glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::toMat4(localRotation_) *
                    glm::scale(glm::mat4(1), localScale_);
  if (parent_) {
    parent_->Refresh();
    world_ = parent_->world_ * local;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    // Scales multiply per axis and ignore rotation, so under a rotated, unevenly scaled parent
    // this only approximates the scale held in world_.
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  stale_ = false;
  inverseStale_ = true;
}

glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
  localRotation_ = glm::quat(glm::radians(d));
  Changed();
}

glm::vec3 Transform::position() const {
  Refresh();
  // GLM matrices are column-major, so column 3 holds the translation.
  return glm::vec3(world_[3]);
}

void Transform::SetPosition(const glm::vec3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Changed();
}

glm::quat Transform::rotation() const {
  Refresh();
  return worldRotation_;
}

void Transform::SetRotation(const glm::quat& r) {
  // Taking the parent's rotation off the left leaves the local part. Normalizing stops rounding
  // errors from building up over repeated calls.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
  Changed();
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(glm::quat(glm::radians(d))); }

glm::vec3 Transform::lossyScale() const {
  Refresh();
  return worldScale_;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
  SetPosition(p);
  SetRotation(r);
}

const glm::mat4& Transform::localToWorldMatrix() const {
  Refresh();
  return world_;
}

const glm::mat4& Transform::worldToLocalMatrix() const {
  // Must come before the flag test, because Refresh is what raises inverseStale_ after a pose
  // change.
  Refresh();
  if (inverseStale_) {
    worldInverse_ = glm::inverse(world_);
    inverseStale_ = false;
  }
  return worldInverse_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
  // Multiplying on the right turns around the transform's own axes; on the left it would turn
  // around the parent's.
  localRotation_ = glm::normalize(localRotation_ * glm::quat(glm::radians(eulerDegrees)));
  Changed();
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - position();
  // A target at this position gives no direction to normalize, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

void Transform::DetachChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Refusing itself or a descendant as parent keeps the tree free of cycles, on which Refresh and
  // root would never end.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
  // Read before parent_ changes, since these getters work through the current parent.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  if (parent_) parent_->DetachChild(this);
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    gameObject_->sceneHandle_ = parent_->gameObject_->sceneHandle_;
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1);
    localScale_ = worldScale / glm::max(ps, glm::vec3(1e-6f));
  }
  Changed();
  gameObject_->UpdateActiveInHierarchy(parent_ ? parent_->gameObject_->activeInHierarchy() : true);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view name) const {
  auto slash = name.find('/');
  std::string_view head = name.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject_->name() != head) continue;
    if (slash == std::string_view::npos) return c;
    // A failed deeper search goes on to the next sibling, so with two children named "a", "a/b" is
    // found even if only the second has a "b".
    if (Transform* deeper = c->Find(name.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal, so a huge index means last: of three children two remain, and the
  // index becomes 2, the end.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

bool Transform::IsChildOf(const Transform* other) const {
  // Starts at this transform, so a transform counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}
