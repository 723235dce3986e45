/*
 * Loads an interstitial and shows it, each step being a routine that waits frame by frame on
 * `_status`. LoadAd sends a request and waits for an answer or the time limit; ShowAd puts
 * handlers on the loaded ad, pauses the app and waits for the end. Network callbacks do their work
 * through OnMainThread and change the status the waiting routines look at. The counters loadSeq_
 * and showSeq_ tell a handler whether its own load or show is still the latest. A load must have
 * filled `ad` before ShowAd can present anything.
 */
#include "ads/AdmobInterstitial.h"

#include <fmt/format.h>

#include "Base/AdsSettings.h"
#include "ads/AdsCallbacks.h"
#include "ads/AdsConsent.h"
#include "ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace {

// The caller of one load: answered at most once, by the time-out or by the network.
struct PendingResult {
  AdResult call;
  // Takes the callback out before running it, so a second answer, even one made from inside the
  // callback, finds nothing left to call.
  void Answer(AdEvent event, AdType type) {
    AdResult c = std::move(call);
    call = nullptr;
    if (c) c(event, type);
  }
};

std::string Seconds(double s) { return fmt::format("{:.2f}", s); }

}  // namespace

// An unchanged value returns early, so AdsManager hears of changes and not of repeats.
void AdmobInterstitial::SetStatus(AdEvent value) {
  if (value == _status) return;
  _status = value;
  AdsManager::SetStatus(adType, value, placementName, itemName, AdMediation::ADMOB, adUnitId);
}

// Remembers whether this object holds the pause, which lets OnDestroy release it.
void AdmobInterstitial::Pause(bool pause) {
  pausedByMe_ = pause;
  AdsManager::PauseApp(pause);
}

Routine AdmobInterstitial::LoadAd(AdResult result, std::string unit, std::string placement, std::string item,
                                  float timeOut, bool closeDestroysAd) {
  AdsManager::Log(TAG + "InterstitialAd Init");
  // Empty arguments keep the values of the previous call; the reload in ShowAd relies on this when
  // it passes an empty unit.
  if (!unit.empty()) adUnitId = unit;
  if (!placement.empty()) placementName = placement;
  if (!item.empty()) itemName = item;
  onCloseDestroyAd = closeDestroysAd;
  AdsSettings* settings = AdsSettings::Instance();
  bool useTest = settings && settings->useAdmobTestAdUnitId;
  if (useTest) adUnitId = settings->AdmobTestIds().interId;
  if (adUnitId.empty()) {
    Log::Error(TAG + "load FAILED: UnitId NULL or Empty --> RETURN!!!");
    if (result) result(AdEvent::LoadNotAvaiable, adType);
    co_return;
  }
  if (!ad && !AdsConsent::MayRequest(TAG, "InterstitialAd Load")) {
    if (result) result(AdEvent::LoadNotAvaiable, adType);
    co_return;
  }
  AdsManager::Log(TAG + "AdRequest: " + adUnitId + " Settings.useAdmobTestAdUnitId: " + (useTest ? "True" : "False") +
                  " timeOut: " + fmt::format("{}", timeOut));
  double elapsed = 0;
  SetStatus(AdEvent::LoadRequest);
  if (ad) {
    // An ad still held from before is shown instead of being loaded again. The callback goes on to
    // ShowAd, so this caller hears show events and not LoadAvaiable.
    if (ad->CanShowAd()) {
      SetStatus(AdEvent::LoadAvaiable);
      co_await ShowAd(result, placementName, itemName, 0.25f, false);
      co_return;
    }
    DestroyAd();
  }

  auto pending = std::make_shared<PendingResult>();
  pending->call = std::move(result);
  std::uint64_t seq = ++loadSeq_;
  double started = Time::realtimeSinceStartup();
  // A time-out of zero or less selects the default limit; the reload in ShowAd passes 8.6 seconds.
  float limit = timeOut > 0 ? timeOut : AdsTimeouts::loadSeconds;
  OnMainThread post(this);
  std::string unitUsed = TrimUnitId(adUnitId);
  AdNetwork::InterstitialAd::Load(
      unitUsed, AdsConsent::Request(),
      [this, post, pending, seq, started, limit, unitUsed](std::shared_ptr<AdNetwork::InterstitialAd> loaded,
                                                            std::optional<AdNetwork::LoadAdError> error) {
        post([=, this] {
          double took = Time::realtimeSinceStartup() - started;
          if (!loaded || error) {
            std::string message = error && !error->GetMessage().empty() ? error->GetMessage() : "Unknown Error";
            Log::Error(TAG + "AdRequest loaded: ERROR: " + message + " " + unitUsed + " in " + Seconds(took) + "/" +
                       Seconds(limit));
            // The failure of an older load must not overwrite the status of a newer one.
            if (seq == loadSeq_) SetStatus(AdEvent::LoadNotAvaiable);
          } else {
            // A late answer still keeps its ad for a later show.
            if (ad && ad != loaded) ad->Destroy();
            ad = loaded;
            SetStatus(AdEvent::LoadAvaiable);
            AdsManager::Log(TAG + "AdRequest: " + ToString(_status) + " in " + Seconds(took) + "/" + Seconds(limit) +
                            " isCanShowAd: " + (isCanShowAd() ? "True" : "False"));
          }
          pending->Answer(_status, adType);
        });
      });

  while (_status == AdEvent::LoadRequest && seq == loadSeq_) {
    co_await NextFrame();
    elapsed += Time::unscaledDeltaTime();
    // The status is tested again because the answer may have come during the awaited frame;
    // otherwise a load that succeeds just as the limit is reached would be marked as timed out.
    // With a limit of 8.6, a frame that brings elapsed to 8.59 waits on and one that brings it to
    // 8.61 gives up.
    if (elapsed >= limit && _status == AdEvent::LoadRequest) {
      SetStatus(AdEvent::LoadTimeOut);
      Log::Error(TAG + "AdRequest: TIME OUT in " + fmt::format("{:.2f}", elapsed));
      pending->Answer(AdEvent::LoadTimeOut, adType);
      co_return;
    }
  }
  // Another load took over the status: this caller still hears where it ended.
  pending->Answer(_status, adType);
}

