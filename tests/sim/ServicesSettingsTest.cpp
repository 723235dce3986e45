// The services settings file: where it is looked for, what a broken one does.
#include <fstream>
#include <string>

#include "platform/sim/AdNetwork.h"
#include "platform/sim/ConsentService.h"
#include "platform/sim/ServicesSettings.h"
#include "services/ServicesTestSupport.h"

namespace {

// Feeds complete, broken and partly wrong settings files to Services::Configure and checks the
// resulting settings and the log lines. Write puts a file into the test's own folder and returns
// the path, which goes to Configure as the explicit file; with an empty second argument Configure
// turns to services.json in the data folder, or to the defaults if there is none. The same call
// sets up the ad network and the consent service, so their settings are read after it. Each call
// replaces the result of the one before, which lets the table tests reuse one fixture and one file
// name.
class ServicesSettingsTest : public ServicesTest {
 protected:
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is returned. A file of the same name is overwritten.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir->File(name);
    std::ofstream(path) << text;
    return path;
  }
};

// The shipped file lists every section, the ad network's and the consent service's too, with
// every field at its built-in default.
TEST(ServicesSettingsDefaults, ContentFileListsEverySectionWithTheBuiltInDefaults) {
  std::ifstream in(std::string(AIRTIME_CONTENT_DIR) + "/services.json");
  ASSERT_TRUE(in);
  // The extra parentheses round the first iterator keep the line from being read as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  std::vector<std::string> problems;
  auto parsed = Services::Parse(text, error, &problems);
  ASSERT_TRUE(parsed) << error;
  nlohmann::json root = nlohmann::json::parse(text);
  // The same problems list goes through all three readers, so one check for emptiness covers the
  // whole file.
  AdNetworkSettings ads = AdNetworkSettings::FromServicesJson(root, problems);
  ConsentSettings consent = ConsentSettings::FromServicesJson(root, problems);
  // The message is evaluated only when the check fails, and then the list has a first element;
  // front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  // Services::ToJson covers the sections of ServicesSettings; the ad network and the consent
  // service write their own, which are added before the comparison.
  nlohmann::json expected = Services::ToJson(ServicesSettings{});
  expected["ads"] = AdNetworkSettings{}.ToJson();
  expected["consent"] = ConsentSettings{}.ToJson();
  // Comparing the whole document catches a missing field, a surplus one and a changed default
  // alike. The three checks after it compare what the readers made of the file.
  EXPECT_EQ(root, expected) << "content/services.json must hold every field at its default";
  EXPECT_EQ(Services::ToJson(*parsed), Services::ToJson(ServicesSettings{}));
  EXPECT_EQ(ads.ToJson(), AdNetworkSettings{}.ToJson());
  EXPECT_EQ(consent.ToJson(), ConsentSettings{}.ToJson());
}

// Both files set fetchSeconds, 2 in the data folder and 3 in the explicit file, so the number
// tells which one was read. Published values may be JSON numbers or booleans and are kept as text:
// 800 becomes "800", true becomes "true".
TEST_F(ServicesSettingsTest, ExplicitFileWinsOverTheDataFolderFile) {
  Write("services.json", R"({"remoteConfig": {"fetchSeconds": 2}})");
  std::string other = Write("other.json", R"({"remoteConfig": {"fetchSeconds": 3, "published": {"rewardByAd": 800, "on": true, "t": "90"}}})");
  EXPECT_DOUBLE_EQ(Services::Configure(dir->str(), "").remoteConfig.fetchSeconds, 2);
  const ServicesSettings& s = Services::Configure(dir->str(), other);
  EXPECT_DOUBLE_EQ(s.remoteConfig.fetchSeconds, 3);
  EXPECT_EQ(s.remoteConfig.published.at("rewardByAd"), "800");
  EXPECT_EQ(s.remoteConfig.published.at("on"), "true");
  EXPECT_EQ(s.remoteConfig.published.at("t"), "90");
  EXPECT_DOUBLE_EQ(s.attribution.conversionSeconds, 1.0);  // not in the file: the default
}

TEST_F(ServicesSettingsTest, ReachabilityIsApplied) {
  std::string path = Write("net.json", R"({"network": {"reachability": "NotReachable"}})");
  Services::Configure(dir->str(), path);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  EXPECT_FALSE(FirebaseManager::IsConnected());
  // With no file the default reachability applies again, so a setting from an earlier file does
  // not linger.
  Services::Configure(dir->str(), "");
  EXPECT_TRUE(FirebaseManager::IsConnected());
}

