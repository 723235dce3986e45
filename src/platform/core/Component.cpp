/*
 * Connects a component to its object, the World and the Scheduler. Name, tag and transform come
 * from the owning object, enabling goes through World, and routines and delayed calls are
 * registered with this component as owner. The naming helpers serve logs.
 */
#include "platform/core/Component.h"

#include <typeinfo>

#include <cxxabi.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scheduler.h"
#include "platform/core/World.h"

Component::~Component() = default;

// This and the three accessors below need an attached object; they do not check for null.
Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is kept even on an inactive object, but World is told only while the object is active
  // and the component not destroyed.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) return;
  if (enabled)
    World::EnableComponent(this);
  else
    World::DisableComponent(this);
}

// Also requires that OnEnable has been called, so the enabled flag alone is not enough.
bool Component::isActiveAndEnabled() const {
  return enabled_ && enableCalled_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  // A routine cannot start on an inactive object, as the game expects.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) return {};
  return Scheduler::Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) { Scheduler::Stop(handle); }
void Component::StopAllCoroutines() { Scheduler::StopAll(this); }

void Component::Invoke(const std::string& name, float delay, std::function<void()> call) {
  // The zero is the repeat rate, meaning a single call.
  Scheduler::AddInvoke(this, name, delay, 0, std::move(call));
}

void Component::InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> call) {
  Scheduler::AddInvoke(this, name, delay, rate, std::move(call));
}

void Component::CancelInvoke(const std::string& name) { Scheduler::CancelInvoke(this, &name); }
void Component::CancelInvoke() { Scheduler::CancelInvoke(this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return Scheduler::IsInvoking(this, name); }

// The view points into a per-thread buffer that the next call on the same thread overwrites, so
// copy the text to keep it.
std::string_view Component::TypeName() const {
  static thread_local std::string name;
  int status = 0;
  const char* mangled = typeid(*this).name();
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  name = status == 0 && demangled ? demangled : mangled;
  // __cxa_demangle allocates its result with malloc; on failure the pointer is null, which free
  // accepts.
  std::free(demangled);
  // Logs name the class the way the game writes it, without namespaces.
  if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
  return name;
}

// Works without an owning object too, and copies the type name at once.
std::string Component::DebugName() const {
  std::string out = gameObject_ ? gameObject_->name() : std::string("<detached>");
  out += " (";
  out += TypeName();
  out += ")";
  return out;
}
