/*
 * Creates objects, spreads active state down the transform tree, searches for objects and passes
 * destruction on. Objects and components are registered with World, whose lists the finders walk,
 * while a scene is held as a handle and looked up when asked for. Activation, attaching and
 * deactivation all report to World.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"
#include "platform/core/World.h"

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
  auto* object = new GameObject(std::move(name));
  Scene* scene = SceneManager::BuildTarget();
  if (!scene) scene = SceneManager::GetActiveScene();
  object->sceneHandle_ = scene ? scene->handle() : 0;
  World::Register(object);
  return object;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  GameObject* object = Create(std::move(name));
  if (parent) object->transform_.SetParent(parent, false);
  return object;
}

Scene* GameObject::scene() const { return SceneManager::SceneByHandle(sceneHandle_); }

// Takes ownership; the raw pointer stays valid because moving a unique_ptr does not move the
// component. Awaken comes last, so by then the component knows its object and GetComponent can
// find it.
void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  World::RegisterComponent(c);
  World::Awaken(this);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* parent = transform_.parent();
  // A root has no parent and is treated as if it had an active one.
  UpdateActiveInHierarchy(parent ? parent->gameObject()->activeInHierarchy() : true);
}

// Recurses only while the combined state changes. If the parent turns on but activeSelf_ is false
// here, the result stays false and the subtree is left alone.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  // Stored before World and the children are told, so code they run reads the new state.
  activeInHierarchy_ = now;
  if (now) {
    World::Awaken(this);
    // Walks a copy, since a child added or removed during the recursion would invalidate the loop
    // over the live list.
    for (Transform* child : std::vector<Transform*>(transform_.children()))
      child->gameObject()->UpdateActiveInHierarchy(true);
  } else {
    World::Deactivated(this);
    for (Transform* child : std::vector<Transform*>(transform_.children()))
      child->gameObject()->UpdateActiveInHierarchy(false);
  }
}

const std::vector<Component*>& GameObject::AllComponents() { return World::Components(); }

// A component whose own destruction or whose object's is requested is refused even with
// includeInactive, which relaxes only the activity test.
bool GameObject::Findable(const Component* c, bool includeInactive) {
  if (!c || c->destroyed_ || c->IsDestroyRequested()) return false;
  const GameObject* go = c->gameObject();
  if (go->IsDestroyRequested()) return false;
  return includeInactive || go->activeInHierarchy();
}

// Names need not be unique: the first match in World's order wins, and null means no match.
GameObject* GameObject::Find(std::string_view name) {
  for (GameObject* go : World::Objects())
    if (go->activeInHierarchy_ && !go->destroyRequested_ && go->name_ == name) return go;
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (GameObject* go : World::Objects())
    if (go->activeInHierarchy_ && !go->destroyRequested_ && go->tag_ == tag) return go;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* go : World::Objects())
    if (go->activeInHierarchy_ && !go->destroyRequested_ && go->tag_ == tag) out.push_back(go);
  return out;
}

void GameObject::Destroy(GameObject* object, float delay) {
  if (!object) return;
  World::QueueDestroy(object, delay);
}

void GameObject::Destroy(Component* component, float delay) {
  if (!component) return;
  World::QueueDestroy(component, delay);
}

namespace {
// The setter is passed in because this free function cannot reach the private sceneHandle_; a
// lambda written inside a member function can.
void MoveToScene(GameObject* go, int handle, void (*setter)(GameObject*, int)) {
  setter(go, handle);
  for (Transform* child : go->transform().children()) MoveToScene(child->gameObject(), handle, setter);
}
}  // namespace

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // Only roots can be kept; a child is kept with its root.
  GameObject* root = object->transform_.root()->gameObject();
  MoveToScene(root, SceneManager::DontDestroyOnLoadScene()->handle(),
              [](GameObject* go, int handle) { go->sceneHandle_ = handle; });
}
