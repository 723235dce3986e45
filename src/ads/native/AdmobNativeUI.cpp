/*
 * Drives a single native ad through loading, filling the panel's widgets, counting and release,
 * with `_status` as the state that decides what the next step may be. LoadAd either shows an ad
 * that is already waiting or releases the old one and builds a loader, whose answers come back
 * through PostToMain. A loaded ad goes on to ShowAd and RenderAd, and the reload timer leads back
 * to LoadAd. DestroyAd is the common release path and raises `loadSeq_`, so answers to earlier
 * loads no longer match. DOLoadAd wraps the same path for a caller that wants a result within a
 * time limit.
 */
#include "ads/native/AdmobNativeUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "Base/GameStateManager.h"
#include "Base/MainThreadDispatcher.h"
#include "ads/AdsConsent.h"
#include "ads/AdsManager.h"
#include "data/GameConfig.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Utf8.h"
#include "platform/physics/BoxCollider.h"
#include "platform/store/Storage.h"
#include "platform/ui/Widgets.h"

namespace {

std::string Upper(std::string_view text) { return utf8::ToUpper(text); }

// The first `maxLength` characters and "..." when the text is longer; a negative limit keeps it.
std::string Shortened(const std::string& text, int maxLength) {
  // The dots come on top of the limit: "abcdefgh" with limit 5 becomes "abcde...", eight
  // characters long, and limit 0 turns any non-empty text into "...".
  if (maxLength < 0 || utf8::Length(text) <= static_cast<std::size_t>(maxLength)) return text;
  return std::string(utf8::Prefix(text, static_cast<std::size_t>(maxLength))) + "...";
}

// snprintf cuts the text at 63 characters, so `format` must suit one double and give a short
// result.
std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Whole numbers print without a fraction (30 gives "30"), others with six significant digits
// (1234.5678 gives "1234.57"). The 1e15 bound sends huge values to "%g": before the first load
// `lastTimeLoaded` is -1e300, which prints as "-1e+300" instead of some three hundred digits.
std::string Number(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) return Format("%.0f", value);
  return Format("%g", value);
}

// Without a game config native ads count as switched off.
bool AdUseNative() {
  GameConfig* config = AdsManager::gameConfig();
  return config && config->adUseNative;
}

}  // namespace

// ---- values ------------------------------------------------------------------------------------

double AdmobNativeUI::Now() { return clock ? clock() : Time::realtimeSinceStartup(); }

// Setting the same value again reports nothing, so callers may repeat it freely. The field changes
// before the report, so code reached from the report already reads the new status.
void AdmobNativeUI::SetStatus(AdEvent value) {
  if (_status == value) return;
  _status = value;
  AdsManager::SetStatus(AdType::Native, value, placementName, itemName, AdMediation::ADMOB, adUnitId());
}

// `isTest` wins over the configured ids, so an id passed to SetAdUnitId has no effect on the
// result while it is set. Platforms other than the iPhone use the Android id.
std::string AdmobNativeUI::adUnitId() const {
  bool apple = Application::platform() == RuntimePlatform::IPhonePlayer;
  if (isTest) return apple ? adUnitIdTestIPhone : adUnitIdTest;
  return apple ? _adUnitIdIPhone : _adUnitIdAndroid;
}

void AdmobNativeUI::SetAdUnitId(const std::string& value) {
  if (Application::platform() == RuntimePlatform::IPhonePlayer)
    _adUnitIdIPhone = value;
  else
    _adUnitIdAndroid = value;
}

// The default of 0.001 keeps clickRate() from dividing by zero before the first counted show. It
// also stays in the sum: the first paid event stores 1.001.
float AdmobNativeUI::totalShowSuccess() const { return SettingsStore::GetFloat(TotalShowSuccessKey(), 0.001f); }
void AdmobNativeUI::SetTotalShowSuccess(float value) {
  SettingsStore::SetFloat(TotalShowSuccessKey(), value);
  SettingsStore::Save();
}
float AdmobNativeUI::totalClick() const { return SettingsStore::GetFloat(TotalClickKey(), 0); }
void AdmobNativeUI::SetTotalClick(float value) {
  SettingsStore::SetFloat(TotalClickKey(), value);
  SettingsStore::Save();
}

