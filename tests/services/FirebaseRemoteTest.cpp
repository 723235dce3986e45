// The status check, the remote fetch with its time-out, cache and throttling, and the typed
// remote reads.
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sim/RemoteConfig.h"
#include "services/ServicesTestSupport.h"

namespace {

using FS = FirebaseStatus;
using Statuses = std::vector<FirebaseStatus>;

// Each test drives DoCheckStatus and DoFetchRemoteData frame by frame and then looks at statuses,
// log lines and analytics events. Times are checked as frame counts at 60 frames a second, so a
// time-out of 2.5 s shows up as about 150 frames. Frames do not move nowMs, the clock behind cache
// age and throttling; a test that needs hours to pass adds them itself.
class FirebaseRemoteTest : public ServicesTest {
 protected:
  // A new run of the game on the same device: a new client and a new services session over the
  // same data folder, with the settings kept.
  void Restart() {
    // The old clients go first, and one frame runs so that their destruction has taken effect
    // before the services under them are configured anew.
    for (FirebaseManager* c : GameObject::FindObjectsOfType<FirebaseManager>()) GameObject::Destroy(c->gameObject());
    Frames(1);
    // A copy, taken before Configure and put back after it, so that published values, outcomes and
    // limits set earlier in a test still hold in the next run.
    ServicesSettings keep = Services::settings();
    // The same folder is passed again, which is what carries the cached values and the record of
    // past fetches from one run to the next.
    Services::Configure(dir->str(), "");
    Services::SetSettings(keep);
  }

  // When the network last delivered values, as the cache file keeps it.
  std::int64_t LastNetworkFetchMs() const {
    // A missing or broken file makes parse throw, and a missing entry makes at throw, so a test
    // that expects a network fetch fails here instead of comparing with a made-up time.
    std::ifstream in(dir->File("remote_config.json"));
    return nlohmann::json::parse(in).at("fetched").at("fetchTimeMs").get<std::int64_t>();
  }

  // Changes the console side alone: a client goes on reading its old value until a fetch has
  // activated the new one. Publishing a key again replaces its value, as the cache tests do with
  // 800 and then 900.
  static void Publish(const std::string& key, const std::string& value) {
    Settings([&](ServicesSettings& s) { s.remoteConfig.published[key] = value; });
  }
};

// ---- status check -----------------------------------------------------------------------------

TEST_F(FirebaseRemoteTest, StatusCheckSwitchesAnalyticsOnAndInstallsTheDefaults) {
  DebugModeOn(true);
  MakeClient();
  // The capture opens after the client exists, so lines logged while making it stay out of the
  // exact list compared below.
  LogCapture log;
  // The version is wrapped in std::string because a bare literal is a pointer, and a pointer can
  // convert to bool, which is one of the other kinds of default used here.
  RemoteDefaults defaults{{"rewardByAd", 500}, {"forceVersion", std::string("0.0.0")}, {"inAppUpdate", true}};
  int frames = FramesToEnd(Run(FirebaseManager::DoCheckStatus(defaults, 2.5f)));
  // 0.1 s is about 6 frames. The bound of 15 leaves a few for the install and is still far below
  // the 150 that waiting out the time-out would take.
  EXPECT_GT(frames, 0);
  EXPECT_LT(frames, 15);  // 0.1 s check, then the install
  EXPECT_EQ(FirebaseManager::Status(), FS::Available);
  EXPECT_EQ(FirebaseManager::AnalyticStatus(), FS::Initialized);
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FS::Completed);
  // The status check moves the other three statuses on and leaves messaging where it started.
  EXPECT_EQ(FirebaseManager::MessageStatus(), FS::Initialing);
  EXPECT_EQ(FirebaseManager::DefaultRemoteConfig().size(), 3u);
  EXPECT_EQ(ClientLines(log), (std::vector<std::string>{
                                  "Firebase CheckDependencies: Checking",
                                  "Firebase CheckDependencies: Available",
                                  "Firebase Analytics Initialing",
                                  "Firebase Analytics Initialized",
                                  "Firebase RemoteConfig Initialing",
                                  "Firebase RemoteConfig SetDefaultsAsync Completed",
                              }));
  // Installed defaults can be read at once, with no fetch before them.
  EXPECT_EQ(FirebaseManager::RemoteGetValueString("forceVersion", ""), "0.0.0");
  EXPECT_TRUE(FirebaseManager::RemoteGetValueBoolean("inAppUpdate", false));
}

