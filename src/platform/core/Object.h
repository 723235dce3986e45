#pragma once
// Base of everything that lives in a scene. An object can be destroyed while others still hold
// pointers to it, so long-lived references are `Ref<T>`: it reads null once the object is gone,
// the way the game's "is the target still there" checks expect.
#include <memory>
#include <string>

class Object {
 public:
  Object() : life_(std::make_shared<char>(0)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // True from the Destroy call on; the object itself goes at the end of the frame.
  bool IsDestroyRequested() const { return destroyRequested_; }
  std::weak_ptr<char> LifeToken() const { return life_; }

 protected:
  bool destroyRequested_ = false;

 private:
  std::shared_ptr<char> life_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object) {
    if (object) life_ = static_cast<const Object*>(object)->LifeToken();
  }
  T* get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};