// ---- display rules -----------------------------------------------------------------------------

std::string AdmobNativeUI::HeadlineText(const std::string& headline, int maxLength) {
  // Capitals come first, so the limit is measured on the text that is actually displayed.
  return Shortened(Upper(headline), maxLength);
}

std::string AdmobNativeUI::BodyText(const std::string& body, int maxLength) { return Shortened(body, maxLength); }

// Maps five stars to a full bar: 4.5 gives 0.9. A zero, negative, NaN or infinite rating shows
// 0.85, the fill of a 4.25 star rating.
float AdmobNativeUI::StarFill(double rating) {
  if (std::isfinite(rating) && rating > 0) return static_cast<float>(rating * 0.2);
  return 0.85f;
}

std::string AdmobNativeUI::PriceText(const std::string& price) { return price.empty() ? "FREE" : price; }

// A picture over either limit gets the limit's height and a width of its ratio times the x limit,
// rounded down: 100x100 with a 50x50 limit gives 50x50. The height check also guards the division.
// A very narrow picture can come out with width 0 (1x100 gives 0x50), which Resize leaves
// untouched.
glm::ivec2 AdmobNativeUI::IconTargetSize(int width, int height, glm::ivec2 maxSize) {
  if (height <= 0 || (width <= maxSize.x && height <= maxSize.y)) return {width, height};
  return {static_cast<int>(std::floor(static_cast<double>(width) / height * maxSize.x)), maxSize.y};
}

// Same rule as for icons: 300x400 with a 200x200 limit has ratio 0.75 and becomes 150x200. The
// proportions hold as long as both limits are equal.
glm::ivec2 AdmobNativeUI::ImageTargetSize(int width, int height, glm::ivec2 maxSize) {
  if (height <= 0 || (width <= maxSize.x && height <= maxSize.y)) return {width, height};
  double ratio = static_cast<double>(width) / height;
  return {static_cast<int>(std::floor(ratio * maxSize.x)), maxSize.y};
}

std::shared_ptr<AdNetwork::AdTexture> AdmobNativeUI::Resize(std::shared_ptr<AdNetwork::AdTexture> texture,
                                                            int newWidth, int newHeight) {
  // Unusable sizes return the picture as it came, so a caller can't assume that the new size was
  // applied.
  if (!texture || newWidth <= 0 || newHeight <= 0 || texture->width <= 0 || texture->height <= 0) return texture;
  const int w = texture->width, h = texture->height;
  // Four bytes per pixel are read below, so a buffer shorter than the stated size must not reach
  // the loops.
  if (texture->rgba.size() < static_cast<std::size_t>(w) * h * 4) return texture;
  // The result needs its own buffer, because source pixels are still read while output pixels are
  // written.
  std::vector<unsigned char> out(static_cast<std::size_t>(newWidth) * newHeight * 4);
  const double sx = static_cast<double>(w) / newWidth, sy = static_cast<double>(h) / newHeight;
  for (int y = 0; y < newHeight; ++y) {
    // Pixel centres are matched, hence the half steps. Going from 4 rows to 2, `sy` is 2 and row 0
    // maps to 0.5 * 2 - 0.5 = 0.5, an even mix of source rows 0 and 1. When enlarging, the first
    // row would fall below 0, so the clamp holds it on the edge.
    double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, static_cast<double>(h - 1));
    int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, h - 1);
    double ty = fy - y0;
    for (int x = 0; x < newWidth; ++x) {
      double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, static_cast<double>(w - 1));
      int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, w - 1);
      double tx = fx - x0;
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int px, int py) { return texture->rgba[(static_cast<std::size_t>(py) * w + px) * 4 + c]; };
        double top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
        double bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
        out[(static_cast<std::size_t>(y) * newWidth + x) * 4 + c] =
            static_cast<unsigned char>(std::lround(std::clamp(top * (1 - ty) + bottom * ty, 0.0, 255.0)));
      }
    }
  }
  // Pixels and dimensions must change together, since readers index `rgba` by `width`. Every
  // holder of this shared texture sees the new size.
  texture->rgba = std::move(out);
  texture->width = newWidth;
  texture->height = newHeight;
  return texture;
}

// ---- loading -----------------------------------------------------------------------------------

