/*
 * Runs AdMob's rewarded, interstitial, rewarded interstitial and banner ads, and hands rectangle
 * and app-open requests to their own components. DOInit starts the network, which banner and
 * rectangle requests need. The full-screen formats share one cycle: set up the units, load, show,
 * then load again after a close or failure. Failed loads move on through the unit list. Network
 * answers are posted through OnMainThread and checked against sequence numbers, because a watchdog
 * or newer request may have overtaken them. Rewarded and interstitial ads build on AdsBase; the
 * rewarded interstitial does those steps here.
 */
#include "ads/AdmobHelper.h"

#include <cmath>

#include <fmt/format.h>

#include "Base/AdsSettings.h"
#include "Base/MainThreadDispatcher.h"
#include "ads/AdmobAppOpen.h"
#include "ads/AdmobMrec.h"
#include "ads/AdsConsent.h"
#include "ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace {

const char* Flag(bool value) { return value ? "True" : "False"; }

// Null when there are no settings; the init methods then keep the unit lists they already have.
const AdUnitId* Ids() {
  AdsSettings* settings = AdsSettings::Instance();
  return settings ? &settings->AdmobIds() : nullptr;
}

std::string ErrorText(const std::optional<AdNetwork::LoadAdError>& error) {
  return error && !error->GetMessage().empty() ? error->GetMessage() : "Unknown Error";
}

}  // namespace

void AdmobHelper::SetRewardInterStatus(AdEvent value) {
  if (value == rewardInterStatus) return;
  rewardInterStatus = value;
  AdsManager::SetStatus(AdType::RewardInter, value, rewardInterPlacementName, rewardInterItemName, mediation, "");
}

bool AdmobHelper::UseTestIds() const {
  AdsSettings* settings = AdsSettings::Instance();
  return settings && settings->useAdmobTestAdUnitId;
}

// Slots without a case of their own get the banner unit. The load methods ask only after
// UseTestIds() has returned true, which already requires settings.
std::string AdmobHelper::TestUnit(AdType slot) const {
  AdsSettings* settings = AdsSettings::Instance();
  if (!settings) return "";
  const AdmobTestUnitIds& test = settings->AdmobTestIds();
  switch (slot) {
    case AdType::Reward: return test.rewardId;
    case AdType::Inter: return test.interId;
    case AdType::RewardInter: return test.rewardInterId;
    default: return test.bannerId;
  }
}

// Returns a reference, so callers change the stored state itself. Any slot other than Reward and
// RewardInter lands on the interstitial's state.
AdmobHelper::ShowState& AdmobHelper::ShowOf(AdType slot) {
  switch (slot) {
    case AdType::Reward: return rewardShow_;
    case AdType::RewardInter: return rewardInterShow_;
    default: return interShow_;
  }
}

void AdmobHelper::Start() {
  // Read early so that banners can be placed; SetAdCustomPosition asks again if either value is
  // still 0 or less.
  DeviceScale = AdNetwork::MobileAds::Utils::GetDeviceScale();
  DeviceSafeWidth = AdNetwork::MobileAds::Utils::GetDeviceSafeWidth();
}

void AdmobHelper::OnDestroy() {
  bool covering = rewardShow_.active || interShow_.active || rewardInterShow_.active;
  // The casts bring three different ad types to their common base, so that one list can hold them.
  for (auto* ad : {static_cast<AdNetwork::FullScreenAd*>(rewardedAd.get()),
                   static_cast<AdNetwork::FullScreenAd*>(interstitialAd.get()),
                   static_cast<AdNetwork::FullScreenAd*>(rewardInterAd.get())})
    if (ad) ad->Destroy();
  if (bannerView) bannerView->Destroy();
  // The game must not stay paused under an ad whose object has gone.
  if (covering) AdsManager::PauseApp(false);
}

// ---- start-up ----------------------------------------------------------------------------------------

Routine AdmobHelper::DOInit(std::function<void(bool)> onInitDone, bool loadOnInitDone) {
  if (isInit) {
    // The network is already running, so only the loads remain. They are staggered, the
    // interstitial after 0.5 seconds and the rewarded ad after 1, so the two requests do not start
    // together.
    if (loadOnInitDone) {
      Invoke("InterInit", 0.5f, [this] { InterInit(); });
      Invoke("RewardInit", 1.0f, [this] { RewardInit(); });
    }
    if (onInitDone) onInitDone(true);
    co_return;
  }
  // A call made during a running initialisation hears false at once. That does not mean the
  // running one failed: its own caller stays stored and is answered later.
  if (isInitializing) {
    if (onInitDone) onInitDone(false);
    co_return;
  }
  isInitializing = true;
  if (!AdsConsent::CanRequestAds()) {
    Log::Error(TAG() + "UMP ConsentStatus --> " + AdsConsent::StatusName() + " CanRequestAds: " + "FALSE" +
               " --> NOT INIT");
    // The flag is cleared and the caller answered before the wait for consent, so a DOInit made in
    // the meantime is not turned away as already running.
    isInitializing = false;
    if (onInitDone) onInitDone(false);
    co_await AdsConsent::DOGatherConsent(nullptr, true);
    co_return;
  }
  if (AdsSettings* settings = AdsSettings::Instance()) {
    // One setting bounds the automatic reloads of all four formats.
    interReloadMax = rewardReloadMax = rewardInterReloadMax = bannerReloadMax = settings->autoReLoadMax;
  }
  const AdUnitId* ids = Ids();
  AdsManager::Log(TAG() + "Init: " + (ids ? ids->appId : std::string()));
  AdNetwork::MobileAds::SetRaiseAdEventsOnMainThread(true);
  AdNetwork::MobileAds::SetiOSAppPauseOnBackground(true);
  std::uint64_t seq = ++initSeq_;
  // Kept in a member because either the network's answer or the watchdog may finish the start-up,
  // and whichever comes first takes it.
  pendingInitDone_ = std::move(onInitDone);
  loadOnInitDone_ = loadOnInitDone;
  OnMainThread post(this);
  AdNetwork::MobileAds::Initialize([post, seq, this](std::shared_ptr<AdNetwork::InitializationStatus> status) {
    post([this, seq, status] { OnInitialized(seq, status); });
  });
  StartCoroutine(InitWatchdog(seq));
}

