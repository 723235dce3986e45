#pragma once
// Fixture for the menu screens: the ramp fixture's engine, catalogue, progress and analytics,
// plus the interface root, the string table and the persistent menu shell with every panel,
// and an ad front that answers as the test says and records what was asked of it.
#include <filesystem>
#include <string>
#include <vector>

#include "Base/UIAnim.h"
#include "gameplay/ramp/RampTestSupport.h"
#include "menus/LevelDetail.h"
#include "menus/LanguagePopup.h"
#include "menus/LevelEndScreens.h"
#include "menus/MainMenuScreens.h"
#include "menus/ModeSelect.h"
#include "menus/RampLevelList.h"
#include "menus/UIInstance.h"
#include "platform/core/Localization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/store/Storage.h"
#include "platform/ui/UiSystem.h"

namespace menutest {

using namespace ramptest;

class MenuFixture : public RampFixture {
 protected:
  UIInstance* ui = nullptr;
  AdEvent videoAnswer = AdEvent::ShowSuccess;
  std::vector<std::string> videos;         // placements of the rewarded videos asked for
  std::vector<std::string> interstitials;  // placements of the interstitials asked for

  void SetUp() override {
    RampFixture::SetUp();
    Localization::Load(std::filesystem::path(AIRTIME_TESTS_DIR) / ".." / "content" / "locale");
    GameObject* root = GameObject::Create("UIRoot");
    root->AddComponent<RectTransform>()->Stretch();
    root->AddComponent<Canvas>();
    root->AddComponent<UIAnimManager>();
    // The first start's language choice has tests of its own; here the menus open as on any
    // later start.
    SettingsStore::SetInt(ShowLocallizationFirstTime::kKey, 1);
    ui = UIInstance::Create();
    GameplayServices::showVideoReward = [this](AdResult result, const std::string& placement, const std::string&) {
      videos.push_back(placement);
      if (result) result(videoAnswer, AdType::Reward);
    };
    GameplayServices::showInterstitial = [this](AdResult, const std::string& placement, const std::string&, bool) {
      interstitials.push_back(placement);
    };
    Frames(2);
  }

  void TearDown() override {
    RampFixture::TearDown();
    Localization::Reset();
  }

  static bool Shown(UIAnim* panel) { return panel && panel->status() == UIAnimStatus::IsShow; }
  static bool Hidden(UIAnim* panel) { return panel && panel->status() == UIAnimStatus::IsHide; }
  // Presses a button by name as a pointer would (the top-most visible one of that name).
  static bool Press(const std::string& name) { return UiSystem::ClickButton(name); }
  static bool Visible(Component* c) { return c && c->gameObject()->activeInHierarchy(); }

  // Runs a ramp level to its Complete state with the finish after `seconds` of play.
  RampGameManager* FinishLevel(int season, int levelId, float seconds) {
    RampGameManager* ramp = StartRamp(season, levelId);
    Play();
    savePoints[0]->Enter();
    Seconds(seconds);
    Finish()->Finish();
    Seconds(4.2f);
    return ramp;
  }
};

}  // namespace menutest
