/*
 * Loads an app-open ad, shows it once and tells the caller how it ended. WaitUntilShow is the full
 * path: it shows a ready ad at once, or else picks the unit, loads and then shows. The coroutines
 * and the network handlers share _status, and the waiting loops run until a handler changes it.
 * Handlers are posted through OnMainThread and compare sequence numbers, so that an answer to an
 * earlier load or show can be recognised. onResult holds the single pending caller.
 */
#include "ads/AdmobAppOpen.h"

#include <fmt/format.h>

#include "Base/AdsSettings.h"
#include "ads/AdsCallbacks.h"
#include "ads/AdsConsent.h"
#include "ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

void AdmobAppOpen::SetStatus(AdEvent value) {
  if (value == _status) return;
  _status = value;
  AdsManager::SetStatus(adType, value, placementName, placementName, AdMediation::ADMOB, appOpenAdUnitId);
}

void AdmobAppOpen::Pause(bool pause) {
  pausedByMe_ = pause;
  AdsManager::PauseApp(pause);
}

void AdmobAppOpen::Answer(AdEvent event) {
  // The field is emptied before the call, so a callback that starts a new request can store its
  // own caller there, and no caller is answered twice through it. The explicit null is needed
  // because a moved-from std::function has an unspecified state.
  AdResult call = std::move(onResult);
  onResult = nullptr;
  if (call) call(event, AdType::AppOpen);
}

void AdmobAppOpen::DestroyOpenAd() {
  // Dropping the pointer alone may not end the ad, since IEShowAd and its watch also hold it
  // during a show.
  if (OpenAd) OpenAd->Destroy();
  OpenAd.reset();
}

Routine AdmobAppOpen::WaitUntilShow(AdResult result, std::string placement, std::string item, float timeOut) {
  placementName = placement;
  itemName = item;
  onResult = result;
  if (isReady()) {
    co_await IEShowAd(result, placementName, itemName);
    co_return;
  }
  co_await DOInitAd();
  co_await DOLoadAd(timeOut);
  if (_status == AdEvent::LoadTimeOut) {
    // The load did not answer within the caller's budget.
    Answer(AdEvent::LoadTimeOut);
    co_return;
  }
  co_await IEShowAd(result, placementName, itemName);
}

Routine AdmobAppOpen::DOInitAd() {
  AdsSettings* settings = AdsSettings::Instance();
  bool useTest = settings && settings->useAdmobTestAdUnitId;
  if (settings) appOpenAdUnitId = useTest ? settings->AdmobTestIds().appOpenId : settings->AdmobIds().appOpenId();
  AdsManager::Log(TAG + "AppOpenAd: " + appOpenAdUnitId + " Settings.useAdmobTestAdUnitId: " +
                  (useTest ? "True" : "False"));
  co_await NextFrame();
}

Routine AdmobAppOpen::DOLoadAd(float timeOut) { return Load(false, timeOut); }

Routine AdmobAppOpen::DOLoadAd(AdResult result, std::string id, float timeOut) {
  onResult = std::move(result);
  appOpenAdUnitId = id;
  return Load(true, timeOut);
}

// explicitUnit marks a load whose caller waits for the load itself: success, a timeout and an
// empty unit are then answered here. A refused consent or a failed request is answered in both
// cases.
Routine AdmobAppOpen::Load(bool explicitUnit, float timeOut) {
  if (appOpenAdUnitId.empty()) {
    AdsManager::Log(TAG + "Load: adUnitId NULL or EMPTY --> return");
    if (explicitUnit) Answer(AdEvent::LoadNotAvaiable);
    co_return;
  }
  // A second load does not wait for the running one; it returns at once and leaves the status
  // alone.
  if (_status == AdEvent::LoadRequest) {
    AdsManager::Log(TAG + "Load: is loading --> return");
    co_return;
  }
  if (OpenAd) {
    if (OpenAd->CanShowAd()) {
      SetStatus(AdEvent::LoadAvaiable);
      co_return;
    }
    DestroyOpenAd();
  }
  if (!AdsConsent::MayRequest(TAG, "AppOpenAd Load")) {
    SetStatus(AdEvent::LoadNotAvaiable);
    Answer(AdEvent::LoadNotAvaiable);
    co_return;
  }
  SetStatus(AdEvent::LoadRequest);
  std::uint64_t seq = ++loadSeq_;
  double started = Time::realtimeSinceStartup();
  OnMainThread post(this);
  std::string unit = TrimUnitId(appOpenAdUnitId);
  AdNetwork::AppOpenAd::Load(unit, AdsConsent::Request(), [=, this](std::shared_ptr<AdNetwork::AppOpenAd> ad,
                                                  std::optional<AdNetwork::LoadAdError> error) {
    post([=, this] {
      double took = Time::realtimeSinceStartup() - started;
      if (ad && !error) {
        // A success counts even when it comes late or from an earlier request, so the ad it
        // replaces has to be destroyed first.
        if (OpenAd && OpenAd != ad) OpenAd->Destroy();
        OpenAd = ad;
        SetStatus(AdEvent::LoadAvaiable);
        AdsManager::Log(TAG + " isLoaded " + fmt::format("{:.2f}", took));
        if (explicitUnit && seq == loadSeq_ && onResult) onResult(AdEvent::LoadAvaiable, AdType::AppOpen);
        return;
      }
      if (seq != loadSeq_) return;  // an earlier request's failure changes nothing now
      Log::Error(TAG + "AdRequest: " + unit + " with error: " + (error ? error->GetMessage() : "Unknown Error") +
                 " in " + fmt::format("{:.2f}", took));
      SetStatus(AdEvent::LoadNotAvaiable);
      Answer(AdEvent::LoadNotAvaiable);
    });
  });

  // A zero or negative timeOut selects the default bound.
  float limit = timeOut > 0 ? timeOut : AdsTimeouts::loadSeconds;
  double elapsed = 0;
  while (_status == AdEvent::LoadRequest) {
    co_await NextFrame();
    // Unscaled time keeps the bound running when the game's time scale is 0.
    elapsed += Time::unscaledDeltaTime();
    if (elapsed >= limit) break;
  }
  if (_status == AdEvent::LoadRequest) {
    // No answer in time: the slot is free again; a late answer still keeps its ad.
    SetStatus(AdEvent::LoadTimeOut);
    Log::Error(TAG + "AdRequest: TIME OUT in " + fmt::format("{:.2f}", elapsed));
    if (explicitUnit) Answer(AdEvent::LoadTimeOut);
  }
}

