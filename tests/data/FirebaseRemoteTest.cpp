// Remote configuration applied to the live configuration, through a stand-in for the analytics
// client: published values as texts, a fetch outcome, and a record of every call.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/Constant.h"
#include "data/DataManager.h"
#include "data/FirebaseRemote.h"
#include "data/GameDataJson.h"
#include "data/DataTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs FirebaseRemote::Init and FirebaseRemote::Get as coroutines on a host component and checks
// what reaches the live GameConfig, the Constant statics and the save file. The fixture starts a
// data manager first, because config() needs a live configuration, and then installs a client
// whose callbacks all lead into one RemoteDouble. A test fills in the published texts, the outcome
// or the failing key, runs the fetch, and then reads back both the configuration and the calls the
// double recorded. The Constant values outlive a test, so the fixture saves and restores them.
class Host : public Component {};

// The bare co_return is what makes this a coroutine, so DoCheckStatus can hand back a Routine that
// has no work to wait for.
Routine Finished() { co_return; }

// The analytics client as the loader sees it.
struct RemoteDouble {
  std::map<std::string, std::string> published;
  FirebaseStatus outcome = FirebaseStatus::Success;
  std::optional<std::string> throwOn;  // a key whose read fails

  std::optional<RemoteDefaults> defaults;
  float checkTimeOut = 0;
  int fetchHours = 0;
  float fetchTimeOut = 0;
  std::vector<std::string> reads;
  // Keeps the fallback passed with the latest read of each float key, so a test can check it apart
  // from the value that was returned.
  std::map<std::string, float> floatFallbacks;
  int statusLogs = 0;
  bool savedBeforeStatusLog = false;
  std::string savePath;

  // The key is recorded before the throw check, so a failing key is still the last entry in reads.
  // Null means the key is not published; otherwise the pointer refers into published and is good
  // only while that entry stays in the map.
  const std::string* Find(const std::string& key) {
    reads.push_back(key);
    if (throwOn && *throwOn == key) throw std::runtime_error("remote value " + key + " broken");
    auto it = published.find(key);
    return it == published.end() ? nullptr : &it->second;
  }

  // The callbacks capture this double by pointer, so it must outlive the installed client.
  FirebaseRemote::Client Client() {
    FirebaseRemote::Client c;
    c.DoCheckStatus = [this](RemoteDefaults table, float timeOut) {
      defaults = std::move(table);
      checkTimeOut = timeOut;
      return Finished();
    };
    c.DoFetchRemoteData = [this](std::function<void(FirebaseStatus)> status, int hours, float timeOut) {
      fetchHours = hours;
      fetchTimeOut = timeOut;
      // The callback and the result are passed as parameters, which are kept in the coroutine's
      // frame. Captures would live in the lambda object, a temporary that is gone before the
      // coroutine resumes.
      return [](std::function<void(FirebaseStatus)> report, FirebaseStatus result) -> Routine {
        // Suspending first delivers the status on a later frame, so the fetch has to wait for it
        // instead of getting it inside the call.
        co_await NextFrame();
        report(result);
      }(std::move(status), outcome);
    };
    c.RemoteGetValueString = [this](const std::string& key, const std::string& fallback) {
      const std::string* v = Find(key);
      return v ? *v : fallback;
    };
    c.RemoteGetValueInt = [this](const std::string& key, int fallback) {
      const std::string* v = Find(key);
      // Parsing goes through long long, so "150" gives 150, and a number too large for int is
      // narrowed by the cast where std::stoi would throw. Text that does not start with a number
      // still throws.
      return v ? static_cast<int>(std::stoll(*v)) : fallback;
    };
    c.RemoteGetValueBoolean = [this](const std::string& key, bool fallback) {
      const std::string* v = Find(key);
      // Only the exact text "true" counts. Any other published text gives false, not the fallback.
      return v ? *v == "true" : fallback;
    };
    c.RemoteGetValueFloat = [this](const std::string& key, float fallback) {
      floatFallbacks[key] = fallback;
      const std::string* v = Find(key);
      return v ? std::stof(*v) : fallback;
    };
    c.LogStatus = [this] {
      ++statusLogs;
      // Looking for the file at this moment is what proves the order: it exists only if the save
      // came before the status log.
      savedBeforeStatusLog = fs::exists(savePath);
    };
    return c;
  }
};

