/*
 * Takes a panel through hidden, showing, shown and hiding with one tween for each transition, on
 * opacity when it has a CanvasGroup and on anchored position otherwise. Show and Hide set the
 * passing status at once, and the tween's end callback sets the resting one and runs the
 * completion actions. Child panels start to show when the parent's show ends, and start to hide
 * when the parent's hide begins. The manager supplies edge positions and the static lists that
 * Show checks before it lets a screen or popup begin.
 */
#include "Base/UIAnim.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

const char* ToString(UIAnimStatus s) {
  switch (s) {
    case UIAnimStatus::IsHide: return "IsHide";
    case UIAnimStatus::IsShowing: return "IsShowing";
    case UIAnimStatus::IsHiding: return "IsHiding";
    case UIAnimStatus::IsShow: return "IsShow";
  }
  return "Unknown";
}

// ---------------------------------------------------------------------------------------------
// UIAnim

void UIAnim::Awake() {
  // A transform assigned beforehand wins, then one found on the object; a new one is added only as
  // a last resort.
  if (!rectTransform) rectTransform = GetComponent<RectTransform>();
  if (!rectTransform) rectTransform = gameObject()->AddComponent<RectTransform>();
  if (!canvasGroup) canvasGroup = GetComponent<CanvasGroup>();
  // Fades() tests this pointer and not the animation types, so a group already on the object makes
  // the panel fade in both directions.
  if ((animationIn == AnimType::FadeIn || animationOut == AnimType::FadeOut) && !canvasGroup)
    canvasGroup = gameObject()->AddComponent<CanvasGroup>();
  // The status is left as it is: a panel built hidden wakes up only when it is first shown, and
  // that Show has already begun.
}

void UIAnim::Start() {
  if (playAnimAtStart)
    Show();
  else if (status_ == UIAnimStatus::IsHide)  // a Show that came before the first update goes on
    SetActive(false);
}

void UIAnim::OnDestroy() {
  // The tweens write to this panel and the manager's lists hold raw pointers to it, so both must
  // let go before it disappears.
  Tweens::Kill(&moveTag_);
  Tweens::Kill(&fadeTag_);
  UIAnimManager::Forget(this);
}

void UIAnim::SetStatus(UIAnimStatus s) {
  // Setting the same status again raises no event.
  if (s == status_) return;
  status_ = s;
  OnAnimStatusChanged(s);
}

void UIAnim::SetActive(bool active) { gameObject()->SetActive(active); }

// The tag's address is unique to this panel, so no other panel's tweens are completed.
void UIAnim::FinishMoves() { Tweens::Complete(&moveTag_); }
void UIAnim::FinishFades() { Tweens::Complete(&fadeTag_); }

