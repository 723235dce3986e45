#pragma once
// Fixture for the vehicle tests: the catalogue and an in-memory profile, the vehicle templates
// registered, a game state manager and a wide flat ground to stand and drive on.
#include "Base/GameStateManager.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/vehicles/VehicleTemplates.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/store/Storage.h"
#include "support/EngineTest.h"

class VehicleSceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Resources::SetContentDir({});
    Storage::OpenInMemory();
    UserDataManager::ResetShutdown();
    GameDataManager::ResetShutdown();
    GameplayServices::Reset();
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    data = GameDataManager::Instance();
    user = UserDataManager::Instance();
    user->SetEnabled(false);  // its first update would load the menu
    RegisterVehicleTemplates();
    GameObject* ground = GameObject::Create("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});
  }
  void TearDown() override {
    GameplayServices::Reset();
    EngineTest::TearDown();
    Resources::Clear();
    Storage::Close();
  }

  GameDataManager* data = nullptr;
  UserDataManager* user = nullptr;
};
