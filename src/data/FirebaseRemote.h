#pragma once
// Loads the remote configuration at startup: registers the build's configuration as the remote
// defaults, then fetches the published values and copies them field by field into the live
// configuration and three shared constants. A key the console no longer publishes therefore
// returns to the build's value; without a fetch the live configuration keeps what it had.
//
// The analytics client is reached through `Client`, a table of its operations that defaults to
// the real `FirebaseManager` and that tests replace.
#include <functional>
#include <string>

#include "data/GameConfig.h"
#include "platform/core/Routine.h"
#include "services/FirebaseManager.h"

class FirebaseRemote {
 public:
  struct Client {
    std::function<Routine(RemoteDefaults, float)> DoCheckStatus;
    std::function<Routine(std::function<void(FirebaseStatus)>, int, float)> DoFetchRemoteData;
    std::function<std::string(const std::string&, const std::string&)> RemoteGetValueString;
    std::function<int(const std::string&, int)> RemoteGetValueInt;
    std::function<bool(const std::string&, bool)> RemoteGetValueBoolean;
    std::function<float(const std::string&, float)> RemoteGetValueFloat;
    std::function<void()> LogStatus;

    // The analytics client's static operations.
    static Client Firebase();
  };
  static void SetClient(Client client);
  static void ResetClient() { SetClient(Client::Firebase()); }

  static constexpr float kTimeOut = 2.5f;
  static constexpr int kCacheExpirationHours = 12;

  // Registers the defaults and initialises the client (a startup step; co_await it).
  static Routine Init();
  // Fetches and applies the published values (the next startup step).
  static Routine Get();
  // The data manager's live configuration, or null before it is loaded.
  static GameConfig* gameConfig();

  // The 31 remote defaults, taken from `config` and the shared constants.
  static RemoteDefaults DefaultsTable(GameConfig& config);

 private:
  // Copies the published values; stops at the first failure, keeping what it stored before.
  static void Apply(GameConfig& config);
  static void OnFetched(FirebaseStatus status);
  static Client& Current();
};
