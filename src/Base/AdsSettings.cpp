/*
 * Loads the ads settings from JSON, keeps one shared copy and works out which networks are in use.
 * Instance reads the text once and hands it to FromJson, which fills a default record field by
 * field through the Read helpers; any bad field throws and the whole record is dropped. ToJson
 * writes the same keys back, so a new field needs a line in both. The network list and the stored
 * selector describe the same choice: flagsNetWork derives the selector from the list, and
 * SetFlagsNetWork rebuilds the list from the selector.
 */
#include "Base/AdsSettings.h"

#include <stdexcept>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/sim/ServicesSettings.h"

using nlohmann::json;

namespace {

// Carries a message that already names the bad key. It is unrelated to json::exception, so
// FromJson catches the two separately and passes this text on unchanged.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An integer is cast as it stands, which is how the pairs 5 and 6 can be stored although they have
// no name. Text must match a single network's name exactly, case included; "iron" or a quoted "5"
// throws.
AdMediation MediationOf(const std::string& key, const json& v) {
  if (v.is_number_integer()) return static_cast<AdMediation>(v.get<int>());
  if (v.is_string()) {
    for (AdMediation m : {AdMediation::NONE, AdMediation::IRON, AdMediation::MAX, AdMediation::ADMOB})
      if (ToString(m) == v.get<std::string>()) return m;
  }
  throw FieldError(key + ": not a network name (NONE, IRON, MAX, ADMOB)");
}

BannerPos PositionOf(const std::string& key, const json& v) {
  if (v.is_number_integer()) return static_cast<BannerPos>(v.get<int>());
  if (v.is_string()) {
    // 5 is RightCenter, the highest position; a position added after it is found by name only if
    // this bound grows too.
    for (int i = 0; i <= 5; ++i)
      if (ToString(static_cast<BannerPos>(i)) == v.get<std::string>()) return static_cast<BannerPos>(i);
  }
  throw FieldError(key + ": not a banner position");
}

// A missing key leaves `out` at its default, but a key present with null or the wrong kind throws.
// The assignment happens after the conversion succeeds, so a failed read never leaves a
// half-filled list. Numbers convert between kinds: 3.7 read into an int gives 3.
template <typename T>
void Read(const json& o, const char* key, T& out) {
  auto it = o.find(key);
  if (it == o.end()) return;
  try {
    out = it->get<T>();
  } catch (const json::exception&) {
    throw FieldError(std::string(key) + ": wrong kind of value");
  }
}

// A missing record keeps its defaults, and so does each key missing inside it. Errors from the
// inner reads name the inner key alone, such as "interIds", without the platform record it sits
// in.
void ReadUnitIds(const json& o, const char* key, AdUnitId& out) {
  auto it = o.find(key);
  if (it == o.end()) return;
  if (!it->is_object()) throw FieldError(std::string(key) + ": must be an object");
  const json& r = *it;
  Read(r, "appId", out.appId);
  Read(r, "bannerIds", out.bannerIds);
  Read(r, "interIds", out.interIds);
  Read(r, "rewardIds", out.rewardIds);
  Read(r, "mrecIds", out.mrecIds);
  Read(r, "appOpenIds", out.appOpenIds);
  Read(r, "interOpenIds", out.interOpenIds);
  Read(r, "mrecOpenIds", out.mrecOpenIds);
  Read(r, "rewardInterIds", out.rewardInterIds);
  Read(r, "mrecInterIds", out.mrecInterIds);
}

void ReadUnitIdBase(const json& o, const char* key, AdUnitIdBase& out) {
  auto it = o.find(key);
  if (it == o.end()) return;
  if (!it->is_object()) throw FieldError(std::string(key) + ": must be an object");
  const json& r = *it;
  Read(r, "bannerUnitId", out.bannerUnitId);
  Read(r, "interUnitId", out.interUnitId);
  Read(r, "rewaredUnitId", out.rewaredUnitId);
  Read(r, "appOpenUnitId", out.appOpenUnitId);
  Read(r, "mrecUnitId", out.mrecUnitId);
}

void ReadTestIds(const json& o, const char* key, AdmobTestUnitIds& out) {
  auto it = o.find(key);
  if (it == o.end()) return;
  if (!it->is_object()) throw FieldError(std::string(key) + ": must be an object");
  const json& r = *it;
  Read(r, "appId", out.appId);
  Read(r, "bannerId", out.bannerId);
  Read(r, "interId", out.interId);
  Read(r, "rewardId", out.rewardId);
  Read(r, "rewardInterId", out.rewardInterId);
  Read(r, "appOpenId", out.appOpenId);
  Read(r, "nativeId", out.nativeId);
}

// The library makes an object of a braced list when each element is a pair starting with a string.
// The keys must stay equal to those in ReadUnitIds, or a written record would lose those lists
// when read back.
json UnitIdsJson(const AdUnitId& u) {
  return {{"appId", u.appId},           {"bannerIds", u.bannerIds},     {"interIds", u.interIds},
          {"rewardIds", u.rewardIds},   {"mrecIds", u.mrecIds},         {"appOpenIds", u.appOpenIds},
          {"interOpenIds", u.interOpenIds}, {"mrecOpenIds", u.mrecOpenIds}, {"rewardInterIds", u.rewardInterIds},
          {"mrecInterIds", u.mrecInterIds}};
}

json UnitIdBaseJson(const AdUnitIdBase& u) {
  return {{"bannerUnitId", u.bannerUnitId}, {"interUnitId", u.interUnitId}, {"rewaredUnitId", u.rewaredUnitId},
          {"appOpenUnitId", u.appOpenUnitId}, {"mrecUnitId", u.mrecUnitId}};
}

json TestIdsJson(const AdmobTestUnitIds& u) {
  return {{"appId", u.appId},         {"bannerId", u.bannerId},           {"interId", u.interId},
          {"rewardId", u.rewardId},   {"rewardInterId", u.rewardInterId}, {"appOpenId", u.appOpenId},
          {"nativeId", u.nativeId}};
}

bool IsApple() { return Application::platform() == RuntimePlatform::IPhonePlayer; }

}  // namespace

