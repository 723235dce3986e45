/*
 * Turns the ramp catalogue into build-list scenes at start-up and starts one of them from the
 * menu. Scene names tie the two halves together: RampLevelScenes makes them from season and level
 * ids, RegisterLevelScenes binds them to the shared level builder, and PlayRampLevel parses the
 * ids back out. Registration has to come first, because PlayRampLevel refuses a name that is
 * absent from the build list.
 */
#include "gameplay/level/LevelScenes.h"

#include <algorithm>
#include <filesystem>

#include "data/CatalogLoader.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "flow/LevelLoadFailure.h"
#include "flow/SceneHelper.h"
#include "flow/SceneNames.h"
#include "flow/UILoading.h"
#include "gameplay/RampGamePlayScene.h"
#include "gameplay/level/Autopilot.h"
#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelSceneBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"

namespace {

constexpr const char* TAG = "[LevelScenes] ";

// At most six digits pass, so the std::stoi calls in ParseRampLevelScene cannot overflow: "999999"
// is accepted and "1000000" is not. "0" passes but "01" does not, which leaves one spelling per
// number.
bool Digits(const std::string& s) {
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }) && s.size() < 7;
}

}  // namespace

void PlayRampLevel(const std::string& sceneName) {
  int season = 0, level = 0;
  if (!ParseRampLevelScene(sceneName, season, level) || !SceneManager::IsInBuildList(sceneName)) {
    Log::Error(std::string(TAG) + "level " + sceneName + " has no scene in the build list");
    return;
  }
  if (UserDataManager* progress = UserDataManager::Instance()) {
    if (!progress->GetUserRampSeason(season)) progress->SetHighestRampSeasonLevel(season, 0);
    progress->SetCurrentRampSeason(season);
    progress->SetCurrentRampSeasonLevel(season, level);
    progress->SaveData();
  }
  Log::Info(std::string(TAG) + "starting " + sceneName);
  UILoading::Show({}, 3, "");
  SceneManager::LoadScene(SceneNames::RampGamePlay, LoadSceneMode::Single);
  // The name is captured by value because the callback can outlive the caller's string.
  SceneHelper::LoadScene(sceneName, [sceneName](bool ok) {
    if (ok) {
      UILoading::Hide();
      return;
    }
    // Read the file again for the reason the player is shown.
    std::string reason = "the level could not be built";
    // If this second read succeeds, the file itself was usable and the general reason above stays.
    try {
      LevelLoader::Load(sceneName);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    LevelLoadFailure::Report(sceneName, reason);
  });
}

bool ParseRampLevelScene(const std::string& sceneName, int& season, int& level) {
  if (sceneName.rfind("SS", 0) != 0) return false;
  std::size_t sep = sceneName.find("_LV");
  if (sep == std::string::npos) return false;
  // For "SS12_LV3" the separator is at 4, so s is the two characters "12" and l is "3". Both
  // outputs stay untouched unless both parts are valid.
  std::string s = sceneName.substr(2, sep - 2), l = sceneName.substr(sep + 3);
  if (!Digits(s) || !Digits(l)) return false;
  season = std::stoi(s);
  level = std::stoi(l);
  return true;
}

std::vector<std::string> RampLevelScenes(const Base::Tallowin::RampGameData* ramp) {
  std::vector<std::string> out;
  if (!ramp) return out;
  for (const auto& season : ramp->rampDatas)
    for (const auto& level : season.levelDatas) out.push_back(SceneNames::RampLevel(season.seasonID, level.levelID));
  return out;
}

std::vector<std::string> CatalogueRampLevelScenes() {
  // The catalogue in memory when the game runs; read from the content only without it.
  if (GameDataManager::HasInstance()) return RampLevelScenes(GameDataManager::Instance()->rampDatas.get());
  return RampLevelScenes(CatalogLoader::Load().catalog.rampDatas.get());
}

int RegisterLevelScenes(int firstBuildIndex, const Catalog& catalog) {
  int index = firstBuildIndex;
  SceneManager::SetBuildScene(index++, SceneNames::RampGamePlay, RampGamePlayScene::Build);
  for (const std::string& scene : RampLevelScenes(catalog.rampDatas.get())) {
    std::string relative = std::string(LevelLoader::kFolder) + "/" + scene + ".json";
    // A skipped level does not advance the index, so the registered scenes keep consecutive build
    // indices.
    if (!std::filesystem::exists(Resources::ContentPath(relative))) {
      Log::Error(std::string(TAG) + "level " + scene + " has no level file " + relative);
      continue;
    }
    SceneManager::SetBuildScene(index++, scene, LevelSceneBuilder::BuildScene);
  }
  return index;
}
