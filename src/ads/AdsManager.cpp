/*
 * Chooses which ad network shows each ad and keeps the shared record of how that went. A show call
 * checks its gates, records a ShowRequest, then walks from the primary network (first in the
 * settings list) to the ready backups; the network objects report back through SetStatus. Status
 * changes, analytics and pausing go through the main-thread queue, so the record lags a little
 * behind the call that caused it. LastAdEvent, LastAdType and lastTimeShowAd are that record, and
 * the timing gates read them. CheckInstance finds the instance, builds it from the registered
 * template, or throws.
 */
#include "ads/AdsManager.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "Base/DebugMode.h"
#include "Base/MainThreadDispatcher.h"
#include "Base/StringExtend.h"
#include "ads/AdmobAppOpen.h"
#include "ads/AdmobHelper.h"
#include "ads/AdmobMrec.h"
#include "ads/AdsCallbacks.h"
#include "ads/AdsConsent.h"
#include "ads/AdsNotice.h"
#include "ads/IronHelper.h"
#include "ads/MaxHelper.h"
#include "data/DataManager.h"
#include "data/GameConfig.h"
#include "data/UserData.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/sim/Analytics.h"
#include "services/AdvertyHelper.h"

AdsManager::StateChanged AdsManager::OnStateChanged;

namespace {

const std::string kTag = "[AdsManager] ";

const char* Flag(bool value) { return value ? "True" : "False"; }
const char* FLAG(bool value) { return value ? "TRUE" : "FALSE"; }
std::string Lower(const std::string& text) { return StringExtend::ToLower(text); }
std::string OrDefault(const std::string& text) { return text.empty() ? "default" : text; }

// Close is included, so closing an ad does not by itself reopen the gates; a later full-screen
// status has to replace it.
bool InProgressEvent(AdEvent e) {
  return e == AdEvent::ShowRequest || e == AdEvent::Show || e == AdEvent::ShowSuccess || e == AdEvent::Close;
}

// Events of a show that mean the request is over without the ad on screen.
bool EndsRequest(AdEvent e) {
  // LoadRequest and LoadAvaiable are left out because a load may still lead to a show;
  // LoadNotAvaiable does end the request.
  return e != AdEvent::Show && e != AdEvent::ShowSuccess && e != AdEvent::ShowRequest &&
         e != AdEvent::LoadRequest && e != AdEvent::LoadAvaiable;
}

bool hooked = false;
const std::thread::id mainThread = std::this_thread::get_id();  // static start-up runs on the main thread
double lastShowRequestAt = 0;  // when the last full-screen ShowRequest was recorded

void EnsureHooked() {
  // ResetStatics leaves this flag set, so the reset handler is added once however often the
  // manager is created or reset.
  if (hooked) return;
  hooked = true;
  Engine::onReset.Add([] { AdsManager::ResetStatics(); });
}

}  // namespace

// ---- derived ---------------------------------------------------------------------------------------

double AdsManager::Now() { return clock ? clock() : Time::realtimeSinceStartup(); }

// Unlike AdsNetwork, which treats missing settings as an empty list, this throws after logging, so
// callers need a try block or must run through WithInstance.
AdsSettings& AdsManager::SettingsAds() {
  AdsSettings* settings = AdsSettings::Instance();
  if (!settings) {
    const std::string message = "[AdsManager]AdsSettings NULL --> Please creat from Base SDK/Ads Settings";
    Log::Error(message);
    throw std::runtime_error(message);
  }
  return *settings;
}

// The live config wins as soon as there is one. Until then a fallback is built once and kept, with
// 15 s between ads, no reduction and a 5 s app-open wait. ResetStatics drops it, so a pointer to
// it must not be held beyond a reset.
GameConfig* AdsManager::gameConfig() {
  if (GameConfig* live = DataManager::GameConfig()) return live;
  if (!fallbackConfig_) {
    fallbackConfig_ = std::make_shared<GameConfig>();
    fallbackConfig_->SetTimePlayToShowAd(15);
    fallbackConfig_->SetTimePlayToShowAdReduce(0);
    fallbackConfig_->SetTimeToWaitOpenAd(5);
    fallbackConfig_->SetTimePlayToShowOpenAd(15);
  }
  return fallbackConfig_.get();
}

// The fallback user keeps its own ad counts; nothing here copies them over when DataManager
// supplies the live one.
UserData* AdsManager::userData() {
  if (UserData* live = DataManager::UserData()) return live;
  if (!fallbackUser_) fallbackUser_ = std::make_shared<UserData>();
  return fallbackUser_.get();
}

// The helper is looked up once and cached on the instance. Null means either no instance or no
// such helper, so callers must check it.
AdmobHelper* AdsManager::ADMOB() {
  if (!instance_) return nullptr;
  if (!instance_->admob) instance_->admob = instance_->GetComponentInChildren<AdmobHelper>(true);
  return instance_->admob;
}

static IronHelper* IRON() {
  AdsManager* m = AdsManager::instance();
  if (!m) return nullptr;
  if (!m->iron) m->iron = m->GetComponentInChildren<IronHelper>(true);
  return m->iron;
}

static MaxHelper* MAXH() {
  AdsManager* m = AdsManager::instance();
  if (!m) return nullptr;
  if (!m->max) m->max = m->GetComponentInChildren<MaxHelper>(true);
  return m->max;
}

// Refers to the list inside the settings, or to a shared empty list when there are none. The order
// counts: the first entry is the primary network, and the others serve as backups only because
// they are listed.
const std::vector<AdMediation>& AdsManager::AdsNetwork() {
  static const std::vector<AdMediation> none;
  AdsSettings* settings = AdsSettings::Instance();
  return settings ? settings->adsNetWork : none;
}

// NONE sends the show calls into their not-available branch.
AdMediation AdsManager::DefaultMediation() {
  const auto& list = AdsNetwork();
  return list.empty() ? AdMediation::NONE : list.front();
}

bool AdsManager::IsListed(AdMediation network) {
  const auto& list = AdsNetwork();
  return std::find(list.begin(), list.end(), network) != list.end();
}

// Asks the plain rewarded slot of each network. ADMOB's rewarded interstitial is not counted,
// although ShowVideoReward can fall back to it, so false here does not mean that a rewarded show
// must fail.
bool AdsManager::RewardIsReady() {
  if (!instance_) return false;
  IronHelper* iron = IRON();
  MaxHelper* max = MAXH();
  AdmobHelper* admob = ADMOB();
  return (iron && iron->RewardIsReady()) || (max && max->RewardIsReady()) || (admob && admob->RewardIsReady());
}

// Leaves the rewarded interstitial out in the same way; IEShowAdOpen uses this answer to decide on
// its interstitial backup.
bool AdsManager::InterIsReady() {
  if (!instance_) return false;
  IronHelper* iron = IRON();
  MaxHelper* max = MAXH();
  AdmobHelper* admob = ADMOB();
  return (iron && iron->InterIsReady()) || (max && max->InterIsReady()) || (admob && admob->InterIsReady());
}

std::string AdsManager::InternetStatus() {
  switch (internetStatus) {
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "Wifi";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "Carrier";
    default: return "None";
  }
}

bool AdsManager::IsDebug() { return instance_ && instance_->isDebug; }

void AdsManager::SetIsDebug(bool value) {
  if (instance_) instance_->isDebug = value;
}

float AdsManager::ScreenRatio() {
  // Long side over short side, so rotation does not matter: 1080 x 1920 and 1920 x 1080 both give
  // about 1.78. A zero side gives 1 instead of a division by zero.
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  float shortSide = std::min(w, h);
  return shortSide > 0 ? std::max(w, h) / shortSide : 1.0f;
}

// ---- logging -----------------------------------------------------------------------------------------

void AdsManager::Log(const std::string& text) {
  // Log and LogWarning print only in debug, so LogWarning serves as ordinary tracing in this
  // class; LogError and LogException do not depend on the flag.
  if (IsDebug()) Log::Info(text);
}
void AdsManager::LogWarning(const std::string& text) {
  if (IsDebug()) Log::Warning(text);
}
void AdsManager::LogError(const std::string& text) { Log::Error(text); }
void AdsManager::LogException(const std::exception& e) { Log::Exception(e, "[AdsManager]"); }

