// The consent step against the simulated consent service: each region's flow, the form, reset,
// the privacy options, and callbacks that arrive on a worker thread.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Base/MainThreadDispatcher.h"
#include "ads/AdsConsent.h"
#include "ads/AdsManager.h"
#include "ads/consent/ATTHelper.h"
#include "ads/consent/UMP.h"
#include "ads/ui/AdsToast.h"
#include "platform/sim/ConsentService.h"
#include "platform/sim/Attribution.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "services/AppsFlyerHelper.h"
#include "services/ServicesTestSupport.h"

namespace {

// Each test picks a region and a form behaviour with Consent, runs one gathering with Gather, then
// compares the continuation count, the status and the analytics events. The consent data goes to
// the test's own folder.
class ConsentTest : public ServicesTest {
 protected:
  UMP* ump = nullptr;

  void SetUp() override {
    ServicesTest::SetUp();
    GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    ReadyClient();
    ConsentService::Configure(dir->str(), "");
    ConsentService::ResetSession();
    // With "policy" the form answers by itself after formSeconds, as formPolicy says, so no test
    // has to click. The dialog test switches this to "dialog".
    Consent([](ConsentSettings& s) { s.form = "policy"; });
    ump = GameObject::Create("UMP")->AddComponent<UMP>();
    // Comes last, so that events sent while the client and the UMP object start up don't appear in
    // the lists the tests compare in full.
    AnalyticsService::ClearRecords();
  }

  void TearDown() override {
    ConsentService::ResetSession();
    ConsentService::SetSettings(ConsentSettings{});
    ServicesTest::TearDown();
  }

  template <typename F>
  static void Consent(F&& change) {
    // Edits a copy of the current settings, so a test's change leaves the "policy" form from SetUp
    // in place.
    ConsentSettings s = ConsentService::settings();
    change(s);
    ConsentService::SetSettings(s);
  }

  // Gathers consent with a continuation that counts its runs; returns the frames it took.
  std::shared_ptr<int> runs = std::make_shared<int>(0);
  // Shared ownership lets a continuation that runs late, even after the fixture is gone, write to
  // live memory.
  std::shared_ptr<std::thread::id> runThread = std::make_shared<std::thread::id>();
  // `runs` adds up over calls within a test, so a second successful gathering brings it to 2. The
  // callers demand a result of at least 0, and a refused gathering gives exactly 0.
  int Gather(bool reset) {
    // Local copies let the lambda capture the pointers themselves rather than `this`.
    auto r = runs;
    auto t = runThread;
    UMP::Continuation next = [r, t]() -> Routine {
      ++*r;
      *t = std::this_thread::get_id();
      // Makes the lambda a coroutine. Its captures live in the lambda object and not in the
      // coroutine frame, so whoever runs the continuation must keep that object alive until the
      // routine ends.
      co_return;
    };
    return FramesToEnd(Run(UMP::DOGatherConsent(next, reset)));
  }

