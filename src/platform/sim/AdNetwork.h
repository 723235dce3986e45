#pragma once
// The simulated AdMob network: the calls the game's ad objects make, with the network's real
// shape where the game depends on it.
//
//   MobileAds::Initialize(done)              done(status map, or null when the start failed)
//   InterstitialAd::Load(unit, request, cb)  cb(ad, nothing) or cb(null, error), after a latency
//   ad->CanShowAd(), ad->Show()              opened, impression, paid, (reward), dismissed,
//                                            or a show failure
//   BannerView(unit, size, position)         LoadAd -> loaded / load failed, paid once shown
//   AdLoader(unit).LoadAd(request)           native ads with their assets
//
// Every answer is due a number of seconds later on the frame clock and arrives at the start of
// the first frame past it (see ServicesSettings.h): on the main thread when the app asked for
// that (SetRaiseAdEventsOnMainThread), otherwise on a worker thread that the frame waits
// for, so headless runs land every answer in the same frame each time. Nothing sleeps. Worker
// threads are joined on reset and on shutdown.
//
// Fill, latency, the show policy and faults come from AdNetworkSettings. On the desktop a shown
// full-screen ad covers the game with "Test Ad", a countdown and a close button, and banners and
// rectangles are drawn where they were placed; headless, the show policy decides.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/sim/AdNetworkSettings.h"

class GameObject;

namespace AdNetwork {

// ---- values ------------------------------------------------------------------------------------

struct AdError {
  int code = 0;
  std::string domain = "com.google.android.gms.ads";
  std::string message;
  const std::string& GetMessage() const { return message; }
  int GetCode() const { return code; }
};
using LoadAdError = AdError;

struct AdValue {
  enum class PrecisionType { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
  PrecisionType Precision = PrecisionType::Unknown;
  std::int64_t Value = 0;  // micros of the currency
  std::string CurrencyCode;
};
const char* ToString(AdValue::PrecisionType precision);

struct Reward {
  std::string Type = "coins";
  double Amount = 10;
};

// Extras the network reads: "npa" = "1" asks for non-personalised ads (the user declined
// consent); "collapsible" places a collapsible banner.
struct AdRequest {
  std::map<std::string, std::string> Extras;
};

struct ResponseInfo {
  std::string responseId;
  std::string adapterClassName = "com.google.ads.mediation.admob.AdMobAdapter";
  std::string ToString() const;
};

enum class AdapterState { NotReady = 0, Ready = 1 };
struct AdapterStatus {
  AdapterState InitializationState = AdapterState::NotReady;
  std::string Description;
  int Latency = 0;
};
const char* ToString(AdapterState state);

class InitializationStatus {
 public:
  explicit InitializationStatus(std::map<std::string, AdapterStatus> map) : map_(std::move(map)) {}
  const std::map<std::string, AdapterStatus>& getAdapterStatusMap() const { return map_; }

 private:
  std::map<std::string, AdapterStatus> map_;
};

// A picture an ad brings (native assets), RGBA rows top to bottom.
struct AdTexture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

// ---- the network ---------------------------------------------------------------------------------

class MobileAds {
 public:
  // Starts the network; `done` gets the adapter status map, or null when the start failed.
  static void Initialize(std::function<void(std::shared_ptr<InitializationStatus>)> done);
  static bool IsInitialized();
  // Ad events on the main thread (true) or on the network's worker thread (false, the default).
  static void SetRaiseAdEventsOnMainThread(bool onMainThread);
  static bool RaiseAdEventsOnMainThread();
  // Apple platforms: pause the app while a full-screen ad is shown. Recorded only.
  static void SetiOSAppPauseOnBackground(bool pause);

  struct Utils {
    static float GetDeviceScale();
    static float GetDeviceSafeWidth();
  };
};

// ---- full-screen ads ---------------------------------------------------------------------------

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner, MediumRectangle, Native };
const char* ToString(AdFormat format);

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;

  Event<AdValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;
  Event<> OnAdClicked;
  Event<> OnAdFullScreenContentOpened;
  Event<> OnAdFullScreenContentClosed;
  Event<AdError> OnAdFullScreenContentFailed;