TEST_F(ServicesSettingsTest, FilesThatAreNoSettingsAreReportedAndTheDefaultsUsed) {
  struct Case {
    std::string text;
    std::string reason;  // part of the error line
  };
  // The first text has a trailing comma and lacks its last brace, so it fails in the parser. The
  // other two are valid JSON whose root is not an object and are refused after parsing.
  const Case cases[] = {
      {R"({"remoteConfig": {"fetchSeconds": 2,})", "parse error"},
      {R"([1, 2])", "the settings must be an object"},
      {R"("text")", "the settings must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string path = Write("broken.json", c.text);
    LogCapture log;
    const ServicesSettings& s = Services::Configure(dir->str(), path);
    // The whole settings are compared, so nothing of a refused file may have been applied.
    EXPECT_EQ(Services::ToJson(s), Services::ToJson(ServicesSettings{}));
    bool reported = false;
    // One single line has to meet all three conditions: error level, the file's path and the
    // reason. Matches spread over several lines do not count.
    for (const LogLine& l : log.Lines())
      reported |= l.level == LogLevel::Error && l.text.find(path) != std::string::npos &&
                  l.text.find(c.reason) != std::string::npos;
    EXPECT_TRUE(reported);
  }
}

// One bad field falls back alone, with a warning naming it (and the range); the fault switches
// and every other field of the file still apply.
TEST_F(ServicesSettingsTest, ABadFieldFallsBackAloneWithAWarningNamingIt) {
  struct Case {
    std::string field;  // goes into "remoteConfig" beside a good fetchOutcome
    // Expected right after the path and ": ". It is searched as a part of the line, so a case may
    // stop before the message ends.
    std::string warning;
  };
  // The notation matters for whole numbers: 1e12 is refused as not being a whole number, while
  // 99999999999, written out in digits, is accepted as one and then fails the range 0 to 1000.
  const Case cases[] = {
      {R"("fetchSeconds": "slow")", "remoteConfig.fetchSeconds: must be a number from 0 to 600; the default 0.4 is used"},
      {R"("fetchSeconds": 1e9)", "remoteConfig.fetchSeconds: 1000000000 is out of range 0 to 600; the default 0.4 is used"},
      {R"("fetchSeconds": -1)", "remoteConfig.fetchSeconds: -1 is out of range 0 to 600"},
      {R"("defaultsOutcome": "Sometimes")",
       "remoteConfig.defaultsOutcome: must be one of Completed, Canceled, Faulted, Pending; the default Completed is used"},
      {R"("throttleMaxFetches": 2.5)", "remoteConfig.throttleMaxFetches: must be a whole number from 0 to 1000; the default 5"},
      {R"("throttleMaxFetches": 1e12)", "remoteConfig.throttleMaxFetches: must be a whole number"},
      {R"("throttleMaxFetches": 99999999999)", "remoteConfig.throttleMaxFetches: 99999999999 is out of range 0 to 1000"},
      {R"("throttleWindowMinutes": 1e9)", "remoteConfig.throttleWindowMinutes: 1000000000 is out of range 0 to 1440"},
      {R"("throttled": "yes")", "remoteConfig.throttled: must be true or false; the default false is used"},
      {R"("published": [1])", "remoteConfig.published: must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Good values stand before the bad field, in the same section, and after it, in two others.
    // They show that reading goes on past the fault.
    std::string path = Write("one-bad.json", R"({"remoteConfig": {"fetchOutcome": "Error", )" + c.field +
                                                 R"(}, "attribution": {"conversionSeconds": 2},
                                                 "ads": {"faults": {"dropClose": true}}})");
    LogCapture log;
    const ServicesSettings& s = Services::Configure(dir->str(), path);
    EXPECT_EQ(s.remoteConfig.fetchOutcome, "Error");
    EXPECT_DOUBLE_EQ(s.attribution.conversionSeconds, 2);
    EXPECT_TRUE(AdNetwork::settings().faults.dropClose);
    // The same three checks serve every case: a field is either the bad one, which falls back, or
    // absent from the file, which gives the default as well.
    const ServicesSettings::RemoteConfig defaults;
    EXPECT_DOUBLE_EQ(s.remoteConfig.fetchSeconds, defaults.fetchSeconds);
    EXPECT_EQ(s.remoteConfig.throttleMaxFetches, defaults.throttleMaxFetches);
    EXPECT_EQ(s.remoteConfig.defaultsOutcome, defaults.defaultsOutcome);
    int warnings = 0;
    for (const LogLine& l : log.Lines()) {
      // A single bad field is worth a warning only; an error line would mean that the whole file
      // was refused.
      EXPECT_NE(l.level, LogLevel::Error) << l.text;
      // The comparison adds 0 or 1 per line, so the check for exactly 1 also fails when the same
      // field is reported twice.
      warnings += l.level == LogLevel::Warning && l.text.find(path + ": " + c.warning) != std::string::npos;
    }
    EXPECT_EQ(warnings, 1);
  }
}

// The ad network's and the consent service's sections report their bad fields the same way.
TEST_F(ServicesSettingsTest, BadFieldsOfTheAdAndConsentSectionsAreNamed) {
  // Each section pairs a bad field with a good one: seed falls back to 1 while duplicate applies,
  // and formSeconds falls back to 1 while region applies.
  std::string path = Write("sections.json", R"({"ads": {"seed": -3, "faults": {"duplicate": true}},
                                                "consent": {"formSeconds": 1e9, "region": "NotEEA"}})");
  LogCapture log;
  Services::Configure(dir->str(), path);
  EXPECT_TRUE(AdNetwork::settings().faults.duplicate);
  EXPECT_EQ(AdNetwork::settings().seed, AdNetworkSettings{}.seed);
  EXPECT_EQ(ConsentService::settings().region, "NotEEA");
  EXPECT_DOUBLE_EQ(ConsentService::settings().formSeconds, ConsentSettings{}.formSeconds);
  EXPECT_TRUE(log.Contains(path + ": ads.seed: -3 is out of range 0 to 4294967295; the default 1 is used"));
  EXPECT_TRUE(log.Contains(path + ": consent.formSeconds: 1000000000 is out of range 0 to 600; the default 1 is used"));
}