// ---- instance and lifecycle --------------------------------------------------------------------------

void AdsManager::CheckInstance() {
  EnsureHooked();
  if (instance_) return;
  // Awake of the new object is what sets instance_, hence the second check below, which throws if
  // there was no template or no instance came of it.
  if (Resources::Has("AdsManager")) Resources::Instantiate("AdsManager");
  if (!instance_) {
    const std::string message = "[AdsManager] AdsManager object is missing: add the AdsManager object to the first scene";
    LogError(message);
    throw std::runtime_error(message);
  }
}

void AdsManager::Awake() {
  EnsureHooked();
  try {
    // The first instance keeps the role. A later one destroys its own object and returns before it
    // is marked to survive scene changes or looks up helpers.
    if (instance_ && instance_ != this) {
      LogWarning("[AdsManager] Destroy " + instance_->name());
      GameObject::Destroy(gameObject());
      return;
    }
    instance_ = this;
    GameObject::DontDestroyOnLoad(gameObject());
    // Only empty fields are looked up, so helpers assigned beforehand stay as they are.
    if (!admob) admob = GetComponentInChildren<AdmobHelper>(true);
    if (!iron) iron = GetComponentInChildren<IronHelper>(true);
    if (!max) max = GetComponentInChildren<MaxHelper>(true);
  } catch (const std::exception& e) {
    LogError(std::string("[AdsManager] Exception: ") + e.what());
  }
}

void AdsManager::Start() {
  // A duplicate waiting for its destruction must not subscribe to DebugMode or count as started.
  if (instance_ != this) return;
  internetStatus = Application::internetReachability();
  debugToken_ = DebugMode::OnChanged.Add([](bool on) { SetIsDebug(on); });
  // The subscription brings later changes only, so the current state has to be read once as well.
  isDebug = DebugMode::IsOn();
  started_ = true;
}

void AdsManager::OnDestroy() {
  // The handler is removed by its token, and instance_ is cleared only by the object that holds
  // it, so the end of a duplicate leaves the live instance in place.
  if (debugToken_) DebugMode::OnChanged.Remove(debugToken_);
  debugToken_ = 0;
  if (instance_ == this) instance_ = nullptr;
}

// The AdMob network's foreground notice: back from the background, the app-open ad may show.
void AdsManager::OnApplicationPause(bool paused) {
  // Only the return to the foreground counts, and started_ keeps out a resume notice that arrives
  // before Start has run.
  if (instance_ != this || !started_ || paused) return;
  StartCoroutine(IEShowAdOpen());
}

void AdsManager::ResetStatics() {
  interToReward = false;
  TestForceBackup = false;
  IsInit = false;
  // Backdated by ten minutes so that the first ad does not wait out a full interval: a threshold
  // of 15 s is compared with an elapsed 600 s and passes.
  lastTimeShowAd = Now() - 600;
  isTimeToShowAds = true;
  isTimeToShowAdOpen = true;
  TotalInterSuccess = TotalRewardSuccess = TotalSuccess = 0;
  LastAdEvent = AdEvent::None;
  LastAdType = AdType::Inter;
  LastMediation = AdMediation::NONE;
  IsShowBannerRequest = IsShowMrecRequest = false;
  lastMrecPos = BannerPos::None;
  lastOffsetPosition = {0, 0};
  internetStatus = NetworkReachability::NotReachable;
  AdsBannerAreaList.clear();
  // Listeners are dropped too, so whoever needs status changes must subscribe again after a reset.
  OnStateChanged.Clear();
  ad_network.clear();
  revenue = 0;
  ad_unit_name.clear();
  ad_format.clear();
  country.clear();
  lifetime_revenue = 0;
  currency = "USD";
  networkType = MediationNetwork::IronSource;
  fallbackConfig_.reset();
  fallbackUser_.reset();
  lastShowRequestAt = 0;
}

void AdsManager::RegisterTemplate() {
  EnsureHooked();
  Resources::Register("AdsManager", [] {
    GameObject* go = GameObject::Create("AdsManager");
    // The helpers are added before the manager, so its Awake can find them whenever it runs; the
    // links set further down spare later look-ups.
    auto* admob = go->AddComponent<AdmobHelper>();
    auto* iron = go->AddComponent<IronHelper>();
    auto* max = go->AddComponent<MaxHelper>();
    admob->mRec = go->AddComponent<AdmobMrec>();
    admob->appOpen = go->AddComponent<AdmobAppOpen>();
    auto* manager = go->AddComponent<AdsManager>();
    manager->admob = admob;
    manager->iron = iron;
    manager->max = max;
    return go;
  });
}

// ---- queue helpers -------------------------------------------------------------------------------

// Without a dispatcher the work is dropped with an error; `runIfNoQueue` work (the pause and
// resume of the game, which must never be lost) then runs at once when called on the main thread.
void AdsManager::Post(std::function<void()> action, bool runIfNoQueue) {
  if (Engine::tearingDown() && !MainThreadDispatcher::IsExist()) return;  // the game is closing
  try {
    // The queue gets a copy rather than the moved action, because the catch block may still have
    // to run it.
    MainThreadDispatcher::Enqueue(action);
  } catch (const std::exception& e) {
    LogError(std::string("[AdsManager] Exception: ") + e.what());
    // PauseApp is the caller that asks for this. Other threads are turned away, since the work
    // touches engine state that belongs to the main thread.
    if (runIfNoQueue && std::this_thread::get_id() == mainThread) {
      try {
        action();
      } catch (const std::exception& inner) {
        LogException(inner);
      }
    }
  }
}

void AdsManager::PostRoutine(Component* owner, std::function<Routine()> make) {
  if (!owner) return;
  // The token is taken now and tested when the queue runs, because the owner may be destroyed in
  // between and the raw pointer would then dangle. The routine is made only after that test.
  std::weak_ptr<char> life = owner->LifeToken();
  Post([owner, life, make = std::move(make)] {
    if (life.expired()) return;
    owner->StartCoroutine(make());
  });
}

void AdsManager::PostAdmobInit(std::function<void(AdmobHelper&)> then) {
  AdmobHelper* admob = ADMOB();
  if (!admob) {
    LogError("[AdsManager] AdmobHelper NULL --> NOT INIT");
    return;
  }
  // Two guards are needed: PostRoutine covers the wait in the queue, and the Ref covers the time
  // the initialisation itself takes. The continuation runs only if initialisation reported
  // success. The final false tells DOInit not to load ads by itself, which leaves the choice of
  // slot to the continuation.
  Ref<AdmobHelper> ref(admob);
  PostRoutine(admob, [ref, then] {
    return ref->DOInit(
        [ref, then](bool done) {
          if (done && ref && then) then(*ref.get());
        },
        false);
  });
}

void AdsManager::PostConsentThenAdmobInit(std::function<void(AdmobHelper&)> then) {
  AdmobHelper* admob = ADMOB();
  if (!admob) {
    LogError("[AdsManager] AdmobHelper NULL --> NOT INIT");
    return;
  }
  Ref<AdmobHelper> ref(admob);
  PostRoutine(admob, [ref, then] {
    // The network start is handed to the consent step as a continuation instead of being run after
    // it, so the consent step decides whether it happens. If the helper has gone by then, an empty
    // Routine ends the chain.
    AdsConsent::Continuation next = [ref, then]() -> Routine {
      if (!ref) return Routine();
      return ref->DOInit(
          [ref, then](bool done) {
            if (done && ref && then) then(*ref.get());
          },
          false);
    };
    return AdsConsent::DOGatherConsent(std::move(next), true);
  });
}

// Gives the caller every answer, and closes a request that ended without its ad object
// reporting a status (a placeholder's failure, a slot already at its failure status): the
// recorded ShowRequest would otherwise hold the gates shut.
AdResult AdsManager::Track(AdType requestType, AdResult onSuccess) {
  return [requestType, onSuccess = std::move(onSuccess)](AdEvent event, AdType type) {
    if (EndsRequest(event)) {
      // SetStatus records the ShowRequest through the queue, so this correction is queued behind
      // it; written directly, it could come first and be overwritten.
      Post([requestType, event] {
        // Only a request still waiting is closed. If the ad object has reported a status of its
        // own, or another ad type has taken over, the record is left alone.
        if (LastAdEvent == AdEvent::ShowRequest && LastAdType == requestType) LastAdEvent = event;
      });
    }
    if (onSuccess) onSuccess(event, type);
  };
}

