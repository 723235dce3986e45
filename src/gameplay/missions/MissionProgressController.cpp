/*
 * Keeps one running total for the main mission and writes it to a HUD label. Reports pass through
 * the base UpdateCurrentProgress, which filters by mission state and type, and the point and time
 * variants then refresh the text, even when the value was refused.
 */
#include "gameplay/missions/MissionProgressController.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "gameplay/ramp/RampGameManager.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"

void MissionProgressController::OnEnable() {
  if (RampGameManager* ramp = RampGameManager::Instance())
    ramp->mainMissionProgressController = Ref<MissionProgressController>(this);
}

void MissionProgressController::UpdateCurrentProgress(EMainMissionType type, float value) {
  RampGameManager* ramp = RampGameManager::Instance();
  if (!ramp || !ramp->isMainMissionStarted || type != missionType) return;
  currentProgress += value;
}

void MissionProgressController::UpdateProgressText(const std::string& text) {
  if (Text* label = progressText.get()) label->text = text;
}

void MissionPointProgressController::UpdateCurrentProgress(EMainMissionType type, float value) {
  MissionProgressController::UpdateCurrentProgress(type, value);
  std::ostringstream out;
  out << currentProgress;
  UpdateProgressText(out.str());
}

void MissionTimeProgressController::Update() {
  // The frame time is handed to the ramp manager and not added to currentProgress here.
  if (RampGameManager* ramp = RampGameManager::Instance())
    ramp->UpdateMainMissionProgress(EMainMissionType::Time, Time::deltaTime());
  UpdateProgressText(FormatTime(currentProgress));
}

void MissionTimeProgressController::UpdateCurrentProgress(EMainMissionType type, float value) {
  MissionProgressController::UpdateCurrentProgress(type, value);
  UpdateProgressText(FormatTime(currentProgress));
}

std::string MissionTimeProgressController::FormatTime(float seconds) {
  // Written as a negated test so that NaN, like a negative value, becomes 0.
  if (!(seconds > 0)) seconds = 0;
  // Rounding to whole milliseconds before splitting lets the carry reach every field: 59.9996 s
  // becomes 60000 ms and reads 01:00:000. An hour, 3600 s, reads 00:00:000.
  long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%03lld", (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
  return buffer;
}