void AdmobHelper::OnInitialized(std::uint64_t seq, std::shared_ptr<AdNetwork::InitializationStatus> status) {
  // Only the answer to the latest Initialize call counts.
  if (seq != initSeq_) return;
  // A null status leaves isInit as it was, so a caller still waiting hears false from FinishInit
  // unless the network had already started.
  if (status) {
    AdsManager::Log(TAG() + "Google Adapter Status Map CHECK ------------------------------------------------");
    for (const auto& [name, adapter] : status->getAdapterStatusMap())
      AdsManager::Log(TAG() + " Google Adapter " + name + " is " + AdNetwork::ToString(adapter.InitializationState));
    AdsManager::Log(TAG() + "Google Adapter Status Map DONE ------------------------------------------------");
    // Remembers whether this is the first success, so that a repeated answer does not schedule the
    // two loads again.
    bool first = !isInit;
    isInit = true;
    if (first && loadOnInitDone_) {
      Invoke("InterInit", 0.5f, [this] { InterInit(); });
      Invoke("RewardInit", 1.0f, [this] { RewardInit(); });
    }
  }
  // A map after the watchdog gave up still starts the network; nobody waits for it any more.
  if (isInitializing || pendingInitDone_) FinishInit(isInit);
}

void AdmobHelper::FinishInit(bool initialised) {
  isInitializing = false;
  // The callback is taken out and the flag cleared before the call, so a callback that calls
  // DOInit again is neither rejected nor has its new callback wiped.
  auto done = std::move(pendingInitDone_);
  pendingInitDone_ = nullptr;
  if (done) done(initialised);
  AdsManager::Log(TAG() + "Initialize: DONE " + Flag(initialised));
}

Routine AdmobHelper::InitWatchdog(std::uint64_t seq) {
  co_await WaitForSecondsRealtime(AdsTimeouts::initSeconds);
  // Both tests are needed: the number rules out a newer start-up, and the flag rules out one that
  // has already finished.
  if (seq == initSeq_ && isInitializing) {
    Log::Error(TAG() + "Initialize: TIME OUT in " + fmt::format("{:.2f}", AdsTimeouts::initSeconds));
    FinishInit(false);
  }
}

// Turns a load without an answer into an ordinary load failure, so it follows the same path to the
// next unit. It acts only if its request is still the latest one for the slot and the status is
// still LoadRequest; an answer or a newer load makes it do nothing.
Routine AdmobHelper::LoadWatchdog(AdType slot, std::uint64_t seq) {
  co_await WaitForSecondsRealtime(AdsTimeouts::loadSeconds);
  const std::string timeout = "Load TIME OUT";
  switch (slot) {
    case AdType::Reward:
      if (seq == rewardLoadSeq_ && rewardStatus == AdEvent::LoadRequest) RewardOnLoadFailed(timeout);
      break;
    case AdType::Inter:
      if (seq == interLoadSeq_ && interStatus == AdEvent::LoadRequest) InterOnLoadFailed(timeout);
      break;
    case AdType::RewardInter:
      if (seq == rewardInterLoadSeq_ && rewardInterStatus == AdEvent::LoadRequest) RewardInterOnLoadFailed(timeout);
      break;
    default:
      if (seq == bannerLoadSeq_ && bannerStatus == AdEvent::LoadRequest) OnBannerAdLoadFailed(timeout);
      break;
  }
}

// ---- shows: shared pieces --------------------------------------------------------------------------

// The dismissal of a showing (also a show failure, or the watchdog): later answers are ignored.
void AdmobHelper::EndShow(AdType slot, std::uint64_t seq) {
  // The number check stops a late ending from closing a newer show. Only `active` is cleared: the
  // number and the paid mark stay, because CountPaidOnce still needs them for a payment that comes
  // after the dismissal.
  ShowState& show = ShowOf(slot);
  if (show.seq == seq) show.active = false;
}

// Closes a show whose end the network does not report; otherwise the game would stay paused and
// the slot busy. The loop stops by itself once the show has ended or a newer one has taken the
// slot.
Routine AdmobHelper::ShowWatchdog(AdType slot, std::uint64_t seq, std::shared_ptr<AdNetwork::FullScreenAd> ad) {
  ShowEndWatch watch(std::move(ad));
  while (ShowOf(slot).seq == seq && ShowOf(slot).active) {
    co_await NextFrame();
    if (watch.Expired(Time::unscaledDeltaTime())) {
      Log::Error(TAG() + ToString(slot) + " Show: no end reported in " + fmt::format("{:.2f}", watch.waited()) +
                 " --> CLOSE");
      // The show is ended before the close handler runs, so a dismissal that still arrives fails
      // its current() check and the handler does not run twice.
      EndShow(slot, seq);
      // The callbacks put the unit index back to 0, so loading starts again from the front of the
      // list. RewardInterOnClose resets its own index.
      if (slot == AdType::Reward) RewardOnClose([this] { adRewardUnitIdIndex = 0; });
      else if (slot == AdType::RewardInter) RewardInterOnClose();
      else InterOnClose([this] { adInterAdUnitIdIndex = 0; });
      co_return;
    }
  }
}

// A show's revenue is counted once, however often the network repeats its paid callback, and
// also when it comes after the dismissal.
void AdmobHelper::CountPaidOnce(AdType slot, std::uint64_t seq, const AdNetwork::AdValue& value,
                                const std::string& unit) {
  // A new show replaces the whole state and so clears the paid mark. `active` is deliberately not
  // tested, since a payment may follow the dismissal.
  ShowState& show = ShowOf(slot);
  if (show.seq != seq || show.paid) return;
  show.paid = true;
  AdsManager::LogImpressionData(AdMediation::ADMOB, value, unit);
}

// A rewarded dismissal that came before its reward waits briefly for it: networks may deliver
// the reward just after the dismissal.
Routine AdmobHelper::CloseAfterReward(AdType slot, std::uint64_t seq) {
  // The show stays active during this wait because the reward handler ignores rewards once
  // current() is false. That is why EndShow comes after the loop and not in the dismissal handler.
  double waited = 0;
  while (!ShowOf(slot).rewarded && waited < AdsTimeouts::rewardAfterCloseSeconds) {
    co_await NextFrame();
    waited += Time::unscaledDeltaTime();
  }
  // Another show may have taken the slot during the wait; closing now would end the wrong one.
  if (ShowOf(slot).seq != seq) co_return;
  EndShow(slot, seq);
  if (slot == AdType::Reward) RewardOnClose([this] { adRewardUnitIdIndex = 0; });
  else RewardInterOnClose();
}

// ---- rewarded --------------------------------------------------------------------------------------------

void AdmobHelper::RewardInit() {
  // The list and the first unit are taken over once. Later calls only load, so they do not
  // overwrite a list that is in use.
  if (!IsInitReward) {
    if (const AdUnitId* ids = Ids()) adRewardUnitIdList = ids->rewardIds;
    if (adRewardUnitId.empty() && !adRewardUnitIdList.empty()) adRewardUnitId = adRewardUnitIdList.front();
    IsInitReward = true;
  }
  RewardLoad();
}