void AdsManager::LogFallback(AdType adType, const std::string& suffix, const std::string& placement,
                             const std::string& item, AdMediation shown) {
  // The event name joins the ad type and the fallback path, and the platform parameter names the
  // network that takes over. Unlike the AdEvent form of LogEvent, the name is not lower-cased.
  LogEvent(adType, "ad_" + ToString(adType) + suffix, ParamsBase(adType, placement, item, shown, "none"));
}

// ---- initialisation --------------------------------------------------------------------------------

void AdsManager::Init(bool initBanner) {
  // Returns once the coroutine has been started, not when the networks are ready. Both show calls
  // come through here each time; after IsInit is set, DOInit ends at once.
  CheckInstance();
  instance_->StartCoroutine(instance_->DOInit(initBanner));
}

Routine AdsManager::DOInit(bool initBanner) {
  CheckInstance();
  if (IsInit) co_return;
  // A copy, since the routine is suspended inside the loop and a change to the settings list
  // meanwhile would invalidate the iteration.
  std::vector<AdMediation> networks = AdsNetwork();
  for (AdMediation network : networks) {
    switch (network) {
      case AdMediation::IRON:
        Log(kTag + "Init " + "IRON");
        if (IronHelper* iron = IRON()) iron->Init(IsDebug());
        // Waits in real time, so the gap between networks passes even while the game's time scale
        // is 0.
        co_await WaitForSecondsRealtime(0.25);
        break;
      case AdMediation::MAX:
        Log(kTag + "Init " + "MAX");
        if (MaxHelper* max = MAXH()) max->Init(IsDebug());
        co_await WaitForSecondsRealtime(0.25);
        break;
      case AdMediation::ADMOB: {
        Log(kTag + "Init " + "ADMOB");
        AdmobHelper* admob = ADMOB();
        if (!admob) {
          LogError("[AdsManager] AdmobHelper NULL --> NOT INIT");
          // Leaves the switch only; the remaining networks are still started.
          break;
        }
        // ADMOB loads its ads at start-up only as the first network in the list. As a backup it
        // starts without loading, and its slots are initialised later through PostAdmobInit, when
        // a show or a load on another network comes up empty.
        bool autoLoad = DefaultMediation() == AdMediation::ADMOB;
        // Made before it is awaited: no temporary lives inside the co_await expression.
        Routine init = admob->DOInit(
            [autoLoad](bool done) {
              Log::Info(std::string("AdmobHelper Init ") + FLAG(done) + (autoLoad ? " --> AUTO LOAD" : " --> DON'T LOAD"));
            },
            autoLoad);
        co_await std::move(init);
        co_await WaitForSecondsRealtime(0.25);
        break;
      }
      default:
        LogError(kTag + "Init " + ToString(network) + " NOT SUPPORT");
        break;
    }
  }
  // The banner area is updated before the banner is requested, and IsInit comes last, so it is
  // true only after the whole sequence has run.
  co_await AdvertyHelper::DOInit();
  co_await UpdateBannerArea();
  if (initBanner) InitBanner();
  IsInit = true;
}

Routine AdsManager::UpdateBannerArea() {
  if (updateBannerArea) co_await updateBannerArea();
}

// ---- timing gates ------------------------------------------------------------------------------------

bool AdsManager::FullScreenInProgress() {
  // With showRequestSeconds at 30, a request recorded at 100 s still blocks at 129 s and stops
  // blocking at 130 s. The other in-progress events have no time limit here.
  if (!IsFullScreen(LastAdType) || !InProgressEvent(LastAdEvent)) return false;
  // A request whose ad object never reported anything does not hold the gates for ever.
  if (LastAdEvent == AdEvent::ShowRequest && Now() - lastShowRequestAt >= AdsTimeouts::showRequestSeconds)
    return false;
  return true;
}

bool AdsManager::TimeGate(bool& stored, float threshold, const char* head) {
  // Without data the last answer is kept. Otherwise the gate starts shut and opens only if no
  // full-screen ad is in progress and enough whole seconds have passed: with a threshold of 15, an
  // elapsed 14.9 s is floored to 14 and fails, while 15.0 s passes.
  if (!userData() || !gameConfig()) return stored;
  stored = false;
  double elapsed = Now() - lastTimeShowAd;
  if (!FullScreenInProgress()) stored = threshold <= std::floor(elapsed);
  LogWarning(std::string(head) + Flag(stored) + " - totalTimePlay: " + fmt::format("{:.1f}", elapsed) +
             " - timePlayToShowAds: " + fmt::format("{}", threshold) + " is " + ToString(LastAdType) + " is " +
             ToString(LastAdEvent) + " --> return " + FLAG(stored));
  return stored;
}

bool AdsManager::IsTimeToShowAds() {
  GameConfig* config = gameConfig();
  UserData* user = userData();
  if (!config || !user) return isTimeToShowAds;
  // The adjustment follows the user's ad total up to two and then stays put. With a base of 30 s
  // and a step of -5 s, a total of 0 gives 30, 1 gives 25, and 2 or more give 20.
  float total = std::min(static_cast<float>(user->adTotal()), 2.0f);
  float threshold = config->timePlayToShowAd() + config->timePlayToShowAdReduce() * total;
  return TimeGate(isTimeToShowAds, threshold, "[AdsManager] ----------------> timePlayToShowAds: ");
}

bool AdsManager::IsTimeToShowAdOpen() {
  GameConfig* config = gameConfig();
  // Shares lastTimeShowAd with the interstitial gate, so a finished interstitial delays the
  // app-open ad too, but has its own threshold without the adjustment by ad total.
  if (!config || !userData()) return isTimeToShowAdOpen;
  return TimeGate(isTimeToShowAdOpen, config->timePlayToShowOpenAd(),
                  "[AdsManager] ----------------> isTimeToShowAdOpen:  ");
}

// ---- interstitial --------------------------------------------------------------------------------

void AdsManager::ShowInterstitial(AdResult onSuccess, std::string placementName, std::string itemName,
                                  bool forceToShow) {
  try {
    CheckInstance();
    // Starts initialisation if it has not finished but does not wait for it; the readiness checks
    // below work with whatever is loaded now.
    Init(true);
    GameConfig* config = gameConfig();
    UserData* user = userData();
    // Copied on each call so that both network paths below follow the current config value.
    interToReward = config->forceInterToReward;

    IronHelper* iron = IRON();
    MaxHelper* max = MAXH();
    AdmobHelper* admob = ADMOB();
    LogWarning(fmt::format(
        "[AdsManager] ShowInterstitial IRON {0} MAX {1} ADMOB {2} ADMOB InterReward {3} LastAdEvent {4} Placement {5} "
        "Item {6}",
        Flag(iron && iron->InterIsReady()), Flag(max && max->InterIsReady()), Flag(admob && admob->InterIsReady()),
        Flag(admob && admob->RewardInterIsReady()), ToString(LastAdEvent), placementName, itemName));

    // Forcing passes over the level check and the time gate, but not over the ratio rule further
    // down. Reaching adShowFromLevel exactly is enough: 3 of 3 passes, 2 of 3 is answered with
    // ShowNotTime.
    if (!forceToShow) {
      if (user->totalComplete < config->adShowFromLevel()) {
        LogWarning(fmt::format(
            "[AdsManager] ----------------> totalComplete/adShowFromLevel {}/{} --> return FALSE --> Please make sure "
            "UserData.totalComplete >= GameConfig.adShowFromLevel",
            user->totalComplete, config->adShowFromLevel()));
        if (onSuccess) onSuccess(AdEvent::ShowNotTime, AdType::Inter);
        return;
      }
      if (!IsTimeToShowAds()) {
        if (onSuccess) onSuccess(AdEvent::ShowNotTime, AdType::Inter);
        return;
      }
    }

    float ratio = SettingsAds().ratioInterPerReward;
    if (ratio > 0) {
      // With a ratio of 2 and no rewards yet, one interstitial gives 1.001 and the call stays an
      // interstitial; two give 2.001 and it turns into a rewarded ad. After that reward 2.001 / 2
      // is about 1, so interstitials return until four have succeeded. Adding 1 to the rewards
      // avoids a division by zero.
      double quotient = (static_cast<double>(TotalInterSuccess) + 0.001) / (static_cast<double>(TotalRewardSuccess) + 1);
      if (quotient >= ratio) {
        Log(fmt::format("[AdsManager] ShowInterstitial RatioInterPerReward {0}/{1}", quotient, ratio));
        // The rewarded path makes its own checks and records its own request, so this branch must
        // leave before a ShowRequest is recorded for an interstitial. Its refusals reach the
        // caller typed as Reward.
        ShowVideoReward(std::move(onSuccess), placementName, itemName);
        return;
      }
    }

    AdMediation primary = DefaultMediation();
    SetStatus(AdType::Inter, AdEvent::ShowRequest, placementName, itemName, primary, "");
    // Stamped here as well as in SetStatusOnMain, which runs only when the queue does, so the age
    // of this request is not measured from an older stamp.
    lastShowRequestAt = Now();
    placementName = OrDefault(placementName);
    itemName = OrDefault(itemName);
    // The paths below must answer through tracked and not the caller's own callback, so that a
    // failure also closes the recorded request.
    AdResult tracked = Track(AdType::Inter, std::move(onSuccess));

    if (primary == AdMediation::IRON || primary == AdMediation::MAX) {
      ShowInterstitialIronMax(primary, tracked, placementName, itemName);
    } else if (primary == AdMediation::ADMOB) {
      ShowInterstitialAdmob(tracked, placementName, itemName);
    } else {
      LogError("[AdsManager] ShowInterstitial Show --> NOT AVAIABLE ------------------------------");
      if (tracked) tracked(AdEvent::ShowNotAvailable, AdType::Inter);
      SetStatus(AdType::Inter, AdEvent::ShowNotAvailable, placementName, itemName, primary, "");
    }
  } catch (const std::exception& e) {
    LogException(e);
    if (onSuccess) onSuccess(AdEvent::ShowFailed, AdType::Inter);
  }
}

