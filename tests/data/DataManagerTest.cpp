// The data manager: the load sequence and build stamps, saving across runs, the version gates,
// the rewarded-ad coins and the data reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Base/FileData.h"
#include "ads/AdsNotice.h"
#include "data/DataManager.h"
#include "data/GameDataJson.h"
#include "data/DataTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/store/Storage.h"
#include "services/FirebaseManager.h"

namespace {

namespace fs = std::filesystem;

// An empty component whose sole use is to run coroutines, so that a test can wait on the data
// manager from an object other than the manager itself.
class Host : public Component {};

// Adds to the shared data fixture a way to put a save file in place before a run starts.
class DataManagerTest : public data_test::DataTest {
 protected:
  // A save file holding a profile stamped by `versionCurrent`, with `isNew` as given.
  void WriteSave(std::int32_t versionCurrent, bool isNew) {
    GameData data;
    data.userData->SetVersionCurrent(versionCurrent);
    data.userData->SetIsNew(isNew);
    // 12 wins and bundle version 300 are markers: finding them after a start proves that the
    // profile and the configuration came from the file.
    data.userData->totalWin = 12;
    data.gameConfig->bundleVersion = 300;
    FileData::Save(Application::identifier(), data);
    // Drops whatever the setters above reported, so that a test can compare the list with what the
    // run alone sends.
    reports.clear();
  }
};

TEST_F(DataManagerTest, NamesTheSaveFileAfterThePackage) {
  StartRun();
  EXPECT_EQ(DataManagerBase::SAVEFILE, Application::identifier());
  EXPECT_EQ(SavePath(), (dir.path() / (Application::identifier() + ".gd")).string());
}

TEST_F(DataManagerTest, FirstRunUsesAShallowCopyOfTheTemplate) {
  int loaded = 0;
  DataManager::OnLoaded.Add([&] { ++loaded; });
  // Built by hand, since the subscribers and the template's data must be in place before the first
  // frame starts the load.
  DataManager* manager = GameObject::Create("DataManager")->AddComponent<DataManager>();
  manager->bundleVersion = 9;
  int completed = 0;
  manager->onLoadCompleted.Add([&] { ++completed; });
  manager->gameData->gameConfig->bundleVersion = 77;  // editor data on the template
  EXPECT_FALSE(DataManager::IsLoaded());
  Frames(1);

  ASSERT_TRUE(DataManager::IsLoaded());
  // The live record is a new object, but its two parts are the template's own. A change to the
  // live profile or configuration therefore also changes the template.
  EXPECT_NE(DataManager::GameData(), manager->gameData.get());
  EXPECT_EQ(DataManager::GameConfig(), manager->gameData->gameConfig.get());
  EXPECT_EQ(DataManager::UserData(), manager->gameData->userData.get());
  EXPECT_EQ(DataManager::GameConfig()->bundleVersion, 77);
  EXPECT_TRUE(DataManager::UserData()->isFirstTime());
  EXPECT_TRUE(DataManager::UserData()->isNew());
  EXPECT_EQ(DataManager::UserData()->versionCurrent(), 9);
  // OnLoaded belongs to the class and onLoadCompleted to this manager; one load raises both once.
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(Reported("version_current", "9"));
  EXPECT_FALSE(fs::exists(SavePath()));  // loading writes nothing
}

TEST_F(DataManagerTest, SaveFromAnOlderBuild) {
  // Build 7 wrote the save and build 9 reads it: the new flag drops from true to false and the
  // version is stamped 9, while progress and configuration stay as saved.
  WriteSave(7, true);
  StartRun(9);
  UserData& user = *DataManager::UserData();
  EXPECT_FALSE(user.isFirstTime());
  EXPECT_FALSE(user.isNew());
  EXPECT_EQ(user.versionCurrent(), 9);
  EXPECT_EQ(user.totalWin, 12);
  EXPECT_EQ(DataManager::GameConfig()->bundleVersion, 300);
  EXPECT_EQ(DataManager::GameData()->userData.get(), &user);
  // The whole list is compared, so the order counts and a further report would fail the test.
  EXPECT_EQ(reports, (std::vector<data_test::Report>{{"is_new", "False"}, {"version_current", "9"}}));
}

TEST_F(DataManagerTest, SaveFromTheSameBuildKeepsTheNewFlag) {
  // With equal build numbers the stored flag is left alone, whichever value it has, and nothing is
  // reported.
  for (bool isNew : {true, false}) {
    SCOPED_TRACE(isNew);
    WriteSave(9, isNew);
    StartRun(9);
    EXPECT_FALSE(DataManager::UserData()->isFirstTime());
    EXPECT_EQ(DataManager::UserData()->isNew(), isNew);
    EXPECT_TRUE(reports.empty());
    // Ends the run so that the next pass loads the rewritten file; a second load within one run
    // would not read it.
    EndRun();
  }
}

TEST_F(DataManagerTest, ASecondLoadOnlyRunsTheSubscribers) {
  int loaded = 0;
  DataManager::OnLoaded.Add([&] { ++loaded; });
  DataManager* manager = StartRun();
  ::GameData* first = DataManager::GameData();
  WriteSave(3, false);  // would change the profile if it were read
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  RoutineHandle second = host->StartCoroutine(DataManager::DOLoad());
  // The repeated load ends inside StartCoroutine, having just called the subscribers: the count
  // goes from 1 to 2 and the record keeps its address.
  EXPECT_FALSE(second.IsRunning());  // no frame wait
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(DataManager::GameData(), first);
  EXPECT_EQ(DataManager::UserData()->versionCurrent(), manager->bundleVersion);
}

TEST_F(DataManagerTest, DOLoadRunsTheLoadToItsEnd) {
  DataManager* manager = GameObject::Create("DataManager")->AddComponent<DataManager>();
  // Turns the automatic load off, so DOLoad() is what starts it.
  manager->loadOnStart = false;
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  bool after = false;
  // The flag is a parameter and not a capture. The closure is a temporary that dies with this
  // statement, while a coroutine's parameters live in its frame, and the reference points at
  // `after`, which outlives it.
  host->StartCoroutine([](bool& done) -> Routine {
    co_await DataManager::DOLoad();
    done = true;
  }(after));
  // The data is usable at once, before the coroutine that loads it has finished. Code awaiting
  // DOLoad() goes on a frame later than code polling IsLoaded().
  EXPECT_TRUE(DataManager::IsLoaded());
  EXPECT_FALSE(after);  // the load waits one frame before it ends
  Frames(1);
  EXPECT_TRUE(after);
}

TEST_F(DataManagerTest, DOLoadWithoutAnInstanceEndsAtOnce) {
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  RoutineHandle load = host->StartCoroutine(DataManager::DOLoad());
  // With no manager there is nothing to load, so the routine ends instead of waiting for one to
  // appear.
  EXPECT_FALSE(load.IsRunning());
  EXPECT_FALSE(DataManager::IsLoaded());
}

TEST_F(DataManagerTest, WaitDataLoadedWaitsForTheFirstLoad) {
  DataManager* manager = GameObject::Create("DataManager")->AddComponent<DataManager>();
  manager->loadOnStart = false;
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  RoutineHandle wait = host->StartCoroutine(DataManager::WaitDataLoaded());
  // Several frames pass without a load to show that waiting does not start one; the load has to
  // come from elsewhere.
  Frames(3);
  EXPECT_TRUE(wait.IsRunning());
  manager->StartCoroutine(manager->Load());
  Frames(1);
  EXPECT_FALSE(wait.IsRunning());
}

TEST_F(DataManagerTest, SaveBeforeLoadOrWithoutAManagerChangesNothing) {
  LogCapture log;
  // The two refusals log different lines: first there is no manager, then there is one whose data
  // is not loaded. Neither writes a file, so an unloaded profile cannot replace a saved one.
  DataManager::Save();
  EXPECT_TRUE(log.ContainsExact("DataManager NULL"));
  DataManager* manager = GameObject::Create("DataManager")->AddComponent<DataManager>();
  manager->loadOnStart = false;
  DataManager::Save();
  EXPECT_TRUE(log.ContainsExact("DataManager IsLoaded: False"));
  EXPECT_FALSE(fs::exists(SavePath()));
}

TEST_F(DataManagerTest, ALaterDuplicateRemovesItself) {
  DataManager* first = StartRun();
  GameObject* duplicate = GameObject::Create("DataManager2");
  duplicate->AddComponent<DataManager>();
  // The newcomer gives way within its first frame, object included, and the loaded first manager
  // stays the instance.
  Frames(1);
  EXPECT_EQ(DataManager::instance(), first);
  EXPECT_EQ(GameObject::Find("DataManager2"), nullptr);
}

// The profile outlives the run: the A/B group is not drawn again and the counters keep counting.
TEST_F(DataManagerTest, ASecondStartReadsTheSameProfile) {
  StartRun(9);
  // Kept from the first run, to be compared with the group that later runs read from the file.
  const std::string group = DataManager::UserData()->abTesting();
  DataManager::UserData()->SetAdInterstitial(4);
  DataManager::UserData()->SetAdRewarded(2);
  // Raising the currency from the new profile's amount to 350 also counts as 350 earned, which is
  // why totalSoftEarn is expected at 350 below. Loading must not count it again.
  DataManager::UserData()->SetTotalSoftCurrency(350);
  Engine::ApplicationPause(true);  // sent to the background
  ASSERT_TRUE(fs::exists(SavePath()));
  EndRun();

  for (std::uint32_t seed = 1; seed <= 5; ++seed) {  // whatever the generator would draw now
    // Five seeds make it unlikely that a fresh draw would match the saved group by chance.
    Base::UserDataBase::SeedRandom(seed);
    StartRun(9);
    UserData& user = *DataManager::UserData();
    EXPECT_EQ(user.abTesting(), group);
    EXPECT_EQ(user.adInterstitial(), 4);
    EXPECT_EQ(user.adRewarded(), 2);
    EXPECT_EQ(user.totalSoftCurrency(), 350);
    EXPECT_EQ(user.totalSoftEarn(), 350);
    EXPECT_FALSE(user.isFirstTime());
    EXPECT_TRUE(user.isNew());  // same build
    EXPECT_EQ(user.versionCurrent(), 9);
    EndRun();
  }
}

TEST_F(DataManagerTest, SavesOnQuitAndRespectsTheFlags) {
  DataManager* manager = StartRun();
  // With the flag off neither the pause nor the return writes, so the file found after Quit() can
  // come from the quit alone.
  manager->saveOnPause = false;
  Engine::ApplicationPause(true);
  EXPECT_FALSE(fs::exists(SavePath()));
  Engine::ApplicationPause(false);
  EXPECT_FALSE(fs::exists(SavePath()));
  DataManager::UserData()->totalComplete = 5;
  Engine::Quit();
  ASSERT_TRUE(fs::exists(SavePath()));
  EXPECT_EQ(FileData::Load<GameData>(DataManagerBase::SAVEFILE)->userData->totalComplete, 5);
}

TEST_F(DataManagerTest, SaveRelinksTheLiveRecord) {
  StartRun();
  // The manager keeps its own link to the live configuration, so GameConfig() still returns the
  // original after this. The 42 below goes to the original, not to the replacement.
  DataManager::GameData()->gameConfig = std::make_shared<GameConfig>();  // someone broke the link
  DataManager::GameConfig()->bundleVersion = 42;
  DataManager::Save();
  // Save() puts the original back into the record before writing. Without that step the file would
  // hold the replacement and the 42 would be lost.
  EXPECT_EQ(DataManager::GameData()->gameConfig.get(), DataManager::GameConfig());
  EXPECT_EQ(FileData::Load<GameData>(DataManagerBase::SAVEFILE)->gameConfig->bundleVersion, 42);
}

TEST_F(DataManagerTest, AnUnreadableSaveIsAFirstRunAndIsKept) {
  // The length 9 is given explicitly because the data begins with a zero byte, at which a plain C
  // string would end.
  data_test::WriteFile(FileData::Path(Application::identifier()), std::string("\x00\x01garbage", 9));
  LogCapture log;
  StartRun(9);
  EXPECT_TRUE(DataManager::IsLoaded());
  EXPECT_TRUE(DataManager::UserData()->isFirstTime());
  EXPECT_TRUE(DataManager::UserData()->isNew());
  EXPECT_EQ(DataManager::UserData()->versionCurrent(), 9);
  // The failed read is logged as an exception, yet the start goes on with a new profile.
  EXPECT_EQ(log.Lines().at(0).level, LogLevel::Exception);

  // Saving must not overwrite the unreadable file: it is set aside under a ".corrupt-" name, and
  // the new profile takes the normal one.
  DataManager::Save();
  EXPECT_TRUE(log.Contains("[FileData] Unreadable save file kept as " + SavePath() + ".corrupt-"));
  int kept = 0;
  // The name is searched for the marker because what follows it is not fixed here. Exactly one
  // copy is expected.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) ++kept;
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(FileData::Load<GameData>(DataManagerBase::SAVEFILE));
}

TEST_F(DataManagerTest, ALeftoverTempFileFromACrashIsIgnored) {
  WriteSave(9, false);
  // The temporary name is the save path plus ".tmp". The start reads the complete file beside it,
  // and the next save leaves no temporary file behind.
  data_test::WriteFile(SavePath() + ".tmp", std::string("torn"));
  StartRun(9);
  EXPECT_EQ(DataManager::UserData()->totalWin, 12);
  DataManager::Save();
  EXPECT_FALSE(fs::exists(SavePath() + ".tmp"));
}

TEST_F(DataManagerTest, ResetDeletesTheSettingsAndTheFileButNotTheProgress) {
  DataManager* manager = StartRun();
  // Writes a file first, so that the reset has something to delete.
  DataManager::Save();
  SettingsStore::SetInt("RateCount", 4);
  SettingsStore::SetString("yearSelected", "1990");
  RecordStore::Save("user_data", "{}");
  LogCapture log;
  manager->ResetData();
  EXPECT_TRUE(SettingsStore::All().empty());
  // Records in RecordStore survive: the reset clears the settings and the save file, not this
  // store.
  EXPECT_EQ(RecordStore::Load("user_data"), std::optional<std::string>("{}"));
  EXPECT_FALSE(fs::exists(SavePath()));
  EXPECT_TRUE(log.ContainsExact("ResetData DONE!"));
  EXPECT_TRUE(DataManager::IsLoaded());  // the record in memory stays
  EXPECT_NE(DataManager::UserData(), nullptr);
}

// The profile still in memory after a reset is not written back by the pause or the quit, so
// the next start is a first run.
TEST_F(DataManagerTest, AResetIsNotUndoneByThePauseOrTheQuit) {
  DataManager* manager = StartRun(9);
  DataManager::UserData()->SetAdInterstitial(4);
  DataManager::UserData()->totalWin = 3;
  // Proves that a pause does write in this run, so the missing file after the reset is due to the
  // reset.
  Engine::ApplicationPause(true);
  ASSERT_TRUE(fs::exists(SavePath()));
  SettingsStore::SetInt("RateCount", 4);
  manager->ResetData();
  // Tries the pause, the return, an explicit save and the quit in turn; none may bring the file
  // back.
  Engine::ApplicationPause(true);
  Engine::ApplicationPause(false);
  DataManager::Save();
  Engine::Quit();
  EXPECT_FALSE(fs::exists(SavePath()));
  EndRun();

  StartRun(9);
  const UserData& user = *DataManager::UserData();
  EXPECT_TRUE(user.isFirstTime());
  EXPECT_TRUE(user.isNew());
  // Had the old profile been written again, this would read 4 and the wins below 3.
  EXPECT_EQ(user.adInterstitial(), 0);
  EXPECT_EQ(user.totalWin, 0);
  EXPECT_FALSE(SettingsStore::HasKey("RateCount"));
}

// A save file that cannot be written: the player hears of it once per run, whatever fails after.
TEST_F(DataManagerTest, AFailedSaveTellsThePlayerOncePerRun) {
  std::vector<std::string> notices;
  AdsNotice::showNotice = [&](const std::string& text, float) { notices.push_back(text); };
  StartRun(9);
  // A folder cannot be replaced by renaming a file onto it, so saving fails in this run and in the
  // next.
  fs::create_directories(SavePath());  // the file's place is taken: the rename must fail
  LogCapture log;
  DataManager::Save();
  Engine::ApplicationPause(true);
  ASSERT_NE(Storage::onWritesFailing, nullptr);
  // The storage layer reports its failures through this hook, which the run has installed. They
  // share the one notice per run with failed saves.
  Storage::onWritesFailing("the disk is full");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "Progress cannot be saved: the save file cannot be written. The game goes on and tries again.");
  // Three failures are logged, from the save, the pause and the storage hook, but the player was
  // told of the first one alone.
  EXPECT_EQ(log.Count("[DataManager] progress cannot be saved: "), 3);
  EndRun();
  StartRun(9);
  Storage::onWritesFailing("the disk is full");
  ASSERT_EQ(notices.size(), 2u) << "a new run tells again";
  EXPECT_EQ(notices[1], "Progress cannot be saved: the disk is full. The game goes on and tries again.");
  // The hook is static and holds a reference to the local `notices`, so it has to be cleared
  // before that list goes away.
  AdsNotice::showNotice = nullptr;
}

