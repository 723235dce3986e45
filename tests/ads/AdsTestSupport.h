/*
 * Gives ad tests a known starting state and a way to record what a show request reports. SetUp
 * keeps the static timeouts, replaces the notice and consent hooks and registers the template, but
 * creates no front: `front` and `admob` stay null until a test calls MakeFront or ReadyFront.
 * AdAnswers supplies the callback for a request and keeps its events for counting or comparing.
 * Much of the state is static and outlives a test, so TearDown puts back the timeouts, hooks, time
 * scale and audio pause.
 */
#pragma once
// Fixture for the ad front and the AdMob objects: a services session with analytics ready, the
// simulated ad network with quick headless settings, the main-thread queue, the "AdsManager"
// template, and settings records with AdMob alone (unless a test names other networks).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Base/AdsSettings.h"
#include "Base/MainThreadDispatcher.h"
#include "ads/AdmobHelper.h"
#include "ads/AdsCallbacks.h"
#include "ads/AdsConsent.h"
#include "ads/AdsManager.h"
#include "ads/AdsNotice.h"
#include "data/GameConfig.h"
#include "data/UserData.h"
#include "platform/audio/AudioListener.h"
#include "platform/sim/AdNetwork.h"
#include "services/ServicesTestSupport.h"

// What one show request heard, in order.
struct AdAnswers {
  std::vector<std::pair<AdEvent, AdType>> heard;
  AdResult Callback() {
    // The lambda holds a plain pointer to this object, so the AdAnswers must stay in place and
    // outlive each request given its callback. A copy or a move would leave the callback writing
    // to the old object.
    return [this](AdEvent e, AdType t) { heard.emplace_back(e, t); };
  }
  int Count(AdEvent e) const {
    int n = 0;
    for (auto& h : heard) n += h.first == e;
    return n;
  }
  bool Has(AdEvent e) const { return Count(e) > 0; }
  std::vector<AdEvent> Events() const {
    std::vector<AdEvent> out;
    for (auto& h : heard) out.push_back(h.first);
    return out;
  }
};

class AdsTest : public ServicesTest {
 protected:
  AdsManager* front = nullptr;
  AdmobHelper* admob = nullptr;
  std::vector<std::string> notices;

  static inline const std::string kTestReward = "ca-app-pub-3940256099942544/5224354917";
  static inline const std::string kTestInter = "ca-app-pub-3940256099942544/1033173712";

  void SetUp() override {
    ServicesTest::SetUp();
    AdsManager::ResetStatics();
    // The order matters: TearDown restores these by index, so a timeout added here needs the same
    // position there.
    saved_ = {AdsTimeouts::initSeconds, AdsTimeouts::loadSeconds, AdsTimeouts::showSeconds,
              AdsTimeouts::showRequestSeconds, AdsTimeouts::rewardAfterCloseSeconds};
    GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    AdNetwork::SetSettings(NetworkSettings());
    AdNetwork::ResetSession();
    Settings([](AdsSettings&) {});
    // Captures the fixture, which is why TearDown must clear the hook before the fixture goes
    // away.
    AdsNotice::showNotice = [this](const std::string& m, float) { notices.push_back(m); };
    AdsNotice::showLoading = [](const std::string&, float) {};
    AdsNotice::hideLoading = [] {};
    AdsConsent::canRequestAds = nullptr;
    AdsConsent::gatherConsent = nullptr;
    AdsConsent::personalisedAds = nullptr;
    AdsManager::RegisterTemplate();
  }

  void TearDown() override {
    AdsNotice::showNotice = nullptr;
    AdsNotice::showLoading = nullptr;
    AdsNotice::hideLoading = nullptr;
    AdsConsent::canRequestAds = nullptr;
    AdsConsent::gatherConsent = nullptr;
    AdsConsent::personalisedAds = nullptr;
    AdsManager::clock = nullptr;
    AdsTimeouts::initSeconds = saved_[0];
    AdsTimeouts::loadSeconds = saved_[1];
    AdsTimeouts::showSeconds = saved_[2];
    AdsTimeouts::showRequestSeconds = saved_[3];
    AdsTimeouts::rewardAfterCloseSeconds = saved_[4];
    Time::SetTimeScale(1);
    AudioListener::SetPause(false);
    ServicesTest::TearDown();
    AdsManager::ResetStatics();
    AdsSettings::Reload();
    AdNetwork::SetSettings(AdNetworkSettings{});
  }

  // Quick, headless and deterministic.
  static AdNetworkSettings NetworkSettings() {
    AdNetworkSettings s;
    s.initSeconds = 0.3;
    s.loadSeconds = 0.5;
    s.adSeconds = 3;
    s.openSeconds = 0.1;
    s.overlay = "off";
    s.callbackThread = "auto";
    return s;
  }
  template <typename F>
  static void Network(F&& change) {
    // Starts from the settings in force, so several calls add up.
    AdNetworkSettings s = AdNetwork::settings();
    change(s);
    AdNetwork::SetSettings(s);
  }

  // A settings record with AdMob alone and the published test units; `change` edits it.
  template <typename F>
  static void Settings(F&& change) {
    // Starts from a new record, unlike Network: a second call drops what the first one changed.
    auto s = std::make_shared<AdsSettings>();
    s->adsNetWork = {AdMediation::ADMOB};
    s->useBanner = AdMediation::ADMOB;
    s->useMRec = AdMediation::ADMOB;
    s->ADMOB_Android.appId = "ca-app-pub-3940256099942544~3347511713";
    s->ADMOB_Android.rewardIds = {kTestReward};
    s->ADMOB_Android.interIds = {kTestInter};
    s->ADMOB_Android.rewardInterIds = {"ca-app-pub-3940256099942544/5354046379"};
    s->ADMOB_Android.bannerIds = {"ca-app-pub-3940256099942544/6300978111"};
    s->ADMOB_Android.mrecIds = {"ca-app-pub-3940256099942544/6300978111"};
    s->ADMOB_Android.appOpenIds = {"ca-app-pub-3940256099942544/9257395921"};
    // Runs after the defaults are filled in, so a test can replace or empty any of them.
    change(*s);
    AdsSettings::SetInstance(s);
  }

  // The front from its template, after its first update.
  void MakeFront() {
    AdsManager::CheckInstance();
    front = AdsManager::instance();
    admob = AdsManager::ADMOB();
    Frames(1);
  }
  // The front initialised with the slots loaded (AdMob alone loads right after start-up).
  void ReadyFront() {
    MakeFront();
    AdsManager::Init(false);
    // A failed ASSERT here leaves only this helper, not the calling test. The wait allows 600
    // frames, about 10 s at 60 frames a second, against 0.3 s of start-up and 0.5 s for a load.
    ASSERT_TRUE(FramesUntil([this] { return admob->RewardIsReady() && admob->InterIsReady(); }, 600));
    Frames(2);
  }

  static GameConfig* Config() { return AdsManager::gameConfig(); }
  static UserData* User() { return AdsManager::userData(); }
  // Both halves count: an ad may stop the time scale, pause the sound, or do both, and the game
  // runs again only when neither is left.
  static bool GameRunning() { return Time::timeScale() == 1 && !AudioListener::pause(); }

 private:
  std::vector<float> saved_;
};
