#pragma once
// Shows and hides every panel, popup and screen: slides it in from a screen edge (or fades it
// in), slides it out (or fades it out), lets child panels follow, and runs completion actions.
// Animations run on real time, so the interface moves while the game is paused.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Base/ActionList.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Tween.h"

class RectTransform;
class CanvasGroup;
class Transform;

enum class UIAnimStatus { IsHide = 0, IsShowing = 1, IsHiding = 2, IsShow = 3 };
enum class AnimType { None = 0, SlideIn = 1, SlideOut = 2, FadeIn = 3, FadeOut = 4 };
enum class MovePosition { ParentPosition = 0, TopScreenEdge = 1, RightScreenEdge = 2, BottomScreenEdge = 3, LeftScreenEdge = 4 };
enum class NavigationType { None = 0, Screen = 1, Popup = 2 };

const char* ToString(UIAnimStatus status);

class UIAnim : public Component {
 public:
  NavigationType navigation = NavigationType::None;
  bool playWithParent = true;
  bool playAnimAtStart = false;
  AnimType animationIn = AnimType::SlideIn;
  Ease easeIn = Ease::OutCubic;
  MovePosition positionStart = MovePosition::BottomScreenEdge;
  float timeAnimationIn = 0.25f;
  float timeDelayIn = 0;
  ActionList onShowStart, onShowCompleted;
  AnimType animationOut = AnimType::SlideOut;
  Ease easeOut = Ease::InCubic;
  MovePosition positionOut = MovePosition::BottomScreenEdge;
  float timeAnimationOut = 0.175f;
  float timeDelayOut = 0;
  ActionList onHideCompleted;
  RectTransform* rectTransform = nullptr;
  CanvasGroup* canvasGroup = nullptr;
  std::function<void()> actionOnHideCompleted;
  std::vector<UIAnim*> listAnimation;

  Event<UIAnimStatus> OnAnimStatusChanged;

  void Show(std::function<void()> actionOnShowStart = {}, std::function<void()> actionOnShowCompleted = {},
            std::function<void()> actionOnHideCompleted = {});
  void SetShow() { Show(); }
  void Hide(std::function<void()> onCompleted = {}, bool force = false);
  void SetHide(bool force) { Hide({}, force); }
  void ShowChilds();
  void HideChilds();

  UIAnimStatus status() const { return status_; }
  void SetStatus(UIAnimStatus s);
  bool isAnimation() const { return status_ == UIAnimStatus::IsShowing || status_ == UIAnimStatus::IsHiding; }
  void SetActive(bool active);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool Fades() const { return canvasGroup != nullptr; }
  void CollectChilds();
  // Jumps running tweens of this panel to their end, running their end actions.
  void FinishMoves();
  void FinishFades();

  UIAnimStatus status_ = UIAnimStatus::IsHide;
  bool childsCollected_ = false;
  int moveTag_ = 0;  // tween targets: &moveTag_ for position, &fadeTag_ for opacity
  int fadeTag_ = 0;
};

// The interface root: the size edge positions are computed against, and the lists that keep
// two screens (or two popups) from sliding in at the same moment.
class UIAnimManager : public Component {
 public:
  static UIAnimManager* instance() { return instance_; }
  static inline Transform* RootTransform = nullptr;
  static inline RectTransform* RootRectTransform = nullptr;
  static inline std::vector<UIAnim*> ScreenList;
  static inline std::vector<UIAnim*> PopupList;
  static inline glm::vec2 startAnchoredPosition2D{0, 0};

  static glm::vec2 GetPosBy(RectTransform* rectTransform, MovePosition position);
  // A panel leaves the lists when it is destroyed (the lists otherwise only grow).
  static void Forget(UIAnim* anim);

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline UIAnimManager* instance_ = nullptr;
};