TEST_F(DataManagerTest, TheAnalyticsStatusLogSeesTheLiveConfiguration) {
  StartRun();
  ASSERT_TRUE(FirebaseManager::configurationJson);
  // Changed after the start, so the value shows up below only if the hook reads the live
  // configuration when called. 27.5 is exact in binary, which allows a plain comparison.
  DataManager::GameConfig()->SetTimePlayToShowAd(27.5f);
  const nlohmann::json logged = nlohmann::json::parse(FirebaseManager::configurationJson());
  EXPECT_EQ(logged["_timePlayToShowAd"], 27.5);
  EXPECT_EQ(logged["bundleVersion"], 999999999);
  EXPECT_TRUE(FirebaseManager::hasProfile());
  EndRun();
  EXPECT_FALSE(FirebaseManager::hasProfile());
  // The hook stays callable after the run and then gives the JSON text null.
  EXPECT_EQ(FirebaseManager::configurationJson(), "null");
}

// ---- version gates ------------------------------------------------------------------------------

TEST_F(DataManagerTest, IsForceUpdate) {
  struct Case {
    const char* force;
    bool inAppUpdate;
    const char* running;
    bool expected;
    const char* logged;  // a line that must be written, or null for none
  };
  // Parts compare as numbers, so 1.10 is above 1.2, and 1.02.3 is logged as 1.2.3. A missing part
  // ranks below a zero: 2.0 is older than 2.0.0, so forcing 2.0.0 on 2.0 is true and the reverse
  // is false.
  const Case cases[] = {
      {"1.2", true, "1.10", false, "IsForceUpdate: 1.10 --> 1.2"},
      {"2.0.1", true, "2.0", true, "IsForceUpdate: 2.0 --> 2.0.1"},
      {"2.0", false, "2.0.0", false, "IsForceUpdate: 2.0.0 --> 2.0"},
      {"2.0.0", false, "2.0", true, nullptr},
      {"1.02.3", true, "1.2.2", true, "IsForceUpdate: 1.2.2 --> 1.2.3"},
      {"0.0.0", true, "1.0.0", false, nullptr},
      {"1", false, "1.0.0", false, nullptr},
      {"", false, "1.0.0", false, nullptr},
  };
  StartRun();
  // The running version is global to the process, so it is restored after the loop.
  const std::string savedVersion = Application::version();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.force) + " vs " + c.running);
    DataManager::GameConfig()->forceVersion = c.force;
    DataManager::GameConfig()->inAppUpdate = c.inAppUpdate;
    Application::SetVersion(c.running);
    LogCapture log;
    EXPECT_EQ(DataManager::IsForceUpdate(), c.expected);
    if (c.logged) {
      EXPECT_TRUE(log.ContainsExact(c.logged));
    }
    // A force version shorter than three characters counts as unset while inAppUpdate is off: it
    // is not parsed, so nothing is logged.
    if (std::string(c.force).size() < 3 && !c.inAppUpdate) {
      EXPECT_TRUE(log.Lines().empty());
    }
  }
  Application::SetVersion(savedVersion);
}