// Serves either network as primary, with the other one as first backup. The order is primary,
// other, ADMOB interstitial, ADMOB rewarded interstitial, then the primary's rewarded slot if
// interToReward is set; the first ready slot wins. If none is ready, the primary is asked anyway
// and an ADMOB slot may be initialised for a later call.
void AdsManager::ShowInterstitialIronMax(AdMediation primary, const AdResult& onSuccess, const std::string& placement,
                                         const std::string& item) {
  const bool isIron = primary == AdMediation::IRON;
  const std::string P = isIron ? "IRON" : "MAX";
  IronHelper* iron = IRON();
  MaxHelper* max = MAXH();
  AdmobHelper* admob = ADMOB();
  const bool primaryReady = isIron ? (iron && iron->InterIsReady()) : (max && max->InterIsReady());
  const AdMediation other = isIron ? AdMediation::MAX : AdMediation::IRON;
  // A true ready flag also proves that the helper's pointer is not null, which is why the branches
  // below use that pointer without another check.
  const bool otherReady = isIron ? (max && max->InterIsReady()) : (iron && iron->InterIsReady());
  const bool admobListed = IsListed(AdMediation::ADMOB);
  GameConfig* config = gameConfig();

  auto primaryShow = [&] {
    if (isIron) {
      if (iron) iron->ShowInterstitial(onSuccess, placement, item);
      else if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Inter);
    } else {
      if (max) max->ShowInterstitial(onSuccess, placement, item);
      else if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Inter);
    }
  };

  // TestForceBackup passes over a ready primary so that the backup branches can be tried out.
  if (primaryReady && !TestForceBackup) {
    Log(kTag + "ShowInterstitial " + P + " Show");
    primaryShow();
    return;
  }
  // Being ready is not enough: the template adds all the helpers, listed or not, so the settings
  // list decides whether a network may stand in.
  if (IsListed(other) && otherReady) {
    LogWarning(kTag + "ShowInterstitial " + P + " --> " + (isIron ? "MAX" : "IRON") + " Show");
    LogFallback(AdType::Inter, isIron ? "_iron_max" : "_max_iron", placement, item, other);
    if (isIron) max->ShowInterstitial(onSuccess, placement, item);
    else iron->ShowInterstitial(onSuccess, placement, item);
    return;
  }
  if (admobListed && admob && admob->InterIsReady()) {
    LogWarning(kTag + "ShowInterstitial " + P + (isIron ? " --> ADMOB Show Inter" : " --> ADMOB Show"));
    LogFallback(AdType::Inter, isIron ? "_iron_admob_inter" : "_max_admob_reward", placement, item,
                AdMediation::ADMOB);
    admob->ShowInterstitial(onSuccess, placement, item);
    return;
  }
  if (admobListed && admob && admob->RewardInterIsReady()) {
    LogWarning(kTag + "ShowInterstitial " + P + (isIron ? " --> ADMOB Show Reward Inter" : " --> ADMOB Show"));
    LogFallback(AdType::Inter, isIron ? "_iron_admob_reward_inter" : "_max_admob_reward_inter", placement, item,
                AdMediation::ADMOB);
    admob->ShowRewardedInterstitial(onSuccess, placement, item);
    return;
  }
  const bool primaryRewardReady = isIron ? (iron && iron->RewardIsReady()) : (max && max->RewardIsReady());
  // The last resort among loaded ads: an interstitial request is then met by a rewarded ad, and
  // the fallback event carries the reward type in its name.
  if (interToReward && primaryRewardReady) {
    LogWarning(kTag + "ShowInterstitial " + P + " --> " + P + " Reward");
    LogFallback(AdType::Inter, "_" + ToString(AdType::Reward), placement, item, primary);
    if (isIron) iron->ShowVideoRewarded(onSuccess, placement, item);
    else max->ShowVideoRewarded(onSuccess, placement, item);
    return;
  }

  LogWarning(kTag + "ShowInterstitial " + P + " --> NOT AVAIABLE --> Try init AdUseBackup");
  // Nothing is ready, but the request is still passed to the primary so that the caller can get an
  // answer from it; a missing helper is answered with ShowNotAvailable.
  primaryShow();

  // Read after the call above, since that call may itself change the status. While the primary is
  // loading, no backup is started.
  AdEvent primaryStatus = isIron ? (iron ? iron->StatusInter() : AdEvent::None) : (max ? max->StatusInter() : AdEvent::None);
  if (primaryStatus == AdEvent::LoadRequest) {
    LogWarning(kTag + "ShowInterstitial " + P + " Inter --> IS LOADING");
    return;
  }
  if (AdsConsent::CanRequestAds()) {
    // At most one backup is started per call: the return below leaves the rewarded interstitial
    // for a later call, when IsInitInter is already set.
    if (config->adUseBackup && admobListed && admob && !admob->IsInitInter) {
      LogWarning(kTag + "ShowInterstitial " + P + " --> NOT AVAIABLE --> ADMOB Init Inter");
      PostAdmobInit([](AdmobHelper& a) { a.InterInit(); });
      return;
    }
    if (config->adUseBackupRewardInter && admobListed && admob && !admob->IsInitRewardInter) {
      LogWarning(kTag + "ShowInterstitial " + P +
                 (isIron ? " --> NOT AVAIABLE --> ADMOB Init InterReward" : " --> NOT AVAIABLE --> ADMOB Init Reward Inter"));
      PostAdmobInit([](AdmobHelper& a) { a.RewardInterInit(); });
    }
  } else {
    LogWarning(kTag + "ShowInterstitial " + P + " --> ADMOB --> CanRequestAds: FALSE --> RESET");
    // Consent is gathered before ADMOB is started. The banner is started along with the
    // interstitial only if the settings assign it to ADMOB.
    PostConsentThenAdmobInit([](AdmobHelper& a) {
      a.InterInit();
      if (AdsSettings* s = AdsSettings::Instance(); s && s->useBanner == AdMediation::ADMOB) a.BannerInit();
    });
  }
}

