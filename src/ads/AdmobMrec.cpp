/*
 * Runs one rectangle view from request to display. IELoadAd first settles the cases that need no
 * request, then builds a view, hooks up its handlers and waits on `_status` for an answer or the
 * limit. The handlers work through OnMainThread and act only while their load is the latest and
 * their view is still the one in `ad`. A loaded view is shown or hidden according to
 * AdsManager::IsShowMrecRequest, and ShowAd and HideAd change that later. A hidden view is kept
 * for reuse, while DestroyAd drops it so that the next request loads a new one.
 */
#include "ads/AdmobMrec.h"

#include <fmt/format.h>

#include "Base/AdsSettings.h"
#include "ads/AdmobHelper.h"
#include "ads/AdsCallbacks.h"
#include "ads/AdsConsent.h"
#include "ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace {

// Clears the stored callback before calling it, so the time-out and a late network answer cannot
// both reach the caller.
struct PendingMrec {
  AdmobMrec::MrecResult call;
  void Answer(std::shared_ptr<AdNetwork::BannerView> view, AdEvent event) {
    AdmobMrec::MrecResult c = std::move(call);
    call = nullptr;
    if (c) c(std::move(view), event);
  }
};

}  // namespace

void AdmobMrec::SetStatus(AdEvent value) {
  if (value == _status) return;
  _status = value;
  AdsManager::SetStatus(adType, value, placementName, itemName, AdMediation::ADMOB, adUnitId);
}

// Leaves adUnitIdIndex as it is; IELoadAd wraps the index, so a shorter list cannot be overrun.
void AdmobMrec::InitAd(const std::vector<std::string>& list) {
  mrecAdUnitIdList = list;
  if (adUnitId.empty() && !list.empty()) adUnitId = list.front();
}

// Loads with the position and offset already stored in this object.
Routine AdmobMrec::IELoadAd(MrecResult result, std::string unit, std::string placement, std::string item,
                            float timeOut) {
  co_await IELoadAd(std::move(result), adPosition, adPositionOffset, std::move(unit), std::move(placement),
                    std::move(item), timeOut);
}