void AdmobNativeUI::Result(AdEvent event, bool drop) {
  // The callback is copied and dropped before it runs, so it may start another DOLoadAd; clearing
  // afterwards would wipe the `onResult` that the new load had just set.
  AdResult callback = onResult;
  if (drop) onResult = nullptr;
  if (callback) callback(event, AdType::Native);
}

// Called by the menu, by DOLoadAd and by the reload timer, so it must cope with any status. With
// ads off or the panel going away it releases everything and reports Cancel, which also ends the
// wait in DOLoadAd.
void AdmobNativeUI::LoadAd() {
  bool gone = !gameObject() || IsDestroyRequested() || gameObject()->IsDestroyRequested();
  if (!AdUseNative() || gone) {
    if (!AdUseNative())
      Log::Warning(TAG + "LoadAd BUT adUseNative " + "False" + " --> RETURN");
    else
      Log::Warning(TAG + "LoadAd BUT gameObject NULL or DESTROYED");
    DestroyAd();
    SetStatus(AdEvent::Cancel);
    Result(AdEvent::Cancel, true);
    return;
  }
  // An ad loaded with `isShowOnLoaded` off waits in this status; the next call shows it instead of
  // asking the network again.
  if (_status == AdEvent::LoadAvaiable) {
    Log::Info(TAG + "LoadAd Avaiable --> ShowAd");
    CancelReloadAd();
    ShowAd();
    return;
  }
  double now = Now();
  // Once the last loaded ad has reached its age limit, the status is cleared so that the guard
  // below lets a new request through. Loaded at 100 with a limit of 15, it expires at 115.
  if (lastTimeLoaded + timeToReload <= now) {
    Log::Warning(TAG + "LoadAd TIME to reload " + Number(lastTimeLoaded + timeToReload) + " " + Number(now));
    SetStatus(AdEvent::None);
  }
  if (_status == AdEvent::ShowSuccess || _status == AdEvent::LoadRequest) {
    Log::Warning(TAG + "LoadAd NOTTIME to reload " + ToString(_status));
    return;
  }
  if (!AdsConsent::MayRequest(TAG, "LoadAd")) return;
  // Release must come before the new loader is built: DestroyAd clears `adLoader`, cancels the
  // timer and raises `loadSeq_`, all of which would undo the new request.
  DestroyAd();
  SetStatus(AdEvent::LoadRequest);
  timeStartLoad = now;
  std::uint64_t seq = ++loadSeq_;
  adLoader = AdNetwork::AdLoader::Build(adUnitId());
  adLoader->ForNativeAd();
  // Answers are checked against the load they belong to: a destroyed loader's late answer is dropped.
  Ref<AdmobNativeUI> self = this;
  // The handler itself touches nothing on the panel. The number is compared inside the posted
  // work, on the main thread, where `loadSeq_` is also changed, so a release that happens while
  // the work is queued still counts.
  adLoader->OnNativeAdLoaded.Add([self, seq](std::shared_ptr<AdNetwork::NativeAd> ad) {
    PostToMain(self, [seq, ad](AdmobNativeUI& panel) {
      if (seq == panel.loadSeq_) panel.OnNativeAdLoaded(ad);
    });
  });
  adLoader->OnAdFailedToLoad.Add([self, seq](AdNetwork::LoadAdError error) {
    PostToMain(self, [seq, error](AdmobNativeUI& panel) {
      if (seq == panel.loadSeq_) panel.OnNativeAdFailedToLoad(error);
    });
  });
  adLoader->OnNativeAdClicked.Add([self, seq] {
    PostToMain(self, [seq](AdmobNativeUI& panel) {
      if (seq == panel.loadSeq_) panel.OnNativeAdClicked();
    });
  });
  // The request goes out only after all handlers are attached, so no answer can be missed.
  adLoader->LoadAd(AdsConsent::Request());
}

void AdmobNativeUI::PostToMain(Ref<AdmobNativeUI> self, std::function<void(AdmobNativeUI&)> work) {
  auto run = [self, work = std::move(work)] {
    if (AdmobNativeUI* panel = self.get()) work(*panel);
  };
  // Without a dispatcher the work is logged and dropped, not run on the calling thread, which may
  // not be the main one.
  try {
    MainThreadDispatcher::Enqueue(run);
  } catch (const MainThreadDispatcher::MissingError& e) {
    Log::Exception(e, "ADMOB NATIVE ");
  }
}

