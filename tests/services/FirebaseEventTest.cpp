// Event logging: name and parameter normalisation, readiness, debug-mode silence.
#include <string>
#include <variant>

#include "services/ServicesTestSupport.h"

namespace {

// Checks how FirebaseManager turns names and values into what analytics receives, and when it
// sends, drops or warns. The two table tests run the text rules without a client. The others use
// the fixture, where MakeClient gives a client that is not ready yet and ReadyClient one that can
// send. What is sent ends up in the shared records of AnalyticsService, so many tests clear them
// between getting ready and the step under test. Debug mode decides whether ordinary events go out
// and which client lines are logged.
struct NameCase {
  std::string raw;
  std::string sent;
};

TEST(FirebaseEventNames, NormalisationTable) {
  const std::string forty = "Level_Complete_Season_Twelve_Stage_Fourt";  // 40 characters
  // Guards the sample itself: 32 of its 40 characters are expected back, so the cut falls inside
  // Stage, after sta.
  ASSERT_EQ(forty.size(), 40u);
  // Event names become lower case, dots become underscores and the result is cut at 32 characters.
  // Capitals get no underscore, so DoFetch gives dofetch. Some literals are split after an escape
  // because a hex escape takes in every hex digit that follows: without the gap, the B after \xFF
  // would be read as part of the number.
  const NameCase cases[] = {
      {"Level.Win", "level_win"},
      {forty, "level_complete_season_twelve_sta"},
      {"DoFetchRemoteData_NoInternet", "dofetchremotedata_nointernet"},
      {"ad_Inter_ShowRequest", "ad_inter_showrequest"},
      {"a.b.c", "a_b_c"},
      {"K\xC4\xB1rm\xC4\xB1z\xC4\xB1", "kirmizi"},  // the dotless i becomes i
      // The 32-character cut counts characters, not bytes: the 32nd is the dotless i.
      {std::string(31, 'A') + "\xC4\xB1" + "XYZ", std::string(31, 'a') + "i"},
      {"level_win_1_2", "level_win_1_2"},
      // Lower case reaches beyond ASCII; the Turkish capital dotted I becomes a plain i.
      {"\xC5\x9E" "ehir.Gezisi", "\xC5\x9F" "ehir_gezisi"},
      {"\xC4\xB0STANBUL", "istanbul"},
      {"\xC3\x87\xC3\x96L_\xC3\x9CZ\xC3\x9CM", "\xC3\xA7\xC3\xB6l_\xC3\xBCz\xC3\xBCm"},
      {"\xCE\x91\xCE\x98\xCE\x97\xCE\x9D\xCE\x91", "\xCE\xB1\xCE\xB8\xCE\xB7\xCE\xBD\xCE\xB1"},
      {"\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90", "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
      // A byte that is not UTF-8 passes through; it counts as one character.
      {"A\xFF" "B", "a\xFF" "b"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(FirebaseManager::NormalizeEventName(c.raw), c.sent) << c.raw;
  EXPECT_EQ(FirebaseManager::NormalizeParameterName("Use\xC5\x9E.Car"), "use\xC5\x9F.car");  // only lower-cased
}

TEST(FirebaseEventNames, TextValueTable) {
  // Text values follow other rules than event names. A capital inside a word gets an underscore
  // before it and becomes lower case, so DodaRamp gives doda_ramp. An underscore already in the
  // text turns both steps off, which keeps identifiers such as SS1_LV2 whole. Digits count as part
  // of a word, hence level2_win; a space or a bracket does not.
  const NameCase cases[] = {
      {"DodaRamp", "doda_ramp"},
      {"Doda_Ramp", "Doda_Ramp"},  // an underscore leaves the text as it is
      {"Free City", "free city"},  // a capital that starts a word gets no underscore
      {"ABC", "a_b_c"},
      {"iPhone", "i_phone"},
      {"Level2Win", "level2_win"},
      {"x3Coins", "x3_coins"},
      {"(Mode)Car", "(mode)car"},  // after a non-word character a capital starts a word
      {"SS1_LV2", "SS1_LV2"},
      {"ILIK", "i_l_i_k"},
      {"S\xC4\xB1" "cak_Yol", "Sicak_Yol"},  // the dotless i is replaced in every case
      {"", ""},
      // A letter outside ASCII is a word character before a capital; only A-Z gets the "_".
      {"\xC3\x87iftlikYolu", "\xC3\xA7iftlik_yolu"},
      {"\xC3\x96zel\xC5\x9E" "ehir", "\xC3\xB6zel\xC5\x9F" "ehir"},
      {"Araba\xE2\x80\x99Yolu", "araba\xE2\x80\x99yolu"},  // after punctuation a capital starts a word
  };
  for (const NameCase& c : cases) EXPECT_EQ(FirebaseManager::NormalizeTextValue(c.raw), c.sent) << c.raw;
}

class FirebaseEventTest : public ServicesTest {};

TEST_F(FirebaseEventTest, ParametersKeepTheirTypes) {
  ReadyClient();
  // Getting ready may leave records of its own; clearing them leaves only what the event below
  // adds.
  AnalyticsService::ClearRecords();
  // One entry for each kind of value: int and long long arrive as long long, float and double as
  // double, and text passes through the text rules. The keys are lower-cased on the way.
  FirebaseManager::LogEvent("Level.Win", {{"Mode", std::string("DodaRamp")},
                                          {"Track", std::string("Doda_Ramp")},
                                          {"Stars", 5},
                                          {"Coins", 12000000000LL},
                                          {"Time", 2.5f},
                                          {"Speed", 88.25},
                                          {"Boosted", true},
                                          {"", std::string("dropped")}});
  auto events = AnalyticsService::Events("level_win");
  ASSERT_EQ(events.size(), 1u);
  const AnalyticsRecord& e = events[0];
  ASSERT_EQ(e.params.size(), 7u);  // the entry without a key is skipped
  EXPECT_EQ(std::get<std::string>(*e.Param("mode")), "doda_ramp");
  EXPECT_EQ(std::get<std::string>(*e.Param("track")), "Doda_Ramp");
  EXPECT_EQ(std::get<long long>(*e.Param("stars")), 5);
  // Twelve thousand million does not fit in 32 bits, so a detour through int would show here.
  EXPECT_EQ(std::get<long long>(*e.Param("coins")), 12000000000LL);
  // 2.5 has an exact float form, so widening it to double adds no rounding error.
  EXPECT_DOUBLE_EQ(std::get<double>(*e.Param("time")), 2.5);
  EXPECT_DOUBLE_EQ(std::get<double>(*e.Param("speed")), 88.25);
  // A flag is sent as the word True. It does not pass through the text rules, which would make it
  // true.
  EXPECT_EQ(std::get<std::string>(*e.Param("boosted")), "True");
}

TEST_F(FirebaseEventTest, EventWithoutParametersIsSentWithNone) {
  ReadyClient();
  // With debug mode on the event would not be sent at all, so it is turned off explicitly.
  DebugModeOn(false);
  AnalyticsService::ClearRecords();
  FirebaseManager::LogEvent("Level.Win");
  auto events = AnalyticsService::Events("level_win");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].params.empty());
}

TEST_F(FirebaseEventTest, BeforeTheStatusCheckEventsAreDroppedWithAWarning) {
  DebugModeOn(true);
  MakeClient();
  LogCapture log;
  FirebaseManager::LogEvent("level_win", {{"level", 1}});
  EXPECT_TRUE(AnalyticsService::Records().empty());
  // Debug mode alone would also hold the event back, but silently. The warning, which names the
  // state and the lost event, shows that the readiness check stopped it.
  EXPECT_TRUE(log.ContainsExact("Firebase AnalyticStatus: Initialing level_win"));
}

TEST_F(FirebaseEventTest, WithoutAClientEventsAreDroppedWithAWarning) {
  DebugModeOn(true);
  LogCapture log;
  FirebaseManager::LogEvent("level_win");
  FirebaseManager::SetUser("ab_testing", "B");
  EXPECT_TRUE(AnalyticsService::Records().empty());
  // Events and user properties both look for a client first, so the two calls give two lines.
  EXPECT_EQ(log.Count("Firebase NULL"), 2);
}

TEST_F(FirebaseEventTest, EmptyNameIsDropped) {
  DebugModeOn(true);
  ReadyClient();
  AnalyticsService::ClearRecords();
  LogCapture log;
  FirebaseManager::LogEvent("");
  EXPECT_TRUE(AnalyticsService::Records().empty());
  // A valid name logs nothing in debug mode, as the next test shows, so this message means that
  // the name is checked before debug mode is.
  EXPECT_TRUE(log.ContainsExact("eventName IsNullOrEmpty"));
}

TEST_F(FirebaseEventTest, DebugModeOnSendsNothingAndLogsNothing) {
  ReadyClient();
  AnalyticsService::ClearRecords();
  DebugModeOn(true);
  LogCapture log;
  // The client is ready and the name is valid, which leaves debug mode as the one thing that holds
  // the event back.
  FirebaseManager::LogEvent("level_win", {{"level", std::string("1_2")}});
  EXPECT_TRUE(AnalyticsService::Records().empty());
  EXPECT_TRUE(ClientLines(log).empty());
}

TEST_F(FirebaseEventTest, DebugModeOffSendsButKeepsTheClientQuiet) {
  ReadyClient();
  AnalyticsService::ClearRecords();
  DebugModeOn(false);
  LogCapture log;
  FirebaseManager::LogEvent("level_win");
  FirebaseManager::LogEvent("Missing.Key.Read");
  // Reading a missing key is another place where the client could log. It stays quiet and sends
  // nothing, so the list below holds just the two events.
  FirebaseManager::RemoteGetValueInt("notThere", 3);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"level_win", "missing_key_read"}));
  EXPECT_TRUE(ClientLines(log).empty());
}

