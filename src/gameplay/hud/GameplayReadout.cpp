/*
 * Builds a text-only display on one canvas and refills its labels from the game every frame. The
 * HUD calls mostly just store state: Update() ages the stunt lines and the checkpoint flash and
 * handles the pause and leave buttons, then LateUpdate() writes the labels from the result. The
 * wrong-way label is the exception, written directly by its own two calls. A stunt line that ends
 * passes its total back to the game manager. Widgets are held by references that are tested before
 * use, so the display also works without the mission controllers.
 */
#include "gameplay/hud/GameplayReadout.h"

#include <cmath>
#include <cstdio>

#include "Base/GameStateManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/missions/MissionProgressController.h"
#include "gameplay/missions/SubMissionsProgressController.h"
#include "gameplay/ramp/RampGameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/CarController.h"

using ESubMissionType = Base::Tallowin::SubMissionGameData::ESubMissionType;
using EMainMissionType = Base::Tallowin::MainMissionGameData::EMainMissionType;

namespace {

std::string Fixed2(float v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(v));
  return buffer;
}

// Integers on the banners are truncated toward zero.
std::string Truncated(float v) { return std::to_string(static_cast<long long>(std::trunc(v))); }

Text* Label(Component* parent, const std::string& name, UiPlace place, float size, TextAnchor align) {
  Text* t = UiBuilder::MakeLabel(parent, name, "", place, size, align);
  // Long text stays on its line; the lists break only at the newlines put into them.
  t->wrap = false;
  return t;
}

}  // namespace

GameplayReadout* GameplayReadout::Create(const std::string& name, int sortingOrder, bool withMissionControllers) {
  Canvas* canvas = UiBuilder::MakeCanvas(name, sortingOrder);
  GameObject* root = canvas->gameObject();
  auto* hud = root->AddComponent<GameplayReadout>();
  hud->canvas = Ref<Canvas>(canvas);

  // Dim backings keep the text readable over a bright sky; drawn first, so they sit below.
  const glm::vec4 backing = UiColor(0x00000066);
  // The panels are decoration, so they are taken out of pointer hit testing.
  auto back = [&](const std::string& backName, UiPlace place) {
    UiBuilder::MakePanel(canvas, backName, place, backing, 12)->raycastTarget = false;
  };
  back("SubMissionsBacking", {UiAnchor::TopLeft, {20, -20}, {560, 170}});
  back("MissionBacking", {UiAnchor::Top, {0, -15}, {940, 140}});
  back("CoinBacking", {UiAnchor::TopRight, {-20, -20}, {440, 190}});
  back("SpeedBacking", {UiAnchor::BottomRight, {-20, 20}, {440, 150}});
  back("StateBacking", {UiAnchor::BottomLeft, {20, 20}, {440, 130}});

  const auto TL = TextAnchor::UpperLeft;
  const auto TR = TextAnchor::UpperRight;
  const auto MC = TextAnchor::MiddleCenter;
  // Offsets count from the anchor with y upwards, so at the bottom right a negative x and a
  // positive y move the label inwards.
  hud->speedTxt = Label(canvas, "SpeedText", {UiAnchor::BottomRight, {-40, 90}, {600, 70}}, 56, TextAnchor::LowerRight);
  hud->nitroTxt = Label(canvas, "NitroText", {UiAnchor::BottomRight, {-40, 40}, {600, 50}}, 32, TextAnchor::LowerRight);
  hud->stateTxt = Label(canvas, "StateText", {UiAnchor::BottomLeft, {40, 40}, {700, 50}}, 30, TextAnchor::LowerLeft);
  hud->controlTxt = Label(canvas, "ControlText", {UiAnchor::BottomLeft, {40, 90}, {700, 50}}, 30, TextAnchor::LowerLeft);
  hud->missionTxt = Label(canvas, "MissionText", {UiAnchor::Top, {0, -30}, {900, 50}}, 34, MC);
  hud->subMissionsTxt = Label(canvas, "SubMissionsText", {UiAnchor::TopLeft, {40, -40}, {700, 300}}, 28, TL);
  hud->respawnTxt = Label(canvas, "RespawnText", {UiAnchor::TopRight, {-40, -100}, {400, 50}}, 32, TR);
  hud->coinTxt = Label(canvas, "CoinText", {UiAnchor::TopRight, {-40, -40}, {400, 50}}, 36, TR);
  hud->eventsTxt = Label(canvas, "EventsText", {UiAnchor::Right, {-40, 0}, {500, 200}}, 34, TextAnchor::MiddleRight);
  hud->checkPointTxt = Label(canvas, "CheckPointText", {UiAnchor::Center, {0, 200}, {800, 80}}, 60, MC);
  hud->wrongWayTxt = Label(canvas, "WrongWayText", {UiAnchor::Center, {0, 100}, {800, 80}}, 60, MC);
  hud->repairTxt = Label(canvas, "RepairText", {UiAnchor::TopRight, {-40, -160}, {400, 50}}, 32, TR);
  hud->wrongWayTxt->color = UiColor(0xF13838FF);

  // The two bars and the accumulator stay empty in this case, which the code that uses the bars
  // allows for.
  if (!withMissionControllers) {
    hud->Refresh();
    return hud;
  }
  // The main-mission bars: hidden until the level's one is shown, which registers it.
  auto makeBar = [&](const std::string& barName, auto* bar) {
    // The text is a child of its bar, so switching the bar's object off hides both.
    bar->progressText = Ref<Text>(Label(bar, barName + "Text", UiFill(), 48, MC));
    bar->gameObject()->SetActive(false);
    return bar;
  };
  // Both bars can share one place because ShowMainMissionProgress() turns on at most one of them.
  const UiPlace barPlace{UiAnchor::Top, {0, -85}, {600, 60}};
  GameObject* timeGo = UiBuilder::MakeRect(canvas, "TimeMissionProgress", barPlace)->gameObject();
  hud->timeMissionProgress = Ref<MissionProgressController>(
      makeBar("TimeMissionProgress", timeGo->AddComponent<MissionTimeProgressController>()));
  GameObject* pointGo = UiBuilder::MakeRect(canvas, "PointMissionProgress", barPlace)->gameObject();
  hud->pointMissionProgress = Ref<MissionProgressController>(
      makeBar("PointMissionProgress", pointGo->AddComponent<MissionPointProgressController>()));

  // Placed under the canvas object, so the accumulator belongs to the same hierarchy as the
  // display.
  GameObject* subGo = GameObject::Create("SubMissionsProgress", &root->transform());
  hud->subMissions = Ref<SubMissionsProgressController>(subGo->AddComponent<SubMissionsProgressController>());
  // Fills the labels now, so they do not stay blank until the first LateUpdate().
  hud->Refresh();
  return hud;
}