// With ADMOB as primary no other network is tried. Its interstitial, its rewarded interstitial
// and, with interToReward, its rewarded slot are asked in turn.
void AdsManager::ShowInterstitialAdmob(const AdResult& onSuccess, const std::string& placement,
                                       const std::string& item) {
  AdmobHelper* admob = ADMOB();
  if (!admob) {
    LogError("[AdsManager] AdmobHelper NULL --> NOT AVAIABLE");
    if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Inter);
    return;
  }
  if (admob->InterIsReady()) {
    LogWarning("[AdsManager] ShowInterstitial ADMOB show");
    admob->ShowInterstitial(onSuccess, placement, item);
    return;
  }
  if (admob->RewardInterIsReady()) {
    LogWarning("[AdsManager] ShowInterstitial ADMOB --> ADMOB Show");
    LogFallback(AdType::Inter, "_admob_reward_inter", placement, item, AdMediation::ADMOB);
    admob->ShowRewardedInterstitial(onSuccess, placement, item);
    return;
  }
  if (interToReward && admob->RewardIsReady()) {
    LogWarning("[AdsManager] ShowInterstitial ADMOB Inter --> ADMOB Reward");
    LogFallback(AdType::Inter, "_" + ToString(AdType::Reward), placement, item, DefaultMediation());
    admob->ShowVideoRewarded(onSuccess, placement, item);
    return;
  }
  if (AdsConsent::CanRequestAds()) {
    // One slot is initialised per call: the interstitial first, and the rewarded interstitial on a
    // later call if the config allows it.
    if (!admob->IsInitInter) {
      LogWarning("[AdsManager] ShowInterstitial ADMOB --> NOT AVAIABLE --> ADMOB Init Inter");
      PostAdmobInit([](AdmobHelper& a) { a.InterInit(); });
    } else if (gameConfig()->adUseBackupRewardInter && !admob->IsInitRewardInter) {
      LogWarning("[AdsManager] ShowInterstitial ADMOB --> NOT AVAIABLE --> ADMOB Init Reward Inter");
      PostAdmobInit([](AdmobHelper& a) { a.RewardInterInit(); });
    }
  } else {
    LogWarning("[AdsManager] ShowInterstitial ADMOB --> CanRequestAds: FALSE --> RESET");
    PostConsentThenAdmobInit([](AdmobHelper& a) {
      a.InterInit();
      if (AdsSettings* s = AdsSettings::Instance(); s && s->useBanner == AdMediation::ADMOB) a.BannerInit();
    });
  }
  LogWarning("[AdsManager] ShowInterstitial ADMOB Inter --> NOT AVAIABLE --> Try call show again");
  // The initialisation above goes through the queue, so this call cannot count on it having run.
  // It passes the tracked callback to the interstitial slot so that the request is not left
  // without an addressee.
  admob->ShowInterstitial(onSuccess, placement, item);
}

// ---- rewarded ----------------------------------------------------------------------------------------

void AdsManager::ShowVideoReward(AdResult onSuccess, std::string placementName, std::string itemName) {
  try {
    // Unlike ShowInterstitial, a missing instance is answered with ShowNotAvailable instead of
    // being created, and no level or time gate applies to rewarded ads.
    if (!instance_) {
      LogError("[AdsManager] AdsManager object is missing: add the AdsManager object to the first scene");
      if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
      return;
    }
    Init(true);
    // A call made during a live request, or while a rewarded ad is on screen, gets ShowNotTime and
    // leaves the running one untouched. A request past the age limit in FullScreenInProgress no
    // longer counts, so a lost answer does not block rewards for good.
    bool showRequestLive = LastAdEvent == AdEvent::ShowRequest && FullScreenInProgress();
    if (showRequestLive || (LastAdEvent == AdEvent::Show &&
                            (LastAdType == AdType::Reward || LastAdType == AdType::RewardInter))) {
      LogWarning("[AdsManager] ShowVideoReward - is ShowRequest --> RETURN");
      if (onSuccess) onSuccess(AdEvent::ShowNotTime, AdType::Reward);
      return;
    }
    IronHelper* iron = IRON();
    MaxHelper* max = MAXH();
    AdmobHelper* admob = ADMOB();
    LogWarning(fmt::format(
        "[AdsManager] ShowVideoReward IRON {0} MAX {1} ADMOB Reward {2} ADMOB InterReward {3} LastAdEvent {4} "
        "Placement {5} Item {6}",
        Flag(iron && iron->RewardIsReady()), Flag(max && max->RewardIsReady()), Flag(admob && admob->RewardIsReady()),
        Flag(admob && admob->RewardInterIsReady()), ToString(LastAdEvent), placementName, itemName));

    AdMediation primary = DefaultMediation();
    SetStatus(AdType::Reward, AdEvent::ShowRequest, placementName, itemName, primary, "");
    lastShowRequestAt = Now();
    placementName = OrDefault(placementName);
    itemName = OrDefault(itemName);
    AdResult tracked = Track(AdType::Reward, std::move(onSuccess));

    if (primary == AdMediation::IRON || primary == AdMediation::MAX) {
      ShowVideoRewardIronMax(primary, tracked, placementName, itemName);
    } else if (primary == AdMediation::ADMOB) {
      ShowVideoRewardAdmob(tracked, placementName, itemName);
    } else {
      LogError("[AdsManager] ShowVideoReward --> NOT AVAIABLE ------------------------------");
      SetStatus(AdType::Reward, AdEvent::ShowNotAvailable, placementName, itemName, primary, "");
      if (tracked) tracked(AdEvent::ShowNotAvailable, AdType::Reward);
    }
  } catch (const std::exception& e) {
    LogException(e);
    if (onSuccess) onSuccess(AdEvent::Exception, AdType::Reward);
  }
}

// Follows the order of ShowInterstitialIronMax with two differences: no other slot of the primary
// is tried, and a primary that is still loading does not hold back the initialisation of a backup.
void AdsManager::ShowVideoRewardIronMax(AdMediation primary, const AdResult& onSuccess, const std::string& placement,
                                        const std::string& item) {
  const bool isIron = primary == AdMediation::IRON;
  const std::string P = isIron ? "IRON" : "MAX";
  IronHelper* iron = IRON();
  MaxHelper* max = MAXH();
  AdmobHelper* admob = ADMOB();
  const bool primaryReady = isIron ? (iron && iron->RewardIsReady()) : (max && max->RewardIsReady());
  const AdMediation other = isIron ? AdMediation::MAX : AdMediation::IRON;
  const bool otherReady = isIron ? (max && max->RewardIsReady()) : (iron && iron->RewardIsReady());
  const bool admobListed = IsListed(AdMediation::ADMOB);
  GameConfig* config = gameConfig();

  auto primaryShow = [&] {
    if (isIron) {
      if (iron) iron->ShowVideoRewarded(onSuccess, placement, item);
      else if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
    } else {
      if (max) max->ShowVideoRewarded(onSuccess, placement, item);
      else if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
    }
  };

  if (primaryReady && !TestForceBackup) {
    primaryShow();
    return;
  }
  if (IsListed(other) && otherReady) {
    LogWarning(kTag + "ShowVideoReward " + P + " --> " + (isIron ? "MAX" : "IRON"));
    LogFallback(AdType::Reward, isIron ? "_iron_max" : "_max_iron", placement, item, other);
    if (isIron) max->ShowVideoRewarded(onSuccess, placement, item);
    else iron->ShowVideoRewarded(onSuccess, placement, item);
    return;
  }
  if (admobListed && admob && admob->RewardIsReady()) {
    LogWarning(kTag + "ShowVideoReward " + P + " --> ADMOB");
    LogFallback(AdType::Reward, isIron ? "_iron_admob_reward" : "_max_admob_reward", placement, item,
                AdMediation::ADMOB);
    admob->ShowVideoRewarded(onSuccess, placement, item);
    return;
  }
  if (admobListed && admob && admob->RewardInterIsReady()) {
    LogWarning(kTag + "ShowVideoReward " + P + (isIron ? " --> ADMOB" : " --> ADMOB RewardInter"));
    LogFallback(AdType::Reward, isIron ? "_iron_admob_reward_inter" : "_max_admob_reward_inter", placement, item,
                AdMediation::ADMOB);
    admob->ShowRewardedInterstitial(onSuccess, placement, item);
    return;
  }

  LogWarning(kTag + "ShowVideoReward " + P +
             (isIron ? " --> NOT AVAIABLE --> Try init AdUseBackup" : " Inter --> NOT AVAIABLE --> Try init AdUseBackup"));
  // This call is the one that can answer the caller. The steps after it only prepare ADMOB for a
  // later request.
  primaryShow();

  if (AdsConsent::CanRequestAds()) {
    // The rewarded slot comes first and ends the call; the rewarded interstitial gets its turn
    // once IsInitReward is set or adUseBackup is off.
    if (config->adUseBackup && admobListed && admob && !admob->IsInitReward) {
      LogWarning(kTag + "ShowVideoReward " + P + " --> NOT AVAIABLE --> ADMOB Init Reward");
      PostAdmobInit([](AdmobHelper& a) { a.RewardInit(); });
      return;
    }
    if (config->adUseBackupRewardInter && admobListed && admob && !admob->IsInitRewardInter) {
      LogWarning(kTag + "ShowVideoReward " + P + " --> NOT AVAIABLE --> ADMOB Init Reward Inter");
      PostAdmobInit([](AdmobHelper& a) { a.RewardInterInit(); });
    }
  } else {
    LogWarning(kTag + "ShowVideoReward " + P + " --> ADMOB --> CanRequestAds: FALSE --> RESET");
    PostConsentThenAdmobInit([](AdmobHelper& a) {
      a.RewardInit();
      if (AdsSettings* s = AdsSettings::Instance(); s && s->useBanner == AdMediation::ADMOB) a.BannerInit();
    });
  }
}