// Runs on the main thread for the current load only. A panel that is hidden by now releases the ad
// and reports no result.
void AdmobNativeUI::OnNativeAdLoaded(std::shared_ptr<AdNetwork::NativeAd> ad) {
  if (!gameObject() || !gameObject()->activeInHierarchy()) {
    DestroyAd();
    return;
  }
  Log::Info(TAG + "OnNativeAdLoaded in " + Format("%.2f", Now() - timeStartLoad) + " seconds");
  SetStatus(AdEvent::LoadAvaiable);
  lastTimeLoaded = Now();
  // A success gives later failures the full set of retries again.
  reloadCount = 0;
  if (!ad) {
    DestroyAd();
    return;
  }
  nativeAd = std::move(ad);
  // `onResult` is kept here, so the caller also hears of later automatic reloads.
  Result(AdEvent::LoadAvaiable, false);
  if (isShowOnLoaded) ShowAd();
  // The timer is armed after ShowAd, whose early exits go through DestroyAd and would cancel it.
  CancelReloadAd();
  if (isAutoReload) {
    float period = static_cast<float>(timeAutoReload);
    // A positive period in the game config replaces the panel's own; `timeAutoReload` keeps only
    // its whole seconds.
    if (GameConfig* config = AdsManager::gameConfig(); config && config->adUseNativeTimeReLoad() > 0) {
      period = config->adUseNativeTimeReLoad();
      timeAutoReload = static_cast<int>(period);
    }
    timeToReload = period;
    // The extra second puts the timer past the age limit. With a period of 15 it fires after about
    // 16 seconds, so LoadAd finds the ad expired; otherwise a paid ad in ShowSuccess could still
    // be turned away there, with no further timer set.
    DelayReloadAd(period + 1);
  }
}

void AdmobNativeUI::OnNativeAdFailedToLoad(const std::optional<AdNetwork::LoadAdError>& error) {
  if (!gameObject() || !gameObject()->activeInHierarchy()) {
    Log::Warning(TAG + "OnNativeAdFailedToLoad BUT gameObject NULL or DESTROYED");
    DestroyAd();
    return;
  }
  Log::Warning(TAG + "OnNativeAdFailedToLoad in " + Format("%.2f", Now() - timeStartLoad) + " seconds");
  SetStatus(AdEvent::LoadNotAvaiable);
  if (error) Log::Warning(TAG + "OnNativeAdFailedToLoad " + error->GetMessage());
  // The wait grows with each failure, and the logged value uses the old count: 0 * 15 + 15 equals
  // 1 * 15. After `reloadMax` failures in a row no timer is set; a loaded ad or a click with
  // `onClickReload` resets the count.
  if (reloadCount < reloadMax && isAutoReload) {
    int old = reloadCount;
    ++reloadCount;
    Log::Warning(TAG + "re-load in " + std::to_string(old * 15 + 15) + " seconds");
    CancelReloadAd();
    DelayReloadAd(static_cast<float>(reloadCount * 15));
  }
  Result(AdEvent::LoadNotAvaiable, false);
}

// The click is stored first, so the logged rate includes it.
void AdmobNativeUI::OnNativeAdClicked() {
  SetTotalClick(totalClick() + 1);
  Log::Info(TAG + "OnNativeAdClicked!!! " + Format("%.1f", clickRate() * 100.0) + "%");
  if (onClick) onClick();
  if (onClickReload) {
    lastTimeLoaded = 0;  // the zero date: old enough for any reload
    // None takes LoadAd past both the show branch and the "not time" guard, so the clicked ad is
    // replaced half a second later.
    SetStatus(AdEvent::None);
    reloadCount = 0;
    DelayReloadAd(0.5f);
  }
}