void AdmobHelper::RewardLoad() {
  try {
    AdsManager::Log(TAG() + "RewardLoad: Status: " + ToString(rewardStatus));
    // The status keeps two requests from running side by side. The early returns up to the consent
    // check leave it unchanged, so a refused load does not look like a running one.
    if (rewardStatus == AdEvent::LoadRequest) {
      AdsManager::LogWarning(TAG() + "RewardedAd is loading --> return");
      return;
    }
    if (!adRewardUnitIdList.empty()) {
      // Failures only count the index up, and it is brought back into range here: with three
      // units, an index of 3 becomes 0. The empty-list test above also prevents a modulo by zero.
      adRewardUnitIdIndex %= static_cast<int>(adRewardUnitIdList.size());
      adRewardUnitId = adRewardUnitIdList[adRewardUnitIdIndex];
      AdsManager::LogWarning(TAG() + "RewardedAd UnitId SWITCH ----------------------------------------------------------");
    }
    // Comes after the rotation so that the test unit wins over the list; the index keeps its
    // place.
    if (UseTestIds()) adRewardUnitId = TestUnit(AdType::Reward);
    AdsManager::Log(TAG() + "RewardedAd Load: " + adRewardUnitId + " Settings.useAdmobTestAdUnitId: " + Flag(UseTestIds()));
    if (adRewardUnitId.empty()) {
      AdsManager::LogWarning(TAG() + "RewardedAd UnitId NULL or Empty --> return");
      return;
    }
    if (!AdsConsent::MayRequest(TAG(), "RewardedAd Load")) return;
    if (rewardedAd) {
      // An ad that can still be shown is announced again instead of being replaced by a new
      // request.
      if (rewardedAd->CanShowAd()) {
        RewardOnReady(rewardedAd);
        return;
      }
      rewardedAd->Destroy();
      rewardedAd.reset();
    }
    AdsManager::Log(TAG() + "RewardedAd try Load");
    // Must be set before the request: both the failure branch below and the watchdog act only
    // while the status is LoadRequest.
    SetStatusReward(AdEvent::LoadRequest);
    std::uint64_t seq = ++rewardLoadSeq_;
    OnMainThread post(this);
    AdNetwork::RewardedAd::Load(
        TrimUnitId(adRewardUnitId), AdsConsent::Request(),
        [this, post, seq](std::shared_ptr<AdNetwork::RewardedAd> ad, std::optional<AdNetwork::LoadAdError> error) {
          post([this, seq, ad, error] {
            // A newer load has replaced this one. Its ad is destroyed because no field will hold
            // it, and the status is left alone because it now belongs to the newer request.
            if (seq != rewardLoadSeq_) {
              if (ad) ad->Destroy();
              return;
            }
            if (!ad || error) {
              // A failure after the watchdog gave up has been counted already.
              if (rewardStatus == AdEvent::LoadRequest) RewardOnLoadFailed(ErrorText(error));
              return;
            }
            AdsManager::Log(TAG() + "RewardedAd ad loaded with response : " + ad->GetResponseInfo().ToString());
            // The ad is kept even if the watchdog has already given up on this request, because
            // the number only changes with the next load.
            rewardedAd = ad;
            RewardOnReady(ad);
          });
        });
    StartCoroutine(LoadWatchdog(AdType::Reward, seq));
  } catch (const std::exception& e) {
    Log::Exception(e, TAG() + "RewardLoad");
  }
}

// The log shows the wait as five seconds for each reload counted so far, so a count of 2 reads as
// 10 seconds.
void AdmobHelper::RewardOnLoadFailed(const std::string& error) {
  Log::Error(TAG() + "RewardOnLoadFailed Error: " + error + " re-trying in " + std::to_string(rewardReloadCount * 5) +
             " seconds " + std::to_string(rewardReloadCount) + "/" + std::to_string(rewardReloadMax) +
             " adRewardUnitIdIndex: " + std::to_string(adRewardUnitIdIndex) + " adRewardUnitId: " + adRewardUnitId);
  // Moved on before the base handler runs, so a reload it starts takes the next unit. The index
  // may now equal the list size; RewardLoad wraps it.
  ++adRewardUnitIdIndex;
  AdsBase<AdmobHelper>::RewardOnLoadFailed(error);
}

// The real error text is logged only in debug mode. Unlike a failed load, a failed show keeps the
// unit index, since the unit did deliver an ad.
void AdmobHelper::RewardOnShowFailed(const std::string& error) {
  Log::Error(TAG() + "RewardOnShowFailed Error: " + (AdsManager::IsDebug() ? error : std::string("Unknown")) +
             " re-trying in " + std::to_string(rewardReloadCount * 5) + " seconds " +
             std::to_string(rewardReloadCount) + "/" + std::to_string(rewardReloadMax));
  AdsBase<AdmobHelper>::RewardOnShowFailed(error);
}

Routine AdmobHelper::RewardShow(AdResult onSuccess, std::string placementName, std::string itemName) {
  if (!IsInitReward) {
    RewardInit();
    // The caller is told at once instead of waiting for an answer that this call never gives.
    if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
    co_return;
  }
  if (rewardShow_.active) {
    // One rewarded ad on screen at a time; the one showing keeps its caller.
    if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
    co_return;
  }
  rewardPlacementName = placementName.empty() ? "default" : placementName;
  rewardItemName = itemName.empty() ? "default" : itemName;
  // Records who has to be answered if the show falls through. Once the base coroutine has been
  // given the callback, the answer goes through the stored onRewardShowSuccess; before that,
  // onSuccess is called directly.
  bool pendingSet = false;
  if (RewardIsReady()) {
    AdsManager::Log(TAG() + "ShowRewarded -> Ready");
    pendingSet = true;
    co_await AdsBase<AdmobHelper>::RewardShow(onSuccess);
    // Asked a second time because the ad may have expired or been replaced while the base
    // coroutine was waiting.
    if (RewardIsReady()) {
      std::uint64_t seq = ++showSeq_;
      // A new show starts as active, with neither a reward nor a payment seen.
      rewardShow_ = {seq, true, false, false};
      std::shared_ptr<AdNetwork::RewardedAd> ad = rewardedAd;
      // Copied because a later load may change adRewardUnitId before the payment arrives, and the
      // revenue must be booked on the unit that was shown.
      std::string unit = adRewardUnitId;
      OnMainThread post(this);
      // The handlers below test this first. It turns false as soon as EndShow has run or another
      // show has started, so only one ending of a show is handled.
      auto current = [this, seq] { return rewardShow_.seq == seq && rewardShow_.active; };
      ad->OnAdFullScreenContentFailed.Add([=, this](AdNetwork::AdError error) {
        post([=, this] {
          if (!current()) return;
          // Frees the slot before the failure handler runs, which may start the next load or
          // answer a caller who wants to show again.
          EndShow(AdType::Reward, seq);
          RewardOnShowFailed(error.GetMessage());
        });
      });
      ad->OnAdFullScreenContentClosed.Add([=, this] {
        post([=, this] {
          if (!current()) return;
          // The show is not ended here, because its reward may still be on the way.
          StartCoroutine(CloseAfterReward(AdType::Reward, seq));
        });
      });
      ad->OnAdPaid.Add([=, this](AdNetwork::AdValue value) {
        post([=, this] { CountPaidOnce(AdType::Reward, seq, value, unit); });
      });
      ad->Show([=, this](AdNetwork::Reward reward) {
        post([=, this] {
          // A reward repeated for the same show is ignored, so the player is not paid twice.
          if (!current() || rewardShow_.rewarded) return;
          rewardShow_.rewarded = true;
          AdsManager::Log(TAG() + "RewardShow userEarnedRewardCallback: " + reward.Type + " " +
                          fmt::format("{}", reward.Amount));
          RewardOnShowSuscess();
          // A show that earned its reward clears the earlier failures: the next load begins at the
          // front unit with a full set of retries.
          rewardReloadCount = 0;
          adRewardUnitIdIndex = 0;
        });
      });
      StartCoroutine(ShowWatchdog(AdType::Reward, seq, ad));
      co_return;
    }
    // Gone while the game was being paused: give the game back.
    AdsManager::PauseApp(false);
  }
  SetStatusReward(AdEvent::ShowNotAvailable);
  if (pendingSet)
    Answer(onRewardShowSuccess, AdEvent::ShowNotAvailable, AdType::Reward);
  else if (onSuccess)
    onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
  // A show request that found no ad starts a fresh run of retries, even if the automatic ones were
  // used up.
  rewardReloadCount = 0;
  RewardLoad();
}

