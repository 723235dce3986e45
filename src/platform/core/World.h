#pragma once
// The engine's registry of live objects and components, and the lifecycle bookkeeping that
// the frame loop drives. Game code does not call this; it uses GameObject and Component.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"

// While one is open, new objects wait for it to close before their Awake/OnEnable run, so a
// builder can set every field first.
class ConstructionScope {
 public:
  ConstructionScope();
  ~ConstructionScope();
  ConstructionScope(const ConstructionScope&) = delete;
  ConstructionScope& operator=(const ConstructionScope&) = delete;
};

class World {
 public:
  static void Register(GameObject* object);                 // takes ownership
  static std::vector<GameObject*> Objects();                // every live object, creation order
  static const std::vector<Component*>& Components() { return components_; }
  static void RegisterComponent(Component* component);
  static bool Constructing() { return constructionDepth_ > 0; }

  // Lifecycle transitions.
  static void Awaken(GameObject* object);                   // Awake + OnEnable where due
  static void EnableComponent(Component* c);
  static void DisableComponent(Component* c);
  static void Deactivated(GameObject* object);              // OnDisable + routines stopped

  // Frame passes.
  static void StartPass();
  static void FixedUpdatePass();
  static void UpdatePass();
  static void LateUpdatePass();
  static void ApplicationPause(bool paused);
  static void ApplicationFocus(bool focused);
  static void ApplicationQuit();

  // Destruction.
  static void QueueDestroy(GameObject* object, float delay);
  static void QueueDestroy(Component* component, float delay);
  static void ProcessDestroyQueue();
  static void DestroyNow(GameObject* object);  // children first: OnDisable, OnDestroy, freed
  static void DestroyAll();                    // every object, persistent ones too

 private:
  friend class ConstructionScope;
  static void EndConstruction();
  static void DestroyComponentNow(Component* c);
  static void Compact();

  static inline std::vector<std::unique_ptr<GameObject>> objects_;
  static inline std::vector<Component*> components_;
  // One byte per entry of components_, side by side: its idle bits (Component::kIdle*) and
  // kReady (started, enabled, not destroyed). A pass skips an idle or sleeping component
  // without touching it, so the many components with nothing to do cost one byte each.
  static constexpr unsigned char kReady = 0x80;
  static inline std::vector<unsigned char> passBits_;
  static void MarkReady(Component* c);  // after any change of c's started/enabled/destroyed
  static inline unsigned bitsVersion_ = 0;  // counts changes of passBits_ that can wake an entry
  // The entries a pass found due when passBits_ was at `version`: while nothing has changed
  // since, the pass visits only these (a level has a thousand components, a few dozen busy).
  struct PassList {
    std::vector<unsigned> due;
    unsigned version = ~0u;
  };
  static PassList passLists_[3];  // FixedUpdate, Update, LateUpdate
  static void RunPass(unsigned char idleBit, PassList& list, const char* name, void (*call)(Component*));
  static inline std::vector<GameObject*> pendingAwake_;
  static inline int constructionDepth_ = 0;
  static inline bool needsCompact_ = false;
  static inline bool startsDue_ = false;  // a component was enabled since the last Start pass
  struct PendingDestroy {
    GameObject* object = nullptr;
    Component* component = nullptr;
    std::weak_ptr<char> life;
    double at = 0;
  };
  static inline std::vector<PendingDestroy> destroyQueue_;
};
