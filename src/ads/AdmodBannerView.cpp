/*
 * Runs one medium-rectangle banner on its own: Start begins the ad network if consent allows it, a
 * request loads the banner hidden, and a show reveals it, requesting one first if none exists. The
 * `banner` pointer is the shared state; null means there is nothing to show or hide.
 */
#include "ads/AdmodBannerView.h"

#include "ads/AdsConsent.h"
#include "ads/AdsManager.h"
#include "platform/core/GameObject.h"

void AdmodBannerView::Awake() {
  Intances = this;
  GameObject::DontDestroyOnLoad(gameObject());
}

void AdmodBannerView::Start() {
  AdNetwork::MobileAds::SetiOSAppPauseOnBackground(true);
  if (!AdsConsent::MayRequest("AdmodBannerView ", "Initialize")) return;
  AdNetwork::MobileAds::Initialize([](std::shared_ptr<AdNetwork::InitializationStatus>) {});
  if (useAdmobBanner) RequestAdmobBanner();
}

void AdmodBannerView::RequestAdmobBanner() {
  // The old view is destroyed before the consent check, so a refused request leaves no banner at
  // all.
  if (banner) banner->Destroy();
  banner.reset();
  if (!AdsConsent::MayRequest("AdmodBannerView ", "RequestAdmobBanner")) return;
  banner = std::make_shared<AdNetwork::BannerView>(banner_android, AdNetwork::AdSize::MediumRectangle(), 27, 75);
  banner->LoadAd(AdsConsent::Request());
  banner->Hide();
}

void AdmodBannerView::ShowAdmodBanner() {
  if (!banner && useAdmobBanner) RequestAdmobBanner();
  AdsManager::Log("AdmodBannerView ShowAdmodBanner: " + banner_android);
  if (banner) banner->Show();
}

void AdmodBannerView::HideAdmodBanner() {
  if (banner) banner->Hide();
}

void AdmodBannerView::OnDestroy() {
  if (banner) banner->Destroy();
  banner.reset();
  if (Intances == this) Intances = nullptr;
}
