#pragma once
// Keeps the game's interface clear of the banner. An AdsBannerArea is a UI rectangle that
// gives up the banner's height at the banner's edge; AdsBannerObj is a placeholder the size of
// the banner, placed where the banner shows, that measures the banner's height for the areas.
//
// AdsManager::UpdateBannerArea lays every registered area out (the routine is installed here):
// it waits for the interface root to have a height and then moves each area's edge by
// customSafeBannerArea / root height, at the banner's edge (bottom or top).
#include <glm/glm.hpp>

#include "Base/AdsEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class AspectRatioFitter;
class RectTransform;

class AdsBannerArea : public Component {
 public:
  RectTransform* rectTransform = nullptr;
  glm::vec2 anchorMin{0, 0};
  glm::vec2 anchorMax{1, 1};

  // Moves the banner-side edge in by `newAnchor` (a fraction of the parent's height).
  void SetArea(float newAnchor, BannerPos bannerPos);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "AdsBannerArea"; }

  // Installs the layout routine as AdsManager's banner-area routine.
  static void Install();
  static Routine UpdateBannerArea();
};

class AdsBannerObj : public Component {
 public:
  AspectRatioFitter* aspectRatioFitter = nullptr;
  RectTransform* rectTransform = nullptr;
  RectTransform* parent = nullptr;
  float defaultScreenWidth = 480;
  float defaultAspectRatio = 6.8f;
  float aspectRatio = 6.8f;
  glm::vec2 parentSizeDelta{0, 0};
  bool isDebug = false;

  // Re-measures when the parent's size changed; writes the banner height to the ads settings.
  void CheckRatio();
  void SetActive(bool active);

  void Awake() override;
  void LateUpdate() override;
  std::string_view TypeName() const override { return "AdsBannerObj"; }
};
