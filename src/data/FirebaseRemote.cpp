/*
 * Runs remote configuration as two startup steps. Init hands the client a table of defaults built
 * from a copy of the build's configuration; Get then fetches, and the OnFetched callback copies
 * the published values into the live configuration and saves it. Both steps reach the client
 * through one replaceable table of functions, so a replacement has to be set before the step it
 * should affect. The key strings tie the two halves together: a key in DefaultsTable and its read
 * in Apply must be spelled alike.
 */
#include "data/FirebaseRemote.h"

#include <stdexcept>

#include "data/Constant.h"
#include "data/DataManager.h"
#include "platform/core/Log.h"

FirebaseRemote::Client FirebaseRemote::Client::Firebase() {
  return {
      &FirebaseManager::DoCheckStatus,         &FirebaseManager::DoFetchRemoteData,
      &FirebaseManager::RemoteGetValueString,  &FirebaseManager::RemoteGetValueInt,
      &FirebaseManager::RemoteGetValueBoolean, &FirebaseManager::RemoteGetValueFloat,
      &FirebaseManager::LogStatus,
  };
}

// The table is built on first use and handed out by reference, so an assignment through SetClient
// is seen by the calls that follow.
FirebaseRemote::Client& FirebaseRemote::Current() {
  static Client client = Client::Firebase();
  return client;
}

// Replaces the whole table. LogStatus may be left empty because OnFetched tests it; the other
// entries are called untested, and an empty std::function throws std::bad_function_call.
void FirebaseRemote::SetClient(Client client) { Current() = std::move(client); }

GameConfig* FirebaseRemote::gameConfig() { return DataManager::GameConfig(); }

// The two Constant values are read as they stand at the time of the call, so Init has to run
// before Apply overwrites them if the table is to carry their starting numbers. An absent
// forceVersion is registered as an empty text.
RemoteDefaults FirebaseRemote::DefaultsTable(GameConfig& c) {
  return {
      {"bundleVersion", c.bundleVersion},
      {"forceVersion", c.forceVersion.value_or("")},
      {"inAppUpdate", c.inAppUpdate},
      {"FTUE_Play", c.FTUE_Play},
      {"FTUE_Character", c.FTUE_Character()},
      {"FTUE_CharacterSelect", c.FTUE_CharacterSelect()},
      {"FTUE_Level", c.FTUE_Level()},
      {"FTUE_LevelVariant", c.FTUE_LevelVariant()},
      {"timePlayToShowAd", c.timePlayToShowAd()},
      {"timePlayToShowAdReduce", c.timePlayToShowAdReduce()},
      {"timePlayToShowOpenAd", c.timePlayToShowOpenAd()},
      {"timeToWaitOpenAd", c.timeToWaitOpenAd()},
      {"adShowInterFTUE", c.adShowInterFTUE},
      {"adShowFromLevel", c.adShowFromLevel()},
      {"adInterOnStart", c.adInterOnStart()},
      {"adInterOnComplete", c.adInterOnComplete()},
      {"adUseBackup", c.adUseBackup},
      {"adUseBackupRewardInter", c.adUseBackupRewardInter},
      {"adUseBackupBannerInter", c.adUseBackupBannerInter},
      {"adUseOpenBackup", c.adUseOpenBackup},
      {"adUseNative", c.adUseNative},
      {"adUseNativeClickReLoad", c.adUseNativeClickReLoad()},
      {"adUseNativeTimeReLoad", c.adUseNativeTimeReLoad()},
      {"adUseNativeBannerHeight", c.adUseNativeBannerHeight()},
      {"adUseInPlay", c.adUseInPlay},
      {"forceInterToReward", c.forceInterToReward},
      {"rewardLevel", c.rewardLevel()},
      {"rewardByAd", c.rewardByAd()},
      {"rewardLevelScale", c.rewardLevelScale()},
      {"timeWaitCompleteSPCity", Constant::SPCTIY_TIME_WAIT_COMPLETE},
      {"timeSessionSPCity", Constant::SPCITY_PLAY_SESSION_TIME},
  };
}

Routine FirebaseRemote::Init() {
  // Stays empty when there is no build configuration; the client is still started, just without
  // defaults.
  RemoteDefaults defaults;
  // The build's values, not the live ones: those came back from the save file and would keep a
  // value that the console no longer publishes.
  if (const GameConfig* build = DataManager::BuildConfig()) {
    // Working on a copy keeps such repairs out of the build record, which is const here.
    GameConfig config = *build;  // the guarded reads may repair a field
    defaults = DefaultsTable(config);
  } else
    Log::Error("FirebaseRemote: no configuration loaded; no remote defaults registered");
  co_await Current().DoCheckStatus(std::move(defaults), kTimeOut);
}

// The outcome arrives through the callback, so this routine neither inspects the status nor
// reports a failed fetch.
Routine FirebaseRemote::Get() {
  co_await Current().DoFetchRemoteData(&FirebaseRemote::OnFetched, kCacheExpirationHours, kTimeOut);
}