TEST_F(FirebaseRemoteTest, StatusCheckWithoutClientLogsAnError) {
  LogCapture log;
  // With no client the routine ends in the frame it starts, and the static status getter still
  // answers, with Faulted.
  EXPECT_EQ(FramesToEnd(Run(FirebaseManager::DoCheckStatus({{"a", 1}}, 2.5f))), 0);
  EXPECT_TRUE(log.ContainsExact("Firebase NULL"));
  EXPECT_EQ(FirebaseManager::Status(), FS::Faulted);
}

// Both results differ in the line they log but end in the same state: the check stays at Checking,
// and neither analytics nor the remote defaults are started.
TEST_F(FirebaseRemoteTest, CheckResultsOtherThanAvailableLeaveEverythingInitialing) {
  struct Case {
    std::string dependency;
    std::string error;
  };
  for (const Case& c : {Case{"UnavailableMissing", "Firebase CheckDependencies: UnavailableMissing"},
                        Case{"None", "Firebase CheckDependencies: task NULL"}}) {
    SCOPED_TRACE(c.dependency);
    Restart();
    // Set after Restart and before MakeClient, so the new client meets this result in its first
    // check.
    Settings([&](ServicesSettings& s) { s.platform.dependencyStatus = c.dependency; });
    MakeClient();
    LogCapture log;
    int frames = FramesToEnd(Run(FirebaseManager::DoCheckStatus({{"a", 1}}, 2.5f)));
    // The answer itself comes early, but nothing other than Available ends the wait, so the
    // routine runs for 2.5 s x 60 = 150 frames.
    EXPECT_NEAR(frames, 150, 2);  // the whole time-out
    EXPECT_TRUE(log.ContainsExact(c.error));
    EXPECT_EQ(FirebaseManager::Status(), FS::Checking);
    EXPECT_EQ(FirebaseManager::AnalyticStatus(), FS::Initialing);
    EXPECT_EQ(FirebaseManager::RemoteStatus(), FS::Initialing);
  }
}

TEST_F(FirebaseRemoteTest, CheckAnsweringAfterTheTimeOutComesTooLateForAnalytics) {
  // A check of 4 s outlasts the 2.5 s the routine waits for it.
  Settings([](ServicesSettings& s) { s.platform.dependencyCheckSeconds = 4; });
  MakeClient();
  EXPECT_NEAR(FramesToEnd(Run(FirebaseManager::DoCheckStatus({{"a", 1}}, 2.5f))), 150, 2);
  EXPECT_EQ(FirebaseManager::Status(), FS::Checking);
  // 2.5 s + 2 s = 4.5 s, which is past the answer at 4 s.
  Seconds(2);
  EXPECT_EQ(FirebaseManager::Status(), FS::Available);  // the worker's late answer
  EXPECT_EQ(FirebaseManager::AnalyticStatus(), FS::Initialing);
  // A late Available changes the check's own status and nothing else. Analytics was not switched
  // on, so the event leaves no record.
  FirebaseManager::LogEvent("level_win");
  EXPECT_TRUE(AnalyticsService::Records().empty());
}