// Counts are cut, not rounded: a total of 3.9 pick-ups reads "x3". A type with no case of its own
// gets two decimals and no unit.
std::string GameplayReadout::BannerText(ESubMissionType type, float total) {
  switch (type) {
    case ESubMissionType::NitroMeter: return "x" + Fixed2(total) + "m";
    case ESubMissionType::NitroPickup:
    case ESubMissionType::ObstacleCrash:
    case ESubMissionType::PerfectLevel: return "x" + Truncated(total);
    case ESubMissionType::AirTime: return Fixed2(total) + "s";
    case ESubMissionType::Drift: return Fixed2(total) + "m";
    default: return Fixed2(total);
  }
}

// ---- GameplayHud --------------------------------------------------------------------------------

void GameplayReadout::ActivePlayer(GameObject* /*player*/) { SwitchControl(true); }

// Only the flag changes here, and the label follows at the next Refresh(). ActivePlayer() comes
// through here with true, so a newly active player is shown on foot.
void GameplayReadout::SwitchControl(bool isCharacter) { isCharacterControl = isCharacter; }

void GameplayReadout::SetRepairStatus(RepairState state) {
  if (state == currentRepairState) return;
  currentRepairState = state;
}

void GameplayReadout::ShowEvent(ESubMissionType missionType, float value) {
  // The banner stack has no race-time or perfect-level banner.
  switch (missionType) {
    case ESubMissionType::NitroMeter:
    case ESubMissionType::NitroPickup:
    case ESubMissionType::AirTime:
    case ESubMissionType::ObstacleCrash:
    case ESubMissionType::Drift: break;
    default: return;
  }
  // At most one line exists per type, so the first match takes the report and its quiet time
  // starts again.
  for (Banner& b : banners_) {
    if (b.missionType != missionType) continue;
    b.currentValue += value;
    b.timeDeactive = 0;
    return;
  }
  // The line pushed out goes through Retire() like one that timed out, so its total is still
  // reported. The new line is at the back and cannot be the one removed.
  banners_.push_back({missionType, value, 0});
  if (static_cast<int>(banners_.size()) > kMaxBanners) Retire(0);
}

