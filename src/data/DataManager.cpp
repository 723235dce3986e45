/*
 * Keeps one live game record in static state, fills it, writes it back and derives a few values
 * from it. Awake claims the single instance and installs the analytics and write-failure hooks,
 * Start runs Load, and pause and quit run Save, each under its own flag. Load builds a record from
 * the template, lets a saved one take its place, stamps the build into the profile and only then
 * sets isLoaded_ and tells subscribers. Save refuses to run before that point, and after ResetData
 * it writes nothing until ResetStatics clears the mark.
 */
#include "data/DataManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "ads/AdsNotice.h"
#include "data/GameDataJson.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/store/Storage.h"
#include "services/FirebaseManager.h"

namespace {

// A dotted version of two to four numeric parts; parts not written compare below 0, so 2.0 is
// older than 2.0.0.
struct Version {
  std::vector<long> parts;

  // Splits at the dots and requires each part to be a whole non-negative number that fits 32 bits.
  // "1..2", "1.2." and "1.2b" all throw, as does a single "3", so callers need a try block.
  static Version Parse(const std::string& text) {
    Version version;
    std::size_t start = 0;
    for (;;) {
      std::size_t dot = text.find('.', start);
      std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      std::int32_t number = 0;
      auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
      if (part.empty() || error != std::errc() || end != part.data() + part.size() || number < 0)
        throw std::invalid_argument("Version string portion was not a number: \"" + text + "\"");
      version.parts.push_back(number);
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    if (version.parts.size() < 2 || version.parts.size() > 4)
      throw std::invalid_argument("Version string must have two to four parts: \"" + text + "\"");
    return version;
  }

  long Part(std::size_t i) const { return i < parts.size() ? parts[i] : -1; }

  std::string ToString() const {
    std::string text;
    for (long part : parts) text += (text.empty() ? "" : ".") + std::to_string(part);
    return text;
  }

  // Compares numerically from the left, and the first differing part decides: 1.10 is newer than
  // 1.9. For 2.0.0 against 2.0 the third parts are 0 and -1, so 2.0.0 is newer.
  bool operator>(const Version& other) const {
    for (std::size_t i = 0; i < 4; ++i)
      if (Part(i) != other.Part(i)) return Part(i) > other.Part(i);
    return false;
  }
};

}  // namespace

// ---- lifecycle ----------------------------------------------------------------------------------

void DataManager::Awake() {
  if (instance_ && instance_ != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  // The static initialiser runs once per process, so a manager created later does not subscribe
  // ResetStatics a second time.
  static const bool resetHooked = (Engine::onReset.Add(&DataManager::ResetStatics), true);
  (void)resetHooked;
  DataManagerBase::Awake();
  instance_ = this;
  GameObject::DontDestroyOnLoad(gameObject());
  WireAnalytics();
  Storage::onWritesFailing = [](const std::string& reason) { ReportSavesFailing(reason); };
  // Writes that failed before this manager existed are told now.
  if (const std::string failing = Storage::LastWriteError(); !failing.empty()) ReportSavesFailing(failing);
}

// Both lambdas read the static pointers when called, not now, so they can be installed before Load
// and follow a record replaced later. Before the first load the configuration is reported as the
// JSON literal null.
void DataManager::WireAnalytics() {
  FirebaseManager::configurationJson = [] {
    return gameConfig_ ? GameDataJson::ToJson(*gameConfig_).dump() : std::string("null");
  };
  FirebaseManager::hasProfile = [] { return userData_ != nullptr; };
}

void DataManager::Start() {
  if (loadOnStart && !isLoaded_) StartCoroutine(Load());
}

void DataManager::OnDestroy() {
  // A duplicate destroyed by Awake also arrives here; it must not clear the pointer and hook that
  // belong to the surviving instance.
  if (instance_ != this) return;
  instance_ = nullptr;
  Storage::onWritesFailing = nullptr;
}

void DataManager::OnApplicationPause(bool paused) {
  if (paused && saveOnPause) Save();
}

void DataManager::OnApplicationQuit() {
  if (saveOnQuit) Save();
}

// Leaves instance_ alone, since OnDestroy clears that. Clearing isLoaded_ makes the next Load
// build the record anew.
void DataManager::ResetStatics() {
  gameData_.reset();
  gameConfig_.reset();
  buildConfig_.reset();
  userData_.reset();
  isLoaded_ = false;
  dataReset_ = false;
  savesFailingTold_ = false;
  OnLoaded.Clear();
}

// ---- load and save ------------------------------------------------------------------------------

Routine DataManager::DOLoad() {
  if (!instance_) co_return;
  co_await instance_->Load();
}

Routine DataManager::WaitDataLoaded() {
  while (!isLoaded_) co_await NextFrame();
}

Routine DataManager::Load() {
  // A repeated load only announces again, leaving the record in memory and its unsaved changes
  // untouched.
  if (isLoaded_) {
    OnLoaded();
    onLoadCompleted.Invoke();
    co_return;
  }
  gameData_ = std::make_shared<::GameData>(gameData ? *gameData : ::GameData());
  if (!gameData_->gameConfig) gameData_->gameConfig = std::make_shared<::GameConfig>();
  if (!gameData_->userData) gameData_->userData = std::make_shared<::UserData>();
  gameConfig_ = gameData_->gameConfig;
  userData_ = gameData_->userData;
  // A separate copy, because gameConfig_ points to an object that can still be changed.
  buildConfig_ = std::make_shared<const ::GameConfig>(*gameConfig_);

  if (std::shared_ptr<::GameData> saved = DataManagerBase::Load<::GameData>()) {
    gameData_ = saved;
    gameConfig_ = saved->gameConfig;
    userData_ = saved->userData;
    // Must come before StampBuild, which sets the flag back to true if the saved profile still
    // carries version 0.
    userData_->SetIsFirstTime(false);
  }
  StampBuild(*userData_);

  // Set before the callbacks so that a subscriber can already call Save. Nothing above suspends
  // the coroutine, so other routines never see a half-filled record.
  isLoaded_ = true;
  OnLoaded();
  onLoadCompleted.Invoke();
  co_await NextFrame();
}

void DataManager::StampBuild(::UserData& user) const {
  // Zero means the profile was never stamped, so bundleVersion itself must not be 0. With build
  // 13, a profile at 0 becomes first-time and new, one at 12 loses only its new mark, and one at
  // 13 is unchanged.
  if (user.versionCurrent() == 0) {
    user.SetIsFirstTime(true);
    user.SetIsNew(true);
    user.SetVersionCurrent(bundleVersion);
  } else if (user.versionCurrent() != bundleVersion) {
    user.SetIsNew(false);
    user.SetVersionCurrent(bundleVersion);
  }
}

void DataManager::Save() {
  if (!instance_) {
    Log::Error("DataManager NULL");
    return;
  }
  if (!isLoaded_) {
    Log::Error("DataManager IsLoaded: False");
    return;
  }
  gameData_->gameConfig = gameConfig_;
  gameData_->userData = userData_;
  if (dataReset_) {
    Log::Info("[DataManager] the data was reset: nothing is saved until the game starts again");
    return;
  }
  // The record is written every time, so the profile outlives the run. A failed write is retried
  // by the next pause or quit, which writes the whole record again.
  instance_->DataManagerBase::Save(*gameData_, [](const std::exception& e) {
    // The handler receives the base exception type, so the cast recovers the error code; anything
    // without one gets the general message.
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    const bool full = system && (system->code() == std::errc::no_space_on_device);
    ReportSavesFailing(full ? "the disk is full" : "the save file cannot be written");
  });
  Storage::Flush();
}

void DataManager::ResetData() {
  Reset();
  // The profile in memory would come back with the next pause or quit.
  dataReset_ = true;
  std::error_code ec;
  const bool fileGone = !std::filesystem::exists(FileData::Path(SAVEFILE), ec);
  // Flush stands first in the condition so that it runs even when the save file is still there.
  if (!Storage::Flush() || !fileGone) {
    Log::Error("ResetData: not everything could be deleted yet (" +
               (fileGone ? Storage::LastWriteError() : "the save file " + FileData::Path(SAVEFILE) + " is still there") +
               "); the store is tried again on quit");
    return;
  }
  Log::Info("ResetData DONE!");
}

void DataManager::ReportSavesFailing(const std::string& reason) {
  Log::Error("[DataManager] progress cannot be saved: " + reason);
  // Without a toast yet the player is told by a later failure.
  if (savesFailingTold_ || !AdsNotice::showNotice) return;
  // Marked only once a toast can be shown, so an earlier failure that was merely logged does not
  // use up the single notice.
  savesFailingTold_ = true;
  AdsNotice::ShowNotice(Tr(kSavesFailingNotice, reason), 5);
}

// ---- derived values -----------------------------------------------------------------------------

std::int32_t DataManager::BundleVersion() { return instance_ ? instance_->bundleVersion : 0; }

bool DataManager::IsForceUpdate() {
  if (!gameConfig_) return false;
  const std::string force = gameConfig_->forceVersion.value_or("");
  if (!gameConfig_->inAppUpdate && force.size() < 3) return false;
  try {
    const Version wanted = Version::Parse(force);
    const Version running = Version::Parse(Application::version());
    Log::Info("IsForceUpdate: " + running.ToString() + " --> " + wanted.ToString());
    return wanted > running;
  } catch (const std::exception& e) {
    // A version that cannot be parsed counts as no forced update, so a badly written setting does
    // not lock players out.
    Log::Exception(e, "IsForceUpdate");
    return false;
  }
}

bool DataManager::InReview() {
  // With the configuration at 11 and this build at 12 the result is true; equal numbers give
  // false.
  if (!gameConfig_ || gameConfig_->bundleVersion >= BundleVersion()) return false;
  Log::Error("!!! -------- GameConfig.bundleVersion: " + std::to_string(gameConfig_->bundleVersion) + " - " +
             std::to_string(BundleVersion()) + " !!!");
  return true;
}

std::int32_t DataManager::SoftCurrencyByReward() {
  // Without a profile the ad count is 0, so the result is 500 whatever the scale.
  const std::int32_t base = (userData_ && gameConfig_) ? gameConfig_->rewardByAd() : 500;
  const std::int64_t ads = userData_ ? userData_->adInterstitial() + userData_->adRewarded() : 0;
  const float scale = gameConfig_ ? gameConfig_->rewardLevelScale() : 0.05f;
  // With base 500 and scale 0.05, 10 ads give 1.5 times 500, or 750; from 80 ads on, the cap of
  // 2500 applies.
  const float value = std::floor((static_cast<float>(ads) * scale + 1.0f) * static_cast<float>(base));
  // Clamp before the conversion so a huge count cannot overflow the integer.
  const float clamped = std::clamp(value, static_cast<float>(base), 5.0f * static_cast<float>(base));
  return static_cast<std::int32_t>(clamped);
}