Routine AdmobMrec::IELoadAd(MrecResult result, BannerPos position, glm::ivec2 offset, std::string unit,
                            std::string placement, std::string item, float timeOut) {
  co_await NextFrame();
  // Stored before the loading check, so a call made during a running load still moves the
  // rectangle: the loaded handler reads these fields again when it places the view.
  adPosition = position;
  adPositionOffset = offset;
  placementName = placement;
  itemName = item;
  if (_status == AdEvent::LoadRequest) {
    AdsManager::LogWarning(TAG + "is loading --> return");
    if (result) result(ad, AdEvent::LoadRequest);
    co_return;
  }
  if (_status == AdEvent::LoadAvaiable || isCanShowAd()) {
    // SetStatus ignores an unchanged value, so the detour through LoadRequest makes AdsManager
    // hear LoadAvaiable again for a rectangle that was ready all along.
    SetStatus(AdEvent::LoadRequest);
    SetStatus(AdEvent::LoadAvaiable);
    AdsManager::LogWarning(TAG + "is ready --> return");
    if (result) result(ad, AdEvent::LoadAvaiable);
    co_return;
  }
  DestroyAd();
  if (!mrecAdUnitIdList.empty()) {
    // Failures raise the index without a bound, and it is wrapped here: with three units, a
    // failure at index 2 makes it 3, and 3 % 3 returns to the first unit.
    adUnitIdIndex %= static_cast<int>(mrecAdUnitIdList.size());
    adUnitId = mrecAdUnitIdList[adUnitIdIndex];
  }
  AdsSettings* settings = AdsSettings::Instance();
  bool useTest = settings && settings->useAdmobTestAdUnitId;
  if (useTest) adUnitId = settings->AdmobTestIds().bannerId;
  if (!unit.empty()) adUnitId = unit;
  if (adUnitId.empty()) {
    Log::Error(TAG + "load FAILED: UnitId NULL or Empty --> RETURN!!!");
    if (result) result(nullptr, AdEvent::LoadNotAvaiable);
    co_return;
  }
  if (!AdsConsent::MayRequest(TAG, "Load")) {
    if (result) result(nullptr, AdEvent::LoadNotAvaiable);
    co_return;
  }
  _isReady = false;
  AdsManager::Log(TAG + "Load: " + adUnitId + " Settings.useAdmobTestAdUnitId: " + (useTest ? "True" : "False"));
  double elapsed = 0;
  double started = Time::realtimeSinceStartup();
  float limit = timeOut > 0 ? timeOut : AdsTimeouts::loadSeconds;

  auto view = std::make_shared<AdNetwork::BannerView>(TrimUnitId(adUnitId), AdNetwork::AdSize::MediumRectangle(),
                                                      AdNetwork::AdPosition::Custom);
  // Stored before the request goes out, because the handlers ignore a view that is not in `ad`.
  ad = view;
  AdmobHelper::SetAdCustomPosition(view, adPosition, adPositionOffset);
  auto pending = std::make_shared<PendingMrec>();
  pending->call = std::move(result);
  std::uint64_t seq = ++loadSeq_;
  OnMainThread post(this);
  // Weak: the view holds these handlers, so a strong capture would keep it alive for ever.
  std::weak_ptr<AdNetwork::BannerView> weak = view;
  // The counter rules out an older load, and the pointer test rules out a view that DestroyAd has
  // dropped.
  auto current = [this, seq, weak] { return seq == loadSeq_ && ad && ad == weak.lock(); };
  std::string unitUsed = adUnitId;
  view->OnBannerAdLoaded.Add([=, this] {
    post([=, this] {
      if (!current()) return;
      _isReady = true;
      SetStatus(AdEvent::LoadAvaiable);
      double took = Time::realtimeSinceStartup() - started;
      AdsManager::Log(TAG + "AdRequest: " + ToString(_status) + " in " + fmt::format("{:.2f}", took) + "/" +
                      fmt::format("{:.2f}", limit));
      pending->Answer(ad, AdEvent::LoadAvaiable);
      if (!ad) return;  // the caller dropped it
      // Placed a second time because the position may have changed since the request.
      AdmobHelper::SetAdCustomPosition(ad, adPosition, adPositionOffset);
      if (AdsManager::IsShowMrecRequest) {
        SetStatus(AdEvent::ShowRequest);
        SetStatus(AdEvent::Show);
        ad->Show();
      } else {
        ad->Hide();
      }
    });
  });
  view->OnBannerAdLoadFailed.Add([=, this](AdNetwork::LoadAdError error) {
    post([=, this] {
      if (!current()) return;
      SetStatus(AdEvent::LoadNotAvaiable);
      double took = Time::realtimeSinceStartup() - started;
      std::string message = error.GetMessage().empty() ? "Unknown Error" : error.GetMessage();
      Log::Error(TAG + "AdRequest loaded: " + message + " " + unitUsed + " in " + fmt::format("{:.2f}", took) + "/" +
                 fmt::format("{:.2f}", limit));
      ad->Destroy();
      // With `ad` empty, current() turns false and further events of this view are ignored.
      ad.reset();
      _isReady = false;
      // Advanced before the caller is answered, so a request made from the callback starts with
      // the next unit.
      ++adUnitIdIndex;
      pending->Answer(nullptr, AdEvent::LoadNotAvaiable);
    });
  });
  view->OnAdPaid.Add([=, this](AdNetwork::AdValue value) {
    post([=, this] {
      if (!current()) return;
      // Repeated payments leave the status at ShowSuccess, but each one is logged as revenue.
      SetStatus(AdEvent::ShowSuccess);
      AdsManager::LogImpressionData(AdMediation::ADMOB, value, unitUsed);
      // A unit that paid sends the next load back to the start of the list, so a payment at index
      // 2 makes the next request use index 0.
      adUnitIdIndex = 0;
    });
  });
  // Set before LoadAd, so that it cannot overwrite the status of an answer that comes quickly.
  SetStatus(AdEvent::LoadRequest);
  view->LoadAd(AdsConsent::Request());

  while (_status == AdEvent::LoadRequest && current()) {
    co_await NextFrame();
    elapsed += Time::unscaledDeltaTime();
    // The second status test keeps an answer that came during the awaited frame from being
    // replaced by a time-out.
    if (elapsed >= limit && _status == AdEvent::LoadRequest) {
      SetStatus(AdEvent::LoadTimeOut);
      Log::Error(TAG + "AdRequest : TIME OUT in " + fmt::format("{:.2f}", elapsed));
      // The view stays in `ad` with its handlers active, so it can still become ready later; the
      // caller is not answered a second time.
      pending->Answer(view, AdEvent::LoadTimeOut);
      co_return;
    }
  }
}

void AdmobMrec::ShowAd() { ShowAd(adPosition, adPositionOffset); }

// Does nothing without a view. The new position is remembered, so a later ShowAd without arguments
// uses it too.
void AdmobMrec::ShowAd(BannerPos position, glm::ivec2 offset) {
  if (!ad) return;
  adPosition = position;
  adPositionOffset = offset;
  AdmobHelper::SetAdCustomPosition(ad, adPosition, adPositionOffset);
  SetStatus(AdEvent::Show);
  ad->Show();
}

// Keeps the view and its ready flag, so the next IELoadAd reports LoadAvaiable without a new
// request.
void AdmobMrec::HideAd() {
  if (!ad) return;
  SetStatus(AdEvent::Close);
  ad->Hide();
}

// Resets the status even when there is no view. Standard exceptions are logged here and do not
// reach IELoadAd or OnDestroy.
void AdmobMrec::DestroyAd() {
  try {
    if (ad) ad->Destroy();
    ad.reset();
    _isReady = false;
    // Reported as a reset of the format, not as this object's own change.
    _status = AdEvent::None;
    AdsManager::SetStatus(adType, AdEvent::None, "default", "default", AdMediation::NONE, "");
  } catch (const std::exception& e) {
    Log::Exception(e, TAG + "DestroyAd");
  }
}

void AdmobMrec::OnDestroy() { DestroyAd(); }