// Each paid event adds a show and is passed on as impression data, while the status report goes
// out only on the first, since SetStatus ignores repeats. The counter belongs to the `itemName` of
// this moment, which may differ from the one at loading.
void AdmobNativeUI::OnPaidEvent(const AdNetwork::AdValue& value) {
  try {
    SetTotalShowSuccess(totalShowSuccess() + 1);
    SetStatus(AdEvent::ShowSuccess);
    Log::Info(TAG + "OnPaidEvent!!! " + std::to_string(value.Value) + " " + value.CurrencyCode);
    AdsManager::LogImpressionData(AdMediation::ADMOB, value, adUnitId());
  } catch (const std::exception& e) {
    Log::Exception(e, TAG);
  }
}

// Starts a load and waits for it frame by frame. The outcome reaches the caller through `result`,
// not through the routine itself.
Routine AdmobNativeUI::DOLoadAd(AdResult result, std::string id, std::string placement, std::string item,
                                float timeOut, bool showOnLoaded, bool autoReload) {
  Log::Info(TAG + "Loading Native... with timeout " + Number(timeOut));
  // An empty id keeps the unit already set for this platform.
  if (!id.empty()) SetAdUnitId(id);
  placementName = std::move(placement);
  itemName = std::move(item);
  // All fields must be in place before LoadAd, which can cancel or show an ad at once and then
  // uses the callback and the names.
  onResult = std::move(result);
  isShowOnLoaded = showOnLoaded;
  isAutoReload = autoReload;
  LoadAd();
  float left = timeOut;
  // Any status besides None and LoadRequest means the load has been answered. With a timeout of 0
  // the loop is skipped and an unanswered load times out straight away.
  while ((_status == AdEvent::None || _status == AdEvent::LoadRequest) && left > 0) {
    co_await NextFrame();
    left -= Time::deltaTime();
  }
  if (_status == AdEvent::None || _status == AdEvent::LoadRequest) {
    Log::Info(TAG + "Loading Native... TIMEOUT with " + Number(timeOut));
    // The timeout doesn't cancel the request: `loadSeq_` is unchanged, so a late ad is still
    // accepted and may be shown, but the dropped callback no longer hears of it.
    SetStatus(AdEvent::LoadTimeOut);
    Result(AdEvent::LoadTimeOut, true);
  }
}

// ---- showing -----------------------------------------------------------------------------------

void AdmobNativeUI::ShowAd() {
  // Shows the ad held in `nativeAd` and turns an exception from the rendering into ShowFailed, so
  // callers need no handling of their own.
  if (!gameObject() || IsDestroyRequested() || gameObject()->IsDestroyRequested()) {
    Log::Warning(TAG + "ShowAd BUT gameObject NULL or DESTROYED");
    DestroyAd();
    return;
  }
  if (!AdUseNative()) {
    Log::Warning(TAG + "ShowAd BUT adUseNative " + "False");
    DestroyAd();
    if (containter) containter->SetActive(false);
    return;
  }
  SetStatus(AdEvent::ShowRequest);
  // With nothing to show, the attempt is still reported as Show followed by ShowFailed.
  if (!nativeAd) {
    SetStatus(AdEvent::Show);
    SetStatus(AdEvent::ShowFailed);
    return;
  }
  try {
    RenderAd();
    SetStatus(AdEvent::Show);
  } catch (const std::exception& e) {
    Log::Error(TAG + Upper(placementName) + " " + Upper(itemName) + " " + e.what() + "\n" + "at AdmobNativeUI::ShowAd");
    Log::Exception(e, TAG);
    SetStatus(AdEvent::ShowFailed);
  }
}