// Each bar is set on or off by its own comparison, so one call also hides the bar of the other
// type; a type that is neither hides both.
void GameplayReadout::ShowMainMissionProgress(EMainMissionType missionType) {
  if (MissionProgressController* bar = pointMissionProgress.get())
    bar->gameObject()->SetActive(missionType == EMainMissionType::Point);
  if (MissionProgressController* bar = timeMissionProgress.get())
    bar->gameObject()->SetActive(missionType == EMainMissionType::Time);
}

void GameplayReadout::ShowCheckPointVfx() { checkPointLeft_ = kCheckPointShown; }
// Refresh() leaves this label alone, so the warning stays until HideWrongWayAlertVfx() clears it.
void GameplayReadout::ShowWrongWayAlertVfx() {
  if (Text* t = wrongWayTxt.get()) t->text = "WRONG WAY";
}
void GameplayReadout::HideWrongWayAlertVfx() {
  if (Text* t = wrongWayTxt.get()) t->text.clear();
}

// ---- lifecycle --------------------------------------------------------------------------------

void GameplayReadout::OnEnable() {
  // The listener captures this object, so OnDisable() has to remove it with the token kept here.
  stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
    if (current != GameState::Play) return;
    // The level is looked up at the moment of the change, not when the listener is added. A later
    // change to Play simply sets the bars again.
    if (GameManager* gm = GameManager::Instance())
      ShowMainMissionProgress(gm->CurrentLevelData().mainMission.missionType);
  });
}

void GameplayReadout::OnDisable() {
  if (stateToken_) GameStateManager::OnGameStateChanged.Remove(stateToken_);
  // Zero stands for "not listening", so a repeated OnDisable() removes nothing.
  stateToken_ = 0;
}

void GameplayReadout::Retire(std::size_t index) {
  if (index >= banners_.size()) return;
  // Copied out because the erase below destroys the entry. The manager is told last, when the list
  // is already in order, should the call lead back to ShowEvent().
  Banner gone = banners_[index];
  banners_.erase(banners_.begin() + static_cast<std::ptrdiff_t>(index));
  if (GameManager* gm = GameManager::Instance()) gm->HideEvent(gone.missionType, gone.currentValue);
}

void GameplayReadout::Update() {
  // Esc (or the pad's B) stands in for the pause button and the pause panel's resume.
  if (Input::GetButtonDown("Cancel")) {
    // One press makes one step. With two separate tests the second would see the pause just made
    // and undo it at once.
    if (GameStateManager::CurrentState() == GameState::Play)
      GameStateManager::Pause();
    else if (GameStateManager::CurrentState() == GameState::Pause)
      GameStateManager::Play();
  }
  // Until the end screens come, Enter leaves a finished or lost run for the menu.
  GameState state = GameStateManager::CurrentState();
  // `leaving_` lets only one request through, however often the button is pressed. It is set only
  // once a manager is found, so a press without one can be tried again.
  if ((state == GameState::Complete || state == GameState::GameOver) && Input::GetButtonDown("Submit") && !leaving_) {
    if (GameManager* manager = GameManager::Instance()) {
      leaving_ = true;
      manager->ReturnToGarage();
    }
  }
  float dt = Time::deltaTime();
  for (std::size_t i = 0; i < banners_.size();) {
    banners_[i].timeDeactive += dt;
    if (banners_[i].timeDeactive >= kBannerLife)
      Retire(i);
    else
      ++i;
  }
  // The checkpoint banner moves on real time, as the designed one does.
  if (checkPointLeft_ > 0) checkPointLeft_ -= Time::unscaledDeltaTime();
}

void GameplayReadout::LateUpdate() { Refresh(); }

