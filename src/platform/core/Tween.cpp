/*
 * Runs time-based animations and timers from one shared list. The Tweens factories add a tween to
 * the list, and Update passes scaled or unscaled time to its Advance. Advance waits out the delay,
 * captures the start value through Begin, then feeds eased progress to the subclass's Apply until
 * the loops are used up and Finish runs the end callbacks. Callbacks may kill tweens or create new
 * ones at nearly any point, so the code rechecks killed_ after running them and walks the list by
 * copy or by index. Ended tweens stay listed until the next sweep in Update.
 */
#include "platform/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/Log.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas that meet at height 1, with low points at 0, 0.75, 0.9375 and 0.984375. For t =
// 0.5 the second applies: t becomes about -0.045, and the result is about 0.766.
float OutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

template <typename T>
class ValueTween : public Tween {
 public:
  ValueTween(Tweens::Getter<T> get, Tweens::Setter<T> set, T end, float duration)
      : Tween(duration), get_(std::move(get)), set_(std::move(set)), end_(end) {}

 protected:
  void Capture() override { start_ = get_ ? get_() : T{}; }
  void Apply(float e) override {
    // Progress may leave 0..1 with the Back and Elastic curves, so the value can briefly pass
    // either end.
    if (set_) set_(start_ + (end_ - start_) * e);
  }
  void NextLoop() override {
    // Shifts the range by its own length: 0 to 10 becomes 10 to 20, so the next loop carries on
    // from where this one ended.
    T delta = end_ - start_;
    start_ = end_;
    end_ = end_ + delta;
  }

 private:
  Tweens::Getter<T> get_;
  Tweens::Setter<T> set_;
  T start_{};
  T end_;
};

class PathTween : public Tween {
 public:
  PathTween(Tweens::Getter<glm::vec3> get, Tweens::Setter<glm::vec3> set, std::vector<glm::vec3> pts, float d)
      : Tween(d), get_(std::move(get)), set_(std::move(set)), points_(std::move(pts)) {}

 protected:
  void Capture() override {
    path_.clear();
    path_.push_back(get_ ? get_() : glm::vec3(0));
    path_.insert(path_.end(), points_.begin(), points_.end());
    // lengths_[i] is the distance along the path from its start to path_[i], so both vectors have
    // the same size.
    lengths_.assign(1, 0.0f);
    for (std::size_t i = 1; i < path_.size(); ++i)
      lengths_.push_back(lengths_.back() + glm::length(path_[i] - path_[i - 1]));
  }
  void Apply(float e) override {
    if (!set_ || path_.empty()) return;
    float total = lengths_.back();
    // A path without length would put a zero total into the search below, so it goes straight to
    // the last point.
    if (total <= 0 || path_.size() == 1) { set_(path_.back()); return; }
    // Finds the segment by distance, which keeps the speed even. For (0,0,0), (3,0,0), (3,4,0) the
    // lengths are 0, 3, 7; at e = 0.5 the distance is 3.5, an eighth into the second segment,
    // giving (3,0.5,0). The clamp keeps overshooting curves on the path.
    float at = std::clamp(e, 0.0f, 1.0f) * total;
    std::size_t i = 1;
    while (i + 1 < path_.size() && lengths_[i] < at) ++i;
    float seg = lengths_[i] - lengths_[i - 1];
    float f = seg > 0 ? (at - lengths_[i - 1]) / seg : 1;
    set_(path_[i - 1] + (path_[i] - path_[i - 1]) * f);
  }

 private:
  Tweens::Getter<glm::vec3> get_;
  Tweens::Setter<glm::vec3> set_;
  std::vector<glm::vec3> points_, path_;
  std::vector<float> lengths_;
};

class ShakeTween : public Tween {
 public:
  ShakeTween(Tweens::Getter<glm::vec3> get, Tweens::Setter<glm::vec3> set, float d, glm::vec3 strength,
             int vibrato, unsigned seed)
      : Tween(d), get_(std::move(get)), set_(std::move(set)), strength_(strength),
        vibrato_(std::max(1, vibrato)), rng_(seed) {}

 protected:
  void Capture() override {
    origin_ = get_ ? get_() : glm::vec3(0);
    offsets_.clear();
    // vibrato_ acts as offsets per second. With 10 and a duration of 0.5 there are 5 offsets,
    // faded by 1, 0.8, 0.6, 0.4 and 0.2, and the zero added after the loop brings the value back
    // to its origin.
    int steps = std::max(2, static_cast<int>(vibrato_ * std::max(Duration(), 0.1f)));
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (int i = 0; i < steps; ++i) {
      float fade = 1.0f - static_cast<float>(i) / static_cast<float>(steps);
      offsets_.push_back(glm::vec3(d(rng_), d(rng_), d(rng_)) * strength_ * fade);
    }
    offsets_.push_back(glm::vec3(0));
  }
  void Apply(float e) override {
    if (!set_) return;
    // Blends between neighbouring offsets: with six of them, e = 0.5 gives x = 2.5, halfway
    // between the third and the fourth.
    float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(offsets_.size() - 1);
    std::size_t i = static_cast<std::size_t>(x);
    if (i + 1 >= offsets_.size()) { set_(origin_); return; }
    float f = x - static_cast<float>(i);
    set_(origin_ + offsets_[i] + (offsets_[i + 1] - offsets_[i]) * f);
  }