TEST_F(FirebaseEventTest, DebugModeOnShowsTheClientLines) {
  DebugModeOn(true);
  ReadyClient();
  LogCapture log;
  FirebaseManager::SetUser("ab_testing", "B");
  EXPECT_TRUE(log.ContainsExact("Firebase SetUser: ab_testing property: B"));
  // SetUser still sends in debug mode, unlike LogEvent. The records were not cleared after
  // ReadyClient, so a count of 1 also shows that getting ready in debug mode left none.
  ASSERT_EQ(AnalyticsService::Records().size(), 1u);
  EXPECT_EQ(AnalyticsService::Records()[0].type, "user_property");
  EXPECT_EQ(AnalyticsService::Records()[0].value, "B");
}

TEST_F(FirebaseEventTest, SetUserBeforeReadyWarnsAndSendsNothing) {
  DebugModeOn(true);
  MakeClient();
  LogCapture log;
  FirebaseManager::SetUser("ab_testing", "B");
  // Only the state is named here, whereas the warning for an event also carries the event's name.
  EXPECT_TRUE(log.ContainsExact("Firebase AnalyticStatus: Initialing"));
  EXPECT_TRUE(AnalyticsService::Records().empty());
}

TEST_F(FirebaseEventTest, LogStatusPrintsStatesAndTheConfiguration) {
  DebugModeOn(true);
  ReadyClient();
  // The configuration text comes through a static hook that would outlive the test, so it is set
  // back to null once the status has been printed.
  FirebaseManager::configurationJson = [] { return std::string(R"({"rewardByAd":500})"); };
  LogCapture log;
  FirebaseManager::LogStatus();
  FirebaseManager::configurationJson = nullptr;
  // The states and the configuration come out as one log entry. Message Status is still
  // Initialing, so a client can be ready for events without it.
  EXPECT_TRUE(log.ContainsExact(
      "------------------\nFirebase Status: Available\nAnalytic Status: Initialized\nRemote Status: Completed\n"
      "Message Status: Initialing\n{\"rewardByAd\":500}"));
}