// ---- interstitial --------------------------------------------------------------------------------------

void AdmobHelper::InterInit() {
  if (!IsInitInter) {
    if (const AdUnitId* ids = Ids()) adInterAdUnitIdList = ids->interIds;
    if (adInterAdUnitId.empty() && !adInterAdUnitIdList.empty()) adInterAdUnitId = adInterAdUnitIdList.front();
    IsInitInter = true;
  }
  InterLoad();
}

// Takes the same steps as RewardLoad: refuse a parallel request, choose the unit, check consent,
// reuse an ad that can still be shown, and only then send a numbered request with a watchdog.
void AdmobHelper::InterLoad() {
  try {
    AdsManager::Log(TAG() + "InterLoad: Status: " + ToString(interStatus));
    if (interStatus == AdEvent::LoadRequest) {
      AdsManager::LogWarning(TAG() + "InterstitialAd is loading --> return");
      return;
    }
    if (!adInterAdUnitIdList.empty()) {
      adInterAdUnitIdIndex %= static_cast<int>(adInterAdUnitIdList.size());
      adInterAdUnitId = adInterAdUnitIdList[adInterAdUnitIdIndex];
    }
    if (UseTestIds()) adInterAdUnitId = TestUnit(AdType::Inter);
    AdsManager::Log(TAG() + "InterstitialAd Load: " + adInterAdUnitId + " Settings.useAdmobTestAdUnitId: " +
                    Flag(UseTestIds()));
    if (adInterAdUnitId.empty()) {
      AdsManager::LogWarning(TAG() + "InterstitialAd UnitId NULL or Empty --> return");
      return;
    }
    if (!AdsConsent::MayRequest(TAG(), "InterstitialAd Load")) return;
    if (interstitialAd) {
      if (interstitialAd->CanShowAd()) {
        InterOnReady(interstitialAd);
        return;
      }
      interstitialAd->Destroy();
      interstitialAd.reset();
    }
    SetStatusInter(AdEvent::LoadRequest);
    std::uint64_t seq = ++interLoadSeq_;
    OnMainThread post(this);
    AdNetwork::InterstitialAd::Load(
        TrimUnitId(adInterAdUnitId), AdsConsent::Request(),
        [this, post, seq](std::shared_ptr<AdNetwork::InterstitialAd> ad, std::optional<AdNetwork::LoadAdError> error) {
          post([this, seq, ad, error] {
            if (seq != interLoadSeq_) {
              if (ad) ad->Destroy();
              return;
            }
            if (!ad || error) {
              // If the watchdog has already reported this request, the status is no longer
              // LoadRequest and the failure is not counted a second time.
              if (interStatus == AdEvent::LoadRequest) InterOnLoadFailed(ErrorText(error));
              return;
            }
            AdsManager::Log(TAG() + "Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
            interstitialAd = ad;
            InterOnReady(ad);
          });
        });
    StartCoroutine(LoadWatchdog(AdType::Inter, seq));
  } catch (const std::exception& e) {
    Log::Exception(e, TAG() + "InterLoad");
  }
}

void AdmobHelper::InterOnLoadFailed(const std::string& error) {
  Log::Error(TAG() + "InterOnLoadFailed Error: " + error + " re-trying in " + std::to_string(interReloadCount * 5) +
             " seconds " + std::to_string(interReloadCount) + "/" + std::to_string(interReloadMax) +
             " adInterAdUnitIdIndex: " + std::to_string(adInterAdUnitIdIndex) + " adInterAdUnitId: " + adInterAdUnitId);
  // The next load uses the following unit, and InterLoad wraps the index at the end of the list.
  ++adInterAdUnitIdIndex;
  AdsBase<AdmobHelper>::InterOnLoadFailed(error);
}

void AdmobHelper::InterOnShowFailed(const std::string& error) {
  Log::Error(TAG() + "InterOnShowFailed " + adInterAdUnitId + " Error: " +
             (AdsManager::IsDebug() ? error : std::string("Unknown")) + " re-trying in " +
             std::to_string(interReloadCount * 5) + " seconds " + std::to_string(interReloadCount) + "/" +
             std::to_string(interReloadMax));
  AdsBase<AdmobHelper>::InterOnShowFailed(error);
}

Routine AdmobHelper::InterShow(AdResult onSuccess, std::string placementName, std::string itemName) {
  if (!IsInitInter) {
    InterInit();
    // Interstitials report a refused show as LoadNotAvaiable, while both rewarded formats use
    // ShowNotAvailable. Callers that handle several formats must expect both.
    if (onSuccess) onSuccess(AdEvent::LoadNotAvaiable, AdType::Inter);
    co_return;
  }
  if (interShow_.active) {
    if (onSuccess) onSuccess(AdEvent::LoadNotAvaiable, AdType::Inter);
    co_return;
  }
  interPlacemenetName = placementName.empty() ? "default" : placementName;
  interItemName = itemName.empty() ? "default" : itemName;
  bool pendingSet = false;
  if (InterIsReady()) {
    AdsManager::Log(TAG() + "ShowInterstitial -> Ready");
    pendingSet = true;
    co_await AdsBase<AdmobHelper>::InterShow(onSuccess);
    if (InterIsReady()) {
      std::uint64_t seq = ++showSeq_;
      interShow_ = {seq, true, false, false};
      std::shared_ptr<AdNetwork::InterstitialAd> ad = interstitialAd;
      std::string unit = adInterAdUnitId;
      OnMainThread post(this);
      auto current = [this, seq] { return interShow_.seq == seq && interShow_.active; };
      ad->OnAdImpressionRecorded.Add([=, this] {
        post([=, this] {
          // There is no reward to wait for, so the impression is what marks an interstitial as
          // successfully shown. The status test limits this to a show that has not moved on yet.
          if (current() && interStatus == AdEvent::Show) InterOnShowSuscess();
        });
      });
      ad->OnAdFullScreenContentClosed.Add([=, this] {
        post([=, this] {
          if (!current()) return;
          // Ended at once, without the wait used for rewarded ads, because nothing the caller
          // depends on can follow the dismissal.
          EndShow(AdType::Inter, seq);
          InterOnClose([this] { adInterAdUnitIdIndex = 0; });
        });
      });
      ad->OnAdFullScreenContentFailed.Add([=, this](AdNetwork::AdError error) {
        post([=, this] {
          if (!current()) return;
          EndShow(AdType::Inter, seq);
          InterOnShowFailed(error.GetMessage());
        });
      });
      ad->OnAdPaid.Add([=, this](AdNetwork::AdValue value) {
        post([=, this] { CountPaidOnce(AdType::Inter, seq, value, unit); });
      });
      ad->Show();
      StartCoroutine(ShowWatchdog(AdType::Inter, seq, ad));
      co_return;
    }
    // The ad was lost while the base coroutine was waiting, so the game must not stay paused with
    // nothing on screen.
    AdsManager::PauseApp(false);
  }
  SetStatusInter(AdEvent::LoadNotAvaiable);
  if (pendingSet)
    Answer(onInterShowSuccess, AdEvent::LoadNotAvaiable, AdType::Inter);
  else if (onSuccess)
    onSuccess(AdEvent::LoadNotAvaiable, AdType::Inter);
  interReloadCount = 0;
  InterLoad();
}

// ---- rewarded interstitial -----------------------------------------------------------------------

void AdmobHelper::RewardInterInit() {
  // Same one-time setup as RewardInit, with a list and index of its own, so failures here do not
  // move the rewarded units.
  if (!IsInitRewardInter) {
    if (const AdUnitId* ids = Ids()) adRewardInterUnitIdList = ids->rewardInterIds;
    if (adRewardInterUnitId.empty() && !adRewardInterUnitIdList.empty())
      adRewardInterUnitId = adRewardInterUnitIdList.front();
    IsInitRewardInter = true;
  }
  RewardInterLoad();
}

void AdmobHelper::RewardInterLoad() {
  try {
    AdsManager::Log(TAG() + "ReInterLoad: Status: " + ToString(rewardInterStatus));
    if (rewardInterStatus == AdEvent::LoadRequest) {
      AdsManager::LogWarning(TAG() + "RewardedInterstitialAd is loading --> return");
      return;
    }
    if (!adRewardInterUnitIdList.empty()) {
      adRewardInterUnitIdIndex %= static_cast<int>(adRewardInterUnitIdList.size());
      adRewardInterUnitId = adRewardInterUnitIdList[adRewardInterUnitIdIndex];
    }
    if (UseTestIds()) adRewardInterUnitId = TestUnit(AdType::RewardInter);
    AdsManager::Log(TAG() + "RewardedInterstitialAd Load: " + adRewardInterUnitId +
                    " Settings.useAdmobTestAdUnitId: " + Flag(UseTestIds()));
    if (adRewardInterUnitId.empty()) {
      AdsManager::LogWarning(TAG() + "RewardedInterstitialAd UnitId NULL or Empty --> return");
      return;
    }
    if (!AdsConsent::MayRequest(TAG(), "RewardedInterstitialAd Load")) return;
    if (rewardInterAd) {
      if (rewardInterAd->CanShowAd()) {
        // AdsBase has no part in loading this format, so the status is set directly where the
        // others call their ready handler.
        SetRewardInterStatus(AdEvent::LoadAvaiable);
        return;
      }
      rewardInterAd->Destroy();
      rewardInterAd.reset();
    }
    AdsManager::Log(TAG() + "RewardedInterstitialAd Load");
    SetRewardInterStatus(AdEvent::LoadRequest);
    std::uint64_t seq = ++rewardInterLoadSeq_;
    OnMainThread post(this);
    AdNetwork::RewardedInterstitialAd::Load(
        TrimUnitId(adRewardInterUnitId), AdsConsent::Request(),
        [this, post, seq](std::shared_ptr<AdNetwork::RewardedInterstitialAd> ad,
                          std::optional<AdNetwork::LoadAdError> error) {
          post([this, seq, ad, error] {
            if (seq != rewardInterLoadSeq_) {
              if (ad) ad->Destroy();
              return;
            }
            if (!ad || error) {
              if (rewardInterStatus == AdEvent::LoadRequest) RewardInterOnLoadFailed(ErrorText(error));
              return;
            }
            rewardInterAd = ad;
            SetRewardInterStatus(AdEvent::LoadAvaiable);
            // A load that succeeds ends the run of failures, so the next failure starts counting
            // retries from 0.
            rewardInterReloadCount = 0;
          });
        });
    StartCoroutine(LoadWatchdog(AdType::RewardInter, seq));
  } catch (const std::exception& e) {
    Log::Exception(e, TAG() + "RewardInterLoad");
  }
}

void AdmobHelper::RewardInterOnLoadFailed(const std::string& error) {
  Log::Error(TAG() + "RewardInterOnLoadFailed Error: " + error + " re-trying in 15 seconds " +
             std::to_string(rewardInterReloadCount) + "/" + std::to_string(rewardInterReloadMax) +
             " adRewardInterUnitIdIndex: " + std::to_string(adRewardInterUnitIdIndex));
  ++adRewardInterUnitIdIndex;
  SetRewardInterStatus(AdEvent::LoadNotAvaiable);
  AdsManager::PauseApp(false);
  Answer(onRewardInterShowSuccess, AdEvent::LoadNotAvaiable, AdType::RewardInter);
  // Passes a delay of 15 explicitly, where the banner leaves ScheduleReload's default. The count
  // and limit decide whether another attempt follows.
  ScheduleReload(rewardInterReloadCount, rewardInterReloadMax, "RewardInterLoad", [this] { RewardInterLoad(); }, 15);
}

void AdmobHelper::RewardInterOnShowFailed(const std::string& error) {
  Log::Error(TAG() + "RewardInterOnShowFailed " + adRewardInterUnitId + " Error: " +
             (AdsManager::IsDebug() ? error : std::string("Unknown")) + " re-trying in " +
             std::to_string(rewardInterReloadCount * 15) + " seconds " + std::to_string(rewardInterReloadCount) + "/" +
             std::to_string(rewardInterReloadMax));
  SetRewardInterStatus(AdEvent::ShowFailed);
  AdsManager::PauseApp(false);
  Answer(onRewardInterShowSuccess, AdEvent::ShowFailed, AdType::RewardInter);
  // Reloads straight away, without a delay and without moving to another unit, because the failure
  // was in showing and not in loading.
  RewardInterLoad();
}

void AdmobHelper::RewardInterOnClose() {
  AdsManager::Log(TAG() + "RewardInterOnClose: " + ToString(rewardInterStatus));
  AdsManager::PauseApp(false);
  // The answer is chosen from the status, so it must come before the status becomes Close: after a
  // reward the status is ShowSuccess, and otherwise the caller hears Close.
  Answer(onRewardInterShowSuccess,
         rewardInterStatus == AdEvent::ShowSuccess ? AdEvent::ShowSuccess : AdEvent::Close, AdType::RewardInter);
  SetRewardInterStatus(AdEvent::Close);
  adRewardInterUnitIdIndex = 0;
  RewardInterLoad();
}

Routine AdmobHelper::RewardInterShow(AdResult onSuccess, std::string placementName, std::string itemName) {
  if (!IsInitRewardInter) {
    RewardInterInit();
    if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::RewardInter);
    co_return;
  }
  if (rewardInterShow_.active) {
    if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::RewardInter);
    co_return;
  }
  rewardInterPlacementName = placementName.empty() ? "default" : placementName;
  rewardInterItemName = itemName.empty() ? "default" : itemName;
  bool pendingSet = false;
  if (RewardInterIsReady()) {
    pendingSet = true;
    // Does here what the AdsBase coroutine is awaited for in the other two formats. The game keeps
    // running during the half-second wait and is paused only just before the ad is shown.
    AdsManager::PauseApp(false);
    AdsManager::Log(TAG() + "RewardInterShow -> Ready");
    SetRewardInterStatus(AdEvent::Show);
    rewardInterReloadCount = 0;
    onRewardInterShowSuccess = onSuccess;
    co_await WaitForSecondsRealtime(0.5);
    // The ad may be gone after the wait. Control then falls through to the failure path below,
    // which needs no unpausing because the pause has not been set yet.
    if (RewardInterIsReady()) {
      std::uint64_t seq = ++showSeq_;
      rewardInterShow_ = {seq, true, false, false};
      std::shared_ptr<AdNetwork::RewardedInterstitialAd> ad = rewardInterAd;
      std::string unit = adRewardInterUnitId;
      OnMainThread post(this);
      auto current = [this, seq] { return rewardInterShow_.seq == seq && rewardInterShow_.active; };
      ad->OnAdFullScreenContentFailed.Add([=, this](AdNetwork::AdError error) {
        post([=, this] {
          if (!current()) return;
          EndShow(AdType::RewardInter, seq);
          RewardInterOnShowFailed(error.GetMessage());
        });
      });
      ad->OnAdFullScreenContentClosed.Add([=, this] {
        post([=, this] {
          if (!current()) return;
          StartCoroutine(CloseAfterReward(AdType::RewardInter, seq));
        });
      });
      ad->OnAdPaid.Add([=, this](AdNetwork::AdValue value) {
        post([=, this] { CountPaidOnce(AdType::RewardInter, seq, value, unit); });
      });
      AdsManager::PauseApp(true);
      ad->Show([=, this](AdNetwork::Reward reward) {
        post([=, this] {
          if (!current() || rewardInterShow_.rewarded) return;
          rewardInterShow_.rewarded = true;
          AdsManager::Log(TAG() + "RewardInterShow userEarnedRewardCallback: " + reward.Type + " " +
                          fmt::format("{}", reward.Amount));
          SetRewardInterStatus(AdEvent::ShowSuccess);
          Answer(onRewardInterShowSuccess, AdEvent::ShowSuccess, AdType::Reward);
        });
      });
      StartCoroutine(ShowWatchdog(AdType::RewardInter, seq, ad));
      co_return;
    }
  }
  SetRewardInterStatus(AdEvent::ShowNotAvailable);
  // As in RewardShow, the flag tells whether the callback is already stored or still has to be
  // called directly.
  if (pendingSet)
    Answer(onRewardInterShowSuccess, AdEvent::ShowNotAvailable, AdType::RewardInter);
  else if (onSuccess)
    onSuccess(AdEvent::ShowNotAvailable, AdType::RewardInter);
  rewardInterReloadCount = 0;
  RewardInterLoad();
}