TEST_F(FirebaseRemoteTest, AnalyticsSwitchFailureIsReportedAndTheDefaultsStillInstalled) {
  // The dependency check still passes; what fails is the step that switches analytics on. The
  // defaults install comes after it and does not depend on its success.
  Settings([](ServicesSettings& s) { s.platform.analyticsError = "collection blocked"; });
  MakeClient();
  LogCapture log;
  FramesToEnd(Run(FirebaseManager::DoCheckStatus({{"a", 1}}, 2.5f)));
  EXPECT_EQ(FirebaseManager::AnalyticStatus(), FS::UnkownError);
  // Matched as part of a line up to the line break, which leaves open whatever text follows the
  // error.
  EXPECT_TRUE(log.Contains("Firebase Analytics Initialized collection blocked\n"));
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FS::Completed);
}

// Three ways the install can end without success. Canceled and Faulted finish it with their own
// status, while Pending keeps Initialing and is ended by the time-out.
TEST_F(FirebaseRemoteTest, DefaultsInstallOutcomes) {
  struct Case {
    std::string outcome;
    FirebaseStatus status;
    int frames;  // -1: do not check
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"Canceled", FS::Canceled, -1, {}},
      {"Faulted", FS::Faulted, -1,
       {"Firebase RemoteConfig SetDefaultsAsync Encounted an error", "Error.8001: The defaults could not be stored"}},
      {"Pending", FS::Initialing, 150, {}},  // never completes: waits out the time-out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    Restart();
    Settings([&](ServicesSettings& s) {
      s.remoteConfig.defaultsOutcome = c.outcome;
      // With an instant check, the frames counted below belong to the install alone. Pending then
      // has to show the full 150 frames, give or take 3.
      s.platform.dependencyCheckSeconds = 0;
    });
    MakeClient();
    LogCapture log;
    int frames = FramesToEnd(Run(FirebaseManager::DoCheckStatus({{"a", 1}}, 2.5f)));
    if (c.frames >= 0) {
      EXPECT_NEAR(frames, c.frames, 3);
    }
    EXPECT_EQ(FirebaseManager::RemoteStatus(), c.status);
    // Error lines alone are collected and compared as a whole list, so the empty lists demand that
    // Canceled and Pending log no error, and Faulted has to log its two in this order.
    std::vector<std::string> errors;
    for (const LogLine& l : log.Lines())
      if (l.level == LogLevel::Error) errors.push_back(l.text);
    EXPECT_EQ(errors, c.errors);
    // Without installed defaults there is nothing to fetch into.
    EXPECT_EQ(Fetch(), Statuses{FS::Faulted});
  }
}

// ---- remote fetch -----------------------------------------------------------------------------

TEST_F(FirebaseRemoteTest, FetchActivatesThePublishedValues) {
  // Published values are text, also for numbers; the typed reads turn them into int or float. They
  // are set before the client is made, yet the first read below still gives the default.
  Publish("rewardByAd", "800");
  Publish("timeSessionSPCity", "90");
  ReadyClient({{"rewardByAd", 500}, {"timeSessionSPCity", 60.0f}});
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("rewardByAd", 0), 500);  // the default until activated
  // Drops the events recorded while the client was being set up, so the list at the end holds
  // those of the fetch alone.
  AnalyticsService::ClearRecords();
  EXPECT_EQ(Fetch(), Statuses{FS::Success});
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FS::Success);
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("rewardByAd", 0), 800);
  // The fallback equals the default, 60, so a read that missed the published value would give 60
  // and could not pass for 90.
  EXPECT_FLOAT_EQ(FirebaseManager::RemoteGetValueFloat("timeSessionSPCity", 60), 90);
  // Each status the fetch passes through is recorded as one event, made of the fixed prefix and
  // the status name in lower case. The order of the events is therefore the order of the states.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"dofetchremotedata_checking", "dofetchremotedata_fetching",
                                                    "dofetchremotedata_success"}));
}

