/*
 * Drives the loading screen through static calls to the one live instance; without it Show,
 * SetProcess and Hide do nothing and drop their callbacks. Showing leads from the fade-in to the
 * bar, SetProcess moves the bar from its present fill to a new target, and Hide fills what is left
 * before fading out. The bar tweens share the tag barTag_, and StopBar clears the last one before
 * another starts.
 */
#include "flow/UILoading.h"

#include <random>

#include "Base/UIAnim.h"
#include "platform/core/GameObject.h"
#include "platform/core/Tween.h"
#include "platform/ui/Widgets.h"

namespace {
std::mt19937& Random() {
  static std::mt19937 rng(20261222u);
  return rng;
}
}  // namespace

void UILoading::Awake() {
  instance_ = this;
  if (!anim) anim = GetComponent<UIAnim>();
}

void UILoading::OnDestroy() {
  Tweens::Kill(&barTag_);
  // A newer instance may have taken over in its Awake and must not be cleared here.
  if (instance_ == this) instance_ = nullptr;
}

std::string UILoading::TipTrick() {
  if (!instance_ || instance_->tipTricks.empty()) return "Loading... please wait!";
  auto& tips = instance_->tipTricks;
  // Both ends are included, so six tips draw 0 to 5; the empty check above keeps size() - 1 from
  // wrapping.
  std::uniform_int_distribution<std::size_t> pick(0, tips.size() - 1);
  return tips[pick(Random())];
}

void UILoading::Show(std::function<void()> onDone, float value, const std::string& status) {
  if (instance_) instance_->DoShow(std::move(onDone), value, status);
}

void UILoading::SetProcess(std::function<void()> onDone, float value, const std::string& status) {
  if (instance_) instance_->DoSetProcess(std::move(onDone), value, status);
}

void UILoading::Hide() {
  if (instance_) instance_->DoHide();
}

void UILoading::StopBar() {
  StopAllCoroutines();
  Tweens::Kill(&barTag_);
}

void UILoading::DoShow(std::function<void()> onDone, float value, std::string text) {
  if (imageBackground && !sprites.empty()) {
    // The remainder cycles the pictures: with two, a counter of 4 gives the first and 5 the
    // second.
    imageBackground->sprite = sprites[static_cast<std::size_t>(indexSprite) % sprites.size()];
  }
  ++indexSprite;
  // Stopped before the reset, or a running tween would write its own fill over the 0.
  StopBar();
  if (imageFill) imageFill->SetFillAmount(0);
  if (text.empty()) text = TipTrick();
  if (!anim) return;
  // A screen that is already up (or on its way) refuses to show again and would never run
  // `onDone`: the bar takes over from where the screen is.
  if (anim->status() != UIAnimStatus::IsHide) {
    DoSetProcess(std::move(onDone), value, text);
    return;
  }
  anim->Show({}, [this, onDone = std::move(onDone), value, text] { DoSetProcess(onDone, value, text); });
}

void UILoading::DoSetProcess(std::function<void()> onDone, float value, std::string text) {
  StopBar();
  if (text.empty()) text = TipTrick();
  if (status) status->text = text;
  // The bar's target is also its duration; the shown fill stops at 1.
  Image* fill = imageFill;
  float from = fill ? fill->fillAmount() : 0;
  // Kept apart from the fill so that progress can run past 1 or without an image: from 0 to 2
  // takes two seconds, with the bar full after one.
  auto progress = std::make_shared<float>(from);
  Tweens::To([progress] { return *progress; },
             [progress, fill](const float& v) {
               *progress = v;
               if (fill) fill->SetFillAmount(v);
             },
             value, value)
      .SetEase(Ease::Linear)
      .SetUpdate(true)
      .SetTarget(&barTag_)
      .SetLink(this)
      .OnComplete([onDone = std::move(onDone)] {
        if (onDone) onDone();
      });
}

void UILoading::DoHide() {
  if (!anim || anim->status() == UIAnimStatus::IsHide) return;
  StopBar();
  // A full or missing bar hides at once; otherwise the rest, say 0.75 to 1, takes half a second
  // whatever its length.
  if (!imageFill || imageFill->fillAmount() == 1.0f) {
    anim->Hide();
    return;
  }
  Image* fill = imageFill;
  Tweens::To([fill] { return fill->fillAmount(); }, [fill](const float& v) { fill->SetFillAmount(v); }, 1.0f, 0.5f)
      .SetEase(Ease::Linear)
      .SetUpdate(true)
      .SetTarget(&barTag_)
      .SetLink(this)
      .OnComplete([this] { anim->Hide(); });
}