// ---- framework operations ---------------------------------------------------------------------

TEST_F(FirebaseEventTest, FrameworkOperationsUseThePredefinedEventsAndIgnoreDebugMode) {
  ReadyClient();
  AnalyticsService::ClearRecords();
  DebugModeOn(true);  // does not silence these
  FirebaseManager::LogEarnVirtualCurrency(250, "coins");
  FirebaseManager::LogSpendVirtualCurrency(100, "Coins");
  // Each LogTutorial call sends two events. Step 0 gives tutorial_begin, and step 3 of 3 with true
  // gives tutorial_complete; both are followed by a name built from step and total, such as
  // tutotial_0_3.
  FirebaseManager::LogTutorial(0, false, 3);
  FirebaseManager::LogTutorial(3, true, 3);
  FirebaseManager::LogLevelUp(4, "SS1_LV4", "7", "DodaRamp");
  FirebaseManager::LogLevelStart(2, "Level.Two");
  FirebaseManager::LogLevelEnd(2, "Level.Two");
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"earn_virtual_currency", "spend_virtual_currency",
                                                    "tutorial_begin", "tutotial_0_3", "tutorial_complete",
                                                    "tutotial_3_3", "level_up", "level_start", "level_end"}));
  // The records are picked by position. Seven calls gave nine records because the two tutorial
  // calls count double, so level_up is number 6 and level_start number 7.
  auto records = AnalyticsService::Records();
  EXPECT_EQ(std::get<long long>(*records[0].Param("value")), 250);
  EXPECT_EQ(std::get<std::string>(*records[1].Param("virtual_currency_name")), "Coins");  // not normalised
  // The text rules would have made this doda_ramp; these operations pass their values on as given,
  // and Level.Two below keeps its dot as well.
  EXPECT_EQ(std::get<std::string>(*records[6].Param("content")), "DodaRamp");
  EXPECT_EQ(std::get<std::string>(*records[6].Param("character")), "7");
  EXPECT_EQ(std::get<std::string>(*records[7].Param("level_name")), "Level.Two");
}

