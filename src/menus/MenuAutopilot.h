#pragma once
// The bot player of the menus: from the splash it presses Play, opens the ramp list, picks the
// player's highest unlocked level, starts it from the level detail popup, lets the driving bot
// (Autopilot) play it, and goes through the end screens to the next level, taking or declining
// each offer (×3 coins, revive, rating) by a seeded choice. It presses buttons by their names
// as a pointer would, and only on panels that have finished sliding in.
//
// With `levelsToPlay` >= 0 it quits with exit code 0 once that many levels are complete and
// the next level's list is on screen. With `playModes` it plays one level of every mode in
// `Legs()` instead, each from the mode selection, and quits with 0 once the last has ended.
// Jump levels are driven by JumpAutopilot in a style picked by the seeded choice. A run that cannot go on (nothing to press for
// `stuckSeconds`, a level that does not end in `levelSeconds`) logs the reason as an error and
// quits with exit code 1.
#include <random>
#include <string>
#include <vector>

#include "Base/GameStateManager.h"
#include "data/Tallowin/ModeData.h"
#include "platform/core/Component.h"

class Button;
class UIAnim;
class UIInstance;

class MenuAutopilot : public Component {
 public:
  static constexpr const char* TAG = "[MenuAutopilot] ";
  using ModeType = Base::Tallowin::ModeData::ModeType;

  // One leg of a run through every mode: the mode card it presses on the mode selection and
  // the mode its level runs in.
  struct ModeLeg {
    const char* name;
    const char* modeButton;
    ModeType mode;
  };
  // The legs of --modes, in playing order.
  static const std::vector<ModeLeg>& Legs();

  int levelsToPlay = -1;  // < 0: go on until the run ends
  bool playModes = false; // one level of every mode (Legs()), then quit
  // > 0: the legs over and over, a garage visit after each round, until this many minutes of
  // game time have passed; then quit at the next mode selection.
  double minutesToPlay = -1;
  unsigned seed = 20261225;
  float stuckSeconds = 90;
  float levelSeconds = 300;
  float pressInterval = 0.35f;  // real seconds between two presses

  int levelsCompleted() const { return levelsCompleted_; }

  // Makes the bot (and its driving part) now.
  static MenuAutopilot* Create(int levels, bool modes = false, double minutes = -1);
  // Makes it once the first scene (the splash) has loaded: start-up wiring.
  static void CreateWithFirstScene(int levels, bool modes = false, double minutes = -1);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  // A run that ends before the levels asked for were played ends as a failure.
  void OnApplicationQuit() override;
  std::string_view TypeName() const override { return "MenuAutopilot"; }

 private:
  // One look at the screens; true when something was pressed.
  bool Act();
  // The jump mode's end screens; true when something was pressed (or is being waited for).
  bool ActJump(UIInstance* ui, bool& handled);
  // The run through every mode: the next leg's card, or the end of the run.
  bool ActModes(UIInstance* ui);
  // The bonus offer of a finished level (x3 or x5 by `multiplyButton`), decided once.
  bool ActBonus(UIAnim* bonus, const std::string& multiplyButton);
  // A garage visit: each car in turn, bought with coins when it is for sale, then Back.
  bool ActGarage(UIAnim* garage);
  // The resident memory now, for the record of a long run ("memory after N levels: K KB").
  void LogMemory() const;
  bool Press(UIAnim* panel, const std::string& buttonName, const std::string& why);
  bool Choose(double probability);
  void Fail(const std::string& reason);
  void Finish();
  // The stored balance, for the record of a run ("coins at the finish: N").
  void LogCoins(const std::string& where) const;

  std::mt19937 rng_;
  GameStateManager::Listeners::Token stateToken_ = 0;
  int levelsCompleted_ = 0;
  float sincePress_ = 0;
  float sinceProgress_ = 0;
  float inLevel_ = 0;
  bool finished_ = false;
  bool declinedRevive_ = false;
  bool x3Pressed_ = false;
  bool listCoinsLogged_ = true;
  double x3Wait_ = 0;  // when x3 was pressed (real seconds)
  std::size_t leg_ = 0;     // --modes: the leg being played
  bool legEnded_ = false;   // --modes: its level has ended
  static constexpr int kMostSamePresses = 40;
  std::string lastPress_;
  int samePresses_ = 0;     // presses of lastPress_ in a row without a change of game state
  int rounds_ = 0;          // --minutes: rounds of every mode played
  bool garageDue_ = false;  // --minutes: visit the garage at the next main menu
  bool inGarage_ = false;
  int garageItem_ = 0;      // the car being looked at
  bool itemChosen_ = false; // its item has been pressed
};