  static std::vector<std::string> UmpEvents() {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The order of the events is kept.
    for (const std::string& n : EventNames())
      if (n.rfind("ump_", 0) == 0) out.push_back(n);
    return out;
  }
  static const AnalyticsRecord* LastEvent(const std::string& name) {
    // The returned pointer leads into this static vector. The next call, for whatever name,
    // replaces the contents, so use one result before asking for another.
    static std::vector<AnalyticsRecord> keep;
    keep = AnalyticsService::Events(name);
    return keep.empty() ? nullptr : &keep.back();
  }
  static std::string TextParam(const AnalyticsRecord* r, const std::string& name) {
    // A missing event or a non-text value turns into a marker text, so a failed comparison shows
    // which of the two happened instead of crashing.
    if (!r) return "<no event>";
    const AnalyticsParameterValue* v = r->Param(name);
    if (!v || !std::holds_alternative<std::string>(*v)) return "<no text>";
    return std::get<std::string>(*v);
  }
};

TEST_F(ConsentTest, RegionWithoutRequirementRunsContinuationOnce) {
  Consent([](ConsentSettings& s) { s.region = "NotEEA"; });
  ASSERT_GE(Gather(false), 0);
  Frames(2);  // a continuation posted to the queue has had its frame
  EXPECT_EQ(*runs, 1);
  // The whole list is compared, so an extra, missing or reordered event fails as well. No
  // "ump_loadshow" may appear, since no form is due here.
  EXPECT_EQ(UmpEvents(), (std::vector<std::string>{"ump_check", "ump_update_success_notrequired",
                                                   "ump_status_notrequired", "ump_can_request_true"}));
  // Text values reach analytics in the service's normalised spelling.
  EXPECT_EQ(TextParam(LastEvent("ump_can_request_true"), "status"), FirebaseManager::NormalizeTextValue("NotRequired"));
  EXPECT_EQ(TextParam(LastEvent("ump_can_request_true"), "internet"),
            FirebaseManager::NormalizeTextValue(AdsManager::InternetStatus()));
  EXPECT_TRUE(UMP::CanRequestAds());
  EXPECT_FALSE(UMP::isChecking.load());
  // The stored continuation must be gone after its run, or it could be started a second time.
  EXPECT_FALSE(UMP::HasContinuation());
  // The continuation ran on the main thread, not on the service's worker.
  EXPECT_EQ(*runThread, std::this_thread::get_id());
}

TEST_F(ConsentTest, RequiredShowsFormAndObtainsConsent) {
  Consent([](ConsentSettings& s) {
    s.region = "EEA";
    // At 60 frames a second the form takes about 60 frames to answer. The bound of 55 below leaves
    // some slack, yet still fails if the gathering returns without waiting.
    s.formSeconds = 1.0;
  });
  LogCapture log;
  int frames = Gather(false);
  ASSERT_GE(frames, 0);
  EXPECT_GE(frames, 55) << "the gathering waits for the user's answer";
  EXPECT_EQ(*runs, 1);
  EXPECT_EQ(UMP::Status(), ConsentStatus::Obtained);
  EXPECT_EQ(UmpEvents(), (std::vector<std::string>{"ump_check", "ump_loadshow", "ump_loadshow_success",
                                                   "ump_status_obtained", "ump_can_request_true"}));
  EXPECT_TRUE(log.Contains("UMP REQUIRED --> LOAD AND SHOW ConsentForm If Required"));
  EXPECT_TRUE(log.Contains("UMP OBTAINED --> LOAD AND SHOW SUCCESS"));
  EXPECT_EQ(ConsentService::stats().formsShown, 1);

  // The status lasts: a second gathering does not show the form again.
  AnalyticsService::ClearRecords();
  ASSERT_GE(Gather(false), 0);
  Frames(2);
  // The continuation runs for an Obtained status too, so the count rises to 2 while the number of
  // forms stays at 1.
  EXPECT_EQ(*runs, 2);
  EXPECT_EQ(ConsentService::stats().formsShown, 1);
}

TEST_F(ConsentTest, StatusIsKeptInTheDataFolderBetweenRuns) {
  Consent([](ConsentSettings& s) { s.formSeconds = 0.2; });
  // Gathers with the default region and form policy, which here lead to a form and an Obtained
  // status.
  ASSERT_GE(Gather(false), 0);
  ASSERT_EQ(UMP::Status(), ConsentStatus::Obtained);
  ConsentService::Configure(dir->str(), "");  // a new run reads the kept status
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
  EXPECT_TRUE(ConsentInformation::CanRequestAds());
}

// The answer is kept, a refusal too: it still allows ads, marked non-personalised, in this run and
// the next, until consent is reset.
TEST_F(ConsentTest, TheAnswerOfTheFormIsKeptBetweenRuns) {
  struct Case {
    const char* policy;
    bool personalised;
  };
  for (const Case c : {Case{"Decline", false}, Case{"Consent", true}}) {
    SCOPED_TRACE(c.policy);
    // Each policy needs a fresh answer. If the Obtained status of the "Decline" pass lasted into
    // the "Consent" pass, no form would appear and the refusal would still stand.
    ConsentService::ResetSession();
    Consent([&](ConsentSettings& s) {
      s.formSeconds = 0.2;
      s.formPolicy = c.policy;
    });
    ASSERT_GE(Gather(false), 0);
    // A refusal also ends as Obtained, so the status alone can't tell the two answers apart; only
    // the personalised flag does.
    EXPECT_EQ(UMP::Status(), ConsentStatus::Obtained);
    EXPECT_EQ(AdsConsent::PersonalisedAds(), c.personalised);
    ConsentService::Configure(dir->str(), "");  // the next run
    // Configure reads the settings again, so the automatic form has to be chosen once more for the
    // next pass.
    Consent([&](ConsentSettings& s) { s.form = "policy"; });
    EXPECT_TRUE(ConsentInformation::CanRequestAds());
    EXPECT_EQ(ConsentInformation::PersonalisedAdsAllowed(), c.personalised);
    // The request carries the "npa" extra only after a refusal: count 1 for "Decline", 0 for
    // "Consent".
    EXPECT_EQ(AdsConsent::Request().Extras.count("npa"), c.personalised ? 0u : 1u);
  }
  // The loop ends on "Consent", so this checks that a reset leaves personalised ads allowed, not
  // that it lifts a refusal.
  ConsentInformation::Reset();
  EXPECT_TRUE(ConsentInformation::PersonalisedAdsAllowed());
}

TEST_F(ConsentTest, FormErrorSetsHasErrorAndSkipsContinuation) {
  Consent([](ConsentSettings& s) {
    // The "Error" policy makes the form end with the formError text instead of an answer.
    s.formPolicy = "Error";
    s.formError = "form broke";
    s.formSeconds = 0.2;
  });
  LogCapture log;
  ASSERT_GE(Gather(false), 0);
  Frames(2);
  // The gathering itself still runs to its end; only the continuation is left out, because
  // HasError is set.
  EXPECT_EQ(*runs, 0);
  EXPECT_TRUE(UMP::HasError.load());
  EXPECT_FALSE(UMP::ErrorAndStatusIsOk());
  EXPECT_EQ(TextParam(LastEvent("ump_loadshow_error"), "errordescription"), "form broke");
  EXPECT_NE(LastEvent("ump_can_request_false"), nullptr);
  EXPECT_TRUE(log.Contains("UMP REQUIRED --> form broke"));
}

TEST_F(ConsentTest, FailingUpdateWithoutNetwork) {
  // This changes the services settings, not the consent ones: the consent update looks at the same
  // simulated network and fails before any form is loaded.
  Settings([](ServicesSettings& s) { s.network.reachability = NetworkReachability::NotReachable; });
  ASSERT_GE(Gather(false), 0);
  Frames(2);
  EXPECT_EQ(*runs, 0);
  EXPECT_TRUE(UMP::HasError.load());
  // The status was never learnt, so the error event carries the "unknown" suffix and the gathering
  // closes with "ump_can_request_false".
  EXPECT_EQ(UmpEvents(),
            (std::vector<std::string>{"ump_check", "ump_update_error_unknown", "ump_status_unknown",
                                      "ump_can_request_false"}));
  EXPECT_NE(TextParam(LastEvent("ump_update_error_unknown"), "errordescription").find("network"), std::string::npos);
  EXPECT_EQ(TextParam(LastEvent("ump_can_request_false"), "status"), "unknown");
}

TEST_F(ConsentTest, ResetAsksAgainWithToastAndEvents) {
  // The toast has to exist before the gathering with reset, which writes its message into it.
  AdsToast* toast = AdsToast::Create();
  Consent([](ConsentSettings& s) { s.formSeconds = 0.2; });
  ASSERT_GE(Gather(false), 0);
  ASSERT_EQ(UMP::Status(), ConsentStatus::Obtained);
  // Drops the events of the first gathering, so that index 0 below is the first event of the
  // second one.
  AnalyticsService::ClearRecords();

  // Passing true clears the Obtained status first. Without that the form would stay away, as it
  // does for a plain second gathering.
  ASSERT_GE(Gather(true), 0);
  EXPECT_EQ(ConsentService::stats().resets, 1);
  EXPECT_EQ(ConsentService::stats().formsShown, 2) << "after a reset the form is shown again";
  std::vector<std::string> events = UmpEvents();
  // Guards the three indexed reads below; a shorter list stops the test here.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], "ump_reset");
  EXPECT_EQ(events[1], "ump_check_again");
  EXPECT_EQ(events[2], "ump_loadshow");
  EXPECT_EQ(toast->MessageText(),
            "Ooop...! \"We\" want asks for your consent to improve the best experience!");
  EXPECT_EQ(*runs, 2);
}

TEST_F(ConsentTest, SecondGatheringWhileCheckingIsRefused) {
  Consent([](ConsentSettings& s) { s.formSeconds = 1.0; });
  // Keeps the handle so that two gatherings overlap. The empty continuation leaves `runs` to count
  // the second one alone.
  auto first = Run(UMP::DOGatherConsent({}, false));
  // 30 frames are about half a second, less than the form's 1.0 s, so the first gathering is still
  // checking when the second one starts.
  Frames(30);  // the update has answered: the form is up
  LogCapture log;
  int frames = Gather(false);
  EXPECT_EQ(frames, 0) << "refused at once";
  EXPECT_EQ(*runs, 0);
  EXPECT_TRUE(log.Contains("UMP REQUIRED CHECKING"));
  // Lets the first gathering finish, so that it isn't still running when the fixture is torn down.
  EXPECT_GE(FramesToEnd(first), 0);
}

TEST_F(ConsentTest, WithoutInstanceTheGatheringRaises) {
  GameObject::Destroy(ump->gameObject());
  // The destroyed object goes away during a frame, so the instance is checked only after one has
  // passed.
  Frames(1);
  ASSERT_EQ(UMP::instance(), nullptr);
  LogCapture log;
  // The error must end the routine and reach the log, not leave the caller waiting forever.
  EXPECT_GE(FramesToEnd(Run(UMP::DOGatherConsent({}, false))), 0);
  EXPECT_TRUE(log.Contains("UMP AdmobConsentController NULL"));
}

TEST_F(ConsentTest, HooksForTheAdFrontFollowTheInstance) {
  Consent([](ConsentSettings& s) { s.region = "NotEEA"; });
  EXPECT_FALSE(AdsConsent::CanRequestAds()) << "Unknown before the first update";
  EXPECT_EQ(AdsConsent::StatusName(), "Unknown");
  auto r = runs;
  AdsConsent::Continuation next = [r]() -> Routine {
    ++*r;
    co_return;
  };
  // Goes through the AdsConsent hook and not through UMP directly, as the ad front does, so it
  // shows that the two are connected.
  ASSERT_GE(FramesToEnd(Run(AdsConsent::DOGatherConsent(next, false))), 0);
  Frames(2);
  EXPECT_EQ(*runs, 1);
  EXPECT_EQ(AdsConsent::StatusName(), "NotRequired");
  GameObject::Destroy(ump->gameObject());
  Frames(1);
  // The hook is emptied along with its instance, so the front can't call into a destroyed object.
  EXPECT_FALSE(static_cast<bool>(AdsConsent::gatherConsent));
}

TEST_F(ConsentTest, PrivacyOptionsFormInConsentRegion) {
  Consent([](ConsentSettings& s) { s.formSeconds = 0.2; });
  ASSERT_GE(Gather(false), 0);
  AnalyticsService::ClearRecords();
  auto* button = UiBuilder::MakeButton(UiBuilder::MakeCanvas("C"), "Privacy", "Privacy");
  // Starts switched off, so finding it on later proves that the call set it.
  button->interactable = false;
  // Two levels of optional: the outer one tells whether the callback has run, the inner one holds
  // the error. A callback without an error still fills the outer level, which is what ends the
  // wait.
  auto result = std::make_shared<std::optional<std::optional<std::string>>>();
  UMP::ShowPrivacyOptionsForm(button, [result](std::optional<std::string> error) { *result = error; });
  ASSERT_TRUE(FramesUntil([&] { return result->has_value(); }, 600));
  EXPECT_FALSE(result->value().has_value()) << "no error";
  EXPECT_TRUE(button->interactable) << "the options are required in the consent region";
  EXPECT_EQ(UmpEvents(), (std::vector<std::string>{"ump_option_show", "ump_option_show_success"}));
}

TEST_F(ConsentTest, PrivacyOptionsOutsideRegionReportError) {
  Consent([](ConsentSettings& s) { s.region = "NotEEA"; });
  ASSERT_GE(Gather(false), 0);
  AnalyticsService::ClearRecords();
  auto result = std::make_shared<std::optional<std::optional<std::string>>>();
  // The button may be null; the outcome then reaches the caller through the callback alone.
  UMP::ShowPrivacyOptionsForm(nullptr, [result](std::optional<std::string> error) { *result = error; });
  ASSERT_TRUE(FramesUntil([&] { return result->has_value(); }, 600));
  // Without an error text the reads below would fail on an empty optional, so the test stops here.
  ASSERT_TRUE(result->value().has_value());
  EXPECT_EQ(TextParam(LastEvent("ump_option_show_error"), "error"), FirebaseManager::NormalizeTextValue(*result->value()));
  EXPECT_EQ(*result->value(), "Privacy options form is not required");
}

TEST_F(ConsentTest, ServiceCallbacksArriveOnAWorkerThread) {
  Consent([](ConsentSettings& s) { s.region = "NotEEA"; });
  auto thread = std::make_shared<std::thread::id>();
  // The callback writes the thread id first and sets this flag after it. Since the flag is atomic,
  // the main thread may read the id once it sees true; a plain bool would be a data race.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  ConsentInformation::Update({}, [thread, answered](std::optional<FormError>) {
    *thread = std::this_thread::get_id();
    answered->store(true);
  });
  ASSERT_TRUE(FramesUntil([&] { return answered->load(); }, 600));
  EXPECT_NE(*thread, std::this_thread::get_id());

  Consent([](ConsentSettings& s) { s.callbackThread = "main"; });
  // The flag is still true from the first update and would end the second wait at once.
  answered->store(false);
  ConsentInformation::Update({}, [thread, answered](std::optional<FormError>) {
    *thread = std::this_thread::get_id();
    answered->store(true);
  });
  ASSERT_TRUE(FramesUntil([&] { return answered->load(); }, 600));
  EXPECT_EQ(*thread, std::this_thread::get_id());
}