// ---- front entry points ------------------------------------------------------------------------

void AdmobHelper::ShowVideoRewarded(AdResult onSuccess, std::string placementName, std::string itemName) {
  // Returns at once; the outcome comes later through onSuccess. The coroutine takes its arguments
  // by value, so they stay alive while it is suspended.
  StartCoroutine(RewardShow(std::move(onSuccess), std::move(placementName), std::move(itemName)));
}

void AdmobHelper::ShowInterstitial(AdResult onSuccess, std::string placementName, std::string itemName) {
  StartCoroutine(InterShow(std::move(onSuccess), std::move(placementName), std::move(itemName)));
}

void AdmobHelper::ShowRewardedInterstitial(AdResult onSuccess, std::string placementName, std::string itemName) {
  StartCoroutine(RewardInterShow(std::move(onSuccess), std::move(placementName), std::move(itemName)));
}

// ---- banner ------------------------------------------------------------------------------------------------

void AdmobHelper::BannerInit() {
  // Unlike the other init methods, this does nothing until the network has started. It also has no
  // done-flag, so each call reads the list again and reloads.
  if (!isInit) return;
  if (const AdUnitId* ids = Ids()) adBannerAdUnitIdList = ids->bannerIds;
  if (bannerAdUnitId.empty() && !adBannerAdUnitIdList.empty()) bannerAdUnitId = adBannerAdUnitIdList.front();
  BannerLoad();
}

