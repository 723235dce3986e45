/*
 * Builds the level detail popup, fills it from the level catalogue and starts the chosen level.
 * Build makes the widgets with empty mission lines; Init then writes the texts for one level, ties
 * the Play button to that level and shows the popup. A click goes through Play to StartRampLevel,
 * which stores the choice, hides the menu panels and hands over to PlayRampLevel. MissionTexts
 * turns mission data into localized lines and does not depend on the popup, so the level-complete
 * screen uses it too. The click tokens are shared by Init, OnEnable and OnDisable, and zero stands
 * for "not subscribed".
 */
#include "menus/LevelDetail.h"

#include <cmath>
#include <cstdio>

#include "Base/GameStateManager.h"
#include "Base/TextExtension.h"
#include "Base/UIAnim.h"
#include "ads/AdsManager.h"
#include "data/DataManager.h"
#include "data/GameConfig.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "flow/SceneNames.h"
#include "gameplay/level/LevelScenes.h"
#include "menus/MenuWidgets.h"
#include "menus/RampLevelList.h"
#include "menus/UIInstance.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

using namespace MenuWidgets;
using EMainMissionType = Base::Tallowin::MainMissionGameData::EMainMissionType;
using ESubMissionType = Base::Tallowin::SubMissionGameData::ESubMissionType;

namespace {
// Also sets the star counts: Build gives line i kMainLines - i stars, so the lines carry 3, 2 and
// 1.
constexpr int kMainLines = 3;
constexpr int kSubLines = 4;
}  // namespace

// ---- mission texts -----------------------------------------------------------------------------

namespace MissionTexts {

// Rounds to the nearest whole number, and NaN or infinity counts as 0. The sign is added after the
// padding, so -2 with width 3 becomes "-002", one character longer than the width.
std::string Digits(float value, int width) {
  // Whole numbers with leading zeros ("000": 2 -> 002); wider numbers keep all their digits.
  long long n = std::isfinite(value) ? std::llround(value) : 0;
  std::string digits = std::to_string(n < 0 ? -n : n);
  // The subtraction is unsigned, so the size test must come first: without it a number wider than
  // `width` would wrap to a huge count.
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return n < 0 ? "-" + digits : digits;
}

// Drops the fraction and does not roll minutes over into hours: 3700.9 gives "61:40". Zero,
// negative and non-finite input give "00:00".
std::string Clock(float seconds) {
  int total = std::isfinite(seconds) && seconds > 0 ? static_cast<int>(seconds) : 0;
  // An int of seconds gives at most eight digits of minutes, then a colon, two digits and the
  // terminator, so twelve bytes are enough.
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", total / 60, total % 60);
  return text;
}

// Keeps the order of the values, since Init pairs line i with star row i. For Time the last value
// is not read: {60, 90, 0} gives a 01:00 line, a 01:30 line and "Complete level". Other types than
// Time and Point still add an empty string per value, so the line count matches the value count.
std::vector<std::string> MainMission(const MainMissionGameData& mission) {
  std::vector<std::string> lines;
  const auto& values = mission.missionValue;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (mission.missionType == EMainMissionType::Time)
      lines.push_back(i + 1 == values.size() ? Tr("MISSION_COMPLETE_LEVEL") : Tr("MISSION_FINISH_IN", Clock(values[i])));
    else if (mission.missionType == EMainMissionType::Point)
      lines.push_back(Tr("MISSION_FINISH_WITH_POINTS", Digits(values[i], 3)));
    else
      lines.emplace_back();
  }
  return lines;
}