Routine AdmobAppOpen::IEShowAd(AdResult result, std::string placement, std::string item) {
  // A show already under way keeps its caller; the new one only hears that it is busy.
  if (_status == AdEvent::ShowRequest || _status == AdEvent::Show || _status == AdEvent::ShowSuccess) {
    if (result) result(AdEvent::ShowRequest, AdType::AppOpen);
    co_return;
  }
  placementName = placement;
  itemName = item;
  onResult = result;
  SetStatus(AdEvent::ShowRequest);
  if (!isReady()) {
    SetStatus(AdEvent::ShowNotAvailable);
    // An ad that can no longer be shown is dropped, so the next load starts with an empty slot.
    DestroyOpenAd();
    Answer(AdEvent::ShowNotAvailable);
    co_return;
  }
  Pause(false);
  SetStatus(AdEvent::Show);
  std::uint64_t seq = ++showSeq_;
  OnMainThread post(this);
  std::shared_ptr<AdNetwork::AppOpenAd> shown = OpenAd;
  std::weak_ptr<AdNetwork::AppOpenAd> weak = shown;  // the ad holds these handlers
  // True only for the latest show while its ad is still held. Once OnClose or OnShowFailed has
  // destroyed the ad, OpenAd is null and later handlers do nothing.
  auto current = [this, seq, weak] { return seq == showSeq_ && OpenAd && OpenAd == weak.lock(); };
  shown->OnAdFullScreenContentClosed.Add([=, this] {
    post([=, this] {
      if (current()) OnClose();
    });
  });
  shown->OnAdFullScreenContentFailed.Add([=, this](AdNetwork::AdError error) {
    post([=, this] {
      if (current()) OnShowFailed(error.GetMessage());
    });
  });
  shown->OnAdImpressionRecorded.Add([=, this] {
    post([=, this] {
      if (current()) OnSuccess();
    });
  });
  // There is no current() check here because the handler only logs, so a payment arriving after
  // the dismissal is logged too.
  shown->OnAdPaid.Add([=, this](AdNetwork::AdValue value) { post([=, this] { OnAdPaid(value); }); });
  if (onResult) onResult(AdEvent::Show, AdType::AppOpen);
  co_await WaitForSecondsRealtime(0.25);
  Pause(true);
  shown->Show();
  ShowEndWatch watch(shown);
  // Keeps watching until a handler moves the status on. When the watch expires, OnClose stands in
  // for the missing dismissal and leaves the status at None, which ends the loop.
  while (_status == AdEvent::Show || _status == AdEvent::ShowSuccess) {
    co_await NextFrame();
    if (watch.Expired(Time::unscaledDeltaTime())) {
      Log::Error(TAG + "Show: no end reported in " + fmt::format("{:.2f}", watch.waited()) + " --> CLOSE");
      OnClose();
    }
  }
}

void AdmobAppOpen::OnClose() {
  Pause(false);
  SetStatus(AdEvent::Close);
  DestroyOpenAd();
  Answer(AdEvent::Close);
  SetStatus(AdEvent::None);
}

void AdmobAppOpen::OnShowFailed(const std::string& message) {
  Pause(false);
  SetStatus(AdEvent::ShowFailed);
  Log::Error(TAG + "OnShowFailed: " + appOpenAdUnitId + " with error: " + message);
  DestroyOpenAd();
  Answer(AdEvent::ShowFailed);
}

void AdmobAppOpen::OnSuccess() {
  // Only Show moves to ShowSuccess, so a repeated or late impression cannot bring an ended show
  // back.
  if (_status == AdEvent::Show) SetStatus(AdEvent::ShowSuccess);
}

void AdmobAppOpen::OnAdPaid(const AdNetwork::AdValue& value) {
  AdsManager::Log(TAG + " CurrencyCode: " + value.CurrencyCode + " Value: " + std::to_string(value.Value) +
                  " Precision: " + AdNetwork::ToString(value.Precision));
}

void AdmobAppOpen::OnDestroy() {
  DestroyOpenAd();
  // Lifts the pause only if this component's last call set it, so a pause made elsewhere is not
  // undone.
  if (pausedByMe_) Pause(false);
}