// Tries the rewarded slot, then the rewarded interstitial. If neither is ready, at most one
// preparation step is queued, and the rewarded slot is still called at the end with the caller's
// callback.
void AdsManager::ShowVideoRewardAdmob(const AdResult& onSuccess, const std::string& placement,
                                      const std::string& item) {
  AdmobHelper* admob = ADMOB();
  if (!admob) {
    LogError("[AdsManager] AdmobHelper NULL --> NOT AVAIABLE");
    if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
    return;
  }
  if (admob->RewardIsReady()) {
    LogWarning("[AdsManager] ShowVideoReward ADMOB Show");
    admob->ShowVideoRewarded(onSuccess, placement, item);
    return;
  }
  if (admob->RewardInterIsReady()) {
    LogWarning("[AdsManager] ShowVideoReward ADMOB --> ADMOB RewardInter");
    LogFallback(AdType::Reward, "_iron_admob_reward_inter", placement, item, AdMediation::ADMOB);
    admob->ShowRewardedInterstitial(onSuccess, placement, item);
    return;
  }
  // Consent is tested first because the other two branches start ADMOB work that needs it.
  if (!AdsConsent::CanRequestAds()) {
    LogWarning("[AdsManager] ShowVideoReward ADMOB --> CanRequestAds: FALSE --> RESET");
    PostConsentThenAdmobInit([](AdmobHelper& a) {
      a.RewardInit();
      if (AdsSettings* s = AdsSettings::Instance(); s && s->useBanner == AdMediation::ADMOB) a.BannerInit();
    });
  } else if (!admob->IsInitReward) {
    LogWarning("[AdsManager] ShowVideoReward ADMOB --> NOT AVAIABLE --> ADMOB Init Reward");
    PostAdmobInit([](AdmobHelper& a) { a.RewardInit(); });
  } else if (gameConfig()->adUseBackupRewardInter && !admob->IsInitRewardInter) {
    LogWarning("[AdsManager] ShowVideoReward ADMOB --> NOT AVAIABLE --> ADMOB Init Reward Inter");
    PostAdmobInit([](AdmobHelper& a) { a.RewardInterInit(); });
  }
  LogWarning("[AdsManager] ShowVideoReward ADMOB --> NOT AVAIABLE --> Try call show again");
  admob->ShowVideoRewarded(onSuccess, placement, item);
}

// ---- banner and rectangle ----------------------------------------------------------------------------

namespace {
// Runs a banner or rectangle operation; without an instance it only makes sure one exists.
template <typename F>
void WithInstance(F&& op) {
  // Exceptions from a missing manager object or missing settings end here as log entries, so the
  // banner calls do not throw them into game code.
  try {
    if (!AdsManager::instance()) {
      AdsManager::CheckInstance();
      return;
    }
    op();
  } catch (const std::exception& e) {
    AdsManager::LogException(e);
  }
}
}  // namespace

// Null stands alike for missing settings, a choice without a network and an absent helper; callers
// treat each case as nothing to do.
IAdsBase* AdsManager::BannerNetwork() {
  AdsSettings* s = AdsSettings::Instance();
  if (!s) return nullptr;
  switch (s->useBanner) {
    case AdMediation::IRON: return IRON();
    case AdMediation::MAX: return MAXH();
    case AdMediation::ADMOB: return ADMOB();
    default: return nullptr;
  }
}

void AdsManager::InitBanner() {
  WithInstance([] {
    // Records that a banner is wanted even when no network can serve it; IEShowAdOpen reads the
    // flag to decide whether to bring the banner back.
    IsShowBannerRequest = true;
    if (IAdsBase* network = BannerNetwork()) network->BannerInit();
  });
}

void AdsManager::ShowBanner() {
  WithInstance([] {
    IsShowBannerRequest = true;
    if (IAdsBase* network = BannerNetwork()) network->BannerShow();
  });
}

void AdsManager::HideBanner() {
  WithInstance([] {
    // Code that hides the banner just for a while must save this flag first, because it is cleared
    // here.
    IsShowBannerRequest = false;
    if (IAdsBase* network = BannerNetwork()) network->BannerHide();
  });
}

void AdsManager::DestroyBanner() {
  WithInstance([] {
    if (IAdsBase* network = BannerNetwork()) network->BannerDestroy();
  });
}

void AdsManager::ShowMrec(BannerPos position, glm::ivec2 offsetPosition) {
  WithInstance([&] {
    IsShowMrecRequest = true;
    // Kept so that RestoreBannerAndMrec can repeat the call with the same place after an app-open
    // ad.
    lastMrecPos = position;
    lastOffsetPosition = offsetPosition;
    // MAX alone is singled out; any other value of useMRec goes to ADMOB. The MAX call takes no
    // position argument.
    if (SettingsAds().useMRec == AdMediation::MAX) {
      if (MaxHelper* max = MAXH()) max->MrecShow();
    } else if (AdmobHelper* admob = ADMOB()) {
      admob->MrecShow(position, offsetPosition, "default", "default");
    }
  });
}

void AdsManager::HideMrec() {
  WithInstance([] {
    // Only the flag is cleared. The last position and offset stay, so a later restore still knows
    // the place.
    IsShowMrecRequest = false;
    if (SettingsAds().useMRec == AdMediation::MAX) {
      if (MaxHelper* max = MAXH()) max->MrecHide();
    } else if (AdmobHelper* admob = ADMOB()) {
      admob->MrecHide();
    }
  });
}

// ---- status bookkeeping ------------------------------------------------------------------------------

void AdsManager::SetStatus(AdType adType, AdEvent adEvent, std::string placementName, std::string itemName,
                           AdMediation mediation, std::string adUnitId) {
  if (!instance_) return;
  // Everything is captured by value, since a network callback may come from another thread and its
  // strings may be gone when the queue runs.
  Post([=] { SetStatusOnMain(adType, adEvent, placementName, itemName, mediation, adUnitId); });
}