void AdmobNativeUI::RenderAd() {
  const std::string unit = adUnitId();
  Log::Info(TAG + "ShowAd Start render native ad");
  // The same ad can be rendered again; leaving the old handler attached would count each paid
  // event twice.
  if (paidToken_) nativeAd->OnPaidEvent.Remove(paidToken_);
  // The handler is stored inside the ad, so a strong pointer in it would keep the ad alive through
  // itself.
  std::weak_ptr<AdNetwork::NativeAd> weakAd = nativeAd;
  Ref<AdmobNativeUI> self = this;
  paidToken_ = nativeAd->OnPaidEvent.Add([self, weakAd](AdNetwork::AdValue value) {
    PostToMain(self, [weakAd, value](AdmobNativeUI& panel) {
      // An event that was queued before the ad was replaced or released is ignored here.
      if (auto ad = weakAd.lock(); ad && ad == panel.nativeAd) panel.OnPaidEvent(value);
    });
  });
  if (containter) containter->SetActive(true);

  // Icon.
  bool iconIsDefault = true;
  if (adIcon) {
    if (auto icon = nativeAd->GetIconTexture()) {
      icon->name = "iconTexture_" + unit;
      if (icon->width > iconMaxSize.x || icon->height > iconMaxSize.y) {
        glm::ivec2 size = IconTargetSize(icon->width, icon->height, iconMaxSize);
        // The returned pointer can be ignored, because Resize changes the texture in place.
        Resize(icon, size.x, size.y);
      }
      iconTexture = icon;
      adIcon->preserveAspect = true;
      iconIsDefault = false;
    } else {
      iconTexture.reset();
      adIcon->sprite = adIconSprite;
    }
    if (adIconAspectRatioFitter) adIconAspectRatioFitter->aspectRatio = 1;
  }

  // Texts.
  if (adHeadLine) adHeadLine->text = HeadlineText(nativeAd->GetHeadlineText(), adHeadLineMaxLenght);
  if (adBody) adBody->text = BodyText(nativeAd->GetBodyText(), adBodyMaxLenght);
  if (advertiser) advertiser->text = nativeAd->GetAdvertiserText();
  if (callToActionText) callToActionText->text = Upper(nativeAd->GetCallToActionText());

  // AdChoices logo.
  if (adChoice) {
    if (auto logo = nativeAd->GetAdChoicesLogoTexture()) {
      logo->name = "adChoiceTexture_" + unit;
      adChoiceTexture = logo;
      adChoice->preserveAspect = true;
      adChoice->gameObject()->SetActive(true);
    } else {
      adChoiceTexture.reset();
      adChoice->gameObject()->SetActive(false);
      Log::Info(TAG + "AdChoice icon is null");
    }
  }

  // Main image.
  if (adImage) {
    auto images = nativeAd->GetImageTextures();
    if (!images.empty()) {
      for (auto& picture : images)
        if (picture)
          picture->name = "adImageTexture_" + std::to_string(picture->width) + "x" + std::to_string(picture->height) +
                          "_" + unit;
      auto first = images.front();
      if (first && first->height > 0) {
        // Taken before the resize, whose rounding to whole pixels could shift the ratio slightly.
        float ratio = static_cast<float>(first->width) / static_cast<float>(first->height);
        Log::Info(TAG + first->name + " " + std::to_string(first->width) + "x" + std::to_string(first->height) +
                  "px ratio " + Number(ratio) + " total " + std::to_string(images.size()));
        if (first->width > adImageMaxSize.x || first->height > adImageMaxSize.y) {
          glm::ivec2 size = ImageTargetSize(first->width, first->height, adImageMaxSize);
          Resize(first, size.x, size.y);
        }
        if (adImageAspectRatioFitter) adImageAspectRatioFitter->aspectRatio = ratio;
        imageTexture = first;
        // Icon and main image then share one texture object, so the icon also gets the size chosen
        // for the main image.
        if (adIcon && iconIsDefault) {
          iconTexture = first;
          if (adIconAspectRatioFitter) adIconAspectRatioFitter->aspectRatio = ratio;
        }
      } else {
        imageTexture.reset();
        adImage->sprite = adImageSprite;
      }
    } else {
      Log::Warning(TAG + "AdImageTextures is null");
    }
  }

  // Registration: taps on these count as clicks.
  if (adIcon && !nativeAd->RegisterIconImageGameObject(adIcon->gameObject())) Log::Warning(TAG + "Failed to register Icon");
  if (adHeadLine && !nativeAd->RegisterHeadlineTextGameObject(adHeadLine->gameObject()))
    Log::Warning(TAG + "Failed to register Headline");
  if (adBody && !nativeAd->RegisterBodyTextGameObject(adBody->gameObject())) Log::Warning(TAG + "Failed to register Body");
  if (callToAction && !nativeAd->RegisterCallToActionGameObject(callToAction))
    Log::Warning(TAG + "Failed to register CallToAction");
  if (adChoice && !nativeAd->RegisterAdChoicesLogoGameObject(adChoice->gameObject()))
    Log::Warning(TAG + "Failed to register AdChoice");
  if (advertiser && !nativeAd->RegisterAdvertiserTextGameObject(advertiser->gameObject()))
    Log::Warning(TAG + "Failed to register Advertiser");

  if (adImage) {
    // The configured banner height replaces only the collider's y size, and only when positive,
    // before the image is registered with the ad.
    if (GameConfig* config = AdsManager::gameConfig(); adImageCollider && config && config->adUseNativeBannerHeight() > 0) {
      glm::vec3 size = adImageCollider->size();
      size.y = config->adUseNativeBannerHeight();
      adImageCollider->SetSize(size);
    }
    if (nativeAd->RegisterImageGameObjects({adImage->gameObject()}) <= 0) Log::Warning(TAG + "Failed to register Image");
  }

  // Store block.
  if (installGroup) {
    // Store name, rating and price depend on each other: without a store name none of them is
    // filled or registered.
    std::string storeName = nativeAd->GetStore();
    if (!storeName.empty()) {
      installGroup->SetActive(true);
      if (store) {
        store->text = storeName;
        if (!nativeAd->RegisterStoreGameObject(store->gameObject())) Log::Warning(TAG + "Failed to register store");
      }
      if (starRatingFill) starRatingFill->SetFillAmount(StarFill(nativeAd->GetStarRating()));
      if (price) {
        price->text = PriceText(nativeAd->GetPrice());
        if (!nativeAd->RegisterPriceGameObject(price->gameObject())) Log::Warning(TAG + "Failed to register price");
      }
    }
  }
}