void AdmobHelper::BannerLoad() {
  try {
    // The old view goes first, so a load that stops at the unit or consent check leaves no banner
    // behind.
    BannerDestroy();
    if (!adBannerAdUnitIdList.empty()) {
      adBannerAdUnitIdIndex %= static_cast<int>(adBannerAdUnitIdList.size());
      bannerAdUnitId = adBannerAdUnitIdList[adBannerAdUnitIdIndex];
    }
    if (UseTestIds()) bannerAdUnitId = TestUnit(AdType::Banner);
    AdsManager::Log(TAG() + "BannerAd Load: " + bannerAdUnitId + " Settings.useAdmobTestAdUnitId: " + Flag(UseTestIds()));
    if (bannerAdUnitId.empty()) {
      AdsManager::LogWarning(TAG() + "BannerAd UnitId NULL or Empty --> return");
      return;
    }
    if (!AdsConsent::MayRequest(TAG(), "BannerAd Load")) return;
    AdsSettings* settings = AdsSettings::Instance();
    // Without settings, the banner is an adaptive one at the bottom edge.
    BannerPos edge = settings ? settings->bannerPosition : BannerPos::BottomCenter;
    bool small = settings && settings->fixBannerSmallSize;
    bool top = edge == BannerPos::TopCenter;
    std::string unit = TrimUnitId(bannerAdUnitId);
    if (small) {
      bannerView = std::make_shared<AdNetwork::BannerView>(unit, AdNetwork::AdSize::Banner(),
                                                           top ? AdNetwork::AdPosition::Top : AdNetwork::AdPosition::Bottom);
    } else {
      AdNetwork::AdSize size =
          AdNetwork::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(AdNetwork::AdSize::FullWidth);
      bannerView = std::make_shared<AdNetwork::BannerView>(unit, size,
                                                           top ? AdNetwork::AdPosition::Top : AdNetwork::AdPosition::Bottom);
      // A safe area shorter than the screen means that part of the height is reserved, for example
      // by a notch or a navigation bar. The bottom position is then computed by hand;
      // BannerPos::None selects the lowest point of the full screen.
      if (!top && Screen::safeArea().height != static_cast<float>(Screen::height()))
        SetAdCustomPosition(bannerView, BannerPos::None, {0, 0});
    }
    std::shared_ptr<AdNetwork::BannerView> view = bannerView;
    std::uint64_t seq = ++bannerLoadSeq_;
    OnMainThread post(this);
    std::weak_ptr<AdNetwork::BannerView> weak = view;  // the view holds these handlers
    // Checks the view as well as the number, because BannerDestroy drops the view without starting
    // a new load.
    auto current = [this, seq, weak] { return seq == bannerLoadSeq_ && bannerView && bannerView == weak.lock(); };
    view->OnBannerAdLoaded.Add([=, this] {
      post([=, this] {
        if (current()) OnBannerAdLoaded();
      });
    });
    view->OnBannerAdLoadFailed.Add([=, this](AdNetwork::LoadAdError error) {
      post([=, this] {
        if (current() && bannerStatus == AdEvent::LoadRequest)
          OnBannerAdLoadFailed(error.GetMessage().empty() ? "Unknown Error" : error.GetMessage());
      });
    });
    view->OnAdPaid.Add([=, this](AdNetwork::AdValue value) {
      post([=, this] {
        // A banner can pay many times as it refreshes, so each payment of the current view is
        // logged, where a full-screen show counts only one.
        if (!current()) return;
        SetStatusBanner(AdEvent::ShowSuccess);
        AdsManager::LogImpressionData(AdMediation::ADMOB, value, unit);
        adBannerAdUnitIdIndex = 0;
      });
    });
    // Set after the handlers are attached and before LoadAd, since a failure is accepted only
    // while the status is LoadRequest.
    SetStatusBanner(AdEvent::LoadRequest);
    AdNetwork::AdRequest request = AdsConsent::Request();
    if (useCollapsible) request.Extras["collapsible"] = "bottom";
    view->LoadAd(request);
    StartCoroutine(LoadWatchdog(AdType::Banner, seq));
  } catch (const std::exception& e) {
    Log::Exception(e, TAG() + "BannerLoad");
  }
}

