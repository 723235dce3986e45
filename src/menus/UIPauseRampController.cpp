/*
 * Fills the ramp pause panel with the running level's missions and the stars earned so far.
 * Enabling it runs the base hooks and then FetchData, which writes the labels, hides unused rows
 * and lights the stars. Disabling it clears the texts and stars, so the next opening starts blank.
 * Level data and progress come from the ramp game manager, and without one nothing is filled in.
 */
#include "menus/UIPauseRampController.h"

#include <cmath>
#include <cstdio>

#include "Base/GameStateManager.h"
#include "data/UserDataManager.h"
#include "flow/SceneNames.h"
#include "gameplay/ramp/RampGameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/ui/Widgets.h"

using Base::Tallowin::MainMissionGameData;
using Base::Tallowin::SubMissionGameData;

namespace {

constexpr const char* kStarOn = "ui/star_filled.png";
constexpr const char* kStarOff = "ui/star_empty.png";

// "mm:ss" of whole seconds.
std::string MinutesSeconds(float seconds) {
  // Negative times count as 0 and fractions are cut off, not rounded: 125.7 becomes 125 and prints
  // as "02:05".
  long long s = static_cast<long long>(std::max(0.0f, seconds));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", (s / 60) % 60, s % 60);
  return buffer;
}

// The pattern must hold exactly one floating-point conversion, since the value is passed as a
// double. "%03.0f" turns 50 into "050", and "%.2f" turns 1.5 into "1.50".
std::string Format(const char* pattern, float value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, pattern, static_cast<double>(value));
  return buffer;
}

void Light(const Ref<Image>& star, bool on) {
  if (Image* img = star.get()) img->sprite = on ? kStarOn : kStarOff;
}

}  // namespace

// Makes one label for each mission value. In a Time mission the last value is not printed but
// becomes the "complete" label: 60, 90 and 120 give "01:00", "01:30" and then that label. A type
// other than Time or Point gives no labels, so FetchData blanks all the main rows.
std::vector<std::string> UIPauseRampController::MainMissionLabels(const MainMissionGameData& mission) {
  std::vector<std::string> labels;
  const auto& values = mission.missionValue;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (mission.missionType == MainMissionGameData::EMainMissionType::Time)
      labels.push_back(i + 1 == values.size() ? Tr("PAUSE_MISSION_COMPLETE")
                                              : Tr("PAUSE_MISSION_TIME", MinutesSeconds(values[i])));
    else if (mission.missionType == MainMissionGameData::EMainMissionType::Point)
      labels.push_back(Tr("PAUSE_MISSION_POINT", Format("%03.0f", values[i])));
  }
  return labels;
}

std::string UIPauseRampController::SubMissionLabel(const SubMissionGameData& mission) {
  using T = SubMissionGameData::ESubMissionType;
  float v = mission.missionValue;
  switch (mission.missionType) {
    case T::NitroMeter: return Tr("PAUSE_SUB_NITRO_METER", Format("%.2f", v));
    case T::NitroPickup: return Tr("PAUSE_SUB_NITRO_PICKUP", Format("%02.0f", v));
    case T::AirTime: return Tr("PAUSE_SUB_AIR_TIME", Format("%.2f", v));
    case T::RaceTime: return Tr("PAUSE_SUB_RACE_TIME", MinutesSeconds(v));
    case T::ObstacleCrash: return Tr("PAUSE_SUB_OBSTACLE_CRASH", Format("%02.0f", v));
    case T::PerfectLevel: return Tr("PAUSE_SUB_PERFECT_LEVEL");
    // Also catches a type not listed above, which is then shown as a drift goal.
    default: return Tr("PAUSE_SUB_DRIFT", Format("%.2f", v));
  }
}

void UIPauseRampController::OnEnable() {
  UIPauseBase::OnEnable();
  GameState state = GameStateManager::CurrentState();
  // In Main and None there is no level being played whose missions could be shown.
  if (state != GameState::Main && state != GameState::None) FetchData();
}

void UIPauseRampController::OnDisable() {
  UIPauseBase::OnDisable();
  Clear();
}

void UIPauseRampController::FetchData() {
  RampGameManager* ramp = RampGameManager::Instance();
  if (!ramp) return;
  const auto& level = ramp->CurrentLevelData();
  std::vector<std::string> mains = MainMissionLabels(level.mainMission);
  // Goes by the text slots of the panel, not by the missions: spare slots are blanked and their
  // stars hidden, and missions beyond the last slot are not shown. Text and star belong together
  // by index.
  for (std::size_t i = 0; i < mainMissionTxt.size(); ++i) {
    Text* t = mainMissionTxt[i].get();
    if (!t) continue;
    t->text = i < mains.size() ? mains[i] : "";
    if (i < mainMissionStars.size() && mainMissionStars[i])
      mainMissionStars[i]->gameObject()->SetActive(i < mains.size());
  }
  for (std::size_t i = 0; i < subMissionTxt.size(); ++i) {
    bool used = i < level.subMission.size();
    if (Text* t = subMissionTxt[i].get()) t->text = used ? SubMissionLabel(level.subMission[i]) : "";
    if (i < subMissionStars.size() && subMissionStars[i]) subMissionStars[i]->gameObject()->SetActive(used);
  }
  // The stars come last and change only the picture; whether a star is visible was settled in the
  // loops above.
  GetMainMissionStar();
  SubMissionStar();
}

void UIPauseRampController::GetMainMissionStar() {
  RampGameManager* ramp = RampGameManager::Instance();
  int lit = ramp ? ramp->StarMainMission() : 0;
  // Stars light from the left: with 2 earned, indexes 0 and 1 are lit and the rest are dark.
  for (std::size_t i = 0; i < mainMissionStars.size(); ++i) Light(mainMissionStars[i], static_cast<int>(i) < lit);
}

void UIPauseRampController::SubMissionStar() {
  RampGameManager* ramp = RampGameManager::Instance();
  if (!ramp) return;
  const auto& subs = ramp->CurrentLevelData().subMission;
  // Bounded by both lists, so extra stars keep the dark picture from Clear and extra missions are
  // skipped.
  for (std::size_t i = 0; i < subMissionStars.size() && i < subs.size(); ++i) {
    float p = ramp->SubMissionProgress(subs[i].missionType);
    Light(subMissionStars[i], RampGameManager::IsSubMissionAchieved(subs[i].missionType, p, subs[i].missionValue));
  }
}

// Leaves the stars' active state alone, as the next FetchData sets it again.
void UIPauseRampController::Clear() {
  for (auto& t : mainMissionTxt)
    if (t) t->text.clear();
  for (auto& t : subMissionTxt)
    if (t) t->text.clear();
  for (auto& s : mainMissionStars) Light(s, false);
  for (auto& s : subMissionStars) Light(s, false);
}

void UIPauseRampController::RestartLevel() {
  UserDataManager* progress = UserDataManager::Instance();
  RampGameManager* ramp = RampGameManager::Instance();
  // The season comes from the user data but the level from the running game, so the level being
  // played is the one reloaded. Each falls back to 0 when its source is absent.
  int season = progress ? progress->_userData.currentRampSeason : 0;
  int level = ramp ? ramp->CurrentLevelData().levelID : 0;
  ReloadLevel(SceneNames::RampGamePlay, SceneNames::RampLevel(season, level));
}