// The order matters, since the test compares the registered table with this list entry by entry.
const std::vector<std::string> kDefaultKeys = {
    "bundleVersion", "forceVersion", "inAppUpdate", "FTUE_Play", "FTUE_Character", "FTUE_CharacterSelect",
    "FTUE_Level", "FTUE_LevelVariant", "timePlayToShowAd", "timePlayToShowAdReduce", "timePlayToShowOpenAd",
    "timeToWaitOpenAd", "adShowInterFTUE", "adShowFromLevel", "adInterOnStart", "adInterOnComplete",
    "adUseBackup", "adUseBackupRewardInter", "adUseBackupBannerInter", "adUseOpenBackup", "adUseNative",
    "adUseNativeClickReLoad", "adUseNativeTimeReLoad", "adUseNativeBannerHeight", "adUseInPlay",
    "forceInterToReward", "rewardLevel", "rewardByAd", "rewardLevelScale", "timeWaitCompleteSPCity",
    "timeSessionSPCity"};

// This has one key more than the defaults: timeLoadingInterOpen is read but never registered, so
// its fallback comes only from the read call. The order also differs, with the level keys ahead of
// the character keys and rewardLevelScale ahead of rewardByAd.
const std::vector<std::string> kReadOrder = {
    "bundleVersion", "forceVersion", "inAppUpdate", "FTUE_Play", "FTUE_Level", "FTUE_LevelVariant",
    "FTUE_Character", "FTUE_CharacterSelect", "timePlayToShowAd", "timePlayToShowAdReduce",
    "timePlayToShowOpenAd", "timeToWaitOpenAd", "adShowInterFTUE", "adShowFromLevel", "adInterOnStart",
    "adInterOnComplete", "adUseBackup", "adUseBackupRewardInter", "adUseBackupBannerInter", "adUseOpenBackup",
    "adUseNative", "adUseNativeClickReLoad", "adUseNativeTimeReLoad", "adUseNativeBannerHeight", "adUseInPlay",
    "forceInterToReward", "rewardLevel", "rewardLevelScale", "rewardByAd", "timeWaitCompleteSPCity",
    "timeSessionSPCity", "timeLoadingInterOpen"};

class RemoteConfigApplyTest : public data_test::DataTest {
 protected:
  RemoteDouble remote;
  Host* host = nullptr;
  float savedWait = 0, savedSession = 0, savedLoading = 0;

  void SetUp() override {
    // The base step comes first because it sets the temporary data path and the in-memory stores
    // that StartRun and SavePath work with.
    DataTest::SetUp();
    savedWait = Constant::SPCTIY_TIME_WAIT_COMPLETE;
    savedSession = Constant::SPCITY_PLAY_SESSION_TIME;
    savedLoading = Constant::TIME_LOADING_INTER_OPEN;
    StartRun();
    remote.savePath = SavePath();
    FirebaseRemote::SetClient(remote.Client());
    host = GameObject::Create("Startup")->AddComponent<Host>();
  }
  void TearDown() override {
    // Removed while the double still exists, because the client's callbacks point into it.
    FirebaseRemote::ResetClient();
    Constant::SPCTIY_TIME_WAIT_COMPLETE = savedWait;
    Constant::SPCITY_PLAY_SESSION_TIME = savedSession;
    Constant::TIME_LOADING_INTER_OPEN = savedLoading;
    DataTest::TearDown();
  }

  // Needs a running data manager: after EndRun the pointer is null and must not be dereferenced.
  GameConfig& config() { return *DataManager::GameConfig(); }

  // Runs the fetch step to its end.
  void Fetch() {
    // The limit of 10 stops a fetch that never ends from hanging the test. A failed ASSERT leaves
    // only this helper, so the calling test would carry on.
    RoutineHandle get = host->StartCoroutine(FirebaseRemote::Get());
    ASSERT_TRUE(FramesUntil([&] { return !get.IsRunning(); }, 10));
  }
};