std::string SubMission(const SubMissionGameData& mission) {
  float v = mission.missionValue;
  switch (mission.missionType) {
    case ESubMissionType::NitroMeter: return Tr("MISSION_NITRO_METER", TextExtension::Format(v, "0.00"));
    case ESubMissionType::NitroPickup: return Tr("MISSION_NITRO_PICKUP", Digits(v, 2));
    case ESubMissionType::AirTime: return Tr("MISSION_AIR_TIME", TextExtension::Format(v, "0.00"));
    case ESubMissionType::RaceTime: return Tr("MISSION_RACE_TIME", Clock(v));
    case ESubMissionType::ObstacleCrash: return Tr("MISSION_OBSTACLE_CRASH", Digits(v, 2));
    case ESubMissionType::PerfectLevel: return Tr("MISSION_PERFECT_LEVEL");
    // A label left as it was would show the previous level's mission.
    case ESubMissionType::Drift: return Tr("MISSION_DRIFT", TextExtension::Format(v, "0.00"));
    default: return {};
  }
}

}  // namespace MissionTexts

// ---- starting a level --------------------------------------------------------------------------

void StartRampLevel(int seasonID, int levelID) {
  // A season without a record is given highest level 0 before its current level is stored. A
  // season that has one is left alone, because writing 0 there would wipe the player's progress.
  if (UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr) {
    if (!progress->GetUserRampSeason(seasonID)) progress->SetHighestRampSeasonLevel(seasonID, 0);
    progress->SetCurrentRampSeason(seasonID);
    progress->SetCurrentRampSeasonLevel(seasonID, levelID);
  }
  if (UIInstance* ui = UIInstance::instance()) {
    if (ui->MainMenuUI) ui->MainMenuUI->Hide();
    if (ui->UISelectMode) ui->UISelectMode->Hide();
    if (ui->UIModeRamp) ui->UIModeRamp->Hide();
    if (ui->UILevelDetail) ui->UILevelDetail->Hide();
  }
  GameConfig* config = DataManager::GameConfig();
  // Without a config no ad is asked for, and the level is loaded either way.
  if (config && config->adInterOnStart()) MenuAds::ShowInterstitial("StartLevel", "default");
  // The loading screen, "RampGamePlay" in place of the menu, the level on top.
  PlayRampLevel(SceneNames::RampLevel(seasonID, levelID));
}

// ---- UILevelDetailController -------------------------------------------------------------------

UILevelDetailController* UILevelDetailController::Build(UiParent parent) {
  Image* card = nullptr;
  UIAnim* anim = MakePopup(parent, "UILevelDetail", {1100, 860}, &card);
  // The rectangle ad this popup shows stands at the left: the card keeps to its right.
  UiBuilder::Place(card, {UiAnchor::Center, {160, 0}, {1100, 860}});
  auto* c = anim->gameObject()->AddComponent<UILevelDetailController>();
  c->anim = anim;
  c->title = MakeTitle(card, "Title", "", {UiAnchor::Top, {0, -36}, {900, 90}});
  c->title->fontSize = UiTheme::kTitleSize;
  MakeText(card, "MainHeading", Tr("DETAIL_MAIN_MISSION"), {UiAnchor::TopLeft, {60, -140}, {900, 50}}, UiTheme::kSmallSize,
           TextAnchor::MiddleLeft, UiTheme::kAccent);
  for (int i = 0; i < kMainLines; ++i) {
    float y = -200.0f - static_cast<float>(i) * 64;
    // Row i of the stars belongs to row i of the texts, at y -200, -264 and -328. LightStars gets
    // the same count as MakeStars, so the whole row is lit: here the stars show what a line is
    // worth, not what was earned.
    c->mainMissionStars.push_back(MakeStars(card, "MainStars" + std::to_string(i), kMainLines - i,
                                            {UiAnchor::TopLeft, {60, y}, {150, 56}}, 44));
    LightStars(c->mainMissionStars.back(), kMainLines - i);
    c->mainMissionTxt.push_back(MakeText(card, "MainMission" + std::to_string(i), "",
                                         {UiAnchor::TopLeft, {240, y}, {800, 56}}, UiTheme::kBodySize, TextAnchor::MiddleLeft));
  }
  MakeText(card, "SubHeading", Tr("DETAIL_SUB_MISSIONS"), {UiAnchor::TopLeft, {60, -410}, {900, 50}}, UiTheme::kSmallSize,
           TextAnchor::MiddleLeft, UiTheme::kAccent);
  for (int i = 0; i < kSubLines; ++i) {
    float y = -466.0f - static_cast<float>(i) * 56;
    Text* line = MakeText(card, "SubMission" + std::to_string(i), "", {UiAnchor::TopLeft, {130, y}, {900, 50}},
                          UiTheme::kBodySize, TextAnchor::MiddleLeft);
    // The star goes with its line.
    UiBuilder::MakeImage(line, "Star", "ui/star_filled.png", {UiAnchor::Left, {-70, 0}, {44, 44}});
    c->subMissionTxt.push_back(line);
  }
  c->closeBtn = MakeCancelButton(card, "ButtonClose", Tr("COMMON_CLOSE"), {UiAnchor::Bottom, {-220, 40}, UiTheme::kButtonSize});
  c->playBtn = MakeButton(card, "ButtonPlayLevel", Tr("DETAIL_PLAY"), {UiAnchor::Bottom, {220, 40}, UiTheme::kButtonSize});
  c->playBtn->isDefault = true;
  return c;
}

