/*
 * Puts the jump scenes into the build list, starts a level by name and reads level numbers back
 * out of scene names. Registration has to come first, since starting a level checks the build list
 * before anything is loaded.
 */
#include "gameplay/jump/JumpScenes.h"

#include <algorithm>
#include <filesystem>

#include "data/CatalogLoader.h"
#include "flow/LevelLoadFailure.h"
#include "flow/SceneHelper.h"
#include "flow/SceneNames.h"
#include "flow/UILoading.h"
#include "gameplay/jump/JumpGamePlayScene.h"
#include "gameplay/jump/JumpLevelBuilder.h"
#include "gameplay/jump/JumpLevelFile.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"

namespace {
constexpr const char* TAG = "[JumpScenes] ";
}

int RegisterJumpScenes(int firstBuildIndex, const Catalog& catalog) {
  int index = firstBuildIndex;
  SceneManager::SetBuildScene(index++, SceneNames::JumpGamePlay, JumpGamePlayScene::Build);
  if (!catalog.jumpModeDatas) return index;
  for (const auto& level : catalog.jumpModeDatas->levelDatas) {
    std::string scene = SceneNames::JumpLevel(level.levelID);
    std::string relative = std::string(JumpLevelLoader::kFolder) + "/" + scene + ".json";
    // A level without a file is skipped before the index advances, so the build indices stay
    // consecutive and the returned one is free.
    if (!std::filesystem::exists(Resources::ContentPath(relative))) {
      Log::Error(std::string(TAG) + "level " + scene + " has no level file " + relative);
      continue;
    }
    SceneManager::SetBuildScene(index++, scene, JumpLevelBuilder::BuildScene);
  }
  return index;
}

void PlayJumpLevel(int level, std::function<void()> onLoaded) {
  std::string scene = SceneNames::JumpLevel(level);
  if (!SceneManager::IsInBuildList(scene)) {
    Log::Error(std::string(TAG) + "level " + scene + " has no scene in the build list");
    return;
  }
  Log::Info(std::string(TAG) + "starting " + scene);
  auto load = [scene, onLoaded] {
    SceneManager::LoadScene(SceneNames::JumpGamePlay, LoadSceneMode::Single);
    SceneHelper::LoadScene(scene, [scene, onLoaded](bool ok) {
      if (ok) {
        UILoading::Hide();
        if (onLoaded) onLoaded();
        return;
      }
      // The load callback only says yes or no, so the file is read again here to obtain the
      // loader's message. If it parses this time, the general reason stands.
      std::string reason = "the level could not be built";
      try {
        JumpLevelLoader::Load(scene);
      } catch (const std::exception& e) {
        reason = e.what();
      }
      LevelLoadFailure::Report(scene, reason);
    });
  };
  UILoading::Show({}, 3, "");
  load();
}

bool ParseJumpLevelScene(const std::string& sceneName, int& level) {
  const std::string prefix = "JUMP_LV";
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  if (sceneName.rfind(prefix, 0) != 0) return false;
  std::string digits = sceneName.substr(prefix.size());
  // Six digits always fit an int, so stoi cannot overflow. Refusing leading zeros leaves one
  // spelling per level: "JUMP_LV0" gives 0, "JUMP_LV04" is refused. `level` is written only on
  // success.
  if (digits.empty() || digits.size() > 6 || (digits.size() > 1 && digits[0] == '0')) return false;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  level = std::stoi(digits);
  return true;
}
