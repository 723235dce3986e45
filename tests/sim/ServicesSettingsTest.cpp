// The services settings file: where it is looked for, what a broken one does.
#include <fstream>
#include <string>

#include "platform/sim/AdNetwork.h"
#include "platform/sim/ServicesSettings.h"
#include "services/ServicesTestSupport.h"

namespace {

class ServicesSettingsTest : public ServicesTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir->File(name);
    std::ofstream(path) << text;
    return path;
  }
};

TEST(ServicesSettingsDefaults, ContentFileMatchesTheBuiltInDefaults) {
  std::ifstream in(std::string(AIRTIME_CONTENT_DIR) + "/services.json");
  ASSERT_TRUE(in);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto parsed = Services::Parse(text, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(Services::ToJson(*parsed), Services::ToJson(ServicesSettings{}));
}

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
  Services::Configure(dir->str(), "");
  EXPECT_TRUE(FirebaseManager::IsConnected());
}

TEST_F(ServicesSettingsTest, BrokenFilesAreReportedAndTheDefaultsUsed) {
  struct Case {
    std::string text;
    std::string reason;  // part of the error line
  };
  const Case cases[] = {
      {R"({"remoteConfig": {"fetchSeconds": 2,})", "parse error"},
      {R"({"remoteConfig": {"fetchSeconds": "slow"}})", "remoteConfig.fetchSeconds: must be a number"},
      {R"({"remoteConfig": {"fetchOutcome": "Sometimes"}})", "remoteConfig.fetchOutcome: \"Sometimes\" is not one of"},
      {R"({"network": {"reachability": "Wifi"}})", "network.reachability: \"Wifi\" is not one of"},
      {R"({"attribution": {"conversionSeconds": -1}})", "attribution.conversionSeconds: must not be negative"},
      {R"({"remoteConfig": {"throttleMaxFetches": 2.5}})", "remoteConfig.throttleMaxFetches: must be a whole number"},
      {R"([1, 2])", "the settings must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string path = Write("broken.json", c.text);
    LogCapture log;
    const ServicesSettings& s = Services::Configure(dir->str(), path);
    EXPECT_EQ(Services::ToJson(s), Services::ToJson(ServicesSettings{}));
    bool reported = false;
    for (const LogLine& l : log.Lines())
      reported |= l.level == LogLevel::Error && l.text.find(path) != std::string::npos &&
                  l.text.find(c.reason) != std::string::npos;
    EXPECT_TRUE(reported);
  }
}

TEST_F(ServicesSettingsTest, MissingExplicitFileIsReported) {
  LogCapture log;
  Services::Configure(dir->str(), dir->File("absent.json"));
  EXPECT_TRUE(log.Contains("Cannot read the services settings file " + dir->File("absent.json")));
}

TEST_F(ServicesSettingsTest, UnknownSettingsAreNamed) {
  std::string path = Write("typo.json", R"({"remoteConfig": {"fetchSecond": 2}, "extra": 1})");
  LogCapture log;
  Services::Configure(dir->str(), path);
  EXPECT_TRUE(log.Contains("unknown setting remoteConfig.fetchSecond"));
  EXPECT_TRUE(log.Contains("unknown setting extra"));
}

}  // namespace

namespace {

TEST_F(ServicesSettingsTest, ParseErrorsNeverQuoteTheFile) {
  const std::string devKey = "Zq8kP2mW7xR4tY9bN3vL5c";
  // The text breaks inside the key itself, where the parser would quote what it last read.
  const std::string cases[] = {
      R"({"attribution": {"devKey": ")" + devKey,
      R"({"attribution": {"devKey": )" + devKey + "}}",
      R"({"platform": {"apiKey": ")" + devKey + "\x01\"}}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    std::string path = Write("broken.json", text);
    LogCapture log;
    Services::Configure(dir->str(), path);
    EXPECT_TRUE(log.Contains("does not parse: [json.exception.parse_error"));
    for (const std::string& line : log.Texts()) EXPECT_EQ(line.find(devKey.substr(0, 8)), std::string::npos) << line;
    std::string error;
    EXPECT_FALSE(Services::Parse(text, error));
    EXPECT_EQ(error.find(devKey.substr(0, 8)), std::string::npos) << error;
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