void AdmobHelper::OnBannerAdLoaded() {
  SetStatusBanner(AdEvent::LoadAvaiable);
  // The wish to show or hide may have been expressed while the banner was still loading, so it is
  // applied now. Without the hide, an unwanted banner could appear once loaded.
  if (AdsManager::IsShowBannerRequest)
    BannerShow();
  else
    BannerHide();
  AdsSettings* settings = AdsSettings::Instance();
  AdsManager::Log(TAG() + "OnBannerAdLoaded: IsShowBannerRequest: " + Flag(AdsManager::IsShowBannerRequest) +
                  " bannerPosition: " + ToString(settings ? settings->bannerPosition : BannerPos::None));
}

void AdmobHelper::OnBannerAdLoadFailed(const std::string& error) {
  Log::Error(TAG() + "OnBannerAdLoadFailed Error: " + error + " re-trying in " + std::to_string(bannerReloadCount * 5) +
             " seconds " + std::to_string(bannerReloadCount) + "/" + std::to_string(bannerReloadMax) +
             " bannerAdUnitIdIndex: " + std::to_string(adBannerAdUnitIdIndex) + " bannerAdUnitId: " + bannerAdUnitId);
  SetStatusBanner(AdEvent::LoadNotAvaiable);
  ++adBannerAdUnitIdIndex;
  // Only the reload is scheduled here; BannerLoad wraps the index and picks the unit when it runs.
  ScheduleReload(bannerReloadCount, bannerReloadMax, "BannerLoad", [this] { BannerLoad(); });
}

void AdmobHelper::BannerShow() {
  AdsSettings* settings = AdsSettings::Instance();
  AdsManager::Log(TAG() + "BannerShow " + bannerAdUnitId + " bannerPosition: " +
                  ToString(settings ? settings->bannerPosition : BannerPos::None));
  // Without a view this only starts a load. OnBannerAdLoaded comes back here when the view exists
  // and a banner is still wanted.
  if (bannerView) {
    SetStatusBanner(AdEvent::ShowRequest);
    bannerView->Show();
    SetStatusBanner(AdEvent::Show);
  } else {
    BannerInit();
  }
}

void AdmobHelper::BannerHide() {
  AdsSettings* settings = AdsSettings::Instance();
  AdsManager::Log(TAG() + "BannerHide " + bannerAdUnitId + " bannerPosition: " +
                  ToString(settings ? settings->bannerPosition : BannerPos::None));
  // The view is kept, so a later BannerShow can bring it back without a new load.
  if (bannerView) bannerView->Hide();
}

void AdmobHelper::BannerDestroy() {
  try {
    if (bannerView) bannerView->Destroy();
    // Clearing the pointer also makes the current() check of the old view's handlers fail.
    bannerView.reset();
  } catch (const std::exception& e) {
    Log::Exception(e, TAG() + "BannerDestroy");
  }
}

void AdmobHelper::OnApplicationPause(bool paused) {
  // Only a return to the foreground matters, and only with a banner to move; its position is then
  // applied again.
  if (paused || !bannerView) return;
  AdsSettings* settings = AdsSettings::Instance();
  bool small = settings && settings->fixBannerSmallSize;
  bool top = settings && settings->bannerPosition == BannerPos::TopCenter;
  if (small && !top)
    SetAdCustomPosition(bannerView, BannerPos::None, {0, 0});
  else
    bannerView->SetPosition(top ? AdNetwork::AdPosition::Top : AdNetwork::AdPosition::Bottom);
}

// ---- rectangle and app-open ------------------------------------------------------------------------

