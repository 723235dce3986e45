#pragma once
// A named thing in a scene: a transform, a tag, a layer, an active flag and components.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

class Scene;

// dynamic_cast<T*>(c), remembered: the answer depends only on T and the type of *c, and a cast
// that fails compares type names all the way up the class tree, which the frame's many lookups
// would otherwise pay again every time. One small table per thread serves every T.
struct CastMemo {
  const std::type_info* target = nullptr;  // T
  const std::type_info* type = nullptr;    // the component's own type
  std::ptrdiff_t offset = 0;               // from the Component to the T inside it
  bool is = false;
};
inline thread_local CastMemo castMemos[256];

template <typename T>
T* CastComponent(Component* c) {
  if (!c) return nullptr;
  const std::type_info* target = &typeid(T);
  const std::type_info* type = &typeid(*c);
  const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(type) * 31 + reinterpret_cast<std::uintptr_t>(target);
  CastMemo& m = castMemos[(key * 0x9E3779B97F4A7C15ull) >> 56];
  if (m.type != type || m.target != target) {
    T* t = dynamic_cast<T*>(c);
    m = {target, type, t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0, t != nullptr};
    return t;
  }
  return m.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + m.offset) : nullptr;
}

class GameObject : public Object {
 public:
  // Creates a root object in the scene being built (inside a loader or template), else in the
  // active scene.
  static GameObject* Create(std::string name = "GameObject");
  static GameObject* Create(std::string name, Transform* parent);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }

  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = CastComponent<T>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = CastComponent<T>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  template <typename T>
  T* GetOrAddComponent() {
    if (auto* t = GetComponent<T>()) return t;
    return AddComponent<T>();
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Finding objects. Find* look only at active objects, as the game expects.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  template <typename T>
  static T* FindObjectOfType(bool includeInactive = false) {
    for (Component* c : AllComponents())
      if (auto* t = CastComponent<T>(c); t && Findable(c, includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : AllComponents())
      if (auto* t = CastComponent<T>(c); t && Findable(c, includeInactive)) out.push_back(t);
    return out;
  }

  // Removal takes effect at the end of the frame (or after `delay` seconds of scaled time).
  static void Destroy(GameObject* object, float delay = 0);
  static void Destroy(Component* component, float delay = 0);
  // Keeps a root object alive across single scene loads.
  static void DontDestroyOnLoad(GameObject* object);

 private:
  friend class World;
  friend class Transform;
  friend class SceneManager;

  explicit GameObject(std::string name);
  void Attach(std::unique_ptr<Component> component);
  void UpdateActiveInHierarchy(bool parentActive);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.children())
      child->gameObject()->CollectInChildren<T>(out, includeInactive);
  }
  static const std::vector<Component*>& AllComponents();
  static bool Findable(const Component* c, bool includeInactive);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  int sceneHandle_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <typename T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