void AdsManager::SetStatusOnMain(AdType adType, AdEvent adEvent, const std::string& placementName,
                                 const std::string& itemName, AdMediation mediation, const std::string& adUnitId) {
  // Checked again because the instance may have been destroyed while the status was queued.
  if (!instance_) return;
  try {
    GameConfig* config = gameConfig();
    UserData* user = userData();
    if (!config || !user) return;
    // Statuses of types that are not full-screen skip this block, so a banner cannot disturb the
    // record that the timing gates read.
    if (IsFullScreen(adType)) {
      LastAdEvent = adEvent;
      LastAdType = adType;
      LastMediation = mediation;
      switch (adEvent) {
        case AdEvent::LoadRequest:
        case AdEvent::ShowRequest:
          internetStatus = Application::internetReachability();
          // Replaces the stamp set by the show call, so the age limit of the request runs from the
          // moment its status is recorded.
          if (adEvent == AdEvent::ShowRequest) lastShowRequestAt = Now();
          break;
        case AdEvent::LoadNotAvaiable: {
          AdmobHelper* admob = ADMOB();
          // A failed load on another network starts the matching ADMOB slot as a backup, at most
          // one per failure. ADMOB's own failures are left out, as it cannot back itself up.
          if (mediation != AdMediation::ADMOB && IsListed(AdMediation::ADMOB) && admob) {
            if (config->adUseBackup && adType == AdType::Inter && !admob->IsInitInter)
              PostAdmobInit([](AdmobHelper& a) { a.InterInit(); });
            else if (config->adUseBackup && adType == AdType::Reward && !admob->IsInitReward)
              PostAdmobInit([](AdmobHelper& a) { a.RewardInit(); });
            else if (config->adUseBackupRewardInter)
              PostAdmobInit([](AdmobHelper& a) { a.RewardInterInit(); });
          }
          break;
        }
        case AdEvent::ShowFailed:
        case AdEvent::ShowNotAvailable:
          AdsNotice::ShowNotice("Video not ready, please try again...!", 1.5f);
          break;
        case AdEvent::ShowSuccess:
          if (adType != AdType::AppOpen) AdsNotice::ShowNotice("Thanks for watching video...!", 1.5f);
          // These two totals feed the ratio rule of ShowInterstitial. The type is the one the ad
          // object reports, so a rewarded ad shown for an interstitial request counts as a reward.
          if (adType == AdType::Reward || adType == AdType::RewardInter) {
            ++TotalRewardSuccess;
            user->SetAdRewarded(user->adRewarded() + 1);
          } else {
            ++TotalInterSuccess;
            user->SetAdInterstitial(user->adInterstitial() + 1);
          }
          // Success and Close both stamp the time, so the wait runs from whichever comes last:
          // with success at 100 s, close at 112 s and a threshold of 15 s, the gate opens no
          // earlier than 127 s.
          lastTimeShowAd = Now();
          ++TotalSuccess;
          LogEventTotalAds(adType, placementName, itemName, mediation, adUnitId);
          break;
        case AdEvent::ShowNoInternet:
          AdsNotice::ShowNotice("Please check your internet connection...!", 1.5f);
          break;
        case AdEvent::Close:
          AdsNotice::ShowNotice("Thanks for watching video...!", 1.5f);
          lastTimeShowAd = Now();
          break;
        default:
          break;
      }
      Log("----------" + ToString(mediation) + " " + ToString(adType) + " " + ToString(adEvent) + " " + adUnitId);
    }
    // Outside the full-screen block, so banner changes reach listeners and analytics too. A
    // listener that throws ends the handling of this status, and the two log calls after it are
    // skipped.
    if (!OnStateChanged.Empty()) OnStateChanged.Invoke(adType, adEvent, placementName, itemName);
    LogEvent(adType, adEvent, ParamsBase(adType, placementName, itemName, mediation, adUnitId));
    LogAppsFlyer(adType, adEvent, placementName, itemName);
  } catch (const std::exception& e) {
    LogException(e);
  }
}

// ---- analytics -----------------------------------------------------------------------------------------

AnalyticsParams AdsManager::ParamsBase(AdType adType, const std::string& placementName, const std::string& itemName,
                                       AdMediation mediation, const std::string& adUnitId) {
  try {
    UserData* user = userData();
    // Leads to the catch below, which logs and returns an empty set, so the event itself is still
    // sent, without parameters.
    if (!user) throw std::runtime_error("UserData NULL");
    return {
        {"internet", InternetStatus()},
        {"in_session", std::to_string(TotalSuccess)},
        {"session", std::to_string(user->session())},
        {"ad_interstitial", std::to_string(user->adInterstitial())},
        {"ad_rewarded", std::to_string(user->adRewarded())},
        {"ad_total", std::to_string(user->adTotal())},
        {"ad_platform", ToString(mediation)},
        {"placement", placementName.empty() ? std::string("default") : Lower(placementName)},
        {"item", itemName.empty() ? std::string("default") : Lower(itemName)},
        {"id", adUnitId.empty() ? std::string("empty") : Lower(adUnitId)},
        {"type", ToString(adType)},
    };
  } catch (const std::exception& e) {
    LogException(e);
    LogError("----------" + ToString(mediation) + " " + ToString(adType) + " " + placementName + " " + adUnitId);
    return {};
  }
}

void AdsManager::LogEvent(AdType adType, std::string eventName, std::optional<AnalyticsParams> eventParams) {
  Post([adType, eventName = std::move(eventName), eventParams = std::move(eventParams)] {
    // Default parameters are built when the queued work runs, so they hold the counts of that
    // moment; parameters given by the caller were fixed when the call was made.
    AnalyticsParams params = eventParams ? *eventParams : ParamsBase(adType, "default", "default", AdMediation::NONE, "none");
    FirebaseManager::LogEvent(eventName, params);
  });
}

void AdsManager::LogEvent(AdType adType, AdEvent adEvent, std::optional<AnalyticsParams> eventParams) {
  LogEvent(adType, "ad_" + Lower(ToString(adType)) + "_" + Lower(ToString(adEvent)), std::move(eventParams));
}

std::string AdsManager::MilestoneEvent(std::int64_t adTotal) {
  // 1 gives ad_success_01, 25 gives ad_success_25, and 4 gives an empty string, which the caller
  // takes as no milestone.
  switch (adTotal) {
    case 1: case 2: case 3: case 5: case 10: case 25: case 50: case 99:
      return fmt::format("ad_success_{:02d}", adTotal);
    default:
      return "";
  }
}

void AdsManager::LogEventTotalAds(AdType adType, std::string placementName, std::string itemName,
                                  AdMediation mediation, std::string adUnitId) {
  Post([=] {
    FirebaseManager::LogEvent("ad_success", ParamsBase(adType, placementName, itemName, mediation, adUnitId));
    UserData* user = userData();
    // Read when the queued work runs, after SetStatusOnMain has raised the user's counter for the
    // ad just watched.
    std::string milestone = user ? MilestoneEvent(user->adTotal()) : "";
    if (!milestone.empty())
      FirebaseManager::LogEvent(milestone, ParamsBase(adType, placementName, itemName, mediation, adUnitId));
  });
}

void AdsManager::LogAppsFlyer(AdType adType, AdEvent adEvent, std::string placement, std::string item) {
  Post([=] {
    std::map<std::string, std::string> values{
        {"placement", Lower(placement)}, {"item", Lower(item)}, {"internet", Lower(InternetStatus())}};
    // Both names stay null for a type without its own pair, such as RewardInter; on success such
    // an ad sends only the general event.
    const char* eligible = nullptr;
    const char* displayed = nullptr;
    switch (adType) {
      case AdType::Inter: eligible = "af_inters_ad_eligible"; displayed = "af_inters_displayed"; break;
      case AdType::Reward: eligible = "af_rewarded_ad_eligible"; displayed = "af_rewarded_ad_displayed"; break;
      case AdType::Banner: eligible = "af_banner_ad_eligible"; displayed = "af_banner_ad_displayed"; break;
      case AdType::AppOpen: eligible = "af_appopen_ad_eligible"; displayed = "af_appopen_ad_displayed"; break;
      case AdType::Mrec: eligible = "af_rectanggle_ad_eligible"; displayed = "af_rectanggle_ad_displayed"; break;
      default: break;
    }
    // Show sends the eligible event and ShowSuccess the displayed one, so a show that does not
    // succeed leaves the first without the second.
    if (adEvent == AdEvent::Show && eligible) AttributionService::sendEvent(eligible, values);
    if (adEvent == AdEvent::ShowSuccess) {
      if (displayed) AttributionService::sendEvent(displayed, values);
      AttributionService::sendEvent("ad_" + Lower(ToString(adType)), values);
    }
  });
}