AdMediation AdsSettings::flagsNetWork() {
  // Once a selector is stored, later edits to `adsNetWork` no longer affect the answer.
  if (_flagsNetWork != AdMediation::NONE) return _flagsNetWork;
  auto has = [this](AdMediation m) {
    for (AdMediation n : adsNetWork)
      if (n == m) return true;
    return false;
  };
  // The order of the list does not matter, but the order of these tests does: with IRON, MAX and
  // ADMOB all listed, IRON + ADMOB wins. The default list gives 1 | 4 = 5.
  if (has(AdMediation::IRON) && has(AdMediation::ADMOB))
    _flagsNetWork = AdMediation::IRON | AdMediation::ADMOB;
  else if (has(AdMediation::MAX) && has(AdMediation::ADMOB))
    _flagsNetWork = AdMediation::MAX | AdMediation::ADMOB;
  else if (has(AdMediation::ADMOB))
    _flagsNetWork = AdMediation::ADMOB;
  return _flagsNetWork;
}

void AdsSettings::SetFlagsNetWork(AdMediation value) {
  // Setting the current value again leaves the list as it is, including any order or entries put
  // there directly.
  if (value == _flagsNetWork) return;
  _flagsNetWork = value;
  // Switching on the integer gives the pairs 5 and 6 their own cases, though they are not
  // enumerators.
  switch (static_cast<int>(value)) {
    case 0:
      adsNetWork.clear();
      break;
    case 1:
      adsNetWork = {AdMediation::IRON};
      showIRON = true;
      Log::Info("Use Mediation: IRON");
      break;
    case 2:
      adsNetWork = {AdMediation::MAX};
      Log::Info("Use Mediation: MAX");
      break;
    case 4:
      adsNetWork = {AdMediation::ADMOB};
      Log::Info("Use Mediation: ADMOB");
      break;
    case 5:
      adsNetWork = {AdMediation::IRON, AdMediation::ADMOB};
      showIRON = true;
      Log::Info("Use Mediation: IRON + ADMOB");
      break;
    case 6:
      adsNetWork = {AdMediation::MAX, AdMediation::ADMOB};
      Log::Info("Use Mediation: MAX + ADMOB");
      break;
    default:
      // Undoes the assignment made before the switch, so an unsupported set such as 3 (IRON + MAX)
      // is not kept as the selector.
      _flagsNetWork = AdMediation::NONE;
      adsNetWork.clear();
      Log::Error("NOT SUPPORT");
      break;
  }
}

