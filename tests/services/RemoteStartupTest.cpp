// The start-up's remote configuration through the real client and the simulated service: the
// defaults registered from the live configuration, the published values applied to it.
#include <string>

#include "data/Constant.h"
#include "data/DataManager.h"
#include "data/FirebaseRemote.h"
#include "services/ServicesTestSupport.h"

namespace {

// Runs the start-up against the simulated remote configuration and checks which values reach the
// live GameConfig and the Constant timing fields. A test sets the published values through
// Settings, then StartUp loads the data, initialises the client and fetches, in that order,
// because the registered defaults come from the loaded configuration. Restart discards the
// components and static state but keeps the data folder, so a second StartUp sees what the first
// one saved. The Constant fields and the data path outlive a test, so the fixture saves and
// restores them.
class RemoteStartupTest : public ServicesTest {
 protected:
  std::string savedPath;
  float savedSession = 0, savedWait = 0, savedLoading = 0;

  // The base SetUp has to come first: it creates dir, which the persistent data path is pointed at
  // here. The old path and the three timings are noted before a fetch can overwrite them.
  void SetUp() override {
    ServicesTest::SetUp();
    DataManager::ResetStatics();
    FirebaseRemote::ResetClient();
    savedPath = Application::persistentDataPath();
    Application::SetPersistentDataPath(dir->str());
    savedSession = Constant::SPCITY_PLAY_SESSION_TIME;
    savedWait = Constant::SPCTIY_TIME_WAIT_COMPLETE;
    savedLoading = Constant::TIME_LOADING_INTER_OPEN;
  }
  void TearDown() override {
    Constant::SPCITY_PLAY_SESSION_TIME = savedSession;
    Constant::SPCTIY_TIME_WAIT_COMPLETE = savedWait;
    Constant::TIME_LOADING_INTER_OPEN = savedLoading;
    ServicesTest::TearDown();
    DataManager::ResetStatics();
    Application::SetPersistentDataPath(savedPath);
  }

  // Start-up steps 1, 3 and 4: load the data, initialise the client, fetch.
  GameConfig& StartUp() {
    // loadOnStart is off so that the DOLoad run below is the load StartUp waits for.
    GameObject::Create("DataManager")->AddComponent<DataManager>()->loadOnStart = false;
    MakeClient();
    // FramesToEnd gives -1 for a routine still running after its 2000-frame limit, so the check
    // against 0 means "it ended", however many frames it took.
    EXPECT_GE(FramesToEnd(Run(DataManager::DOLoad())), 0);
    EXPECT_GE(FramesToEnd(Run(FirebaseRemote::Init())), 0);
    EXPECT_GE(FramesToEnd(Run(FirebaseRemote::Get())), 0);
    return *DataManager::GameConfig();
  }

  // A later start of the game on the same data folder, `hours` later on the services' clock.
  void Restart(int hours) {
    for (DataManager* d : GameObject::FindObjectsOfType<DataManager>()) GameObject::Destroy(d->gameObject());
    for (FirebaseManager* c : GameObject::FindObjectsOfType<FirebaseManager>()) GameObject::Destroy(c->gameObject());
    Frames(1);
    DataManager::ResetStatics();
    // Configure reads the settings afresh and would lose those made through Settings, so a copy is
    // carried across the restart.
    ServicesSettings keep = Services::settings();
    Services::Configure(dir->str(), "");
    Services::SetSettings(keep);
    // The services' clock reads nowMs at each call, so the jump takes effect at once. 13 hours add
    // 46,800,000 ms; the LL suffix makes the product 64-bit.
    nowMs += hours * 3600'000LL;
  }

