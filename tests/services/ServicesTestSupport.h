#pragma once
// Fixture for the service fronts and the simulated services: a clean engine with the fixed
// frame, a fresh data folder with a services session in it, a wall clock the test moves, and
// helpers to run the client's routines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/DebugMode.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/sim/Analytics.h"
#include "platform/sim/ServicesSettings.h"
#include "platform/store/Storage.h"
#include "services/FirebaseManager.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

// Owns routines started by a test.
class RoutineHost : public Component {};

class ServicesTest : public EngineTest {
 protected:
  std::unique_ptr<TempDir> dir;
  std::int64_t nowMs = 1'750'000'000'000;  // a fixed wall clock
  RoutineHost* host = nullptr;

  void SetUp() override {
    EngineTest::SetUp();
    Storage::OpenInMemory();
    SettingsStore::DeleteAll();
    DebugMode::ResetCachedState();
    Application::SetPlatform(RuntimePlatform::Android);
    dir = std::make_unique<TempDir>();
    Services::SetClock([this] { return nowMs; });
    Services::Configure(dir->str(), "");
    host = GameObject::Create("RoutineHost")->AddComponent<RoutineHost>();
  }

  void TearDown() override {
    Services::Shutdown();
    Services::SetClock({});
    SettingsStore::DeleteAll();
    DebugMode::ResetCachedState();
    Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    Application::SetPlatform(RuntimePlatform::Android);
    EngineTest::TearDown();
    dir.reset();
  }

  static void DebugModeOn(bool on) { DebugMode::SetIsOn(on); }

  // Changes the services' settings for the rest of the test.
  template <typename F>
  static void Settings(F&& change) {
    ServicesSettings s = Services::settings();
    change(s);
    Services::SetSettings(s);
    Application::SetInternetReachability(s.network.reachability);
  }

  static FirebaseManager* MakeClient() {
    return GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();
  }

  RoutineHandle Run(Routine routine) { return host->StartCoroutine(std::move(routine)); }

  // Frames until the routine has ended; returns how many it took (-1: it did not end).
  static int FramesToEnd(RoutineHandle handle, int limit = 2000) {
    for (int i = 0; i <= limit; ++i) {
      if (!handle.IsRunning()) return i;
      Frames(1);
    }
    return -1;
  }

  // A client whose status check has run to its end with `defaults`.
  FirebaseManager* ReadyClient(RemoteDefaults defaults = {{"rewardByAd", 500}}) {
    FirebaseManager* client = MakeClient();
    EXPECT_GE(FramesToEnd(Run(FirebaseManager::DoCheckStatus(std::move(defaults), 2.5f))), 0);
    return client;
  }

  // Runs the remote fetch to its end and returns every status its callback received; the
  // frames it took go to `fetchFrames`.
  int fetchFrames = -1;
  std::vector<FirebaseStatus> Fetch(int cacheHours = 12, float timeOut = 2.5f) {
    auto got = std::make_shared<std::vector<FirebaseStatus>>();
    RoutineHandle h = Run(FirebaseManager::DoFetchRemoteData([got](FirebaseStatus s) { got->push_back(s); },
                                                             cacheHours, timeOut));
    fetchFrames = FramesToEnd(h);
    EXPECT_GE(fetchFrames, 0);
    return *got;
  }

  static std::vector<std::string> EventNames() {
    std::vector<std::string> out;
    for (const AnalyticsRecord& r : AnalyticsService::Records())
      if (r.type == "event") out.push_back(r.name);
    return out;
  }

  // Lines written by the analytics client (its tag, or its remote-read prefix).
  static std::vector<std::string> ClientLines(const LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& t : log.Texts())
      if (t.find("Firebase ") != std::string::npos || t.find("eventName") != std::string::npos) out.push_back(t);
    return out;
  }
};