TEST_F(FirebaseRemoteTest, FetchLogsTheLoadedValuesInDebugMode) {
  Publish("rewardByAd", "800");
  DebugModeOn(true);
  ReadyClient({{"rewardByAd", 500}, {"adUseNative", false}});
  LogCapture log;
  EXPECT_EQ(Fetch(), Statuses{FS::Success});
  // Three separate entries are expected: the end of the fetch, the activation with the time of the
  // last fetch, and the list of values.
  EXPECT_TRUE(log.ContainsExact("Firebase DoFetchRemoteData Fetch completed successfully!"));
  EXPECT_TRUE(log.ContainsExact("Firebase DoFetchRemoteData Remote data loaded and ready (last fetch time " +
                                FormatTimeMs(nowMs) + ")."));
  // The list is ordered by key, although rewardByAd is given first above. It also mixes sources:
  // adUseNative was not published and shows its default, while rewardByAd shows the fetched 800.
  EXPECT_TRUE(log.ContainsExact("Firebase DoFetchRemoteData\nadUseNative: false\nrewardByAd: 800"));
}

TEST_F(FirebaseRemoteTest, NoConnectionAnswersNoInternet) {
  ReadyClient();
  // The connection is cut after the client is ready, so the defaults are in place and the fetch is
  // the step that meets the missing network.
  Settings([](ServicesSettings& s) { s.network.reachability = NetworkReachability::NotReachable; });
  AnalyticsService::ClearRecords();
  LogCapture log;
  EXPECT_EQ(Fetch(), Statuses{FS::NoInternet});
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FS::NoInternet);
  EXPECT_TRUE(log.ContainsExact("Firebase DoFetchRemoteData NoInternet"));
  // There is no fetching event: the connection is tested after Checking and before any request is
  // made.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"dofetchremotedata_checking", "dofetchremotedata_nointernet"}));
}

TEST_F(FirebaseRemoteTest, LateSuccessIsDroppedAndNeverActivated) {
  Publish("rewardByAd", "800");
  // The answer needs 3 s and the caller waits 2.5 s, so the result arrives half a second after the
  // time-out has been reported.
  Settings([](ServicesSettings& s) { s.remoteConfig.fetchSeconds = 3; });
  ReadyClient({{"rewardByAd", 500}});
  AnalyticsService::ClearRecords();
  DebugModeOn(false);
  LogCapture log;
  // The callback holds a share of this list, so the list lives as long as the callback does, even
  // if that is longer than the routine.
  auto got = std::make_shared<Statuses>();
  // The arguments are the cache lifetime in hours and the time-out in seconds. The routine is run
  // by hand here, so that the handle's frames and the list can be checked before and after the
  // late answer.
  RoutineHandle h = Run(FirebaseManager::DoFetchRemoteData([got](FS s) { got->push_back(s); }, 12, 2.5f));
  EXPECT_NEAR(FramesToEnd(h), 150, 2);
  EXPECT_EQ(*got, Statuses{FS::TimeOut});
  // This line is expected with debug mode off, and it carries the time-out that was passed in.
  EXPECT_TRUE(log.ContainsExact("Firebase DoFetchRemoteData TimeOut 2.5"));

  Seconds(2);  // the answer arrives at 3 s
  // Still one entry: the callback is called once, by the time-out, and the late success does not
  // call it again.
  EXPECT_EQ(*got, Statuses{FS::TimeOut});
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FS::TimeOut);
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("rewardByAd", 0), 500);
  // Checking the source as well as the value shows that 500 comes from the installed defaults and
  // that the fetched set was not activated.
  EXPECT_EQ(RemoteConfigService::GetValue("rewardByAd").source(), ValueSource::DefaultValue);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"dofetchremotedata_checking", "dofetchremotedata_fetching",
                                                    "dofetchremotedata_timeout"}));
}

