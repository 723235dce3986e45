#pragma once
// The level detail popup: the level's number, its main mission as one line per star (the last
// one "Complete level") and its sub-missions, and the Play button that starts the level.
//
// Every level start from the menus goes through StartRampLevel: the choice is stored in the
// progress record, the menu panels are hidden, the optional "StartLevel" interstitial is asked
// for (its result is ignored), the loading screen shows, "RampGamePlay" replaces the menu, the
// level scene is added and the loading screen goes once it reports success.
#include <string>
#include <vector>

#include "data/Tallowin/LevelData.h"
#include "platform/core/Component.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Image;
class Text;
class UIAnim;

namespace MissionTexts {
using Base::Tallowin::MainMissionGameData;
using Base::Tallowin::SubMissionGameData;
// A whole number with at least `width` digits ("00": 3 -> "03").
std::string Digits(float value, int width);
// "mm:ss" of whole seconds.
std::string Clock(float seconds);
// One line per main-mission value; for Time the last line is "Complete level".
std::vector<std::string> MainMission(const MainMissionGameData& mission);
// The line of one sub-mission; empty for a type that has none.
std::string SubMission(const SubMissionGameData& mission);
}  // namespace MissionTexts

// Stores the choice, hides the menu panels and loads the level (see above).
void StartRampLevel(int seasonID, int levelID);

class UILevelDetailController : public Component {
 public:
  UIAnim* anim = nullptr;
  Text* title = nullptr;
  Button* playBtn = nullptr;
  Button* closeBtn = nullptr;
  std::vector<Text*> mainMissionTxt;
  std::vector<std::vector<Image*>> mainMissionStars;
  std::vector<Text*> subMissionTxt;

  static UILevelDetailController* Build(UiParent parent);

  void Init(int seasonID, int levelID);
  void Show();
  void Hide();
  void Play(int seasonID, int levelID);

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UILevelDetailController"; }

 private:
  int playToken_ = 0;
  int closeToken_ = 0;
};