// These three return references into this object, so they must not outlive it; replacing or
// reloading the shared record can destroy it.
const AdUnitId& AdsSettings::AdmobIds() const { return IsApple() ? ADMOB_iOS : ADMOB_Android; }
const AdmobTestUnitIds& AdsSettings::AdmobTestIds() const { return IsApple() ? ADMOB_Test_iOS : ADMOB_Test_Android; }
const AdUnitIdBase& AdsSettings::MaxIds() const { return IsApple() ? MAX_iOS : MAX_Android; }

AdsSettings* AdsSettings::Instance() {
  if (instance_) return instance_.get();
  if (triedLoad_) return nullptr;
  // Set before reading, so that a missing or unparsable file is neither read nor reported again on
  // each call until Reload or SetInstance changes the state.
  triedLoad_ = true;
  std::optional<std::string> text = Resources::ReadText(kResourcePath);
  if (!text) {
    Log::Error("AdsSettings: " + kResourcePath + " is missing from the content folder");
    return nullptr;
  }
  std::string error;
  std::optional<AdsSettings> parsed = FromJson(*text, error);
  if (!parsed) {
    Log::Error("AdsSettings: " + kResourcePath + " does not parse: " + error);
    return nullptr;
  }
  instance_ = std::make_shared<AdsSettings>(std::move(*parsed));
  return instance_.get();
}

void AdsSettings::SetInstance(std::shared_ptr<AdsSettings> settings) {
  instance_ = std::move(settings);
  // Passing null clears the flag as well, so the next Instance call reads the file, just as after
  // Reload.
  triedLoad_ = instance_ != nullptr;
}

void AdsSettings::Reload() {
  instance_.reset();
  triedLoad_ = false;
}