 private:
  Tweens::Getter<glm::vec3> get_;
  Tweens::Setter<glm::vec3> set_;
  glm::vec3 strength_;
  int vibrato_;
  std::mt19937 rng_;
  glm::vec3 origin_{0};
  std::vector<glm::vec3> offsets_;
};

// A bare timer: it inherits the empty Capture and Apply, so just its callbacks have an effect.
class CallTween : public Tween {
 public:
  explicit CallTween(float delay) : Tween(delay) {}
};

}  // namespace

float EvaluateEase(Ease ease, float t) {
  // Besides bounding progress, this keeps the square roots of the Circ curves from going negative.
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Unset:
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The InOut curves join two halves at 0.5. Here 0.25 gives 0.125 and 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    // The power is still about 0.001 at t = 0, so the end is returned exactly; the other Expo
    // curves do the same.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InElastic:
      if (t == 0 || t == 1) return t;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
      if (t == 0 || t == 1) return t;
      const float c = 2 * kPi / 4.5f;
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                      : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
    }
    // Dips below zero first: t = 0.5 gives about -0.088.
    case Ease::InBack: { const float c1 = 1.70158f; return (c1 + 1) * t * t * t - c1 * t * t; }
    case Ease::OutBack: {
      const float c1 = 1.70158f;
      return 1 + (c1 + 1) * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    case Ease::InOutBack: {
      const float c2 = 1.70158f * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    }
    // Plays the out curve backwards and upside down, which puts the small bounces at the start.
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  return t;
}

Tween& Tween::SetLink(const Object* object) {
  // An empty weak pointer also reads as expired, so this flag is what keeps unlinked tweens from
  // looking dead. Passing null removes a link.
  hasLink_ = object != nullptr;
  if (object) link_ = object->LifeToken();
  return *this;
}

void Tween::Begin() {
  started_ = true;
  Capture();
  if (onStart_) onStart_();
}

void Tween::Finish() {
  // Both flags are set before the callbacks, so a Kill or Complete called from inside them returns
  // at once and the end actions cannot run twice.
  completed_ = true;
  killed_ = true;
  if (onComplete_) onComplete_();
  if (onKill_) onKill_();
}

void Tween::Advance(float dt) {
  if (killed_ || paused_) return;
  // Checked before anything is applied, so the setter is not called once the linked object has
  // gone. No callback runs on this way out.
  if (LinkDead()) {
    killed_ = true;
    return;
  }
  if (!started_) {
    delayElapsed_ += dt;
    if (delayElapsed_ + 1e-6f < delay_) return;
    // Time beyond the delay goes into the first loop: with a delay of 0.5 and frames of 0.2, the
    // third frame starts the tween with 0.1 already played.
    dt = delayElapsed_ - delay_;
    Begin();
    if (killed_) return;
  }
  position_ += dt;
  // One long frame can finish several loops. With a duration of 0.5, three loops and a step of
  // 1.2, two loop ends are applied and the third loop stands at 0.2.
  while (!killed_) {
    if (position_ + 1e-6f < duration_) {
      float p = duration_ > 0 ? position_ / duration_ : 1;
      // On the way back progress runs from 1 to 0 through the same curve, so a Yoyo loop retraces
      // its values.
      Apply(EvaluateEase(ease_, forward_ ? p : 1 - p));
      if (onUpdate_) onUpdate_();
      return;
    }
    // Loop ends bypass the curve, so they land on full or zero progress whatever the frame timing.
    Apply(forward_ ? 1.0f : 0.0f);
    if (onUpdate_) onUpdate_();
    ++loopsDone_;
    // A negative count never ends here, and a count of 0 still plays one loop.
    if (loops_ >= 0 && loopsDone_ >= loops_) {
      Finish();
      return;
    }
    position_ -= duration_;
    if (duration_ <= 0) position_ = 0;
    if (loopType_ == LoopType::Yoyo) forward_ = !forward_;
    else if (loopType_ == LoopType::Incremental) NextLoop();
    if (duration_ <= 0) return;  // a zero-length loop advances once per frame
  }
}

void Tween::Complete() {
  if (killed_) return;
  // Completing during the delay still captures the start value and runs onStart_, which may itself
  // kill the tween.
  if (!started_) Begin();
  if (killed_) return;
  // Infinite loops complete at the end of the current loop.
  Apply(loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0 ? 0.0f : 1.0f);
  Finish();
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  if (complete) {
    Complete();
    return;
  }
  killed_ = true;
  if (onKill_) onKill_();
}

