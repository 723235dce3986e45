#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace {

void RemoveLight(std::vector<Light*>& list, Light* light) {
  list.erase(std::remove(list.begin(), list.end(), light), list.end());
}

}  // namespace

void MeshRenderer::OnEnable() {
  if (listIndex_ >= 0) return;
  listIndex_ = static_cast<int>(renderers_.size());
  renderers_.push_back(this);
}

void MeshRenderer::OnDisable() { Unlist(); }
MeshRenderer::~MeshRenderer() { Unlist(); }

// Order does not matter for drawing; swap-and-pop keeps big scene unloads linear.
void MeshRenderer::Unlist() {
  if (listIndex_ < 0) return;
  MeshRenderer* last = renderers_.back();
  renderers_[static_cast<std::size_t>(listIndex_)] = last;
  last->listIndex_ = listIndex_;
  renderers_.pop_back();
  listIndex_ = -1;
}

void Light::OnEnable() {
  if (std::find(lights_.begin(), lights_.end(), this) == lights_.end()) lights_.push_back(this);
}
// The sun keeps its place in the list order: the first enabled light stays the sun.
void Light::OnDisable() { RemoveLight(lights_, this); }
Light::~Light() { RemoveLight(lights_, this); }

Light* Light::sun() {
  for (Light* l : lights_)
    if (!l->IsDestroyRequested() && !l->gameObject()->IsDestroyRequested()) return l;
  return nullptr;
}

glm::vec3 Light::direction() const { return transform().forward(); }