std::optional<AdsSettings> AdsSettings::FromJson(const std::string& text, std::string& error) {
  try {
    json o = json::parse(text);
    if (!o.is_object()) throw FieldError("the record must be an object");
    AdsSettings s;
    if (auto it = o.find("adsNetWork"); it != o.end()) {
      if (!it->is_array()) throw FieldError("adsNetWork: must be a list");
      // The default list already holds IRON and ADMOB; without clearing, a file listing just MAX
      // would end up with all three.
      s.adsNetWork.clear();
      for (const json& v : *it) s.adsNetWork.push_back(MediationOf("adsNetWork", v));
    }
    // Assigned directly rather than through SetFlagsNetWork, which would rebuild `adsNetWork` and
    // could turn on `showIRON` over the file's own values.
    if (auto it = o.find("_flagsNetWork"); it != o.end()) s._flagsNetWork = MediationOf("_flagsNetWork", *it);
    Read(o, "AppsFlyerDevKey", s.AppsFlyerDevKey);
    Read(o, "AppleAppId", s.AppleAppId);
    Read(o, "urlPrivacyPolicyANDROID", s.urlPrivacyPolicyANDROID);
    Read(o, "urlPrivacyPolicyIOS", s.urlPrivacyPolicyIOS);
    if (auto it = o.find("useBanner"); it != o.end()) s.useBanner = MediationOf("useBanner", *it);
    if (auto it = o.find("bannerPosition"); it != o.end()) s.bannerPosition = PositionOf("bannerPosition", *it);
    Read(o, "fixBannerSmallSize", s.fixBannerSmallSize);
    Read(o, "customSafeBannerArea", s.customSafeBannerArea);
    if (auto it = o.find("useMRec"); it != o.end()) s.useMRec = MediationOf("useMRec", *it);
    Read(o, "autoReLoadMax", s.autoReLoadMax);
    Read(o, "ratioInterPerReward", s.ratioInterPerReward);
    Read(o, "showIRON", s.showIRON);
    Read(o, "showMAX", s.showMAX);
    Read(o, "showADMOB", s.showADMOB);
    Read(o, "ironAndroidAppKey", s.ironAndroidAppKey);
    Read(o, "ironIOSAppKey", s.ironIOSAppKey);
    Read(o, "maxSdkKey", s.maxSdkKey);
    ReadUnitIdBase(o, "MAX_Android", s.MAX_Android);
    ReadUnitIdBase(o, "MAX_iOS", s.MAX_iOS);
    Read(o, "useAdmobTestAdUnitId", s.useAdmobTestAdUnitId);
    ReadUnitIds(o, "ADMOB_Android", s.ADMOB_Android);
    ReadUnitIds(o, "ADMOB_iOS", s.ADMOB_iOS);
    ReadTestIds(o, "ADMOB_Test_Android", s.ADMOB_Test_Android);
    ReadTestIds(o, "ADMOB_Test_iOS", s.ADMOB_Test_iOS);
    return s;
  } catch (const json::exception& e) {
    // Syntax errors from json::parse arrive here; wrong kinds met in Read were already turned into
    // FieldError.
    error = Services::ParseErrorText(e);
  } catch (const FieldError& e) {
    error = e.what();
  }
  return std::nullopt;
}

json AdsSettings::ToJson() const {
  // Starts as an explicit array so that an empty list is written as [] and not as null, which
  // FromJson would reject.
  json networks = json::array();
  for (AdMediation m : adsNetWork) networks.push_back(ToString(m));
  // The selector is written as a number because a pair such as 5 has no name that MediationOf
  // accepts. The result includes the AppsFlyer developer key, so it must not be logged whole.
  return {{"adsNetWork", networks},
          {"_flagsNetWork", static_cast<int>(_flagsNetWork)},
          {"AppsFlyerDevKey", AppsFlyerDevKey},
          {"AppleAppId", AppleAppId},
          {"urlPrivacyPolicyANDROID", urlPrivacyPolicyANDROID},
          {"urlPrivacyPolicyIOS", urlPrivacyPolicyIOS},
          {"useBanner", ToString(useBanner)},
          {"bannerPosition", ToString(bannerPosition)},
          {"fixBannerSmallSize", fixBannerSmallSize},
          {"customSafeBannerArea", customSafeBannerArea},
          {"useMRec", ToString(useMRec)},
          {"autoReLoadMax", autoReLoadMax},
          {"ratioInterPerReward", ratioInterPerReward},
          {"showIRON", showIRON},
          {"showMAX", showMAX},
          {"showADMOB", showADMOB},
          {"ironAndroidAppKey", ironAndroidAppKey},
          {"ironIOSAppKey", ironIOSAppKey},
          {"maxSdkKey", maxSdkKey},
          {"MAX_Android", UnitIdBaseJson(MAX_Android)},
          {"MAX_iOS", UnitIdBaseJson(MAX_iOS)},
          {"useAdmobTestAdUnitId", useAdmobTestAdUnitId},
          {"ADMOB_Android", UnitIdsJson(ADMOB_Android)},
          {"ADMOB_iOS", UnitIdsJson(ADMOB_iOS)},
          {"ADMOB_Test_Android", TestIdsJson(ADMOB_Test_Android)},
          {"ADMOB_Test_iOS", TestIdsJson(ADMOB_Test_iOS)}};
}