Tween& Tweens::Add(TweenPtr tween) {
  // The list shares ownership, so the returned reference holds until the tween has ended and been
  // swept. Callers who keep it longer need Tweens::Ptr.
  active_.push_back(std::move(tween));
  return *active_.back();
}

Tween& Tweens::To(Getter<float> g, Setter<float> s, float end, float d) {
  return Add(std::make_shared<ValueTween<float>>(std::move(g), std::move(s), end, d));
}
Tween& Tweens::To(Getter<glm::vec2> g, Setter<glm::vec2> s, glm::vec2 end, float d) {
  return Add(std::make_shared<ValueTween<glm::vec2>>(std::move(g), std::move(s), end, d));
}
Tween& Tweens::To(Getter<glm::vec3> g, Setter<glm::vec3> s, glm::vec3 end, float d) {
  return Add(std::make_shared<ValueTween<glm::vec3>>(std::move(g), std::move(s), end, d));
}
Tween& Tweens::To(Getter<glm::vec4> g, Setter<glm::vec4> s, glm::vec4 end, float d) {
  return Add(std::make_shared<ValueTween<glm::vec4>>(std::move(g), std::move(s), end, d));
}
Tween& Tweens::Path(Getter<glm::vec3> g, Setter<glm::vec3> s, std::vector<glm::vec3> pts, float d) {
  return Add(std::make_shared<PathTween>(std::move(g), std::move(s), std::move(pts), d));
}
Tween& Tweens::Shake(Getter<glm::vec3> g, Setter<glm::vec3> s, float d, glm::vec3 strength, int vibrato,
                     unsigned seed) {
  // Linear replaces the default OutQuad, so the offsets pass at an even pace.
  return Add(std::make_shared<ShakeTween>(std::move(g), std::move(s), d, strength, vibrato, seed)).SetEase(Ease::Linear);
}

Tween& Tweens::DelayedCall(float delay, std::function<void()> call, bool ignoreTimeScale) {
  // The delay is the timer's duration, not its start delay, and the call is its OnComplete. Kill
  // therefore cancels the call, while Complete runs it at once.
  Tween& t = Add(std::make_shared<CallTween>(delay));
  t.SetEase(Ease::Linear).SetUpdate(ignoreTimeScale).OnComplete(std::move(call));
  return t;
}

int Tweens::Kill(const void* target, bool complete) {
  int n = 0;
  // Walks a copy because end callbacks may add tweens to active_. The active test is made at each
  // step, since an earlier callback may have killed a later tween.
  for (auto t : std::vector<TweenPtr>(active_)) {
    if (t->IsActive() && t->target() == target) {
      t->Kill(complete);
      ++n;
    }
  }
  return n;
}

int Tweens::Complete(const void* target) {
  int n = 0;
  for (auto t : std::vector<TweenPtr>(active_)) {
    if (t->IsActive() && t->target() == target) {
      t->Complete();
      ++n;
    }
  }
  return n;
}

int Tweens::KillAll(bool complete) {
  int n = 0;
  for (auto t : std::vector<TweenPtr>(active_)) {
    if (t->IsActive()) {
      t->Kill(complete);
      ++n;
    }
  }
  return n;
}

bool Tweens::IsTweening(const void* target) {
  for (auto& t : active_)
    if (t->IsActive() && t->target() == target) return true;
  return false;
}

std::size_t Tweens::ActiveCount() {
  std::size_t n = 0;
  // Killed tweens can remain in the list until the sweep, so its size would count too many.
  for (auto& t : active_)
    if (t->IsActive()) ++n;
  return n;
}

void Tweens::Update(float scaledDelta, float unscaledDelta) {
  ++updating_;
  const std::size_t count = active_.size();  // tweens made during this pass start next frame
  for (std::size_t i = 0; i < count; ++i) {
    // Holding a copy of the pointer keeps the tween alive and valid even if Advance adds tweens
    // and the vector reallocates.
    TweenPtr t = active_[i];
    try {
      t->Advance(t->unscaled() ? unscaledDelta : scaledDelta);
    } catch (const std::exception& e) {
      Log::Exception(e, "Tween");
      // A tween that throws is stopped, so it does not fail again every frame, and the remaining
      // tweens still advance.
      t->Kill();
    }
  }
  --updating_;
  // Only the outermost pass sweeps; erasing in a nested Update would shift the indices the outer
  // loop is using.
  if (updating_ == 0)
    active_.erase(std::remove_if(active_.begin(), active_.end(), [](const TweenPtr& t) { return !t->IsActive(); }),
                  active_.end());
}

void Tweens::Reset() { active_.clear(); }