void FirebaseRemote::OnFetched(FirebaseStatus status) {
  // A failed fetch leaves the configuration and the save file untouched and skips the status log
  // too.
  if (status != FirebaseStatus::Success) return;
  try {
    GameConfig* config = gameConfig();
    // Thrown inside the try so that a missing configuration is logged by the handler below instead
    // of escaping into the client that made the callback.
    if (!config) throw std::runtime_error("FirebaseRemote: no configuration loaded");
    Apply(*config);
    // Reached only when Apply finished. If a read throws, the fields already copied stay changed
    // in memory, but this function does not save them.
    DataManager::Save();
  } catch (const std::exception& e) {
    Log::Exception(e, "FirebaseRemote");
  }
  // Stands outside the try, so the status is logged after a caught failure as well as after a
  // successful apply.
  if (Current().LogStatus) Current().LogStatus();
}

// Passes the field's current value as the fallback, so a client that answers with the fallback
// changes nothing: with rewardLevel at 5, the read gets 5 as fallback, returns 5, and the setter
// stores 5 again.
void FirebaseRemote::Apply(GameConfig& c) {
  const Client& r = Current();
  // Pick the reader by the field's type. A float field read through number, for example, would
  // have its fallback cut from 2.5 to 2.
  auto text = [&r](const char* key, const std::string& fallback) { return r.RemoteGetValueString(key, fallback); };
  auto number = [&r](const char* key, int fallback) { return r.RemoteGetValueInt(key, fallback); };
  auto flag = [&r](const char* key, bool fallback) { return r.RemoteGetValueBoolean(key, fallback); };
  auto real = [&r](const char* key, float fallback) { return r.RemoteGetValueFloat(key, fallback); };

  c.bundleVersion = number("bundleVersion", c.bundleVersion);
  // Afterwards the optional holds a text even if it was absent before, since the absent case goes
  // in as "".
  c.forceVersion = text("forceVersion", c.forceVersion.value_or(""));
  c.inAppUpdate = flag("inAppUpdate", c.inAppUpdate);
  c.FTUE_Play = flag("FTUE_Play", c.FTUE_Play);
  c.SetFTUE_Level(text("FTUE_Level", c.FTUE_Level()));
  c.SetFTUE_LevelVariant(text("FTUE_LevelVariant", c.FTUE_LevelVariant()));
  c.SetFTUE_Character(text("FTUE_Character", c.FTUE_Character()));
  c.SetFTUE_CharacterSelect(flag("FTUE_CharacterSelect", c.FTUE_CharacterSelect()));
  c.SetTimePlayToShowAd(real("timePlayToShowAd", c.timePlayToShowAd()));
  c.SetTimePlayToShowAdReduce(real("timePlayToShowAdReduce", c.timePlayToShowAdReduce()));
  c.SetTimePlayToShowOpenAd(real("timePlayToShowOpenAd", c.timePlayToShowOpenAd()));
  c.SetTimeToWaitOpenAd(real("timeToWaitOpenAd", c.timeToWaitOpenAd()));
  c.adShowInterFTUE = number("adShowInterFTUE", c.adShowInterFTUE);
  c.SetAdShowFromLevel(number("adShowFromLevel", c.adShowFromLevel()));
  c.SetAdInterOnStart(flag("adInterOnStart", c.adInterOnStart()));
  c.SetAdInterOnComplete(flag("adInterOnComplete", c.adInterOnComplete()));
  c.adUseBackup = flag("adUseBackup", c.adUseBackup);
  c.adUseBackupRewardInter = flag("adUseBackupRewardInter", c.adUseBackupRewardInter);
  c.adUseBackupBannerInter = flag("adUseBackupBannerInter", c.adUseBackupBannerInter);
  c.adUseOpenBackup = flag("adUseOpenBackup", c.adUseOpenBackup);
  c.adUseNative = flag("adUseNative", c.adUseNative);
  c.SetAdUseNativeClickReLoad(flag("adUseNativeClickReLoad", c.adUseNativeClickReLoad()));
  c.SetAdUseNativeTimeReLoad(real("adUseNativeTimeReLoad", c.adUseNativeTimeReLoad()));
  c.SetAdUseNativeBannerHeight(real("adUseNativeBannerHeight", c.adUseNativeBannerHeight()));
  c.adUseInPlay = flag("adUseInPlay", c.adUseInPlay);
  c.forceInterToReward = flag("forceInterToReward", c.forceInterToReward);
  c.SetRewardLevel(number("rewardLevel", c.rewardLevel()));
  c.SetRewardLevelScale(real("rewardLevelScale", c.rewardLevelScale()));
  c.SetRewardByAd(number("rewardByAd", c.rewardByAd()));
  // These are shared variables outside `c`. Coming last, they keep their old values if a read
  // above throws.
  Constant::SPCTIY_TIME_WAIT_COMPLETE = real("timeWaitCompleteSPCity", Constant::SPCTIY_TIME_WAIT_COMPLETE);
  Constant::SPCITY_PLAY_SESSION_TIME = real("timeSessionSPCity", Constant::SPCITY_PLAY_SESSION_TIME);
  Constant::TIME_LOADING_INTER_OPEN = real("timeLoadingInterOpen", Constant::TIME_LOADING_INTER_OPEN);
}
