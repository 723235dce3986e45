#pragma once
// Owns the game record for the whole run: the configuration and the player profile. Builds it
// from the template at startup, replaces it with the save file's contents when there is one,
// stamps the build number into the profile and announces that data is loaded. Everything else
// reads the record through the static accessors.
//
// One instance survives scene loads; a later duplicate destroys its own object. Create it with
//   GameObject::Create("DataManager")->AddComponent<DataManager>();
#include <cstdint>
#include <memory>
#include <string>

#include "Base/ActionList.h"
#include "Base/DataManagerBase.h"
#include "data/GameData.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"

class DataManager : public DataManagerBase {
 public:
  // ---- set on the object in the scene ----
  std::shared_ptr<::GameData> gameData = std::make_shared<::GameData>();  // the template record
  std::int32_t bundleVersion = 1;  // this build's number
  ActionList onLoadCompleted;      // run after every load

  // ---- static state ----
  static DataManager* instance() { return instance_; }
  // The live record, configuration and profile; null until the first load.
  static ::GameData* GameData() { return gameData_.get(); }
  static ::GameConfig* GameConfig() { return gameConfig_.get(); }
  static ::UserData* UserData() { return userData_.get(); }
  static bool IsLoaded() { return isLoaded_; }
  // The build's own configuration: the template's values, copied at the first load before the
  // save file or the remote configuration change anything. The remote defaults are taken from
  // it, so a value the console stops publishing returns to the build's. Null until that load.
  static const ::GameConfig* BuildConfig() { return buildConfig_.get(); }
  // Called with no arguments after every load.
  static inline Event<> OnLoaded;

  // The instance's build number, or 0 without an instance.
  static std::int32_t BundleVersion();
  // Whether the configured minimum version is newer than the running one.
  static bool IsForceUpdate();
  // Whether this build is newer than the configured build number (a build in store review).
  static bool InReview();
  // Coins for one rewarded ad: grows with the ads watched, between 1 and 5 times the base.
  static std::int32_t SoftCurrencyByReward();

  // Runs the instance's load to its end; ends at once without an instance.
  static Routine DOLoad();
  // Waits frame by frame until the first load has completed.
  static Routine WaitDataLoaded();
  // Re-links the live configuration and profile into the live record and writes the save file.
  // After ResetData it writes nothing.
  static void Save();

  // The load sequence; reads the save file only the first time.
  Routine Load();
  // Deletes the settings store's keys and the save file, then logs "ResetData DONE!". The
  // profile this run still holds in memory is never written back, so the next start is a first
  // run. For debug controls; the progress record is left alone.
  void ResetData();

  // Tells the player, once per run, that progress cannot be saved (why: "the disk is full").
  // Every failed store or save-file write reports here; the game goes on either way.
  static void ReportSavesFailing(const std::string& reason);
  static inline const std::string kSavesFailingNotice = "NOTICE_SAVES_FAILING";  // string-table id

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // A fresh process state: no record, not loaded, no subscribers. Runs on every engine reset.
  static void ResetStatics();

 private:
  // Hands the analytics client the live configuration (its status log) and the profile.
  static void WireAnalytics();
  // Marks a first run or a new build in the profile.
  void StampBuild(::UserData& user) const;

  static inline DataManager* instance_ = nullptr;
  static inline std::shared_ptr<::GameData> gameData_;
  static inline std::shared_ptr<::GameConfig> gameConfig_;
  static inline std::shared_ptr<const ::GameConfig> buildConfig_;
  static inline std::shared_ptr<::UserData> userData_;
  static inline bool isLoaded_ = false;
  static inline bool dataReset_ = false;       // this run reset the stores
  static inline bool savesFailingTold_ = false;
};