// ---- release -----------------------------------------------------------------------------------

void AdmobNativeUI::DestroyAd() {
  try {
    CancelReloadAd();
    // While the panel is being destroyed its widgets (children) are already gone.
    if (!destroying_) {
      if (containter) containter->SetActive(false);
      if (adIcon) adIcon->sprite = adIconSprite;
      if (adImage) adImage->sprite = adImageSprite;
      if (adChoice) adChoice->gameObject()->SetActive(false);
    }
    iconTexture.reset();
    imageTexture.reset();
    adChoiceTexture.reset();
    if (nativeAd) {
      // The handler is removed while the ad still exists; the token means nothing to the next ad,
      // hence the reset to 0 below.
      if (paidToken_) nativeAd->OnPaidEvent.Remove(paidToken_);
      nativeAd->Destroy();
      nativeAd.reset();
    }
    paidToken_ = 0;
    if (adLoader) {
      // The handlers hold a reference to the panel, so they are detached before the loader is let
      // go.
      adLoader->OnNativeAdLoaded.Clear();
      adLoader->OnAdFailedToLoad.Clear();
      adLoader->OnNativeAdClicked.Clear();
      adLoader.reset();
    }
    ++loadSeq_;  // answers still on their way belong to the released loader
  } catch (const std::exception& e) {
    Log::Exception(e, TAG);
  }
}

void AdmobNativeUI::CancelReloadAd() { CancelInvoke("LoadAd"); }

// The name must match the one in CancelReloadAd, or pending reloads could no longer be cancelled.
void AdmobNativeUI::DelayReloadAd(float time) { Invoke("LoadAd", time, [this] { LoadAd(); }); }

// ---- lifecycle ---------------------------------------------------------------------------------

void AdmobNativeUI::Awake() {
  if (containter) containter->SetActive(false);
  // The handler captures the bare `this`, so it must be removed in OnDestroy. From the next state
  // change on it also overrides an `itemName` given to DOLoadAd.
  stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
    itemName = ToString(current);
  });
}

void AdmobNativeUI::Start() {
  if (autoLoadOnStart) DelayReloadAd(static_cast<float>(timeAutoReloadDelay));
  // Replaces the field's default of 30 with the panel's own period, until a loaded ad with auto
  // reload sets it again.
  timeToReload = timeAutoReload;
}

void AdmobNativeUI::OnDestroy() {
  // Must be set before DestroyAd, which otherwise would reach for the widgets. All timers are
  // stopped as well, since the reload timer captures the bare `this`.
  destroying_ = true;
  CancelInvoke();
  if (stateToken_) GameStateManager::OnGameStateChanged.Remove(stateToken_);
  stateToken_ = 0;
  DestroyAd();
}
