// The simulated services' sinks, worker threads, number conversions and secrecy.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "Base/MainThreadDispatcher.h"
#include "platform/sim/Attribution.h"
#include "platform/sim/CrashReports.h"
#include "platform/sim/RemoteConfig.h"
#include "services/AdvertyHelper.h"
#include "services/AppsFlyerHelper.h"
#include "services/ServicesTestSupport.h"

namespace {

// Drives the simulated analytics, crash report, attribution and remote configuration services and
// checks the files they leave in the test's folder. The JSON-lines sinks are read back with
// ReadLines, where a damaged line makes the parser throw and so fails the test, while ReadAll
// gives a file's raw text to search. Delayed answers fall due in engine time, so the tests step
// Frames or Seconds to reach them. Calling Configure again on the same folder plays the part of a
// restart: what is still known afterwards has come from disk. Two plain tables check number
// conversion without the fixture.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

// Binary mode leaves the bytes as they are. A missing file gives an empty string, so a check that
// the result is not empty also shows that the file exists.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SimServicesTest : public ServicesTest {};

// ---- sinks ------------------------------------------------------------------------------------

TEST_F(SimServicesTest, AnalyticsLinesKeepParameterTypes) {
  ReadyClient();
  // One parameter of each kind. 2.0f has to be written with its fraction, because a plain 2 in the
  // file would be read back as an integer.
  FirebaseManager::LogEvent("level_win", {{"level", std::string("1_2")}, {"stars", 3}, {"time", 2.0f}});
  FirebaseManager::SetUser("ab_testing", "B");
  auto lines = ReadLines(dir->File("analytics.jsonl"));
  // Exactly two: getting the client ready leaves no record of its own in this sink.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["type"], "event");
  EXPECT_EQ(lines[0]["name"], "level_win");
  EXPECT_TRUE(lines[0]["params"]["level"].is_string());
  EXPECT_TRUE(lines[0]["params"]["stars"].is_number_integer());
  EXPECT_TRUE(lines[0]["params"]["time"].is_number_float());
  EXPECT_TRUE(lines[0]["timestamp"].is_number());
  EXPECT_EQ(lines[1]["type"], "user_property");
  EXPECT_EQ(lines[1]["name"], "ab_testing");
  EXPECT_EQ(lines[1]["value"], "B");
  EXPECT_TRUE(lines[1]["params"].is_object());
  EXPECT_TRUE(lines[1]["timestamp"].is_number());
  EXPECT_EQ(AnalyticsService::Records().size(), 2u);
}

// A long run keeps each sink to its limit: the full file moves aside to "<name>.1.jsonl" and a
// fresh one starts, so at most two files of each kind exist, every line whole.
TEST_F(SimServicesTest, SinksRotateAtTheirSizeLimitKeepingOnePreviousFile) {
  {
    std::ofstream out(dir->File("services.json"));
    out << R"({"sinks": {"rotateAtBytes": 4096}})";
  }
  Services::Configure(dir->str(), "");
  ReadyClient();
  AttributionService::initSDK("", "", nullptr);
  // Events sent before the start are dropped, so without this call the attribution sink would not
  // fill up.
  AttributionService::startSDK();
  // Enough to rotate several times: even at 60 bytes a line, 400 events make 24,000 bytes, nearly
  // six times the limit of 4096.
  const int events = 400;
  for (int i = 0; i < events; ++i) {
    FirebaseManager::LogEvent("level_win", {{"level", std::to_string(i)}, {"stars", 3}});
    AttributionService::sendEvent("af_level_" + std::to_string(i), {{"placement", "complete"}});
  }
  for (const char* name : {"analytics", "attribution"}) {
    SCOPED_TRACE(name);
    const std::string current = dir->File(std::string(name) + ".jsonl");
    const std::string previous = dir->File(std::string(name) + ".1.jsonl");
    // ASSERT, because file_size throws for a file that does not exist.
    ASSERT_TRUE(std::filesystem::exists(previous));
    EXPECT_LE(std::filesystem::file_size(current), 4096u);
    EXPECT_LE(std::filesystem::file_size(previous), 4096u);
    // The lower bound shows that the file was nearly full when it was moved aside, not rotated
    // early.
    EXPECT_GT(std::filesystem::file_size(previous), 3000u);
    // Older files are given up, not renumbered.
    EXPECT_FALSE(std::filesystem::exists(dir->File(std::string(name) + ".2.jsonl")));
    // Every line reads; the newest record is the last line of the current file.
    auto before = ReadLines(previous);
    auto now = ReadLines(current);
    ASSERT_FALSE(now.empty());
    ASSERT_FALSE(before.empty());
  }
  // The counter runs from 0, so the newest event carries level 399.
  auto last = ReadLines(dir->File("analytics.jsonl")).back();
  EXPECT_EQ(last["params"]["level"], std::to_string(events - 1));
  // The previous file ends where the current one begins.
  auto older = ReadLines(dir->File("analytics.1.jsonl")).back();
  auto newer = ReadLines(dir->File("analytics.jsonl")).front();
  // The level number counts the events, so the two files must join without a gap: if the older one
  // ends with 350, the newer one begins with 351. The name check makes sure that both records
  // carry a level.
  if (older["name"] == "level_win" && newer["name"] == "level_win")
    EXPECT_EQ(std::stoi(newer["params"]["level"].get<std::string>()),
              std::stoi(older["params"]["level"].get<std::string>()) + 1);
}

TEST_F(SimServicesTest, CollectionOffDropsEvents) {
  // The service is called directly here, and the switch has to stop user properties as well as
  // events.
  AnalyticsService::SetAnalyticsCollectionEnabled(false);
  AnalyticsService::LogEvent("x");
  AnalyticsService::SetUserProperty("p", "v");
  EXPECT_TRUE(AnalyticsService::Records().empty());
}

TEST_F(SimServicesTest, CrashReportsGoToTheirFile) {
  ReadyClient();
  FirebaseManager::LogException(std::invalid_argument("bad level id"));
  // No call to the crash service is made here: an exception written to the log is picked up by
  // itself and gets a kind of its own.
  Log::Exception("Routine DOLoad: boom");
  auto lines = ReadLines(dir->File("crash_reports.jsonl"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["kind"], "non_fatal");
  EXPECT_EQ(lines[0]["type"], "std::invalid_argument");
  EXPECT_EQ(lines[0]["message"], "bad level id");
  EXPECT_EQ(lines[1]["kind"], "logged_exception");
  EXPECT_EQ(lines[1]["message"], "Routine DOLoad: boom");
}

// Two gates stand in a row: events need startSDK, and revenue needs startAdRevenue as well. Of the
// six calls, the two made too early only leave a log line, so the file holds four records.
TEST_F(SimServicesTest, AttributionRecordsEventsAndRevenueAfterTheStart) {
  LogCapture log;
  AttributionService::sendEvent("af_inters_displayed", {{"placement", "complete"}});
  EXPECT_TRUE(log.Contains("sendEvent before the start; dropped: af_inters_displayed"));
  AttributionService::startSDK();
  AttributionService::sendEvent("af_inters_displayed", {{"placement", "complete"}});
  AttributionService::logAdRevenue("googleadmob", MediationNetwork::GoogleAdMob, 0.0012, "USD", {});
  EXPECT_TRUE(log.Contains("logAdRevenue before the ad revenue start; dropped."));
  AttributionService::startAdRevenue();
  AttributionService::logAdRevenue("googleadmob", MediationNetwork::GoogleAdMob, 0.0012, "USD", {{"ad_type", "inter"}});
  auto lines = ReadLines(dir->File("attribution.jsonl"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["type"], "start");
  EXPECT_EQ(lines[1]["type"], "event");
  EXPECT_EQ(lines[1]["values"]["placement"], "complete");
  EXPECT_EQ(lines[2]["type"], "ad_revenue_start");
  EXPECT_EQ(lines[3]["type"], "ad_revenue");
  EXPECT_EQ(lines[3]["mediation"], "GoogleAdMob");
  EXPECT_DOUBLE_EQ(lines[3]["revenue"].get<double>(), 0.0012);
}

TEST_F(SimServicesTest, AttributionIdSurvivesRestartsAndFirstLaunchIsNoted) {
  // The first request settles the id in this folder; the second, after Configure, must find the
  // same one.
  std::string id = AttributionService::getAppsFlyerId();
  EXPECT_FALSE(id.empty());
  struct Receiver : IConversionDataReceiver {
    std::string data;
    void onConversionDataSuccess(const std::string& d) override { data = d; }
    void onConversionDataFail(const std::string&) override {}
    void onAppOpenAttribution(const std::string&) override {}
    void onAppOpenAttributionFailure(const std::string&) override {}
  } receiver;
  Services::Configure(dir->str(), "");
  EXPECT_EQ(AttributionService::getAppsFlyerId(), id);
  AttributionService::initSDK("", "", &receiver);
  AttributionService::startSDK();
  // The conversion answer is due after the default of 1 second, so 1.1 seconds are enough to
  // receive it.
  Seconds(1.1f);
  EXPECT_EQ(nlohmann::json::parse(receiver.data)["is_first_launch"], false);
  // The service was given a pointer to this local object and has to let go of it before the test
  // returns.
  AttributionService::Forget(&receiver);
}

// ---- worker threads ---------------------------------------------------------------------------

TEST_F(SimServicesTest, DependencyCheckAnswersOnAWorkerThreadInAFixedFrame) {
  const std::thread::id main = std::this_thread::get_id();
  // Shared ownership keeps the flags alive for the callback whatever the test does, and they are
  // atomic because the worker writes them while the main thread reads.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  auto other = std::make_shared<std::atomic<bool>>(false);
  Settings([](ServicesSettings& s) { s.platform.dependencyCheckSeconds = 0.5; });
  PlatformServices::CheckAndFixDependenciesAsync([=](std::optional<DependencyStatus> r) {
    *other = std::this_thread::get_id() != main;
    *answered = r == DependencyStatus::Available;
  });
  // The 0.5 seconds end between these two steps: at 60 frames a second, 29 frames are 0.483 s and
  // 31 are 0.517 s.
  Frames(29);
  EXPECT_FALSE(*answered);
  Frames(2);
  EXPECT_TRUE(*answered);
  EXPECT_TRUE(*other);
}

TEST_F(SimServicesTest, WorkerPostsBackThroughTheDispatcher) {
  GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
  const std::thread::id main = std::this_thread::get_id();
  auto ranOn = std::make_shared<std::thread::id>();
  // The worker only queues the inner function; the dispatcher component created above runs it
  // during a frame. The thread id needs no atomic, since it is the main thread that should write
  // it.
  Services::OnWorkerAfter(0, [ranOn] { MainThreadDispatcher::Enqueue([ranOn] { *ranOn = std::this_thread::get_id(); }); });
  Frames(2);
  EXPECT_EQ(*ranOn, main);
}

TEST_F(SimServicesTest, ShutdownAndResetJoinWorkersWithoutRunningThem) {
  auto ran = std::make_shared<std::atomic<int>>(0);
  Services::OnWorkerAfter(5, [ran] { ++*ran; });
  Services::After(5, [ran] { ++*ran; });
  // Work for a worker thread and work queued with After are counted together.
  EXPECT_EQ(Services::PendingCount(), 2);
  Services::Shutdown();
  EXPECT_EQ(Services::PendingCount(), 0);
  // Work can still be queued after a shutdown, and Engine::Reset has to drop that as well.
  Services::OnWorkerAfter(5, [ran] { ++*ran; });
  Engine::Reset();
  EXPECT_EQ(Services::PendingCount(), 0);
  // Six seconds go past the five-second delay, so a task that had survived would have run by now.
  Seconds(6);
  EXPECT_EQ(*ran, 0);
}

// ---- conversions ------------------------------------------------------------------------------

TEST(DecimalNumbers, InvariantFormatTable) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string text;
    bool thousands;
    std::optional<double> expected;
  };
  // Where thousands are allowed, commas before the decimal point are skipped without checking the
  // size of the groups, so "1,5" is 15; a leading comma or one after the point is refused. Spaces
  // round the number are accepted, inside it they are not. Too large a number becomes infinity and
  // too small a one 0, and neither counts as a failure.
  const Case cases[] = {
      {"1,5", true, 15},          {"1,5", false, std::nullopt}, {"1,000.25", true, 1000.25},
      {",5", true, std::nullopt}, {"1.5,0", true, std::nullopt}, {".5", false, 0.5},
      {"5.", false, 5},           {".", false, std::nullopt},   {"1e", false, std::nullopt},
      {" +2 ", false, 2},         {"-3E2", false, -300},        {"2.5e-1", false, 0.25},
      {"Infinity", false, inf},   {"-infinity", false, -inf},   {"1e400", false, inf},
      {"1e-400", false, 0},       {"", false, std::nullopt},    {"12abc", false, std::nullopt},
      {"1 000", true, std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = ParseDecimalNumber(c.text, c.thousands);
    // Compared first and with ASSERT, so that the value is looked at only where both sides have
    // one.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text;
    }
  }
  // NaN is not equal to itself, so it cannot stand in the table.
  EXPECT_TRUE(std::isnan(*ParseDecimalNumber("NaN", false)));
}

// The largest and the smallest 64-bit number are still read exactly; one above the largest throws
// instead of wrapping round. A lone sign and thousands commas, which the decimal reader can allow,
// throw here too.
TEST(ConfigValues, WholeNumberLimits) {
  EXPECT_EQ(ConfigValue("9223372036854775807", ValueSource::RemoteValue).LongValue(), 9223372036854775807LL);
  // The smallest value is taken from numeric_limits because its digits without the minus sign do
  // not fit a long long literal.
  EXPECT_EQ(ConfigValue("-9223372036854775808", ValueSource::RemoteValue).LongValue(),
            std::numeric_limits<long long>::min());
  EXPECT_THROW(ConfigValue("9223372036854775808", ValueSource::RemoteValue).LongValue(), ConfigValueError);
  EXPECT_THROW(ConfigValue("+", ValueSource::RemoteValue).LongValue(), ConfigValueError);
  EXPECT_THROW(ConfigValue("1,000", ValueSource::RemoteValue).LongValue(), ConfigValueError);
}

TEST_F(SimServicesTest, DamagedCacheIsReportedAndIgnored) {
  // The services are stopped before their cache file is replaced with a text that breaks off in
  // the middle; the next Configure then reads it as a new start would.
  Services::Shutdown();
  std::ofstream(dir->File("remote_config.json")) << "{\"fetched\": ";
  LogCapture log;
  Services::Configure(dir->str(), "");
  EXPECT_TRUE(log.Contains("The cache file " + dir->File("remote_config.json") + " is damaged"));
  EXPECT_TRUE(RemoteConfigService::Keys().empty());
}

TEST_F(SimServicesTest, ActivatedValuesSurviveARestart) {
  Settings([](ServicesSettings& s) { s.remoteConfig.published["rewardByAd"] = "800"; });
  ReadyClient();
  ASSERT_EQ(Fetch(), std::vector<FirebaseStatus>{FirebaseStatus::Success});
  // This drops the published value set through Settings, since the folder has no services.json.
  // The "800" read next can only come from the cache file, and it still counts as a remote value.
  Services::Configure(dir->str(), "");
  EXPECT_EQ(RemoteConfigService::GetValue("rewardByAd").StringValue(), "800");
  EXPECT_EQ(RemoteConfigService::GetValue("rewardByAd").source(), ValueSource::RemoteValue);
}

// ---- secrets ----------------------------------------------------------------------------------

TEST_F(SimServicesTest, NoKeyReachesTheLogOrTheSinks) {
  const std::string devKey = "Zq8kP2mW7xR4tY9bN3vL5c";
  const std::string apiKey = "AIzaSyTESTSECRET-0123456789abcdef";
  const std::string appId = "1:123456789:android:feedfacecafe";
  const std::string advKey = "ADV-SECRET-KEY-42";
  // The temporary stream closes with the statement, so Configure below reads a complete file.
  std::ofstream(dir->File("services.json")) << nlohmann::json{
      {"platform", {{"apiKey", apiKey}, {"appId", appId}}},
      {"attribution", {{"devKey", devKey}, {"appleAppId", "id1234567890"}}},
      {"inGameAds", {{"apiKey", advKey}, {"androidKey", advKey + "-a"}, {"iphoneKey", advKey + "-i"}}},
      {"remoteConfig", {{"published", {{"rewardByAd", 800}}}}},
  }.dump();
  std::string logFile = dir->File("console.log");
  // The log file lies in the searched folder, so the written log is checked along with the
  // captured lines.
  Log::SetFile(logFile);
  LogCapture log;
  Services::Configure(dir->str(), "");
  // Shows that the key was really loaded; otherwise its absence from the output would prove
  // nothing.
  ASSERT_EQ(Services::settings().attribution.devKey, devKey);
  const std::vector<std::string> secrets = Services::settings().Secrets();
  // An empty or shortened list would let the search below pass without looking for every key.
  ASSERT_EQ(secrets.size(), 6u);

  // Everything that might print: the debug mode on for the loud half, off for the sending half.
  DebugModeOn(true);
  ReadyClient();
  Fetch();
  FirebaseManager::LogStatus();
  auto* helper = GameObject::Create("ATTHelper")->AddComponent<AppsFlyerHelper>();
  helper->isDebug = true;
  helper->StartSDK();
  GameObject::Create("Adverty")->AddComponent<AdvertyHelper>();
  // Long enough for the conversion answer, due after 1 second, to arrive and be printed while the
  // debug mode is on.
  Seconds(1.5f);
  DebugModeOn(false);
  FirebaseManager::LogEvent("level_win", {{"level", std::string("1_1")}});
  // SetUserId gets a profile to work with. The hook is static and is cleared again right after, so
  // that it does not reach later tests.
  FirebaseManager::hasProfile = [] { return true; };
  FirebaseManager::SetUserId();
  FirebaseManager::hasProfile = nullptr;
  FirebaseManager::LogException(std::runtime_error("oops"));
  AttributionService::logAdRevenue("googleadmob", MediationNetwork::GoogleAdMob, 0.001, "USD", {});
  // Services and log file are closed before the search, so it reads finished files.
  Services::Shutdown();
  Log::SetFile("");

  for (const std::string& secret : secrets) {
    for (const std::string& line : log.Texts()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    for (const auto& entry : std::filesystem::directory_iterator(dir->path())) {
      if (entry.path().filename() == "services.json") continue;  // the operator's own file
      EXPECT_EQ(ReadAll(entry.path().string()).find(secret), std::string::npos) << entry.path();
    }
  }
  // The run did write to every sink.
  for (const char* sink : {"analytics.jsonl", "attribution.jsonl", "crash_reports.jsonl", "remote_config.json",
                           "console.log"})
    EXPECT_FALSE(ReadAll(dir->File(sink)).empty()) << sink;
}

}  // namespace
