#pragma once
// A panel that fills its widgets (icon, headline, body, advertiser, main image, AdChoices logo,
// call-to-action, store, rating, price) with an AdMob native ad and registers them with the ad,
// so that taps count as ad clicks. The main menu calls LoadAd() when it opens and DestroyAd()
// when it closes.
//
// The panel reloads itself on a timer and after a click, counts its shows and clicks per
// placement and item in the settings store ("totalShowSuccess_" / "totalClick_" + placement +
// "_" + item), and reports every change of its status to AdsManager::SetStatus under the format
// Native (never a full-screen ad). `itemName` follows the game state, so the counts are kept
// per state.
//
//   None -> LoadRequest -> LoadAvaiable (-> Show -> ShowSuccess at the first paid event)
//                       or LoadNotAvaiable (-> retried after 15, 30, 45 s with auto reload)
//
// Network callbacks may arrive off the main thread; each is posted to the main-thread queue
// before it touches the panel.
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Base/AdsEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/sim/AdNetwork.h"

class AspectRatioFitter;
class BoxCollider;
class Image;
class Text;

class AdmobNativeUI : public Component {
 public:
  static inline const std::string adUnitIdTest = "ca-app-pub-3940256099942544/2247696110";
  static inline const std::string adUnitIdTestIPhone = "ca-app-pub-3940256099942544/3986624511";
  // The shared clock in seconds (the real-time frame clock unless a test sets it).
  static inline std::function<double()> clock;
  static double Now();
  static constexpr double kMinDate = -1e300;

  std::string TAG = "ADMOB NATIVE ";
  std::string _adUnitIdAndroid;
  std::string _adUnitIdIPhone;
  bool isTest = false;
  std::string placementName = "default";
  std::string itemName = "default";
  AdType adType = AdType::Native;
  bool autoLoadOnStart = false;
  bool isAutoReload = false;
  int timeAutoReload = 15;
  int timeAutoReloadDelay = 5;
  bool isShowOnLoaded = true;
  bool onClickReload = true;
  std::function<void()> onClick;

  GameObject* containter = nullptr;
  Text* adHeadLine = nullptr;
  int adHeadLineMaxLenght = 24;
  Text* advertiser = nullptr;
  Text* adBody = nullptr;
  int adBodyMaxLenght = 256;
  Image* adIcon = nullptr;
  std::string adIconSprite;
  AspectRatioFitter* adIconAspectRatioFitter = nullptr;
  glm::ivec2 iconMaxSize{50, 50};
  Image* adChoice = nullptr;
  Image* adImage = nullptr;
  std::string adImageSprite;
  AspectRatioFitter* adImageAspectRatioFitter = nullptr;
  BoxCollider* adImageCollider = nullptr;
  glm::ivec2 adImageMaxSize{200, 200};
  GameObject* callToAction = nullptr;
  Text* callToActionText = nullptr;
  GameObject* installGroup = nullptr;
  Image* starRatingFill = nullptr;
  Text* store = nullptr;
  Text* price = nullptr;

  std::shared_ptr<AdNetwork::NativeAd> nativeAd;
  std::shared_ptr<AdNetwork::AdLoader> adLoader;
  int reloadMax = 3;
  int reloadCount = 0;
  double timeStartLoad = kMinDate;
  double lastTimeLoaded = kMinDate;
  double timeToReload = 30;  // seconds
  AdResult onResult;

  // The pictures on show (the interface draws pictures from files; these are the ad's own).
  std::shared_ptr<AdNetwork::AdTexture> iconTexture;
  std::shared_ptr<AdNetwork::AdTexture> adChoiceTexture;
  std::shared_ptr<AdNetwork::AdTexture> imageTexture;

  AdEvent status() const { return _status; }
  // Reports the new status to the ad front when it changes.
  void SetStatus(AdEvent value);

  std::string adUnitId() const;
  void SetAdUnitId(const std::string& value);

  // The settings-store counters of the current placement and item.
  std::string TotalShowSuccessKey() const { return "totalShowSuccess_" + placementName + "_" + itemName; }
  std::string TotalClickKey() const { return "totalClick_" + placementName + "_" + itemName; }
  float totalShowSuccess() const;
  void SetTotalShowSuccess(float value);
  float totalClick() const;
  void SetTotalClick(float value);
  float clickRate() const { return totalClick() / totalShowSuccess(); }

  void LoadAd();
  void ShowAd();
  Routine DOLoadAd(AdResult result, std::string id, std::string placement, std::string item, float timeOut,
                   bool showOnLoaded, bool autoReload);
  void DestroyAd();
  void CancelReloadAd();
  void DelayReloadAd(float time);

  // Resizes a picture in place with bilinear filtering; returns it.
  static std::shared_ptr<AdNetwork::AdTexture> Resize(std::shared_ptr<AdNetwork::AdTexture> texture, int newWidth,
                                                      int newHeight);

  // ---- the display rules ----
  // Limits count characters, not bytes; capitals cover accented Latin, Greek and Cyrillic.
  static std::string HeadlineText(const std::string& headline, int maxLength);
  static std::string BodyText(const std::string& body, int maxLength);
  static float StarFill(double rating);
  static std::string PriceText(const std::string& price);
  // The size a picture is scaled down to (unchanged when within the limit).
  static glm::ivec2 IconTargetSize(int width, int height, glm::ivec2 maxSize);
  static glm::ivec2 ImageTargetSize(int width, int height, glm::ivec2 maxSize);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "AdmobNativeUI"; }

 private:
  void OnNativeAdLoaded(std::shared_ptr<AdNetwork::NativeAd> ad);
  void OnNativeAdFailedToLoad(const std::optional<AdNetwork::LoadAdError>& error);
  void OnNativeAdClicked();
  void OnPaidEvent(const AdNetwork::AdValue& value);
  void RenderAd();
  // Posts `work` for this panel to the main-thread queue; dropped once the panel is gone.
  static void PostToMain(Ref<AdmobNativeUI> self, std::function<void(AdmobNativeUI&)> work);
  void Result(AdEvent event, bool drop);

  AdEvent _status = AdEvent::None;
  int stateToken_ = 0;
  int paidToken_ = 0;
  std::uint64_t loadSeq_ = 0;
  bool destroying_ = false;
};