TEST_F(ConsentTest, DebugGeographyOverridesRegion) {
  Consent([](ConsentSettings& s) { s.region = "EEA"; });
  // Set on the component, this wins over the service's "EEA" region, so the outcome is NotRequired
  // and no form is shown.
  ump->debugGeography = DebugGeography::NotEEA;
  ASSERT_GE(Gather(false), 0);
  EXPECT_EQ(UMP::Status(), ConsentStatus::NotRequired);
  EXPECT_EQ(ConsentService::stats().formsShown, 0);
}

TEST_F(ConsentTest, DialogFormIsAnsweredByItsButton) {
  Consent([](ConsentSettings& s) { s.form = "dialog"; });
  auto handle = Run(UMP::DOGatherConsent({}, false));
  // The gathering now hangs on a real click. The test has to wait until the dialog is up, because
  // the update answers some frames later.
  ASSERT_TRUE(FramesUntil([] { return ConsentService::IsDialogShowing(); }, 600));
  Frames(1);
  EXPECT_TRUE(UiSystem::ClickButton("ButtonDoNotConsent"));
  EXPECT_GE(FramesToEnd(handle), 0);
  EXPECT_FALSE(ConsentService::IsDialogShowing());
  EXPECT_EQ(UMP::Status(), ConsentStatus::Obtained) << "a refusal is a choice made too";
  EXPECT_FALSE(ConsentInformation::PersonalisedAdsAllowed()) << "and it is recorded";
  // Asked again (after a reset), consenting is recorded as well.
  ConsentInformation::Reset();
  // The reset has removed the Obtained status; otherwise this gathering would finish without a
  // dialog and the wait below would run out.
  auto again = Run(UMP::DOGatherConsent({}, false));
  ASSERT_TRUE(FramesUntil([] { return ConsentService::IsDialogShowing(); }, 600));
  Frames(1);
  EXPECT_TRUE(UiSystem::ClickButton("ButtonConsent"));
  EXPECT_GE(FramesToEnd(again), 0);
  EXPECT_TRUE(ConsentInformation::PersonalisedAdsAllowed());
}