TEST_F(FirebaseRemoteTest, TimeOutsCountFrameTimeEvenWhileTheGameIsPaused) {
  Settings([](ServicesSettings& s) { s.remoteConfig.fetchSeconds = 3; });
  // At scale 0 the scaled game time stands still. A time-out that counted it would not run out, so
  // both routines have to count the real length of each frame.
  Time::SetTimeScale(0);
  MakeClient();
  EXPECT_LT(FramesToEnd(Run(FirebaseManager::DoCheckStatus({{"a", 1}}, 2.5f))), 15);
  // Fetching needs installed defaults. Without them it would answer Faulted at once, and the 150
  // frames below would measure nothing.
  ASSERT_EQ(FirebaseManager::RemoteStatus(), FS::Completed);
  EXPECT_EQ(Fetch(), Statuses{FS::TimeOut});
  EXPECT_NEAR(fetchFrames, 150, 2);
  // The scale belongs to Time and not to this fixture, so it is put back at the end.
  Time::SetTimeScale(1);
}

TEST_F(FirebaseRemoteTest, LateFailureIsDroppedButNoted) {
  Settings([](ServicesSettings& s) {
    s.remoteConfig.fetchSeconds = 3;
    s.remoteConfig.fetchOutcome = "Error";
  });
  ReadyClient();
  AnalyticsService::ClearRecords();
  EXPECT_EQ(Fetch(), Statuses{FS::TimeOut});
  // 2.5 s + 1 s = 3.5 s, which is past the failure at 3 s. It leaves the status at TimeOut but
  // still records an event.
  Seconds(1);
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FS::TimeOut);
  // The inner answer names the status in force, which the time-out set.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"dofetchremotedata_checking", "dofetchremotedata_fetching",
                                                    "dofetchremotedata_timeout", "dofetchremotedata_timeout"}));
}