void AdmobHelper::MrecShow(BannerPos position, glm::ivec2 offset, const std::string& placement,
                           const std::string& item) {
  if (!isInit || !mRec) return;
  // A rectangle that is ready is shown immediately; otherwise the units are handed over and
  // loading starts with the wanted position.
  if (mRec->isCanShowAd()) {
    mRec->ShowAd(position, offset);
    return;
  }
  const AdUnitId* ids = Ids();
  mRec->InitAd(ids ? ids->mrecIds : std::vector<std::string>{});
  // Started on the rectangle's own component, so the coroutine belongs to that object and not to
  // this helper.
  mRec->StartCoroutine(mRec->IELoadAd(nullptr, position, offset, "", placement, item, 5));
}

void AdmobHelper::MrecHide() {
  if (mRec) mRec->HideAd();
}

Routine AdmobHelper::DOShowAppOpen(AdResult result, std::string placement, std::string item, float timeOut) {
  if (!appOpen) co_return;
  co_await appOpen->WaitUntilShow(std::move(result), std::move(placement), std::move(item), timeOut);
}

// ---- placing in points -----------------------------------------------------------------------------

AdCustomPlacement AdmobHelper::ComputeAdCustomPosition(float deviceScale, float deviceSafeWidth, float bannerWidthPx,
                                                       float bannerHeightPx, float screenWidth, float screenHeight,
                                                       ScreenRect safeArea, BannerPos position, glm::ivec2 offset) {
  // Sizes are turned from pixels into points, with y counted downwards from the top. Example:
  // scale 3, safe width 360, a 960x150 banner, a 1080x2400 screen and a 1080x2160 safe area at y
  // 60. The banner is 320x50 points, the safe ratio 0.5 and the ad screen 720 high, so xMax is 40
  // and yMax 670. The default case then gives x 20 and y 690.
  AdCustomPlacement p;
  p.bannerWidth = bannerWidthPx / deviceScale;
  // A scale of 0 makes the division give infinity, or NaN for a banner of width 0; 320 by 50
  // points is used instead.
  if (std::isinf(p.bannerWidth) || std::isnan(p.bannerWidth)) p.bannerWidth = 320;
  p.bannerHeight = bannerHeightPx / deviceScale;
  if (std::isinf(p.bannerHeight) || std::isnan(p.bannerHeight)) p.bannerHeight = 50;
  // Replaced only after the divisions above, so a scale of 0 leads to the fixed banner size and
  // not to pixels divided by 3.
  p.deviceScale = deviceScale == 0 ? 3 : deviceScale;
  p.safeRatio = safeArea.height > 0 ? safeArea.width / safeArea.height : 1;
  p.screenRatio = screenHeight > 0 ? screenWidth / screenHeight : 1;
  // The safe area's y is measured from the bottom of the screen, so it is the height reserved
  // there; what remains above the area is the top part.
  p.bottomHeight = safeArea.y;
  p.topHeight = screenHeight - safeArea.y - safeArea.height;
  p.deviceSafeWidth = deviceSafeWidth <= 0 ? 832 : deviceSafeWidth;
  // The height in points follows from the safe width and the shape of the safe area, as no height
  // is asked from the device.
  p.adScreenHeight = p.deviceSafeWidth / p.safeRatio;
  p.pointsPerPixel = safeArea.height > 0 ? p.adScreenHeight / safeArea.height : 0;
  p.navigationHeight = p.pointsPerPixel * p.bottomHeight;
  p.yMax = static_cast<int>(p.adScreenHeight - p.bannerHeight);
  p.xMax = static_cast<int>(p.deviceSafeWidth - p.bannerWidth);
  // Adds the reserved bottom strip to yMax, so the banner reaches the real screen edge. In the
  // example, 60 pixels are 20 points and 670 becomes 690.
  p.yMaxFull = static_cast<int>(p.navigationHeight + static_cast<float>(p.yMax));
  // A positive y offset moves the banner up, hence the subtraction: BottomCenter with an offset of
  // 10 gives 660 in the example.
  switch (position) {
    case BannerPos::Center: p.x = p.xMax / 2 + offset.x; p.y = p.yMax / 2 - offset.y; break;
    case BannerPos::TopCenter: p.x = p.xMax / 2 + offset.x; p.y = -offset.y; break;
    case BannerPos::BottomCenter: p.x = p.xMax / 2 + offset.x; p.y = p.yMax - offset.y; break;
    case BannerPos::LeftCenter: p.x = offset.x; p.y = p.yMax / 2 - offset.y; break;
    case BannerPos::RightCenter: p.x = p.xMax + offset.x; p.y = p.yMax / 2 - offset.y; break;
    // Any other position, BannerPos::None included, ignores the offset.
    default: p.x = p.xMax / 2; p.y = p.yMaxFull; break;
  }
  return p;
}

void AdmobHelper::SetAdCustomPosition(std::shared_ptr<AdNetwork::BannerView> banner, BannerPos position,
                                      glm::ivec2 offset) {
  // Holds the banner by shared pointer, so the object still exists when the dispatcher runs this.
  // The sizes and the safe area are read at that moment, not when the placement was requested.
  auto place = [banner, position, offset] {
    if (!banner) {
      Log::Error("Ad NULL");
      return;
    }
    if (DeviceScale <= 0) DeviceScale = AdNetwork::MobileAds::Utils::GetDeviceScale();
    if (DeviceSafeWidth <= 0) DeviceSafeWidth = AdNetwork::MobileAds::Utils::GetDeviceSafeWidth();
    AdCustomPlacement p = ComputeAdCustomPosition(DeviceScale, DeviceSafeWidth, banner->GetWidthInPixels(),
                                                  banner->GetHeightInPixels(), static_cast<float>(Screen::width()),
                                                  static_cast<float>(Screen::height()), Screen::safeArea(), position,
                                                  offset);
    // Stores the values actually used. If the device still reported 0, the fallbacks 3 and 832 are
    // kept and later placements do not ask again.
    DeviceScale = p.deviceScale;
    DeviceSafeWidth = p.deviceSafeWidth;
    ScreenRect safe = Screen::safeArea();
    AdsManager::Log(fmt::format(
        "fullArea: {}x{} topHeight: {} -  bottomHeight: {}\nscreenRatio fullArea: {}\nsafeArea: {}x{}\nscreenRatio "
        "safeArea: {}\nadScreen: {}x{}\nscreenRatio adScreen: {}\nadNavigationHeight: {}\nadBannerSize: {}x{}\nadBanner "
        "xMax: {} yMax: {} yMaxFull: {}",
        Screen::width(), Screen::height(), p.topHeight, p.bottomHeight, p.screenRatio, safe.width, safe.height,
        p.safeRatio, p.deviceSafeWidth, p.adScreenHeight, p.safeRatio, p.navigationHeight, p.bannerWidth,
        p.bannerHeight, p.xMax, p.yMax, p.yMaxFull));
    banner->SetPosition(p.x, p.y);
  };
  try {
    MainThreadDispatcher::Enqueue(place);
  } catch (const std::exception& e) {
    Log::Error(std::string("[AdsManager] Exception: ") + e.what());
  }
}