void AdsManager::LogImpressionData(AdMediation mediation, std::optional<AdNetwork::AdValue> data,
                                   std::string adUnitId) {
  Post([mediation, data, adUnitId] {
    try {
      if (!data) LogWarning("LogImpressionData: data NULL");
      // These fields are static and describe the last impression, so they are emptied first;
      // otherwise values of an earlier ad would be reported with this one.
      ad_network.clear();
      ad_unit_name.clear();
      ad_format.clear();
      country.clear();
      revenue = 0;
      lifetime_revenue = 0;
      if (data) {
        // The value arrives in millionths of the currency unit: 2500 becomes 0.0025.
        revenue = static_cast<double>(data->Value) / 1000000.0;
        currency = data->CurrencyCode;
        networkType = MediationNetwork::GoogleAdMob;
        ad_network = "googleadmob";
        Log(fmt::format("LogImpressionData: micros {} revenue {:.6f} currency {} precision {}", data->Value, revenue,
                        data->CurrencyCode, AdNetwork::ToString(data->Precision)));
      }
      const std::string revenueText = fmt::format("{:.6f}", revenue);
      // Missing data leaves ad_network empty and stops here. The bounds also drop zero or negative
      // revenue and a single impression above 1000 currency units, that is, more than
      // 1,000,000,000 micros.
      if (ad_network.empty() || revenue <= 0 || revenue > 1000) {
        LogWarning("LogImpressionData: " + revenueText + " ad_network: " + ad_network);
        return;
      }
      // Only the analytics events depend on this; the attribution call further down is made either
      // way.
      if (FirebaseManager::AnalyticStatus() == FirebaseStatus::Initialized) {
        std::vector<AnalyticsParameter> params{
            {"ad_platform", StringExtend::RegexToId(ToString(mediation))},
            {AnalyticsService::ParameterAdSource, StringExtend::RegexToId(ad_network)},
            {"ad_unit_name", StringExtend::RegexToId(ad_unit_name)},
            {"ad_format", StringExtend::RegexToId(ad_format)},
            {"value", revenue},
            {"currency", currency},
            {"country", country},
            {"lifetime_revenue", lifetime_revenue},
        };
        // ADMOB impressions go out once, under a name chosen by platform; those of other networks
        // go out twice, as the standard event and as paid_ad_impression.
        if (mediation == AdMediation::ADMOB) {
          AnalyticsService::LogEvent(
              Application::platform() == RuntimePlatform::IPhonePlayer ? "ad_impression_ios" : "ad_impression_android",
              params);
        } else {
          AnalyticsService::LogEvent(AnalyticsService::EventAdImpression, params);
          AnalyticsService::LogEvent("paid_ad_impression", params);
        }
      }
      AttributionService::logAdRevenue(ad_network, networkType, revenue, currency,
                                       {{"country", country}, {"ad_unit", ad_unit_name}, {"ad_type", ad_format}});
      Log("--------> ad_impression " + ToString(mediation) + " " + revenueText + " " + currency + " " + ad_network +
          " " + ad_unit_name + " " + ad_format);
    } catch (const std::exception& e) {
      LogException(e);
    }
  });
}

// ---- pause -----------------------------------------------------------------------------------------

void AdsManager::PauseApp(bool pause) {
  Post([pause] { ApplyPause(pause); }, true);
}

void AdsManager::ApplyPause(bool pause) {
  Log(std::string("PauseApp ") + Flag(pause));
  // Fixed values are set and nothing is counted, so one resume undoes several pauses and repeated
  // resumes do no harm. AdsBase relies on this: it sends a resume on load failure, show failure
  // and close, whether or not the game was paused.
  if (pause) {
    AudioListener::SetPause(true);
    Time::SetTimeScale(0);
  } else {
    Time::SetTimeScale(1);
    AudioListener::SetPause(false);
  }
}

// ---- app-open on return to the foreground -------------------------------------------------------

void AdsManager::RestoreBannerAndMrec(bool banner, bool mrec) {
  // ShowBanner and ShowMrec also set their request flags again, which the hide calls had cleared.
  if (banner) ShowBanner();
  if (mrec) ShowMrec(lastMrecPos, lastOffsetPosition);
  LogWarning(std::string("[AdsManager] ShowAdOpen --> ShowBanner: ") + Flag(banner) + " ShowMrec: " + Flag(mrec));
}

Routine AdsManager::IEShowAdOpen() {
  co_await NextFrame();
  GameConfig* config = gameConfig();
  if (!config) co_return;
  // The early exits come before the loading notice is shown, so they have nothing to hide.
  if (!IsTimeToShowAdOpen()) co_return;
  // Used for both the loading notice and the app-open wait; the fallback config's 5 s gives 10 s.
  float timeOut = config->timeToWaitOpenAd() * 2;
  Log(fmt::format("[AdsManager] ShowAdOpen timeToWaitOpenAd: {}", timeOut));
  if (IsTimeToShowAdOpen() && config->timeToWaitOpenAd() > 0) {
    // Taken before the hide calls, which clear both flags; read afterwards they would be false and
    // nothing would be restored.
    bool banner = IsShowBannerRequest, mrec = IsShowMrecRequest;
    HideMrec();
    HideBanner();
    AdsNotice::ShowLoading(AdsNotice::messageDefault, timeOut);
    if (AdmobHelper* admob = ADMOB()) {
      Routine show = admob->DOShowAppOpen([](AdEvent, AdType) {}, "app_open", "default", timeOut);
      co_await std::move(show);
    }
    co_await NextFrame();
    RestoreBannerAndMrec(banner, mrec);
    co_await NextFrame();
  }
  bool interReady = InterIsReady();
  Log(std::string("[AdsManager] DEFAULT ShowAdOpen adUseOpenBackup: ") + Flag(config->adUseOpenBackup) +
      " InterIsReady: " + Flag(interReady));
  // The gate is asked again, so that an app-open ad which has just been recorded as shown or
  // closed shuts out the interstitial. This branch also runs when timeToWaitOpenAd is 0 and the
  // app-open step was passed over.
  if (IsTimeToShowAdOpen() && config->adUseOpenBackup && interReady) {
    bool banner = IsShowBannerRequest, mrec = IsShowMrecRequest;
    HideMrec();
    HideBanner();
    AdsNotice::ShowLoading(AdsNotice::messageDefault, timeOut);
    // Forced, as the app-open gate has already decided the timing; this also skips the level check
    // and the interstitial's own threshold.
    ShowInterstitial([](AdEvent, AdType) {}, "app_open_inter", "default", true);
    co_await NextFrame();
    RestoreBannerAndMrec(banner, mrec);
    co_await NextFrame();
  }
  // Reached whichever of the two branches ran, and also when neither did, so the loading notice
  // does not outlast the routine.
  AdsNotice::HideLoading();
}

// ---- debug switches ------------------------------------------------------------------------------

void AdsManager::TriggerEvent(const std::string& eventName, bool isOn) {
  if (!instance_) return;
  try {
    // The config and settings switches write into the objects in use, so they stay in force until
    // something else changes them. A name that matches nothing is ignored.
    if (eventName == TestForceBackupName) TestForceBackup = isOn;
    else if (eventName == AdUseTestIdName) SettingsAds().useAdmobTestAdUnitId = isOn;
    else if (eventName == AdUseBackupName) gameConfig()->adUseBackup = isOn;
    else if (eventName == AdUseBackupBannerInterName) gameConfig()->adUseBackupBannerInter = isOn;
    else if (eventName == AdUseBackupRewardInterName) gameConfig()->adUseBackupRewardInter = isOn;
    else if (eventName == TestInterstitialName) instance_->TestInterstitial();
    else if (eventName == TestVideoRewardName) instance_->TestVideoReward();
    else if (eventName == TestMrecDefaultName) ShowMrec(BannerPos::TopCenter, {0, -32});
  } catch (const std::exception& e) {
    LogException(e);
  }
}

void AdsManager::TestInterstitial() {
  // Forcing already skips the level and time gates for this show. The level of 0 stays in the
  // config afterwards, so later unforced calls pass the level check as well.
  lastTimeShowAd = Now() - 180;
  gameConfig()->SetAdShowFromLevel(0);
  ShowInterstitial([](AdEvent event, AdType) { LogWarning("Test Interstitial: " + ToString(event)); }, "default",
                   "default", true);
}

void AdsManager::TestVideoReward() {
  // Rewarded shows have no time gate, so this backdating matters only to the interstitial and
  // app-open gates, until the ad itself stamps a new time.
  lastTimeShowAd = Now() - 60;
  ShowVideoReward([](AdEvent event, AdType) { LogWarning("Test VideoReward: " + ToString(event)); }, "default",
                  "default");
}
