/*
 * Keeps the registry of objects and components and takes each component through Awake, OnEnable,
 * Start, the frame passes, OnDisable and OnDestroy. A component's slot in components_, its byte in
 * passBits_ and its registryIndex_ must always agree. Destruction empties slots without erasing
 * them, so indexes hold while a pass is walking, and Compact closes the gaps later. Callbacks may
 * create, disable or destroy things, so flags such as awoken_ and started_ are set before the call
 * and life tokens are checked after it.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <exception>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"

namespace {

// Every engine callback into game code goes through here: an exception is logged with its owner
// and the frame goes on.
template <typename F>
void Guarded(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(e, c->DebugName() + "." + what);
  } catch (...) {
    Log::Exception(c->DebugName() + "." + what + ": unknown exception");
  }
}

}  // namespace

ConstructionScope::ConstructionScope() { ++World::constructionDepth_; }
ConstructionScope::~ConstructionScope() {
  // Scopes nest, and only the outermost close awakens the waiting objects. By then Constructing()
  // is false, so Awaken runs them instead of queueing them again.
  if (--World::constructionDepth_ == 0) World::EndConstruction();
}

void World::Register(GameObject* object) {
  objects_.emplace_back(object);
  if (Constructing()) pendingAwake_.push_back(object);
}

std::vector<GameObject*> World::Objects() {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (o) out.push_back(o.get());
  return out;
}

void World::RegisterComponent(Component* c) {
  c->registryIndex_ = static_cast<int>(components_.size());
  components_.push_back(c);
  passBits_.push_back(c->idle_);
  ++bitsVersion_;
  MarkReady(c);
}

void World::MarkReady(Component* c) {
  const auto i = static_cast<std::size_t>(c->registryIndex_);
  if (c->registryIndex_ < 0 || i >= components_.size() || components_[i] != c) return;
  const bool ready = c->started_ && c->enableCalled_ && !c->destroyed_;
  // Only the ready bit changes: a byte of 0x01 becomes 0x81 when ready and 0x01 again when not.
  passBits_[i] = static_cast<unsigned char>(ready ? passBits_[i] | kReady : passBits_[i] & ~kReady);
  ++bitsVersion_;
}

void World::EndConstruction() {
  // Awaken in creation order; objects made by these Awakes join the list as they come.
  std::vector<std::weak_ptr<char>> lives;
  for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
    GameObject* go = pendingAwake_[i];
    // lives[i] belongs to batch[i], so an object freed by an earlier Awake in the batch is skipped
    // without being touched.
    lives.push_back(go->LifeToken());
  }
  std::vector<GameObject*> batch;
  // The member list is emptied before any Awake runs, so a scope opened inside an Awake drains its
  // own objects and does not repeat this batch.
  batch.swap(pendingAwake_);
  for (std::size_t i = 0; i < batch.size(); ++i)
    if (!lives[i].expired()) Awaken(batch[i]);
}

void World::Awaken(GameObject* go) {
  if (!go->activeInHierarchy() || go->IsDestroyRequested()) return;
  if (Constructing()) {
    if (std::find(pendingAwake_.begin(), pendingAwake_.end(), go) == pendingAwake_.end())
      pendingAwake_.push_back(go);
    return;
  }
  auto life = go->LifeToken();
  // Walks by index and rereads the size, in case a callback adds components and the vector
  // reallocates.
  for (std::size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      Guarded(c, "Awake", [c] { c->Awake(); });
      if (life.expired()) return;
    }
    // Tested after Awake, so a component that its Awake disabled gets no OnEnable.
    if (c->enabled_ && !c->enableCalled_ && go->activeInHierarchy()) {
      c->enableCalled_ = true;
      MarkReady(c);
      startsDue_ = true;
      Guarded(c, "OnEnable", [c] { c->OnEnable(); });
      if (life.expired()) return;
    }
  }
}

void World::EnableComponent(Component* c) {
  if (!c->awoken_) {
    // The first enable goes through Awaken, which runs Awake before OnEnable and serves the
    // object's other components too.
    Awaken(c->gameObject());
    return;
  }
  if (c->enableCalled_) return;
  c->enableCalled_ = true;
  MarkReady(c);
  startsDue_ = true;
  Guarded(c, "OnEnable", [c] { c->OnEnable(); });
}

void World::DisableComponent(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  MarkReady(c);
  Guarded(c, "OnDisable", [c] { c->OnDisable(); });
}

// enabled_ is left as it was, so a later Awaken of the active object calls OnEnable on the same
// components.
void World::Deactivated(GameObject* go) {
  for (std::size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    DisableComponent(c);
    Scheduler::StopAll(c);  // routines end with their object's activity
  }
}

void World::StartPass() {
  // Only components enabled since the last pass can be waiting for Start.
  if (!startsDue_) return;
  // Cleared before the loop, so a component enabled by some Start sets it again and is not missed
  // by the next pass.
  startsDue_ = false;
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c || c->started_ || !c->enableCalled_ || c->IsDestroyRequested()) continue;
    if (!c->gameObject()->activeInHierarchy()) {
      startsDue_ = true;  // still waiting; look again next frame
      continue;
    }
    c->started_ = true;
    MarkReady(c);
    Guarded(c, "Start", [c] { c->Start(); });
  }
}

World::PassList World::passLists_[3];

// Makes one callback on the components that are ready and not idle for this pass. While the
// version is unchanged it walks a cached list of indexes; otherwise it first rebuilds that list
// from passBits_ alone, without touching the components.
void World::RunPass(unsigned char idleBit, PassList& list, const char* name, void (*call)(Component*)) {
  // Components registered during the pass lie past this count and wait for the next one.
  const std::size_t count = components_.size();
  if (list.version != bitsVersion_) {
    list.due.clear();
    for (std::size_t i = 0; i < count; ++i)
      if ((passBits_[i] & (idleBit | kReady)) == kReady) list.due.push_back(static_cast<unsigned>(i));
    list.version = bitsVersion_;
  }
  // Checks the entry again at the moment of the call, since an earlier callback may have disabled
  // or destroyed it.
  auto visit = [&](std::size_t i) {
    if (i >= components_.size() || (passBits_[i] & (idleBit | kReady)) != kReady) return;
    Component* c = components_[i];
    if (!c) return;
    if (c->idle_ & idleBit) {
      // The byte catches up with the component's own idle flag. bitsVersion_ is left alone, so the
      // current walk stays on the short list.
      passBits_[i] |= idleBit;
      list.version = ~bitsVersion_;  // leave it out of the list from the next pass on
      return;
    }
    if (!c->started_ || !c->enableCalled_ || c->destroyed_) return;
    if (!c->gameObject()->activeInHierarchy()) return;
    Guarded(c, name, [c, call] { call(c); });
  };
  const unsigned version = bitsVersion_;
  for (unsigned i : list.due) {
    visit(i);
    if (bitsVersion_ != version) {
      // A component woke, slept, came or went during the pass: the rest of the pass looks at
      // every entry as it stands now, as a walk over all of them would.
      for (std::size_t j = i + 1; j < count; ++j) visit(j);
      return;
    }
  }
}

void World::FixedUpdatePass() {
  RunPass(Component::kIdleFixedUpdate, passLists_[0], "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
}
void World::UpdatePass() {
  RunPass(Component::kIdleUpdate, passLists_[1], "Update", [](Component* c) { c->Update(); });
}
void World::LateUpdatePass() {
  RunPass(Component::kIdleLateUpdate, passLists_[2], "LateUpdate", [](Component* c) { c->LateUpdate(); });
}

void World::ApplicationPause(bool paused) {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    // Disabled components are told as well, since only awoken_ is tested.
    if (!c || !c->awoken_ || c->destroyed_) continue;
    Guarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
  }
}

void World::ApplicationFocus(bool focused) {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c || !c->awoken_ || c->destroyed_) continue;
    Guarded(c, "OnApplicationFocus", [c, focused] { c->OnApplicationFocus(focused); });
  }
}

void World::ApplicationQuit() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c || !c->awoken_ || c->destroyed_) continue;
    Guarded(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
  }
}

void World::QueueDestroy(GameObject* object, float delay) {
  // A request without delay is flagged at once, which stops Awaken for the object, but the object
  // lives on until ProcessDestroyQueue runs.
  if (delay <= 0) object->destroyRequested_ = true;
  destroyQueue_.push_back({object, nullptr, object->LifeToken(), Time::time() + delay});
}

void World::QueueDestroy(Component* component, float delay) {
  if (delay <= 0) component->destroyRequested_ = true;
  destroyQueue_.push_back({nullptr, component, component->LifeToken(), Time::time() + delay});
}

void World::ProcessDestroyQueue() {
  // Destroys requested by OnDestroy handlers wait for the next frame.
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (auto& p : destroyQueue_) {
    if (p.life.expired()) continue;
    (p.at <= Time::time() + 1e-9 ? due : later).push_back(p);
  }
  destroyQueue_.swap(later);
  for (auto& p : due) {
    // An earlier entry may have freed this one, as when a parent and its child are both due.
    if (p.life.expired()) continue;
    if (p.object)
      DestroyNow(p.object);
    else
      DestroyComponentNow(p.component);
  }
  Compact();
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  c->destroyRequested_ = true;
  DisableComponent(c);
  Scheduler::StopAll(c);
  if (c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  c->destroyed_ = true;
  GameObject* go = c->gameObject();
  // Must come before the erase below, which gives up the object's hold on c.
  components_[static_cast<std::size_t>(c->registryIndex_)] = nullptr;
  passBits_[static_cast<std::size_t>(c->registryIndex_)] = 0;
  ++bitsVersion_;
  needsCompact_ = true;
  auto& list = go->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == c) {
      list.erase(it);
      break;
    }
  }
}

void World::DestroyNow(GameObject* go) {
  auto life = go->LifeToken();
  go->destroyRequested_ = true;
  // Walks a copy, because each child detaches itself from this object's list as it goes.
  for (Transform* child : std::vector<Transform*>(go->transform_.children())) DestroyNow(child->gameObject());
  if (life.expired()) return;
  // Two loops, so every component has been disabled before the first OnDestroy runs.
  for (auto& c : go->components_) {
    c->destroyRequested_ = true;
    DisableComponent(c.get());
    Scheduler::StopAll(c.get());
  }
  for (auto& c : go->components_) {
    if (c->awoken_ && !c->destroyed_) {
      Component* raw = c.get();
      Guarded(raw, "OnDestroy", [raw] { raw->OnDestroy(); });
    }
    c->destroyed_ = true;
    components_[static_cast<std::size_t>(c->registryIndex_)] = nullptr;
    passBits_[static_cast<std::size_t>(c->registryIndex_)] = 0;
    ++bitsVersion_;
  }
  needsCompact_ = true;
  // Unlinks both ways, so neither the parent nor a child still attached keeps a pointer to the
  // freed object.
  if (Transform* parent = go->transform_.parent()) parent->DetachChild(&go->transform_);
  for (Transform* child : go->transform_.children()) child->parent_ = nullptr;
  for (auto& o : objects_) {
    if (o.get() == go) {
      o.reset();  // frees the object; every Ref to it now reads null
      break;
    }
  }
}

void World::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  // Slides entries down in order: [A, null, B] becomes [A, B] and B's index goes from 2 to 1. The
  // pass lists hold old indexes, so the version is bumped at the end.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (!components_[i]) continue;
    components_[kept] = components_[i];
    passBits_[kept] = passBits_[i];
    components_[kept]->registryIndex_ = static_cast<int>(kept);
    ++kept;
  }
  components_.resize(kept);
  passBits_.resize(kept);
  ++bitsVersion_;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
}

void World::DestroyAll() {
  // OnDestroy handlers may create objects, so the sweep repeats, at most four times.
  for (int pass = 0; pass < 4 && !objects_.empty(); ++pass) {
    // Destroying a root frees its children, and OnDestroy may free other objects: take each
    // object's life token first and skip the ones already gone.
    std::vector<std::pair<GameObject*, std::weak_ptr<char>>> snapshot;
    for (GameObject* go : Objects()) snapshot.emplace_back(go, go->LifeToken());
    for (auto& [go, life] : snapshot)
      if (!life.expired() && !go->transform_.parent()) DestroyNow(go);
    Compact();
  }
  destroyQueue_.clear();
  pendingAwake_.clear();
}
