#pragma once
// Tweens: values moved over time by an easing curve, and delayed calls.
//
// A tween starts after its delay (capturing its start value then), advances every frame on
// scaled time or, with SetUpdate(true), on real time, and completes by applying its end value
// and running OnComplete. `Complete()` jumps to the end at once and runs the end actions;
// `Kill()` just stops it (Kill(true) completes first). Loops restart (or ping-pong) from the
// captured start; -1 loops forever. A tween linked to an object dies silently with it.
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Object.h"

enum class Ease {
  Unset, Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

// The eased value of `t` in 0..1.
float EvaluateEase(Ease ease, float t);

enum class LoopType { Restart, Yoyo, Incremental };

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;

  Tween& SetEase(Ease ease) { ease_ = ease; return *this; }
  Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
  Tween& SetUpdate(bool ignoreTimeScale) { unscaled_ = ignoreTimeScale; return *this; }
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops; loopType_ = type; return *this; }
  Tween& SetTarget(const void* target) { target_ = target; return *this; }
  Tween& SetLink(const Object* object);
  Tween& SetId(int id) { id_ = id; return *this; }
  Tween& OnStart(std::function<void()> f) { onStart_ = std::move(f); return *this; }
  Tween& OnUpdate(std::function<void()> f) { onUpdate_ = std::move(f); return *this; }
  Tween& OnComplete(std::function<void()> f) { onComplete_ = std::move(f); return *this; }
  Tween& OnKill(std::function<void()> f) { onKill_ = std::move(f); return *this; }

  void Complete();
  void Kill(bool complete = false);
  void Pause() { paused_ = true; }
  void Play() { paused_ = false; }

  bool IsActive() const { return !killed_; }
  bool IsPlaying() const { return !killed_ && !paused_; }
  bool IsComplete() const { return completed_; }
  float Duration() const { return duration_; }
  float Elapsed() const { return position_; }
  const void* target() const { return target_; }
  int id() const { return id_; }

  // Advances by `dt` seconds; the tween system calls it.
  void Advance(float dt);
  bool unscaled() const { return unscaled_; }
  bool LinkDead() const { return hasLink_ && link_.expired(); }

 protected:
  explicit Tween(float duration) : duration_(duration) {}
  virtual void Capture() {}                 // read the start value
  virtual void Apply(float /*eased*/) {}    // write the value at eased progress
  virtual void NextLoop() {}                // incremental loops move their range

 private:
  void Begin();
  void Finish();

  float duration_;
  float delay_ = 0;
  float delayElapsed_ = 0;
  float position_ = 0;
  int loops_ = 1;
  int loopsDone_ = 0;
  bool forward_ = true;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false;
  bool started_ = false;
  bool paused_ = false;
  bool killed_ = false;
  bool completed_ = false;
  const void* target_ = nullptr;
  int id_ = 0;
  bool hasLink_ = false;
  std::weak_ptr<char> link_;
  std::function<void()> onStart_, onUpdate_, onComplete_, onKill_;
};

using TweenPtr = std::shared_ptr<Tween>;

class Tweens {
 public:
  template <typename T>
  using Getter = std::function<T()>;
  template <typename T>
  using Setter = std::function<void(const T&)>;

  static Tween& To(Getter<float> get, Setter<float> set, float end, float duration);
  static Tween& To(Getter<glm::vec2> get, Setter<glm::vec2> set, glm::vec2 end, float duration);
  static Tween& To(Getter<glm::vec3> get, Setter<glm::vec3> set, glm::vec3 end, float duration);
  static Tween& To(Getter<glm::vec4> get, Setter<glm::vec4> set, glm::vec4 end, float duration);
  // Moves along the points (from the value at start) at even speed over the whole path.
  static Tween& Path(Getter<glm::vec3> get, Setter<glm::vec3> set, std::vector<glm::vec3> points,
                     float duration);
  // Random offsets around the value at start that fade out; the value returns to it at the end.
  static Tween& Shake(Getter<glm::vec3> get, Setter<glm::vec3> set, float duration, glm::vec3 strength,
                      int vibrato = 10, unsigned seed = 1);
  // Runs `call` after `delay` seconds, on real time unless `ignoreTimeScale` is false.
  static Tween& DelayedCall(float delay, std::function<void()> call, bool ignoreTimeScale = true);

  static TweenPtr Ptr(Tween& tween) { return tween.shared_from_this(); }
  // Kill or complete every tween with this target; returns how many.
  static int Kill(const void* target, bool complete = false);
  static int Complete(const void* target);
  static int KillAll(bool complete = false);
  static bool IsTweening(const void* target);
  static std::size_t ActiveCount();

  // Engine side.
  static void Update(float scaledDelta, float unscaledDelta);
  static void Reset();

 private:
  static Tween& Add(TweenPtr tween);
  static inline std::vector<TweenPtr> active_;
  static inline int updating_ = 0;
};