  // Loaded, not yet shown and not destroyed: an ad is shown once.
  bool CanShowAd() const;
  // The ad's full-screen content is on screen: from Show until it is dismissed or fails (the app
  // gets its focus back then). True even when the network loses the dismissal callback.
  bool IsCoveringScreen() const { return covering_.load(); }
  void Destroy();
  bool IsDestroyed() const { return destroyed_; }
  const std::string& GetAdUnitID() const { return unit_; }
  ResponseInfo GetResponseInfo() const { return response_; }
  AdFormat format() const { return format_; }

 protected:
  FullScreenAd(AdFormat format, std::string unit);
  void ShowInternal(std::function<void(Reward)> onReward);

 private:
  friend struct ShowSession;
  AdFormat format_;
  std::string unit_;
  ResponseInfo response_;
  std::atomic<bool> shown_{false};
  std::atomic<bool> destroyed_{false};
  std::atomic<bool> covering_{false};
};

class InterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>)>;
  static void Load(const std::string& unit, const AdRequest& request, LoadCallback callback);
  void Show() { ShowInternal({}); }
  explicit InterstitialAd(std::string unit) : FullScreenAd(AdFormat::Interstitial, std::move(unit)) {}
};

class RewardedAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<LoadAdError>)>;
  static void Load(const std::string& unit, const AdRequest& request, LoadCallback callback);
  void Show(std::function<void(Reward)> userRewardEarnedCallback) { ShowInternal(std::move(userRewardEarnedCallback)); }
  explicit RewardedAd(std::string unit) : FullScreenAd(AdFormat::Rewarded, std::move(unit)) {}
};

class RewardedInterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<LoadAdError>)>;
  static void Load(const std::string& unit, const AdRequest& request, LoadCallback callback);
  void Show(std::function<void(Reward)> userRewardEarnedCallback) { ShowInternal(std::move(userRewardEarnedCallback)); }
  explicit RewardedInterstitialAd(std::string unit)
      : FullScreenAd(AdFormat::RewardedInterstitial, std::move(unit)) {}
};

class AppOpenAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<LoadAdError>)>;
  static void Load(const std::string& unit, const AdRequest& request, LoadCallback callback);
  void Show() { ShowInternal({}); }
  explicit AppOpenAd(std::string unit) : FullScreenAd(AdFormat::AppOpen, std::move(unit)) {}
};

// ---- banners and rectangles ------------------------------------------------------------------

struct AdSize {
  int width = 320;   // points; FullWidth spans the screen
  int height = 50;   // points
  bool adaptive = false;
  static constexpr int FullWidth = -1;
  static AdSize Banner() { return {320, 50, false}; }
  static AdSize MediumRectangle() { return {300, 250, false}; }
  // An anchored adaptive banner as wide as `width` points (FullWidth: the screen).
  static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width);
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6, Custom = 7 };

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(std::string unit, AdSize size, AdPosition position);
  BannerView(std::string unit, AdSize size, int x, int y);  // points from the top-left corner
  ~BannerView();

  Event<> OnBannerAdLoaded;
  Event<LoadAdError> OnBannerAdLoadFailed;
  Event<AdValue> OnAdPaid;
  Event<> OnAdClicked;
  Event<> OnAdImpressionRecorded;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  void SetPosition(AdPosition position);
  void SetPosition(int x, int y);
  float GetWidthInPixels() const;
  float GetHeightInPixels() const;

  // For drawing and tests.
  const std::string& unit() const { return unit_; }
  AdSize size() const { return size_; }
  bool isLoaded() const { return loaded_; }
  bool isVisible() const { return visible_; }
  bool isDestroyed() const { return destroyed_; }
  // The top-left corner in points.
  std::pair<int, int> positionPoints() const;
  AdPosition position() const { return position_; }
  std::shared_ptr<BannerView> shared() { return shared_from_this(); }

 private:
  void MaybeImpression();
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  int x_ = 0, y_ = 0;
  std::atomic<bool> loaded_{false};
  std::atomic<bool> visible_{true};
  std::atomic<bool> destroyed_{false};
  bool impressionDone_ = false;
  std::atomic<std::uint64_t> loadSeq_{0};
};

// ---- native ads ------------------------------------------------------------------------------

class NativeAd {
 public:
  explicit NativeAd(std::string unit);

  Event<AdValue> OnPaidEvent;

