#pragma once
// The ads settings record "AdsSettingsAsset": which networks serve, in which order, the unit ids
// per platform, the banner and rectangle networks and places, the retry limit and the
// interstitial-to-rewarded ratio. Read once from content/ads/AdsSettingsAsset.json; every unit
// id, app id and key is a value of that file, none is built in. A field the file leaves out
// keeps the default below.
//
// The AppsFlyer developer key is a setting like the others and is never written to a log.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/AdsEnums.h"

// One unit id per format (the MAX records).
struct AdUnitIdBase {
  std::string bannerUnitId;
  std::string interUnitId;
  std::string rewaredUnitId;
  std::string appOpenUnitId;
  std::string mrecUnitId;
};

// Unit-id lists, so that a failing unit can be replaced by the next one.
struct AdUnitId {
  std::string appId;
  std::vector<std::string> bannerIds;
  std::vector<std::string> interIds;
  std::vector<std::string> rewardIds;
  std::vector<std::string> mrecIds;
  std::vector<std::string> appOpenIds;
  std::vector<std::string> interOpenIds;
  std::vector<std::string> mrecOpenIds;
  std::vector<std::string> rewardInterIds;
  std::vector<std::string> mrecInterIds;

  // The first entry of the matching list, or "" when it is empty.
  std::string bannerId() const { return First(bannerIds); }
  std::string interId() const { return First(interIds); }
  std::string rewardId() const { return First(rewardIds); }
  std::string mrecId() const { return First(mrecIds); }
  std::string appOpenId() const { return First(appOpenIds); }
  std::string interOpenId() const { return First(interOpenIds); }
  std::string mrecOpenId() const { return First(mrecOpenIds); }
  std::string rewardInterId() const { return First(rewardInterIds); }
  std::string mrecInterId() const { return First(mrecInterIds); }

 private:
  static std::string First(const std::vector<std::string>& list) { return list.empty() ? "" : list.front(); }
};

// The network's published test units for one platform, loaded instead of the configured ones
// while `useAdmobTestAdUnitId` is on.
struct AdmobTestUnitIds {
  std::string appId;
  std::string bannerId;  // also the 300x250 rectangle's
  std::string interId;
  std::string rewardId;
  std::string rewardInterId;
  std::string appOpenId;
  std::string nativeId;
};

class AdsSettings {
 public:
  std::vector<AdMediation> adsNetWork{AdMediation::IRON, AdMediation::ADMOB};
  std::string AppsFlyerDevKey;
  std::string AppleAppId;
  std::string urlPrivacyPolicyANDROID;
  std::string urlPrivacyPolicyIOS;
  AdMediation useBanner = AdMediation::IRON;
  BannerPos bannerPosition = BannerPos::BottomCenter;
  bool fixBannerSmallSize = false;
  int customSafeBannerArea = 50;
  AdMediation useMRec = AdMediation::ADMOB;
  int autoReLoadMax = 3;
  float ratioInterPerReward = 5;
  bool showIRON = false;
  bool showMAX = false;
  bool showADMOB = false;
  std::string ironAndroidAppKey;
  std::string ironIOSAppKey;
  std::string maxSdkKey;
  AdUnitIdBase MAX_Android;
  AdUnitIdBase MAX_iOS;
  bool useAdmobTestAdUnitId = false;
  AdUnitId ADMOB_Android;
  AdUnitId ADMOB_iOS;
  AdmobTestUnitIds ADMOB_Test_Android;
  AdmobTestUnitIds ADMOB_Test_iOS;

  // The network set: the stored selector when it is not NONE, else derived from `adsNetWork`
  // (IRON + ADMOB gives 5, else MAX + ADMOB 6, else ADMOB alone 4) and stored.
  AdMediation flagsNetWork();
  // A different value rebuilds `adsNetWork`; an unsupported one empties it.
  void SetFlagsNetWork(AdMediation value);

  // The running platform's records: the iOS ones on iOS, the Android ones everywhere else.
  const AdUnitId& AdmobIds() const;
  const AdmobTestUnitIds& AdmobTestIds() const;
  const AdUnitIdBase& MaxIds() const;

  // The shared record, read from the content folder on first use; null when the file is
  // missing or does not parse (reported once as an error).
  static AdsSettings* Instance();
  // Tests and tools: replace the shared record, or drop it so the next use reads the file again.
  static void SetInstance(std::shared_ptr<AdsSettings> settings);
  static void Reload();

  // Reads a record; fields the text leaves out keep their defaults. Nothing on a parse failure
  // (with the reason in `error`).
  static std::optional<AdsSettings> FromJson(const std::string& text, std::string& error);
  nlohmann::json ToJson() const;

  static inline const std::string kResourcePath = "ads/AdsSettingsAsset.json";

 private:
  AdMediation _flagsNetWork = AdMediation::NONE;
  static inline std::shared_ptr<AdsSettings> instance_;
  static inline bool triedLoad_ = false;
};