// The defaults are the build's values (the template's), not what the save file or an earlier
// fetch left in the live configuration: a key the console stops publishing goes back to them.
TEST_F(RemoteConfigApplyTest, InitRegistersTheBuildValuesAsDefaults) {
  // Drops the run begun by the fixture, so the build's values can be set on a new manager before
  // its first update loads the data.
  EndRun();
  DataManager* manager = GameObject::Create("DataManager")->AddComponent<DataManager>();
  GameConfig& build = *manager->gameData->gameConfig;
  build.bundleVersion = 140;
  build.SetTimeToWaitOpenAd(4.5f);
  build.SetAdShowFromLevel(-3);  // registered through its guarded read
  build.SetRewardByAd(650);
  Frames(1);
  // These changes come after loading. The expected defaults are still 140 and 650, so they cannot
  // have been taken from the live configuration.
  config().bundleVersion = 0;
  config().SetRewardByAd(900);
  // The session time works the other way: its default is the constant's value when Init runs, so
  // 75 is expected below.
  Constant::SPCITY_PLAY_SESSION_TIME = 75;
  host = GameObject::Create("Startup")->AddComponent<Host>();
  RoutineHandle init = host->StartCoroutine(FirebaseRemote::Init());
  Frames(1);
  EXPECT_FALSE(init.IsRunning());

  ASSERT_TRUE(remote.defaults);
  std::vector<std::string> keys;
  for (const auto& [key, value] : *remote.defaults) keys.push_back(key);
  EXPECT_EQ(keys, kDefaultKeys);
  auto value = [&](const std::string& key) {
    for (const auto& [k, v] : *remote.defaults)
      if (k == key) return v;
    return AnalyticsValue{};
  };
  EXPECT_EQ(value("bundleVersion"), AnalyticsValue(140));
  EXPECT_EQ(value("forceVersion"), AnalyticsValue(std::string("0.0.0")));
  EXPECT_EQ(value("FTUE_Character"), AnalyticsValue(std::string("masarati")));
  EXPECT_EQ(value("timeToWaitOpenAd"), AnalyticsValue(4.5f));
  // The stored -3 passes through the getter, which turns it into 0 before it is registered.
  EXPECT_EQ(value("adShowFromLevel"), AnalyticsValue(0));
  EXPECT_EQ(value("rewardByAd"), AnalyticsValue(650));
  EXPECT_EQ(value("rewardLevelScale"), AnalyticsValue(0.05f));
  EXPECT_EQ(value("adUseNativeClickReLoad"), AnalyticsValue(true));
  EXPECT_EQ(value("timeWaitCompleteSPCity"), AnalyticsValue(3.0f));
  EXPECT_EQ(value("timeSessionSPCity"), AnalyticsValue(75.0f));
  EXPECT_FLOAT_EQ(remote.checkTimeOut, 2.5f);
}

TEST_F(RemoteConfigApplyTest, NoConnectionKeepsEveryValueAndDoesNotSave) {
  // 21 differs from the constructor's 15, so a fetch that wrongly went back to defaults would show
  // up as well as one that applied 40.
  config().SetTimePlayToShowAd(21);  // a value from the save file
  const nlohmann::ordered_json before = GameDataJson::ToJson(config());
  remote.outcome = FirebaseStatus::NoInternet;
  remote.published = {{"rewardByAd", "800"}, {"timePlayToShowAd", "40"}};
  Fetch();
  EXPECT_EQ(GameDataJson::ToJson(config()), before);
  EXPECT_TRUE(remote.reads.empty());
  EXPECT_FALSE(fs::exists(SavePath()));
  EXPECT_EQ(remote.statusLogs, 0);
  // The recorded arguments show that the fetch was really requested and that only its outcome held
  // back the reads.
  EXPECT_EQ(remote.fetchHours, 12);
  EXPECT_FLOAT_EQ(remote.fetchTimeOut, 2.5f);
}

TEST_F(RemoteConfigApplyTest, SuccessReadsEveryKeyInOrderThenSavesThenLogsStatus) {
  Fetch();
  EXPECT_EQ(remote.reads, kReadOrder);
  EXPECT_EQ(remote.statusLogs, 1);
  EXPECT_TRUE(remote.savedBeforeStatusLog);
  // Nothing published: every value is its own fallback.
  EXPECT_EQ(GameDataJson::ToJson(config()), GameDataJson::ToJson(GameConfig()));
}