TEST_F(ConsentTest, SettingsSectionParsesAndRejectsBadValues) {
  // The parser adds to this list and doesn't empty it, hence the clear() calls between the cases
  // that report something.
  std::vector<std::string> problems;
  auto parsed = ConsentSettings::FromServicesJson(
      nlohmann::json::parse(R"({"consent":{"region":"NotEEA","updateSeconds":0.5,"formPolicy":"Error"}})"), problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(parsed.region, "NotEEA");
  EXPECT_DOUBLE_EQ(parsed.updateSeconds, 0.5);
  EXPECT_EQ(parsed.formPolicy, "Error");
  // A bad field falls back alone: the region beside it still applies.
  auto region = ConsentSettings::FromServicesJson(
      nlohmann::json::parse(R"({"consent":{"region":"Mars","formPolicy":"Decline"}})"), problems);
  // "Mars" is not an allowed region, so the default EEA is used, while "Decline" beside it is kept
  // and just one problem is reported.
  EXPECT_EQ(region.region, "EEA");
  EXPECT_EQ(region.formPolicy, "Decline");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("consent.region: must be one of EEA, NotEEA; the default EEA is used"), std::string::npos);
  problems.clear();
  auto slow = ConsentSettings::FromServicesJson(
      nlohmann::json::parse(R"({"consent":{"updateSeconds":-1,"region":"NotEEA"}})"), problems);
  // -1 lies below the range 0 to 600, so the value is the one a default-built ConsentSettings has.
  EXPECT_DOUBLE_EQ(slow.updateSeconds, ConsentSettings{}.updateSeconds);
  EXPECT_EQ(slow.region, "NotEEA");
  ASSERT_EQ(problems.size(), 1u);
  // The message names the section and the field, so a reader of the file can find the bad value.
  EXPECT_NE(problems[0].find("consent.updateSeconds: -1 is out of range 0 to 600"), std::string::npos);
  problems.clear();
  ConsentSettings::FromServicesJson(nlohmann::json::parse(R"({"ads":{}})"), problems);
  EXPECT_TRUE(problems.empty()) << "no section: defaults";
}

