/*
 * Two components cooperate through state held elsewhere: the height in AdsSettings and the area
 * list in AdsManager. A placeholder measures itself in LateUpdate and stores its height as
 * customSafeBannerArea. The layout routine turns that into a fraction of the root's height and
 * passes it to the areas in the list. Areas join the list in Awake, start the routine on being
 * enabled and leave the list in OnDestroy. With no settings, or with mediation set to NONE,
 * nothing is moved.
 */
#include "ads/ui/AdsBannerArea.h"

#include <algorithm>
#include <cstdio>

#include "Base/AdsSettings.h"
#include "Base/UIAnim.h"
#include "ads/AdsManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace {

bool BannerInUse() {
  AdsSettings* settings = AdsSettings::Instance();
  return settings && settings->useBanner != AdMediation::NONE;
}

RectTransform* FindParentTransform() {
  // Tries the registered root first, then the manager's own rectangle, then an object found by
  // name; null tells the layout routine to give up.
  if (UIAnimManager::RootRectTransform) return UIAnimManager::RootRectTransform;
  if (UIAnimManager* manager = UIAnimManager::instance())
    if (auto* rect = manager->GetComponent<RectTransform>()) return rect;
  if (GameObject* ui = GameObject::Find("UIManager")) return ui->GetComponent<RectTransform>();
  return nullptr;
}

}  // namespace

// ---- areas -------------------------------------------------------------------------------------

void AdsBannerArea::Awake() {
  Install();
  if (!rectTransform) rectTransform = GetComponent<RectTransform>();
  if (rectTransform) {
    // These authored anchors are the base for SetArea, which computes from them and not from the
    // current ones, so repeated layouts do not add up.
    anchorMin = rectTransform->anchorMin;
    anchorMax = rectTransform->anchorMax;
  }
  AdsManager::AdsBannerAreaList.push_back(this);
}

void AdsBannerArea::OnEnable() {
  if (AdsManager* manager = AdsManager::instance()) manager->StartCoroutine(AdsManager::UpdateBannerArea());
}

void AdsBannerArea::OnDestroy() {
  auto& list = AdsManager::AdsBannerAreaList;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void AdsBannerArea::SetArea(float newAnchor, BannerPos bannerPos) {
  if (!BannerInUse()) return;
  if (!rectTransform) {
    Log::Error(gameObject()->name() + " AdsBannerArea rectTransform NULL");
    return;
  }
  switch (bannerPos) {
    case BannerPos::BottomCenter:
      rectTransform->anchorMin = {anchorMin.x, anchorMin.y + newAnchor};
      break;
    case BannerPos::TopCenter:
      rectTransform->anchorMax = {anchorMax.x, anchorMax.y - newAnchor};
      break;
    default:
      rectTransform->anchorMin = anchorMin;
      rectTransform->anchorMax = anchorMax;
      break;
  }
}

void AdsBannerArea::Install() {
  // Filled only while empty, so both Awake methods can call this in either order.
  if (!AdsManager::updateBannerArea) AdsManager::updateBannerArea = [] { return AdsBannerArea::UpdateBannerArea(); };
}

Routine AdsBannerArea::UpdateBannerArea() {
  AdsManager* manager = AdsManager::instance();
  if (!manager || !BannerInUse()) co_return;
  co_await WaitForSecondsRealtime(0.125);

  for (AdsBannerObj* placeholder : GameObject::FindObjectsOfType<AdsBannerObj>(true)) placeholder->SetActive(true);

  // Looked up again because the manager may have gone during the wait.
  manager = AdsManager::instance();
  if (!manager) co_return;
  if (!manager->parentTransform) manager->parentTransform = FindParentTransform();
  Ref<RectTransform> parent = manager->parentTransform;
  if (!parent) co_return;
  while (parent && parent->rect().height == 0) co_await WaitForSecondsRealtime(0.125);
  if (!parent) co_return;
  AdsSettings* settings = AdsSettings::Instance();
  if (!settings) co_return;
  // The loop above has waited out a zero height, so the division below has a nonzero divisor.
  float height = parent->rect().height;
  // A copy: an area may go away while the others are laid out.
  std::vector<AdsBannerArea*> areas = AdsManager::AdsBannerAreaList;
  for (AdsBannerArea* area : areas)
    if (area) area->SetArea(static_cast<float>(settings->customSafeBannerArea) / height, settings->bannerPosition);
}

// ---- placeholder -------------------------------------------------------------------------------

void AdsBannerObj::Awake() {
  AdsBannerArea::Install();
  if (!aspectRatioFitter) aspectRatioFitter = GetComponent<AspectRatioFitter>();
  if (!rectTransform) rectTransform = GetComponent<RectTransform>();
}

void AdsBannerObj::LateUpdate() { CheckRatio(); }

void AdsBannerObj::CheckRatio() {
  if (!parent) {
    if (Transform* up = transform().parent()) parent = up->gameObject()->GetComponent<RectTransform>();
  }
  if (!parent || !rectTransform) return;
  glm::vec2 size = parent->size();
  glm::vec2 d = size - parentSizeDelta;
  // Compares the squared distance, so an unchanged parent costs no layout work in LateUpdate.
  if (d.x * d.x + d.y * d.y < 1e-10f) return;
  parentSizeDelta = size;
  // The shorter side sets the width in either orientation. With the default ratio, a 1920 x 1080
  // parent gives w = 1080 and h = 1080 / 6.8 = 158.8, stored as 158; a root 1080 high then moves
  // the edge by 158 / 1080 = 0.146.
  float w = size.x < size.y ? size.x : size.y;
  float h = w / defaultAspectRatio;
  rectTransform->sizeDelta = {w, h};
  aspectRatio = w / defaultScreenWidth;
  if (AdsSettings* settings = AdsSettings::Instance()) settings->customSafeBannerArea = static_cast<int>(h);
  if (isDebug) {
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.3f", aspectRatio);
    Log::Info("customSafeBannerArea Changed: " + std::to_string(static_cast<int>(h)) + " aspectRatio: " + ratio);
  }
}

void AdsBannerObj::SetActive(bool active) { gameObject()->SetActive(active); }