// One row for each way a fetch can fail. Statuses are shared between causes, so the logged line is
// what tells them apart: Canceled reports Faulted here, although the defaults install has its own
// Canceled, and throttling reports TimeOut just as a slow network does.
TEST_F(FirebaseRemoteTest, FetchOutcomes) {
  struct Case {
    std::string outcome;
    // Forces throttling whatever the outcome says. The row that sets it asks for Success and still
    // gets TimeOut, so throttling takes precedence.
    bool throttled;
    FirebaseStatus status;
    std::string error;
  };
  // Worked out once for all rows; Restart does not move nowMs, so the text is still right when the
  // last row is reached. 3600'000 ms is one hour.
  const std::string until = FormatTimeMs(nowMs + 3600'000);  // forced throttling lasts one window
  const Case cases[] = {
      {"Error", false, FS::UnkownError, "Firebase DoFetchRemoteData LastFetchStatus.Failure:  Error -> Unknown reason"},
      {"Invalid", false, FS::UnAvailable, "Firebase DoFetchRemoteData LastFetchStatus.Failure: Invalid"},
      {"Pending", false, FS::Pending, "Firebase DoFetchRemoteData Latest Fetch call still pending."},
      {"Faulted", false, FS::Faulted, "Firebase DoFetchRemoteData Fetch Faulted The fetch request was Faulted"},
      {"Canceled", false, FS::Faulted, "Firebase DoFetchRemoteData Fetch Canceled The fetch request was Canceled"},
      {"ServiceException", false, FS::UnkownError,
       "Firebase DoFetchRemoteData FirebaseException: The remote configuration service is not available"},
      {"Exception", false, FS::UnkownError, "Firebase DoFetchRemoteData Exception: The fetch request could not be sent"},
      {"Success", true, FS::TimeOut, "Firebase DoFetchRemoteData LastFetchStatus.Failure: Throttled -> until " + until},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    Restart();
    // Set between Restart and ReadyClient: the restart keeps the settings of the row before, so
    // both fields are written anew for each row.
    Settings([&](ServicesSettings& s) {
      s.remoteConfig.fetchOutcome = c.outcome;
      s.remoteConfig.throttled = c.throttled;
    });
    ReadyClient();
    LogCapture log;
    EXPECT_EQ(Fetch(), Statuses{c.status});
    EXPECT_EQ(FirebaseManager::RemoteStatus(), c.status);
    EXPECT_TRUE(log.ContainsExact(c.error));
  }
}

// A client can fetch once. The second call ends with Faulted and the same log line as a call
// without a client, which is why the tests below restart before they fetch again.
TEST_F(FirebaseRemoteTest, OneFetchPerRun) {
  ReadyClient();
  EXPECT_EQ(Fetch(), Statuses{FS::Success});
  LogCapture log;
  EXPECT_EQ(Fetch(), Statuses{FS::Faulted});
  EXPECT_TRUE(log.ContainsExact("Firebase NULL"));
}

TEST_F(FirebaseRemoteTest, CachedValuesServeWithinTheirLifetime) {
  Publish("rewardByAd", "800");
  ReadyClient({{"rewardByAd", 500}});
  // Taken before the fetch. As frames leave nowMs alone, the fetch time in the cache file must
  // equal it exactly.
  const std::int64_t first = nowMs;
  EXPECT_EQ(Fetch(12), Statuses{FS::Success});
  // 0.4 s x 60 = 24 frames, the mark of a fetch that went to the network.
  EXPECT_NEAR(fetchFrames, 24, 2);  // the network's 0.4 s
  EXPECT_EQ(LastNetworkFetchMs(), first);

  // One hour later the console says 900, but the 12-hour cache still answers.
  Restart();
  // Published after the restart and left in place for the rest of the test. That the read below
  // still gives 800 shows the answer came from the cache file.
  Publish("rewardByAd", "900");
  nowMs += 3600'000;
  ReadyClient({{"rewardByAd", 500}});
  EXPECT_EQ(Fetch(12), Statuses{FS::Success});
  EXPECT_LE(fetchFrames, 2);  // the cache answers at once
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("rewardByAd", 0), 800);
  // An answer from the cache keeps the old fetch time. If it renewed it, the cached values could
  // go on living past their 12 hours.
  EXPECT_EQ(LastNetworkFetchMs(), first);

  // Past the lifetime the network is asked again.
  Restart();
  // The values are now 1 h + 12 h = 13 h old, counted from the first network fetch, and so past
  // the lifetime of 12 h.
  nowMs += 12 * 3600'000LL;
  ReadyClient({{"rewardByAd", 500}});
  EXPECT_EQ(Fetch(12), Statuses{FS::Success});
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("rewardByAd", 0), 900);
  EXPECT_EQ(LastNetworkFetchMs(), nowMs);
}

// The same lifetime of 12 hours is passed both times; debug mode alone makes the second fetch go
// to the network.
TEST_F(FirebaseRemoteTest, DebugModeIgnoresTheCache) {
  Publish("rewardByAd", "800");
  ReadyClient({{"rewardByAd", 500}});
  EXPECT_EQ(Fetch(12), Statuses{FS::Success});
  Restart();
  Publish("rewardByAd", "900");
  // One minute is well within the lifetime, so without debug mode the cache would have answered
  // with 800.
  nowMs += 60'000;
  DebugModeOn(true);
  ReadyClient({{"rewardByAd", 500}});
  EXPECT_EQ(Fetch(12), Statuses{FS::Success});
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("rewardByAd", 0), 900);
  EXPECT_EQ(LastNetworkFetchMs(), nowMs);
}