// A file asked for by path must not be passed over silently; the message names the path.
TEST_F(ServicesSettingsTest, MissingExplicitFileIsReported) {
  LogCapture log;
  Services::Configure(dir->str(), dir->File("absent.json"));
  EXPECT_TRUE(log.Contains("Cannot read the services settings file " + dir->File("absent.json")));
}

TEST_F(ServicesSettingsTest, UnknownSettingsAreNamed) {
  // A misspelt field is named with its section, an unknown top-level entry by its name alone.
  std::string path = Write("typo.json", R"({"remoteConfig": {"fetchSecond": 2}, "extra": 1})");
  LogCapture log;
  Services::Configure(dir->str(), path);
  EXPECT_TRUE(log.Contains("remoteConfig.fetchSecond: unknown setting, ignored"));
  EXPECT_TRUE(log.Contains("extra: unknown setting, ignored"));
}

}  // namespace

namespace {

// A parser's message may repeat the text it stopped at, which could put a key into the log. Both
// ways out are checked for each text: the lines Configure logs and the error string Parse returns.
TEST_F(ServicesSettingsTest, ParseErrorsNeverQuoteTheFile) {
  const std::string devKey = "Zq8kP2mW7xR4tY9bN3vL5c";
  // The text breaks inside the key itself, where the parser would quote what it last read.
  const std::string cases[] = {
      R"({"attribution": {"devKey": ")" + devKey,
      R"({"attribution": {"devKey": )" + devKey + "}}",
      R"({"platform": {"apiKey": ")" + devKey + "\x01\"}}",
      // Found by the fuzzer: the broken text itself holds the parser's own words.
      R"({"platform": {"apiKey": ")" + devKey + " parsing '1 " + devKey + "\xff\"}}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    std::string path = Write("broken.json", text);
    LogCapture log;
    Services::Configure(dir->str(), path);
    EXPECT_TRUE(log.Contains("does not parse: [json.exception.parse_error"));
    // Only the key's first eight characters are searched for, so a message quoting just the start
    // of the key is caught too.
    for (const std::string& line : log.Texts()) EXPECT_EQ(line.find(devKey.substr(0, 8)), std::string::npos) << line;
    std::string error;
    EXPECT_FALSE(Services::Parse(text, error));
    EXPECT_EQ(error.find(devKey.substr(0, 8)), std::string::npos) << error;
    // Keeping the key out must not leave the caller without a reason.
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(ServicesSettingsTest, SectionsOfOtherSimulationsAreKeptForThem) {
  std::string path = Write("all.json", R"({"ads": {"initSeconds": 1.25}, "consent": {"region": "EEA"},
                                          "remoteConfig": {"fetchSeconds": 1}})");
  LogCapture log;
  Services::Configure(dir->str(), path);
  EXPECT_FALSE(log.Contains("unknown setting"));
  EXPECT_EQ(Services::settingsFile(), path);
  // Section gives a null pointer for a section the file does not have, so this is asserted before
  // the pointer is followed.
  ASSERT_NE(Services::Section("consent"), nullptr);
  EXPECT_EQ((*Services::Section("consent"))["region"], "EEA");
  EXPECT_EQ(Services::Section("nothing"), nullptr);
  EXPECT_DOUBLE_EQ(Services::settings().remoteConfig.fetchSeconds, 1);
  // The same start-up call configures the ad network from its section.
  EXPECT_DOUBLE_EQ(AdNetwork::settings().initSeconds, 1.25);

  // Without a file every section is absent and the network starts from its defaults.
  Services::Configure(dir->str(), "");
  EXPECT_EQ(Services::Section("ads"), nullptr);
  EXPECT_TRUE(Services::settingsFile().empty());
  EXPECT_DOUBLE_EQ(AdNetwork::settings().initSeconds, AdNetworkSettings{}.initSeconds);
}

}  // namespace