TEST_F(FirebaseEventTest, FrameworkOperationsWaitForReadiness) {
  DebugModeOn(true);
  LogCapture log;
  FirebaseManager::LogEarnVirtualCurrency(1, "coins");
  MakeClient();
  FirebaseManager::LogTutorial(0, false, 1);
  FirebaseManager::LogException(std::runtime_error("x"));
  EXPECT_TRUE(AnalyticsService::Records().empty());
  // The first call was made before there was a client, the other two after one existed but was not
  // ready: one line of the first kind and two of the second.
  EXPECT_EQ(log.Count("Firebase NULL"), 1);
  EXPECT_EQ(log.Count("Firebase AnalyticStatus: Initialing"), 2);
}

// LogItem is handed this plain local struct, so it needs no game class, only members with these
// names. The two flags differ so that a mix-up between them would show.
struct Item {
  int id = 3;
  bool isOwner = true;
  bool isUnlocked = false;
};

TEST_F(FirebaseEventTest, LogItemSendsTheItemFlags) {
  ReadyClient();
  AnalyticsService::ClearRecords();
  FirebaseManager::LogItem("item_view", Item{});
  auto events = AnalyticsService::Events("item_view");
  ASSERT_EQ(events.size(), 1u);
  // The parameter names arrive in lower case and the flags as the words True and False, as in
  // LogEvent.
  EXPECT_EQ(std::get<long long>(*events[0].Param("itemdd")), 3);
  EXPECT_EQ(std::get<std::string>(*events[0].Param("isowner")), "True");
  EXPECT_EQ(std::get<std::string>(*events[0].Param("isunlocked")), "False");
}

TEST_F(FirebaseEventTest, SetUserIdNeedsAProfile) {
  DebugModeOn(true);
  ReadyClient();
  AnalyticsService::ClearRecords();
  // The client is ready, so what keeps this call from sending is the lack of a profile.
  FirebaseManager::SetUserId();
  EXPECT_TRUE(AnalyticsService::Records().empty());

  // The hook is static as well, and is cleared right after the call so that later tests do not
  // appear to have a profile.
  FirebaseManager::hasProfile = [] { return true; };
  LogCapture log;
  FirebaseManager::SetUserId();
  FirebaseManager::hasProfile = nullptr;
  auto records = AnalyticsService::Records();
  // The first two records carry one identifier each as their value; the third has parameters
  // instead.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].name, "user_id");
  EXPECT_EQ(records[0].value, Application::deviceUniqueIdentifier());
  EXPECT_EQ(records[1].name, "appsflyer_id");
  EXPECT_FALSE(records[1].value.empty());
  EXPECT_EQ(records[2].name, "set_user_property");
  EXPECT_EQ(std::get<std::string>(*records[2].Param("ironSource_id")), "");
  // The expected line is put together from the recorded values, so the log must show the same
  // identifiers that were sent.
  EXPECT_TRUE(log.ContainsExact("SetUserId: user_id: " + records[0].value + " appsflyer_id: " + records[1].value +
                                " advertising_id:  ironSource_id: "));
}

TEST_F(FirebaseEventTest, LateDuplicateClientRemovesItself) {
  FirebaseManager* first = MakeClient();
  FirebaseManager* second = MakeClient();
  // The second client removes itself within this frame and the first stays the instance. After
  // that, second may point to a destroyed object and must not be followed.
  Frames(1);
  EXPECT_EQ(FirebaseManager::instance(), first);
  EXPECT_EQ(GameObject::FindObjectsOfType<FirebaseManager>().size(), 1u);
  (void)second;
}

}  // namespace