TEST_F(DataManagerTest, IsForceUpdateWithAnUnparsableVersionIsFalse) {
  StartRun();
  for (const char* force : {"", "1", "abc", "1.x.3", "1.2.3.4.5", "-1.0"}) {
    SCOPED_TRACE(force);
    DataManager::GameConfig()->forceVersion = std::string(force);
    // With inAppUpdate on, even an empty or one-character version is parsed, so it logs an
    // exception here where the table above expects silence.
    DataManager::GameConfig()->inAppUpdate = true;
    LogCapture log;
    EXPECT_FALSE(DataManager::IsForceUpdate());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Exception);
  }
}

TEST_F(DataManagerTest, InReview) {
  EXPECT_FALSE(DataManager::InReview());  // nothing loaded
  EXPECT_EQ(DataManager::BundleVersion(), 0);
  StartRun(121);
  EXPECT_EQ(DataManager::BundleVersion(), 121);
  EXPECT_FALSE(DataManager::InReview());  // the default 999999999
  DataManager::GameConfig()->bundleVersion = 121;
  // Equal numbers do not count; the running build has to be above the configured one, as 121 is
  // above 120 below.
  EXPECT_FALSE(DataManager::InReview());
  DataManager::GameConfig()->bundleVersion = 120;
  LogCapture log;
  EXPECT_TRUE(DataManager::InReview());
  EXPECT_TRUE(log.ContainsExact("!!! -------- GameConfig.bundleVersion: 120 - 121 !!!"));
  EXPECT_EQ(log.Lines().at(0).level, LogLevel::Error);
}

