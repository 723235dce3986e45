/*
 * Turns the mission's progress and its star bounds into two HUD texts, refreshed each frame.
 * LateUpdate reads both from the progress bar and the current level, picks TimeTexts or PointTexts
 * by mission type, and writes the result to the labels. The text makers are static and keep no
 * state.
 */
#include "gameplay/hud/MainMissionWidget.h"

#include <cmath>
#include <cstdio>

#include "gameplay/hud/EventContentKinds.h"
#include "gameplay/missions/MissionProgressController.h"
#include "gameplay/ramp/RampGameManager.h"
#include "platform/core/Localization.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

namespace {

// The bound of the best star still in reach (the first bound not yet passed), or the last one.
float NextBound(float progress, const std::vector<float>& bounds, bool& over) {
  // Bounds are expected in rising order. With 60, 90 and 120, a progress of 75 gives 90, exactly
  // 90 still gives 90, and 130 gives 120 with over set. An empty list gives 0 and is not over.
  over = false;
  for (float b : bounds)
    if (progress <= b) return b;
  over = !bounds.empty();
  return bounds.empty() ? 0 : bounds.back();
}

// "01:30" of whole seconds.
std::string MinutesSeconds(float seconds) {
  // Negative input counts as zero, and rounding is to the nearest second: 89.6 becomes 90, shown
  // as 01:30.
  long long s = std::llround(std::max(0.0f, seconds));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", s / 60, s % 60);
  return buffer;
}

// Pads with hollow stars up to three, so lit = 2 gives two filled and one hollow.
std::string Stars(int lit) {
  std::string out = "<color=#FFC83D>";
  for (int i = 0; i < lit; ++i) out += "\u2605";
  out += "</color><color=#5B6378>";
  for (int i = lit; i < 3; ++i) out += "\u2606";
  return out + "</color>";
}

}  // namespace

MainMissionWidget::Texts MainMissionWidget::TimeTexts(float progress, const std::vector<float>& bounds) {
  Texts t;
  float bound = NextBound(progress, bounds, t.over);
  t.stars = RampGameManager::MainMissionStars(bounds, progress);
  t.value = MissionTimeProgressController::FormatTime(progress);
  t.target = t.over ? Tr("HUD_MISSION_TIME_OVER") : Tr("HUD_MISSION_TIME_TARGET", Stars(t.stars), MinutesSeconds(bound));
  return t;
}

MainMissionWidget::Texts MainMissionWidget::PointTexts(float progress, const std::vector<float>& bounds) {
  Texts t;
  float bound = NextBound(progress, bounds, t.over);
  t.stars = RampGameManager::MainMissionStars(bounds, progress);
  t.value = Tr("HUD_MISSION_CRASHES", EventTexts::Whole(progress), EventTexts::Whole(bound));
  t.target = t.over ? Tr("HUD_MISSION_POINT_OVER") : Stars(t.stars);
  return t;
}

void MainMissionWidget::LateUpdate() {
  MissionProgressController* progressBar = bar.get();
  RampGameManager* ramp = RampGameManager::Instance();
  if (!progressBar || !ramp) return;
  const auto& mission = ramp->CurrentLevelData().mainMission;
  float progress = progressBar->GetCurrentProgress();
  Texts t = progressBar->missionType == MissionProgressController::EMainMissionType::Point
                ? PointTexts(progress, mission.missionValue)
                : TimeTexts(progress, mission.missionValue);
  if (Text* v = valueTxt.get()) {
    v->text = t.value;
    // Set both ways each frame, so the colour recovers if the progress drops back under the last
    // bound.
    v->color = t.over ? UiTheme::kNegative : UiTheme::kText;
  }
  if (Text* g = targetTxt.get()) g->text = t.target;
}
