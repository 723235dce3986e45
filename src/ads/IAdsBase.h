#pragma once
// What every network object offers the ad front beyond its full-screen slots: readiness
// notices and the banner operations.
#include <memory>

class IAdsBase {
 public:
  virtual ~IAdsBase() = default;
  // A slot has an ad ready (`ad` is the loaded ad, or null for a network that keeps its own).
  virtual void RewardOnReady(std::shared_ptr<void> ad) = 0;
  virtual void InterOnReady(std::shared_ptr<void> ad) = 0;
  virtual void BannerInit() = 0;
  virtual void BannerLoad() = 0;
  virtual void BannerShow() = 0;
  virtual void BannerHide() = 0;
  virtual void BannerDestroy() = 0;
};