// Level ids start at 0 and the title counts from 1, so level 0 is shown as 1. When the catalogue
// has no such level, the mission lines are hidden but the popup still opens with Play bound to the
// given ids.
void UILevelDetailController::Init(int seasonID, int levelID) {
  if (title) title->text = Tr("DETAIL_TITLE", levelID + 1);
  GameDataManager* catalogue = GameDataManager::HasInstance() ? GameDataManager::Instance() : nullptr;
  const auto* level = catalogue ? catalogue->GetRampLevelData(seasonID, levelID) : nullptr;
  std::vector<std::string> main = level ? MissionTexts::MainMission(level->mainMission) : std::vector<std::string>{};
  for (std::size_t i = 0; i < mainMissionTxt.size(); ++i) {
    bool shown = i < main.size();
    mainMissionTxt[i]->text = shown ? main[i] : "";
    mainMissionTxt[i]->gameObject()->SetActive(shown);
    if (i < mainMissionStars.size())
      for (Image* star : mainMissionStars[i]) star->gameObject()->SetActive(shown);
  }
  for (std::size_t i = 0; i < subMissionTxt.size(); ++i) {
    // Missions beyond the lines made by Build are not shown. The star is a child of its line, so
    // switching the line off hides both.
    bool shown = level && i < level->subMission.size();
    std::string line = shown ? MissionTexts::SubMission(level->subMission[i]) : "";
    if (shown && !line.empty()) subMissionTxt[i]->text = line;  // a Drift line keeps what it had
    if (!shown) subMissionTxt[i]->text.clear();
    subMissionTxt[i]->gameObject()->SetActive(shown);
  }
  if (playBtn) {
    // The popup is reused for different levels. Without removing the old handler, one click would
    // also start the level chosen before.
    if (playToken_) playBtn->onClick.Remove(playToken_);
    playToken_ = playBtn->onClick.Add([this, seasonID, levelID] { Play(seasonID, levelID); });
  }
  Show();
}

void UILevelDetailController::Show() {
  if (anim) anim->Show();
}

void UILevelDetailController::Hide() {
  if (anim) anim->Hide();
}

void UILevelDetailController::Play(int seasonID, int levelID) { StartRampLevel(seasonID, levelID); }

void UILevelDetailController::OnEnable() {
  if (GameStateManager::CurrentState() != GameState::None) AdsManager::ShowMrec(BannerPos::LeftCenter, {24, 0});
  // The token test keeps a second enable from adding a second close handler.
  if (closeBtn && !closeToken_) closeToken_ = closeBtn->onClick.Add([this] { Hide(); });
}

// Drops the Play handler too, and OnEnable restores just the close handler. Reopening the popup
// therefore has to go through Init, as Show alone would leave Play without an action.
void UILevelDetailController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  if (playBtn && playToken_) playBtn->onClick.Remove(playToken_);
  playToken_ = 0;
  if (closeBtn && closeToken_) closeBtn->onClick.Remove(closeToken_);
  closeToken_ = 0;
  AdsManager::HideMrec();
}