TEST_F(ConsentTest, ServicesFileSectionConfiguresTheService) {
  {
    // The inner block closes the stream, which writes the text to disk before Configure reads the
    // file.
    std::ofstream out(dir->File("services.json"));
    out << R"({"consent":{"region":"NotEEA","updateSeconds":0.05}})";
  }
  ConsentService::Configure(dir->str(), "");
  EXPECT_EQ(ConsentService::settings().region, "NotEEA");
  EXPECT_DOUBLE_EQ(ConsentService::settings().updateSeconds, 0.05);
}

class ATTHelperTest : public ServicesTest {};

TEST_F(ATTHelperTest, StartsAttributionBetweenTwoPauses) {
  GameObject* go = GameObject::Create("ATT");
  go->AddComponent<AppsFlyerHelper>();
  go->AddComponent<ATTHelper>();
  ASSERT_NE(ATTHelper::AppsFlyerHelper(), nullptr);
  // The routine waits, starts the attribution and waits again, so it can't end within a single
  // frame.
  int frames = FramesToEnd(Run(ATTHelper::DOCheckATT()));
  EXPECT_GE(frames, 11);  // 0.2 s at 60 frames a second
  // 0.2 s is 12 frames; the bounds of 11 and 14 allow for rounding at the ends of the two pauses.
  EXPECT_LE(frames, 14);
  EXPECT_TRUE(AttributionService::isStarted());
}

}  // namespace