void UIAnim::Show(std::function<void()> actionOnShowStart, std::function<void()> actionOnShowCompleted,
                  std::function<void()> hideCompleted) {
  auto refuse = [this] { Log::Warning(name() + " Show " + ToString(status_)); };
  // A panel that is still hiding must finish before it can be shown again. A refused call logs a
  // warning and drops its callbacks.
  if (status_ != UIAnimStatus::IsHide) return refuse();
  const std::vector<UIAnim*>* peers = navigation == NavigationType::Popup    ? &UIAnimManager::PopupList
                                      : navigation == NavigationType::Screen ? &UIAnimManager::ScreenList
                                                                             : nullptr;
  // Only a peer still on its way in blocks this one; a peer fully shown does not. Panels with no
  // navigation type skip the check.
  if (peers) {
    for (UIAnim* other : *peers)
      if (other != this && other->status_ == UIAnimStatus::IsShowing) return refuse();
  }

  SetStatus(UIAnimStatus::IsShowing);
  if (peers) {
    auto& list = navigation == NavigationType::Popup ? UIAnimManager::PopupList : UIAnimManager::ScreenList;
    // The search keeps a panel that is shown repeatedly from being listed twice.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  }

  // Cleared before activation, so the panel does not appear at full opacity ahead of its fade.
  if (canvasGroup) canvasGroup->alpha = 0;
  SetActive(true);
  // A leftover move has to end first, or its final position would replace the start position set
  // next. A fading panel stays at that start position, since only its opacity is tweened.
  FinishMoves();
  rectTransform->anchoredPosition = UIAnimManager::GetPosBy(rectTransform, positionStart);

  auto onStart = [this, actionOnShowStart] {
    if (actionOnShowStart) actionOnShowStart();
    onShowStart.Invoke();
  };
  // Children start first, then the status changes, so both completion actions already see IsShow.
  auto onEnd = [this, actionOnShowCompleted] {
    ShowChilds();
    SetStatus(UIAnimStatus::IsShow);
    if (actionOnShowCompleted) actionOnShowCompleted();
    onShowCompleted.Invoke();
  };
  if (Fades()) {
    FinishFades();
    CanvasGroup* group = canvasGroup;
    Tweens::To([group] { return group->alpha; }, [group](const float& a) { group->alpha = a; }, 1.0f, timeAnimationIn)
        .SetDelay(timeDelayIn).SetEase(easeIn).SetUpdate(true).SetTarget(&fadeTag_).SetLink(this)
        .OnStart(onStart).OnComplete(onEnd);
  } else {
    RectTransform* rt = rectTransform;
    Tweens::To([rt] { return rt->anchoredPosition; }, [rt](const glm::vec2& p) { rt->anchoredPosition = p; },
               glm::vec2(0, 0), timeAnimationIn)
        .SetDelay(timeDelayIn).SetEase(easeIn).SetUpdate(true).SetTarget(&moveTag_).SetLink(this)
        .OnStart(onStart).OnComplete(onEnd);
  }
  // Kept until the next hide ends. An empty callback also replaces whatever was stored before.
  actionOnHideCompleted = std::move(hideCompleted);
}

void UIAnim::Hide(std::function<void()> onCompleted, bool force) {
  // Without `force`, a call on a hidden or hiding panel does nothing, and its `onCompleted` is not
  // run.
  if (!force && status_ != UIAnimStatus::IsShowing && status_ != UIAnimStatus::IsShow) return;
  SetStatus(UIAnimStatus::IsHiding);

  auto onStart = [this] { HideChilds(); };
  auto onEnd = [this, onCompleted] {
    SetStatus(UIAnimStatus::IsHide);
    // Moved out and cleared before the call, so the action serves a single show and the member is
    // empty while it runs.
    auto kept = std::move(actionOnHideCompleted);
    actionOnHideCompleted = nullptr;
    if (kept) kept();
    onHideCompleted.Invoke();
    if (onCompleted) onCompleted();
    // Deactivation comes last, after the completion actions have run.
    SetActive(false);
  };
  if (Fades()) {
    FinishFades();  // a show still running completes first
    CanvasGroup* group = canvasGroup;
    Tweens::To([group] { return group->alpha; }, [group](const float& a) { group->alpha = a; }, 0.0f, timeAnimationOut)
        .SetDelay(timeDelayOut).SetEase(easeOut).SetUpdate(true).SetTarget(&fadeTag_).SetLink(this)
        .OnStart(onStart).OnComplete(onEnd);
  } else {
    glm::vec2 end = UIAnimManager::GetPosBy(rectTransform, positionOut);
    FinishMoves();
    RectTransform* rt = rectTransform;
    Tweens::To([rt] { return rt->anchoredPosition; }, [rt](const glm::vec2& p) { rt->anchoredPosition = p; }, end,
               timeAnimationOut)
        .SetDelay(timeDelayOut).SetEase(easeOut).SetUpdate(true).SetTarget(&moveTag_).SetLink(this)
        .OnStart(onStart).OnComplete(onEnd);
  }
}

void UIAnim::CollectChilds() {
  // Children are gathered once, at the first show or hide, and only from the direct level. A child
  // added later is not picked up.
  if (childsCollected_) return;
  childsCollected_ = true;
  for (Transform* child : transform().children())
    if (auto* anim = child->gameObject()->GetComponent<UIAnim>(); anim && anim->playWithParent)
      listAnimation.push_back(anim);
}

void UIAnim::ShowChilds() {
  CollectChilds();
  // Walks a copy, so a callback that changes listAnimation does not disturb the loop.
  for (UIAnim* child : std::vector<UIAnim*>(listAnimation))
    if (Ref<UIAnim>(child)) child->Show();
}

void UIAnim::HideChilds() {
  CollectChilds();
  for (UIAnim* child : std::vector<UIAnim*>(listAnimation))
    if (Ref<UIAnim>(child)) child->Hide();
}

// ---------------------------------------------------------------------------------------------
// UIAnimManager

void UIAnimManager::Awake() {
  // The newer manager replaces the older one, the reverse of MainThreadDispatcher, where the first
  // stays.
  if (instance_ && instance_ != this) GameObject::Destroy(instance_->gameObject());
  instance_ = this;
  if (!RootTransform) RootTransform = &transform();
  if (!RootRectTransform) RootRectTransform = GetComponent<RectTransform>();
}

void UIAnimManager::OnDestroy() {
  // A replaced manager is no longer the instance, so its destruction leaves the new one
  // registered. The shared roots are cleared only when they belong to this object.
  if (instance_ == this) instance_ = nullptr;
  if (RootTransform == &transform()) RootTransform = nullptr;
  if (RootRectTransform && RootRectTransform->gameObject() == gameObject()) RootRectTransform = nullptr;
}

void UIAnimManager::Forget(UIAnim* anim) {
  std::erase(ScreenList, anim);
  std::erase(PopupList, anim);
}

glm::vec2 UIAnimManager::GetPosBy(RectTransform* rt, MovePosition position) {
  // Fetched on demand, for when the root was cleared or not yet set while a manager exists.
  if (!RootRectTransform && instance_) RootRectTransform = instance_->GetComponent<RectTransform>();
  if (position == MovePosition::ParentPosition)
    return RootRectTransform ? RootRectTransform->anchoredPosition : glm::vec2(0, 0);
  if (!RootRectTransform || !rt) {
    Log::Error("[UIAnimaion] GetPosition: " + (rt ? rt->name() : std::string("null")) +
               " Object reference not set to an instance of an object\n  at UIAnimManager.GetPosBy");
    return {0, 0};
  }
  // Edge positions put the panel just outside the root, for a panel anchored at the root's middle.
  // With a root height of 1000, a panel height of 200 and a pivot of 0.5, the top position is 500
  // + 100 = 600, which leaves the panel's lower edge at 500, on the root's upper edge.
  glm::vec2 root = RootRectTransform->size();
  glm::vec2 size = rt->size();
  glm::vec2 pivot = rt->pivot;
  glm::vec2 pos{0, 0};
  switch (position) {
    case MovePosition::TopScreenEdge: pos = {0, root.y / 2 + size.y * pivot.y}; break;
    case MovePosition::RightScreenEdge: pos = {root.x / 2 + size.x * pivot.x, 0}; break;
    case MovePosition::BottomScreenEdge: pos = {0, -(root.y / 2 + size.y * pivot.y)}; break;
    case MovePosition::LeftScreenEdge: pos = {-(root.x / 2 + size.x * pivot.x), 0}; break;
    default:
      Log::Warning("[UIAnimaion] This should not happen! DoMoveIn in UIAnimator went to the default setting!");
      return {0, 0};
  }
  // The shared offset applies to edge positions only; ParentPosition and the error results return
  // earlier without it.
  return pos + startAnchoredPosition2D;
}