  std::string GetHeadlineText() const { return headline; }
  std::string GetBodyText() const { return body; }
  std::string GetAdvertiserText() const { return advertiser; }
  std::string GetCallToActionText() const { return callToAction; }
  std::string GetStore() const { return store; }
  std::string GetPrice() const { return price; }
  double GetStarRating() const { return starRating; }
  std::shared_ptr<AdTexture> GetIconTexture() const { return icon; }
  std::shared_ptr<AdTexture> GetAdChoicesLogoTexture() const { return adChoices; }
  std::vector<std::shared_ptr<AdTexture>> GetImageTextures() const { return images; }
  ResponseInfo GetResponseInfo() const { return response; }

  // Registering an asset's object makes taps on it clicks; false for a missing object. The
  // first registration counts as the impression (then the paid event follows).
  bool RegisterIconImageGameObject(GameObject* object) { return Register(object); }
  bool RegisterHeadlineTextGameObject(GameObject* object) { return Register(object); }
  bool RegisterBodyTextGameObject(GameObject* object) { return Register(object); }
  bool RegisterCallToActionGameObject(GameObject* object) { return Register(object); }
  bool RegisterAdChoicesLogoGameObject(GameObject* object) { return Register(object); }
  bool RegisterAdvertiserTextGameObject(GameObject* object) { return Register(object); }
  bool RegisterStoreGameObject(GameObject* object) { return Register(object); }
  bool RegisterPriceGameObject(GameObject* object) { return Register(object); }
  // Several image objects may be registered; false when none is given.
  int RegisterImageGameObjects(const std::vector<GameObject*>& objects);
  // A tap on a registered asset (the desktop UI or a test calls this).
  void PerformClick();
  void Destroy();
  bool IsDestroyed() const { return destroyed_; }

  // Assets (a test may change them before the ad is handed over).
  std::string headline = "Test Ad : Google Ads";
  std::string body = "Stay up to date with your Ads Check how your ads are performing";
  std::string advertiser = "Google";
  std::string callToAction = "Install";
  std::string store = "Google Play";
  std::string price = "";
  double starRating = 4.5;
  std::shared_ptr<AdTexture> icon;
  std::shared_ptr<AdTexture> adChoices;
  std::vector<std::shared_ptr<AdTexture>> images;
  ResponseInfo response;

 private:
  friend class AdLoader;
  bool Register(GameObject* object);
  std::string unit_;
  std::function<void()> onClick_;       // set by the loader
  std::function<void()> onImpression_;  // set by the loader
  std::atomic<bool> destroyed_{false};
  bool impressionDone_ = false;
};

class AdLoader : public std::enable_shared_from_this<AdLoader> {
 public:
  explicit AdLoader(std::string unit) : unit_(std::move(unit)) {}
  AdLoader& ForNativeAd() { return *this; }

  Event<std::shared_ptr<NativeAd>> OnNativeAdLoaded;
  Event<LoadAdError> OnAdFailedToLoad;
  Event<> OnNativeAdClicked;
  Event<> OnNativeAdImpression;

  // The loader must stay alive (held by a shared pointer) until it has answered.
  void LoadAd(const AdRequest& request);
  const std::string& unit() const { return unit_; }
  static std::shared_ptr<AdLoader> Build(std::string unit) { return std::make_shared<AdLoader>(std::move(unit)); }

 private:
  std::string unit_;
};

// ---- configuration and test access ----------------------------------------------------------

// Reads the "ads" section of the services settings: `servicesFile` when given, else
// `<dataDir>/services.json` when it exists, else the defaults. Starts a fresh network session.
const AdNetworkSettings& Configure(const std::string& dataDir, const std::string& servicesFile);
const AdNetworkSettings& settings();
void SetSettings(const AdNetworkSettings& settings);
// A fresh session: not initialised, the generator reseeded, every show and banner forgotten.
// Runs on every engine reset; pending answers are dropped by the services' own reset.
void ResetSession();

// What the network has seen, for tests and logs.
struct Stats {
  int initializeCalls = 0;
  int loads = 0;
  int fills = 0;
  int shows = 0;
  int nonPersonalisedLoads = 0;          // requests marked "npa" = "1"
  std::vector<std::string> loadedUnits;  // every unit asked for, in order
};
Stats stats();
// The full-screen ad on screen, if any (desktop overlay or headless policy).
bool IsShowingFullScreen();
// Every banner or rectangle view alive now.
std::vector<std::shared_ptr<BannerView>> LiveBanners();
// Whether shows draw the overlay (desktop) or follow the policy (headless).
bool OverlayEnabled();

}  // namespace AdNetwork
