/*
 * Turns the ad enums into text and separates the full-screen formats from the rest. The four
 * ToString overloads share one shape: a switch names each declared value, and whatever falls out
 * of it is printed as its number. AdsSettings.cpp matches settings text against the network and
 * banner position names and writes them back, so a changed spelling also changes which settings
 * files are accepted.
 */
#include "Base/AdsEnums.h"

std::string ToString(AdMediation mediation) {
  switch (mediation) {
    case AdMediation::NONE: return "NONE";
    case AdMediation::IRON: return "IRON";
    case AdMediation::MAX: return "MAX";
    case AdMediation::ADMOB: return "ADMOB";
  }
  // Reached by combined sets: IRON | ADMOB is 1 | 4 = 5, which has no enumerator, and comes out as
  // "5".
  return std::to_string(static_cast<int>(mediation));
}

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a value added without a name.
std::string ToString(AdEvent event) {
  switch (event) {
    case AdEvent::None: return "None";
    case AdEvent::LoadRequest: return "LoadRequest";
    case AdEvent::LoadAvaiable: return "LoadAvaiable";
    case AdEvent::LoadNotAvaiable: return "LoadNotAvaiable";
    case AdEvent::LoadNoInternet: return "LoadNoInternet";
    case AdEvent::LoadTimeOut: return "LoadTimeOut";
    case AdEvent::Offer: return "Offer";
    case AdEvent::ShowRequest: return "ShowRequest";
    case AdEvent::Show: return "Show";
    case AdEvent::ShowFailed: return "ShowFailed";
    case AdEvent::ShowSuccess: return "ShowSuccess";
    case AdEvent::ShowNoInternet: return "ShowNoInternet";
    case AdEvent::ShowNotAvailable: return "ShowNotAvailable";
    case AdEvent::ShowNotTime: return "ShowNotTime";
    case AdEvent::Click: return "Click";
    case AdEvent::Close: return "Close";
    case AdEvent::Cancel: return "Cancel";
    case AdEvent::Exception: return "Exception";
  }
  return std::to_string(static_cast<int>(event));
}

std::string ToString(AdType type) {
  switch (type) {
    case AdType::Inter: return "Inter";
    case AdType::Reward: return "Reward";
    case AdType::Banner: return "Banner";
    case AdType::AppOpen: return "AppOpen";
    case AdType::Mrec: return "Mrec";
    case AdType::RewardInter: return "RewardInter";
    case AdType::InterOpen: return "InterOpen";
    case AdType::MrecOpen: return "MrecOpen";
    case AdType::MrecInter: return "MrecInter";
    case AdType::InGame: return "InGame";
    case AdType::Native: return "Native";
    case AdType::NativeInter: return "NativeInter";
  }
  return std::to_string(static_cast<int>(type));
}

std::string ToString(BannerPos position) {
  switch (position) {
    case BannerPos::None: return "None";
    case BannerPos::Center: return "Center";
    case BannerPos::TopCenter: return "TopCenter";
    case BannerPos::BottomCenter: return "BottomCenter";
    case BannerPos::LeftCenter: return "LeftCenter";
    case BannerPos::RightCenter: return "RightCenter";
  }
  return std::to_string(static_cast<int>(position));
}

bool IsFullScreen(AdType type) {
  switch (type) {
    case AdType::Inter:
    case AdType::Reward:
    case AdType::AppOpen:
    case AdType::RewardInter:
    case AdType::InterOpen:
    case AdType::MrecInter:
    case AdType::NativeInter:
      return true;
    // Banner, Mrec, MrecOpen, InGame and Native end here, as does a newly added format until it
    // gets a case above.
    default:
      return false;
  }
}