Routine AdmobInterstitial::ShowAd(AdResult result, std::string placement, std::string item, float delayShow,
                                  bool autoReload) {
  if (!isCanShowAd()) {
    // The reload gets the same callback, so after ShowNotAvailable the caller can still hear how
    // the load ended.
    if (autoReload) StartCoroutine(LoadAd(result, "", placement, item, 8.6f, false));
    if (result) result(AdEvent::ShowNotAvailable, adType);
    co_return;
  }
  if (!placement.empty()) placementName = placement;
  if (!item.empty()) itemName = item;
  SetStatus(AdEvent::Show);

  std::uint64_t seq = ++showSeq_;
  // Shared with the handlers, which may run after this routine has finished and its locals are
  // gone.
  auto ended = std::make_shared<bool>(false);
  OnMainThread post(this);
  // A separate reference keeps the ad object alive for this routine even if `ad` is reset or
  // replaced meanwhile.
  std::shared_ptr<AdNetwork::InterstitialAd> shown = ad;
  // Each handler acts once per show and not after the show has ended.
  auto active = [this, seq, ended] { return seq == showSeq_ && !*ended; };
  shown->OnAdFullScreenContentOpened.Add([=, this] {
    post([=, this] {
      // The first opening moves the status on from Show, so a repeated event is dropped here.
      if (!active() || _status != AdEvent::Show) return;
      SetStatus(AdEvent::ShowSuccess);
      if (result) result(AdEvent::ShowSuccess, adType);
    });
  });
  shown->OnAdFullScreenContentClosed.Add([=, this] {
    post([=, this] {
      if (!active()) return;
      *ended = true;
      // The pause is released before the caller is told, and the ad is destroyed only afterwards.
      Pause(false);
      SetStatus(AdEvent::Close);
      if (result) result(AdEvent::Close, adType);
      if (onCloseDestroyAd) DestroyAd();
    });
  });
  shown->OnAdFullScreenContentFailed.Add([=, this](AdNetwork::AdError error) {
    post([=, this] {
      if (!active()) return;
      *ended = true;
      Pause(false);
      SetStatus(AdEvent::ShowFailed);
      Log::Error(TAG + "AdRequest loaded: ERROR: " + error.GetMessage());
      if (result) result(AdEvent::ShowFailed, adType);
    });
  });
  // Copied now, since a later LoadAd can change adUnitId before the revenue is reported.
  std::string unit = adUnitId;
  auto paid = std::make_shared<bool>(false);  // the revenue of a show counts once
  shown->OnAdPaid.Add([=, this](AdNetwork::AdValue value) {
    post([=, this] {
      // Does not ask active(), so a payment reported after the close still counts as long as no
      // newer show has begun.
      if (seq != showSeq_ || *paid) return;
      *paid = true;
      Log::Info(TAG + "OnAdPaid");
      AdsManager::LogImpressionData(AdMediation::ADMOB, value, unit);
    });
  });

  // The handlers are in place before this wait, while the pause starts only after it, so the game
  // is not held during the delay.
  if (delayShow > 0) co_await WaitForSecondsRealtime(delayShow);
  Pause(true);
  shown->Show();

  ShowEndWatch watch(shown);
  // Show and ShowSuccess both mean the ad may still be up, so its opening does not end the wait.
  while (!*ended && (_status == AdEvent::Show || _status == AdEvent::ShowSuccess)) {
    co_await NextFrame();
    if (watch.Expired(Time::unscaledDeltaTime())) {
      // The network never said the ad ended: give the game back.
      Log::Error(TAG + "Show: no end reported in " + fmt::format("{:.2f}", watch.waited()) + " --> CLOSE");
      *ended = true;
      Pause(false);
      SetStatus(AdEvent::Close);
      if (result) result(AdEvent::Close, adType);
    }
  }
}

void AdmobInterstitial::DestroyAd() {
  if (ad) ad->Destroy();
  ad.reset();
}

void AdmobInterstitial::OnDestroy() {
  DestroyAd();
  // Without this, an object destroyed during a show would leave its pause in force.
  if (pausedByMe_) Pause(false);
  AdsManager::LogWarning(TAG + "OnDestroy");
}
