/*
 * Builds the level buttons once, on start, walking the catalogue's scene names in order and
 * placing them on a grid. Each name is parsed into a season and level, checked against the
 * player's progress and, when open, wired to start that scene.
 */
#include "scenes/MainMenuLevelList.h"

#include <string>

#include "data/UserDataManager.h"
#include "flow/UILoading.h"
#include "gameplay/level/LevelScenes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/Widgets.h"

namespace {

// Season 0 is always open; a later season is open once the progress record holds it.
bool IsUnlocked(int season, int level) {
  UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
  if (!progress) return season == 0 && level == 0;
  const auto* record = progress->GetUserRampSeason(season);
  // Without a record only the very first level is open.
  if (!record) return season == 0 && level == 0;
  // Levels count from 0: a highest level of 2 opens 0, 1 and 2, labelled 1 to 3.
  return level <= record->highestLevel;
}

}  // namespace

void MainMenuLevelList::Start() {
  // Back from a level the loading screen is still up: the menu is here, so it goes.
  UILoading::Hide();
  if (!canvas) return;
  constexpr float kButtonW = 150, kButtonH = 80, kGap = 16;
  int row = 0, column = 0, lastSeason = -1;
  for (const std::string& scene : CatalogueRampLevelScenes()) {
    int season = 0, level = 0;
    if (!ParseRampLevelScene(scene, season, level)) continue;
    // A change of season starts a new row and label, so the names must arrive grouped by season.
    if (season != lastSeason) {
      if (lastSeason >= 0) ++row;
      column = 0;
      lastSeason = season;
      UiBuilder::MakeLabel(canvas, "Season" + std::to_string(season), "Season " + std::to_string(season + 1),
                           {UiAnchor::Center, {-700, -40.0f - row * (kButtonH + kGap)}, {240, kButtonH}}, 34,
                           TextAnchor::MiddleLeft);
    } else if (column == 9) {
      // Nine buttons fill a row; the tenth wraps beneath the first.
      ++row;
      column = 0;
    }
    // Offsets from the centre: column 2 in row 1 gives x = -480 + 2 * 166 = -148 and y = -40 - 96
    // = -136.
    glm::vec2 position{-480 + column * (kButtonW + kGap), -40.0f - row * (kButtonH + kGap)};
    bool open = IsUnlocked(season, level);
    Button* button = UiBuilder::MakeButton(canvas, "Level_" + scene, std::to_string(level + 1),
                                           {UiAnchor::Center, position, {kButtonW, kButtonH}},
                                           open ? UiBuilder::kButtonColor : UiColor(0x5A6478FF));
    button->interactable = open;
    // The name is captured by copy because the click comes after the loop has ended.
    if (open) button->onClick.Add([scene] { PlayRampLevel(scene); });
    ++column;
  }
}