// Successful fetches are counted over a window of one hour, and the count has to survive Restart,
// so it must come from the data folder and not from the client.
TEST_F(FirebaseRemoteTest, TooManyNetworkFetchesAreThrottledAcrossRuns) {
  Settings([](ServicesSettings& s) { s.remoteConfig.throttleMaxFetches = 2; });
  const std::int64_t first = nowMs;
  for (int run = 0; run < 2; ++run) {
    Restart();
    nowMs += 60'000;
    ReadyClient();
    // A lifetime of 0 hours keeps the cache from answering, so each run uses up one network fetch:
    // the first at 1 minute after the start, the second at 2 minutes.
    EXPECT_EQ(Fetch(0), Statuses{FS::Success});
  }
  Restart();
  nowMs += 60'000;
  ReadyClient();
  LogCapture log;
  // The third request, at 3 minutes, meets two fetches inside the window and is refused. The
  // window ends one hour after the older of them: 1 min + 60 min = 61 minutes after the start, the
  // time named in the log.
  EXPECT_EQ(Fetch(0), Statuses{FS::TimeOut});
  EXPECT_TRUE(log.ContainsExact("Firebase DoFetchRemoteData LastFetchStatus.Failure: Throttled -> until " +
                                FormatTimeMs(first + 60'000 + 3600'000)));
  // Once the window has passed, fetches go through again.
  Restart();
  // 3 min + 60 min = 63 minutes after the start, which is past the 61 named above.
  nowMs += 3600'000;
  ReadyClient();
  EXPECT_EQ(Fetch(0), Statuses{FS::Success});
}

// ---- typed reads ------------------------------------------------------------------------------

TEST_F(FirebaseRemoteTest, TypedReadsOfOddValues) {
  // These are read as installed defaults, with no fetch. Most are text, since that is the form in
  // which published values arrive; the last three are typed.
  ReadyClient({{"comma", std::string("1,5")},
               {"dot", std::string("2.5")},
               {"blankExp", std::string(" -3e2 ")},
               {"word", std::string("abc")},
               {"big", std::string("4294967301")},
               {"over32", std::string("3000000000")},
               {"over64", std::string("99999999999999999999")},
               {"padded", std::string(" 42 ")},
               {"upperTrue", std::string("TRUE")},
               {"off", std::string("off")},
               {"empty", std::string("")},
               {"maybe", std::string("maybe")},
               {"flag", true},
               {"ratio", 8.6f},
               {"count", 7}});
  struct FloatCase {
    std::string key;
    float expected;
  };
  // The comma is taken as a group separator and dropped, so "1,5" gives 15 and not 1.5. Blanks at
  // the ends and an exponent are accepted: " -3e2 " gives -300. Text that is no number gives the
  // fallback, -1.
  for (const FloatCase& c : {FloatCase{"comma", 15}, FloatCase{"dot", 2.5f}, FloatCase{"blankExp", -300},
                             FloatCase{"ratio", 8.6f}, FloatCase{"count", 7}, FloatCase{"word", -1}})
    EXPECT_FLOAT_EQ(FirebaseManager::RemoteGetValueFloat(c.key, -1), c.expected) << c.key;

  struct IntCase {
    std::string key;
    int expected;
  };
  // The text is read as a 64-bit whole number, of which the low 32 bits are kept. 4294967301 is
  // 2^32 + 5 and gives 5; 3000000000 - 2^32 gives -1294967296. A value too large for 64 bits, or
  // one with a fraction such as 2.5, counts as unreadable and gives the fallback.
  for (const IntCase& c : {IntCase{"big", 5}, IntCase{"over32", -1294967296}, IntCase{"padded", 42},
                           IntCase{"count", 7}, IntCase{"dot", -1}, IntCase{"over64", -1}, IntCase{"word", -1}})
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt(c.key, -1), c.expected) << c.key;

  struct BoolCase {
    std::string key;
    bool fallback;
    bool expected;
  };
  // For the readable values the fallback is the opposite of what is expected, so it cannot be
  // mistaken for a result. Empty text reads as false. "maybe" is neither true nor false and is
  // tried with both fallbacks to show that each comes back.
  for (const BoolCase& c : {BoolCase{"upperTrue", false, true}, BoolCase{"off", true, false},
                            BoolCase{"empty", true, false}, BoolCase{"flag", false, true},
                            BoolCase{"maybe", true, true}, BoolCase{"maybe", false, false}})
    EXPECT_EQ(FirebaseManager::RemoteGetValueBoolean(c.key, c.fallback), c.expected) << c.key;

  // A string read gives the stored text untouched, blanks included, and a bool default in lower
  // case.
  EXPECT_EQ(FirebaseManager::RemoteGetValueString("blankExp", ""), " -3e2 ");
  EXPECT_EQ(FirebaseManager::RemoteGetValueString("flag", ""), "true");
}