TEST_F(RemoteConfigApplyTest, PublishedValuesReachTheConfigurationAndTheSaveFile) {
  remote.published = {{"rewardByAd", "800"},      {"rewardLevel", "60"},        {"bundleVersion", "150"},
                      {"forceVersion", "1.4.0"}, {"FTUE_Level", "SS1_LV3"},    {"adUseNative", "true"},
                      {"timePlayToShowAd", "42.5"}, {"adUseNativeBannerHeight", "96"},
                      {"rewardLevelScale", "0.1"}, {"timeWaitCompleteSPCity", "4"}, {"timeSessionSPCity", "90"}};
  Fetch();
  EXPECT_EQ(config().rewardByAd(), 800);
  EXPECT_EQ(config().rewardLevel(), 60);
  EXPECT_EQ(config().bundleVersion, 150);
  EXPECT_EQ(config().forceVersion, std::string("1.4.0"));
  EXPECT_EQ(config().FTUE_Level(), "SS1_LV3");
  EXPECT_TRUE(config().adUseNative);
  EXPECT_FLOAT_EQ(config().timePlayToShowAd(), 42.5f);
  EXPECT_FLOAT_EQ(config().adUseNativeBannerHeight(), 96);
  EXPECT_FLOAT_EQ(config().rewardLevelScale(), 0.1f);
  EXPECT_FLOAT_EQ(Constant::SPCTIY_TIME_WAIT_COMPLETE, 4);
  EXPECT_FLOAT_EQ(Constant::SPCITY_PLAY_SESSION_TIME, 90);  // special-city runs last 90 s

  // Loads the file into a separate object, so this checks what was written and not the live
  // configuration.
  std::shared_ptr<GameData> saved = FileData::Load<GameData>(DataManagerBase::SAVEFILE);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->gameConfig->rewardByAd(), 800);
}

TEST_F(RemoteConfigApplyTest, NonPositiveRewardsAreRefused) {
  // The setters drop these values, so 500, 50 and 0.05 remain. Had the zeros and negatives been
  // stored, the getters would have repaired the first two to 100 and 10 instead.
  remote.published = {{"rewardByAd", "0"}, {"rewardLevel", "-5"}, {"rewardLevelScale", "0"}};
  Fetch();
  EXPECT_EQ(config().rewardByAd(), 500);
  EXPECT_EQ(config().rewardLevel(), 50);
  EXPECT_FLOAT_EQ(config().rewardLevelScale(), 0.05f);
}

TEST_F(RemoteConfigApplyTest, NegativeAdShowFromLevelIsStoredThenReadAsZero) {
  remote.published = {{"adShowFromLevel", "-2"}};
  Fetch();
  // The order of these three checks matters. Serializing shows the raw -2, the getter then returns
  // 0 and writes it back, and serializing again shows 0.
  EXPECT_EQ(GameDataJson::ToJson(config())["_adShowFromLevel"], -2);
  EXPECT_EQ(config().adShowFromLevel(), 0);
  EXPECT_EQ(GameDataJson::ToJson(config())["_adShowFromLevel"], 0);
}

TEST_F(RemoteConfigApplyTest, AnUnknownLoadingTimeOutKeepsItsDefault) {
  Fetch();
  EXPECT_FLOAT_EQ(remote.floatFallbacks.at("timeLoadingInterOpen"), 5.0f);
  EXPECT_FLOAT_EQ(Constant::TIME_LOADING_INTER_OPEN, 5.0f);
  // A second fetch in the same run picks up the newly published value, so the first result is not
  // final.
  remote.published = {{"timeLoadingInterOpen", "7.5"}};
  Fetch();
  EXPECT_FLOAT_EQ(Constant::TIME_LOADING_INTER_OPEN, 7.5f);
}

TEST_F(RemoteConfigApplyTest, AFailureKeepsTheValuesStoredBeforeIt) {
  remote.published = {{"bundleVersion", "150"}, {"FTUE_CharacterSelect", "true"}, {"timePlayToShowAd", "40"},
                      {"rewardByAd", "800"}};
  // Keys are applied one at a time in kReadOrder. bundleVersion is first and FTUE_CharacterSelect
  // eighth, so both are stored; the throw comes at the ninth, timePlayToShowAd, which keeps 15,
  // and rewardByAd further down is never reached and keeps 500.
  remote.throwOn = "timePlayToShowAd";
  LogCapture log;
  Fetch();
  EXPECT_EQ(config().bundleVersion, 150);
  EXPECT_TRUE(config().FTUE_CharacterSelect());
  EXPECT_FLOAT_EQ(config().timePlayToShowAd(), 15);
  EXPECT_EQ(config().rewardByAd(), 500);
  EXPECT_TRUE(log.Contains("remote value timePlayToShowAd broken"));
  // The status is still logged once after a failed read.
  EXPECT_EQ(remote.statusLogs, 1);
  EXPECT_EQ(remote.reads.back(), "timePlayToShowAd");
}

TEST_F(RemoteConfigApplyTest, GameConfigIsTheLiveConfiguration) {
  // Compares pointers, so both must give the same object and not merely equal copies.
  EXPECT_EQ(FirebaseRemote::gameConfig(), DataManager::GameConfig());
  EndRun();
  EXPECT_EQ(FirebaseRemote::gameConfig(), nullptr);
}

}  // namespace