  // Looks a key up among the defaults the client registered. An unknown key fails the test and
  // gives 0; a default that is not an int makes std::get throw.
  static std::int64_t RegisteredInt(const std::string& key) {
    for (const auto& [name, value] : FirebaseManager::DefaultRemoteConfig())
      if (name == key) return std::get<int>(value);
    ADD_FAILURE() << key << " is not a registered default";
    return 0;
  }
};

TEST_F(RemoteStartupTest, PublishedValuesReachTheLiveConfiguration) {
  Settings([](ServicesSettings& s) {
    s.remoteConfig.published = {{"rewardByAd", "800"}, {"rewardLevel", "60"}, {"adShowFromLevel", "-2"},
                                {"timeSessionSPCity", "90"}, {"adInterOnStart", "false"}};
  });
  DebugModeOn(true);
  // Capturing has to begin before StartUp, since the lines checked below are written while it
  // runs.
  LogCapture log;
  GameConfig& config = StartUp();
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::Success);
  // Pins the size of the registered set: adding or removing a default means changing this number.
  EXPECT_EQ(FirebaseManager::DefaultRemoteConfig().size(), 31u);
  EXPECT_EQ(config.rewardByAd(), 800);
  EXPECT_EQ(config.rewardLevel(), 60);
  EXPECT_EQ(config.adShowFromLevel(), 0);  // stored -2, read as 0
  EXPECT_FALSE(config.adInterOnStart());
  EXPECT_FLOAT_EQ(Constant::SPCITY_PLAY_SESSION_TIME, 90);
  // timeLoadingInterOpen is not among the published keys, so the constant reads 5 and the log
  // names the key.
  EXPECT_FLOAT_EQ(Constant::TIME_LOADING_INTER_OPEN, 5);
  EXPECT_TRUE(log.ContainsExact("-------> Firebase Remote: timeLoadingInterOpen NOT FOUND"));
  EXPECT_TRUE(log.Contains("\nRemote Status: Success\nMessage Status: Initialing\n{"));
}

// The fetch itself counts as a success; only the value 0 is turned down, and the reward stays at
// 500.
TEST_F(RemoteStartupTest, ZeroRewardIsRefused) {
  Settings([](ServicesSettings& s) { s.remoteConfig.published = {{"rewardByAd", "0"}}; });
  GameConfig& config = StartUp();
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::Success);
  EXPECT_EQ(config.rewardByAd(), 500);
}

TEST_F(RemoteStartupTest, NoConnectionKeepsEveryValue) {
  Settings([](ServicesSettings& s) {
    s.remoteConfig.published = {{"rewardByAd", "800"}};
    s.network.reachability = NetworkReachability::NotReachable;
  });
  GameConfig& config = StartUp();
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::NoInternet);
  EXPECT_EQ(config.rewardByAd(), 500);
  EXPECT_FLOAT_EQ(Constant::SPCITY_PLAY_SESSION_TIME, 60);
  // The whole list is compared in order, so an additional event from the start-up would fail here
  // too.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"dofetchremotedata_checking", "dofetchremotedata_nointernet"}));
}

// The console once published "bundleVersion" 0 (every build in review) and a larger reward;
// the save file kept them. Once the console stops publishing them they are the build's again.
TEST_F(RemoteStartupTest, AKeyNoLongerPublishedReturnsToTheBuildValue) {
  Settings([](ServicesSettings& s) { s.remoteConfig.published = {{"bundleVersion", "0"}, {"rewardByAd", "800"}}; });
  GameConfig& first = StartUp();
  // ASSERT, because the return to the build's values means nothing unless the first run really
  // took the published 0.
  ASSERT_EQ(first.bundleVersion, 0);
  ASSERT_TRUE(DataManager::InReview());

  Restart(13);  // past the 12-hour cache
  Settings([](ServicesSettings& s) { s.remoteConfig.published = {{"rewardLevel", "60"}}; });
  GameConfig& second = StartUp();
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::Success);
  // A freshly built GameConfig gives the expected number. The registered default must match it and
  // not the 0 that the first run saved.
  EXPECT_EQ(RegisteredInt("bundleVersion"), GameConfig().bundleVersion);
  EXPECT_EQ(RegisteredInt("rewardByAd"), 500);
  EXPECT_EQ(second.bundleVersion, GameConfig().bundleVersion);
  EXPECT_FALSE(DataManager::InReview());
  EXPECT_EQ(second.rewardByAd(), 500);
  // The one key still published shows that the second fetch was applied while the two withdrawn
  // keys fell back.
  EXPECT_EQ(second.rewardLevel(), 60);
}

// Without a fetch the configuration stays as the last run left it.
TEST_F(RemoteStartupTest, WithoutAFetchTheSavedValuesStay) {
  Settings([](ServicesSettings& s) { s.remoteConfig.published = {{"rewardByAd", "800"}}; });
  StartUp();
  Restart(13);
  Settings([](ServicesSettings& s) {
    s.remoteConfig.published = {};
    s.network.reachability = NetworkReachability::NotReachable;
  });
  GameConfig& config = StartUp();
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::NoInternet);
  // Live value and registered default differ here: the saved 800 stays in use, while 500 is what
  // the key would return to after a fetch that no longer brings it.
  EXPECT_EQ(config.rewardByAd(), 800);
  EXPECT_EQ(RegisteredInt("rewardByAd"), 500);
}

}  // namespace