TEST_F(DataManagerTest, SoftCurrencyByReward) {
  EXPECT_EQ(DataManager::SoftCurrencyByReward(), 500);  // no profile
  StartRun();
  UserData& user = *DataManager::UserData();
  GameConfig& config = *DataManager::GameConfig();
  EXPECT_EQ(DataManager::SoftCurrencyByReward(), 500);  // no ads yet
  user.SetAdInterstitial(20);
  user.SetAdRewarded(10);
  // The factor matches 1 plus 0.05 per ad of either kind: 30 ads give 1 + 1.5 = 2.5. With 200 ads
  // it would be 11, hence the limit of 5.
  EXPECT_EQ(DataManager::SoftCurrencyByReward(), 1250);  // floor(2.5 x 500)
  user.SetAdInterstitial(190);
  EXPECT_EQ(DataManager::SoftCurrencyByReward(), 2500);  // 5500 clamped to 5 x 500
  // Larger than a 32-bit integer can hold, so the sum and the product must not be narrowed before
  // the limit applies.
  user.SetAdInterstitial(3000000000LL);
  EXPECT_EQ(DataManager::SoftCurrencyByReward(), 2500);  // no overflow on the way
  user.SetAdInterstitial(1);
  user.SetAdRewarded(1);
  GameData bad;
  // A reward of 0 in the JSON is replaced while reading, which makes the base 100 and not the
  // default 500.
  GameDataJson::FromJson(nlohmann::json::parse(R"({"gameConfig": {"_rewardByAd": 0}})"), bad);
  // `config` refers to the live configuration, so this copies the values into it and leaves the
  // manager's link as it is.
  config = *bad.gameConfig;
  // base repaired to 100, 2 ads: floor(1.1 x 100)
  EXPECT_EQ(DataManager::SoftCurrencyByReward(), 110);
}

}  // namespace