TEST_F(FirebaseRemoteTest, TypedReadLogs) {
  DebugModeOn(true);
  ReadyClient({{"comma", std::string("1,5")}, {"word", std::string("abc")}, {"count", 7}, {"flag", true}});
  LogCapture log;
  FirebaseManager::RemoteGetValueFloat("comma", 0);
  FirebaseManager::RemoteGetValueInt("count", 0);
  FirebaseManager::RemoteGetValueBoolean("flag", false);
  FirebaseManager::RemoteGetValueString("word", "");
  // The list is complete, so each read logs exactly one line. The float line shows the raw text
  // next to the parsed number, which makes the dropped comma visible. The bool line writes True,
  // while a string read of the same key gives "true".
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             "-------> Firebase Remote: comma   1,5  |  15 DoubleValue: 15",
                             "-------> Firebase Remote: count | 7",
                             "-------> Firebase Remote: flag | True",
                             "-------> Firebase Remote: word | abc",
                         }));
  log.Clear();
  // A failed parse is caught inside the read: the caller gets the fallback, and the exception ends
  // up in the log.
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("word", 3), 3);
  EXPECT_EQ(FirebaseManager::RemoteGetValueFloat("word", 2), 2);
  EXPECT_TRUE(log.ContainsExact("word Exception: 'abc' is not a whole number"));
  EXPECT_TRUE(log.ContainsExact("-------> Firebase Remote: word Exception: 'abc' is not a number"));
  int exceptions = 0;
  // The comparison adds 1 for an exception line and 0 for others. Two failed reads must give two
  // such lines.
  for (const LogLine& l : log.Lines()) exceptions += l.level == LogLevel::Exception;
  EXPECT_EQ(exceptions, 2);
}

// A key that is neither published nor among the defaults is an ordinary case: the fallback comes
// back and a warning is logged, with no error or exception.
TEST_F(FirebaseRemoteTest, ReadsOfUnknownKeysKeepTheFallback) {
  DebugModeOn(true);
  ReadyClient();
  LogCapture log;
  EXPECT_FLOAT_EQ(FirebaseManager::RemoteGetValueFloat("timeLoadingInterOpen", 5.0f), 5.0f);
  EXPECT_EQ(FirebaseManager::RemoteGetValueString("nothing", "x"), "x");
  EXPECT_TRUE(FirebaseManager::RemoteGetValueBoolean("nothing", true));
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("nothing", 9), 9);
  // This read takes no fallback; an empty optional stands for the unknown key.
  EXPECT_FALSE(FirebaseManager::RemoteGetValueArray("nothing").has_value());
  EXPECT_TRUE(log.ContainsExact("-------> Firebase Remote: timeLoadingInterOpen NOT FOUND"));
  // The key is read four times above but logged three times, so one of those reads is silent about
  // it.
  EXPECT_EQ(log.Count("-------> Firebase Remote: nothing NOT FOUND"), 3);
  for (const LogLine& l : log.Lines()) EXPECT_EQ(l.level, LogLevel::Warning) << l.text;
}

TEST_F(FirebaseRemoteTest, ArrayReadGivesTheBytes) {
  ReadyClient({{"blob", std::string("AB")}});
  auto bytes = FirebaseManager::RemoteGetValueArray("blob");
  // Asserted, because the next line dereferences the optional.
  ASSERT_TRUE(bytes.has_value());
  // Just the two characters, with no terminating zero.
  EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{'A', 'B'}));
}

}  // namespace
