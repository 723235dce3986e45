// Level validation: the bot plays every shipped ramp level to its end; a level it cannot
// finish fails here, with where the car got stuck. Every boost pad, pickup and save point that
// lies on the bot's path must really have gone off on the way.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/level/ShippedCourses.h"

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/BoostSpeedController.h"
#include "gameplay/level/CollectableItemController.h"
#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelWaypoints.h"
#include "gameplay/ramp/RampGameManager.h"
#include "gameplay/ramp/SavePointController.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/CarController.h"
#include "gameplay/level/LevelRunSupport.h"

namespace {

// Horizontal distance from `p` to the polyline through `points`.
float DistanceToPath(const std::vector<glm::vec3>& points, glm::vec3 p) {
  float best = 1e9f;
  glm::vec2 q(p.x, p.z);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    glm::vec2 a(points[i].x, points[i].z), b(points[i + 1].x, points[i + 1].z);
    glm::vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 < 1e-6f ? 0.0f : std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f);
    best = std::min(best, glm::distance(a + ab * t, q));
  }
  return best;
}

// What a level object says about itself once the run is over.
struct Checked {
  std::string name;
  glm::vec3 position;
  bool triggered;
};

std::string Missed(const std::vector<Checked>& items, const std::vector<glm::vec3>& path, float reach, int& onPath) {
  std::string missed;
  onPath = 0;
  for (const Checked& c : items) {
    if (DistanceToPath(path, c.position) > reach) continue;
    ++onPath;
    if (!c.triggered) missed += " " + c.name;
  }
  return missed;
}

class LevelValidation : public LevelRunTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LevelValidation, BotFinishesLevel) {
  int season = 0, level = 0;
  ASSERT_TRUE(ParseRampLevelScene(GetParam(), season, level));
  EnterLevel(season, level);
  Autopilot* bot = StartBot();
  ASSERT_TRUE(PlayUntil(GameState::Play, 10)) << "the bot never took the wheel";
  bool finished = PlayUntil(GameState::WaitComplete, 240);
  CarController* car = bot->car();
  ASSERT_TRUE(finished) << GetParam() << ": state " << ToString(GameStateManager::CurrentState())
                        << ", car at (" << (car ? car->transform().position().x : 0) << ", "
                        << (car ? car->transform().position().y : 0) << ", "
                        << (car ? car->transform().position().z : 0) << "), path segment "
                        << bot->driver().segment() << ", respawns left "
                        << (GameManager::Instance() ? GameManager::Instance()->AmountRespawn() : -1);
  RampGameManager* ramp = RampGameManager::Instance();
  ASSERT_NE(ramp, nullptr);
  std::printf("[ LEVEL    ] %s: %.1f s, main progress %.1f, %d main stars, %d sub stars, %d respawns left\n",
              GetParam().c_str(), ramp->CurrentPlayTime(), ramp->MainMissionProgress(), ramp->StarMainMission(),
              ramp->StarSubMission(), ramp->AmountRespawn());

  // What lay on the way really went off: pads fired, pickups collected, save points passed.
  RampWaypointPath* waypoints = LevelWaypoints::FindPath();
  ASSERT_NE(waypoints, nullptr);
  std::vector<glm::vec3> path;
  for (Transform* t : LevelWaypoints::Points(*waypoints)) path.push_back(t->position());
  std::vector<Checked> pads, pickups, savePoints;
  for (auto* pad : GameObject::FindObjectsOfType<BoostSpeedController>(true))
    pads.push_back({pad->gameObject()->name(), pad->transform().position(), pad->timesFired() > 0});
  for (auto* item : GameObject::FindObjectsOfType<CollectableItemController>(true))
    pickups.push_back({item->gameObject()->name(), item->transform().position(),
                       item->collider && !item->collider->enabled() && item->item && !item->item->activeSelf()});
  for (auto* sp : GameObject::FindObjectsOfType<SavePointController>(true))
    savePoints.push_back({sp->gameObject()->name(), sp->transform().position(), sp->collider && !sp->collider->enabled()});
  // A car reaches a trigger whose centre is within its half width plus the trigger's own reach.
  int onPath = 0;
  const LevelFile file = LevelLoader::Load(GetParam());
  EXPECT_EQ(Missed(pads, path, 3, onPath), "") << "boost pads that never fired";
  EXPECT_EQ(onPath, static_cast<int>(file.boostPads.size())) << "every pad of the file lies on the path";
  EXPECT_EQ(Missed(pickups, path, 2.5f, onPath), "") << "pickups left behind";
  EXPECT_EQ(onPath, static_cast<int>(file.coins.size() + file.nitros.size() + file.adCoins.size()))
      << "every pickup of the file lies on the path";
  EXPECT_EQ(Missed(savePoints, path, 3, onPath), "") << "save points never passed";
  EXPECT_EQ(onPath, static_cast<int>(file.savePoints.size()));

  ASSERT_TRUE(PlayUntil(GameState::Complete, 6));
  UserDataManager* progress = UserDataManager::Instance();
  EXPECT_NE(progress->GetUserRampLevelData(season, level), nullptr) << "the result is stored";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelValidation, ::testing::ValuesIn(ShippedRampCourses()),
                         [](const auto& info) { return info.param; });

}  // namespace
