// The Special City card of the mode selection: locked, a press only logs; unlocked (after five
// finished levels), a press hides the selection and brings in the city's mode scene.
#include <gtest/gtest.h>

#include "data/Tallowin/ModeData.h"
#include "gameplay/city/CityModeScene.h"
#include "menus/MenuTestSupport.h"
#include "platform/core/Scene.h"

namespace menutest {
namespace {

using ModeType = Base::Tallowin::ModeData::ModeType;

class CityCardTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    RegisterCityScenes();
    GameStateManager::Main();
    ui->UISelectMode->Show();
    Seconds(0.6f);
  }
  static bool CityLoaded() {
    Scene* scene = SceneManager::GetSceneByName("SpecialCityGamePlay");
    return scene && scene->isLoaded();
  }
};

TEST_F(CityCardTest, LockedCardDoesNothingButLog) {
  ASSERT_FALSE(progress->IsGameModeUnlocked(ModeType::SpecialCity));
  ASSERT_TRUE(Press("ButtonModeSpecialCity"));
  Seconds(0.5f);
  EXPECT_FALSE(CityLoaded());
  EXPECT_TRUE(Shown(ui->UISelectMode));
  ASSERT_EQ(Events("screen_mode_click").size(), 1u);
}

TEST_F(CityCardTest, FiveFinishedLevelsOpenTheCardAndItStartsTheCity) {
  for (int i = 0; i < 5; ++i) progress->UpdateGameModeCurrentUnlockAmount(ModeType::SpecialCity, -1);
  ASSERT_TRUE(progress->IsGameModeUnlocked(ModeType::SpecialCity));
  ui->UISelectMode->Hide({}, true);
  Seconds(0.3f);
  ui->UISelectMode->Show();
  Seconds(0.6f);
  ASSERT_TRUE(Press("ButtonModeSpecialCity"));
  Frames(3);
  EXPECT_TRUE(CityLoaded());
  EXPECT_FALSE(Shown(ui->UISelectMode));
}

}  // namespace
}  // namespace menutest