// Rewrites the labels from current state at every call, so the setters need not touch them. Values
// that have no source at the moment are mostly blanked, so nothing from an earlier state lingers.
void GameplayReadout::Refresh() {
  GameManager* gm = GameManager::Instance();
  CarController* car = gm ? gm->ActivePlayerCar() : nullptr;
  // Without a car the speed and nitro keep their last values.
  if (car) {
    // Speed and nitro are rounded to the nearest whole number, unlike the counts on the stunt
    // lines: 99.6 shows as 100.
    if (Text* t = speedTxt.get()) t->text = std::to_string(std::lround(car->speed())) + " km/h";
    if (Text* t = nitroTxt.get()) t->text = "Nitro " + std::to_string(std::lround(car->nitro())) + "%";
  }
  if (Text* t = stateTxt.get()) {
    GameState state = GameStateManager::CurrentState();
    t->text = std::string("State: ") + ToString(state);
    if (state == GameState::Complete || state == GameState::GameOver) t->text += "   Enter: back to the menu";
  }
  if (Text* t = controlTxt.get()) t->text = isCharacterControl ? "On foot" : "Driving";
  // HasInstance() is asked first, so Instance() is not called when there is no user data; the
  // label is then empty and does not claim zero coins.
  if (Text* t = coinTxt.get())
    t->text = UserDataManager::HasInstance() ? "Coins " + std::to_string(UserDataManager::Instance()->GetUserCoin()) : "";
  if (Text* t = respawnTxt.get()) t->text = gm ? "Respawns X" + std::to_string(gm->AmountRespawn()) : "";
  if (Text* t = repairTxt.get()) t->text = currentRepairState == RepairState::None ? "" : "REPAIR";
  // The countdown can end slightly below zero, so the test is for more than zero.
  if (Text* t = checkPointTxt.get()) t->text = checkPointLeft_ > 0 ? "CHECKPOINT" : "";

  // Null outside a ramp run, which leaves the mission line and the sub-mission list empty.
  RampGameManager* ramp = RampGameManager::Instance();
  if (Text* t = missionTxt.get()) {
    t->text.clear();
    if (ramp) {
      const auto& main = ramp->CurrentLevelData().mainMission;
      std::string bounds;
      // The separator goes in only once something precedes it: bounds of 30 and 45 read "30.00 /
      // 45.00", and a single bound has no slash.
      for (float b : main.missionValue) bounds += (bounds.empty() ? "" : " / ") + Fixed2(b);
      t->text = std::string(ToString(main.missionType)) + " mission: " + bounds;
      // A bar of the scene's own shows no text of ours: put its progress on this line.
      MissionProgressController* bar = ramp->mainMissionProgressController.get();
      // The two bars made by Create() carry their own text, so their progress is not repeated. If
      // Create() made none, both references are null and any registered bar passes this test.
      if (bar && bar != timeMissionProgress.get() && bar != pointMissionProgress.get()) {
        float p = bar->GetCurrentProgress();
        t->text += "   now " + (main.missionType == EMainMissionType::Time ? MissionTimeProgressController::FormatTime(p)
                                                                             : Truncated(p));
      }
    }
  }
  if (Text* t = subMissionsTxt.get()) {
    std::string lines;
    if (ramp) {
      // One line per sub-mission, progress before target: 12.5 of 50 reads "12.50 / 50.00". The
      // tick comes from the manager's own test, so the display holds no second rule for success.
      for (const auto& sub : ramp->CurrentLevelData().subMission) {
        float p = ramp->SubMissionProgress(sub.missionType);
        bool done = RampGameManager::IsSubMissionAchieved(sub.missionType, p, sub.missionValue);
        lines += std::string(done ? "[x] " : "[ ] ") + ToString(sub.missionType) + " " + Fixed2(p) + " / " +
                 Fixed2(sub.missionValue) + "\n";
      }
    }
    t->text = lines;
  }
  if (Text* t = eventsTxt.get()) {
    std::string lines;
    // Lines run from oldest to newest, so a new stunt appears at the bottom.
    for (const Banner& b : banners_) lines += std::string(ToString(b.missionType)) + " " + BannerText(b.missionType, b.currentValue) + "\n";
    t->text = lines;
  }
}
