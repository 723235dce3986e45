// The start-up wiring: the persistent audio objects playing the clips the build synthesised
// (found from the binary's folder, as the game finds them), and the version label and debug
// nitro connected to the game's data.
#include <gtest/gtest.h>

#include "Base/DebugMode.h"
#include "Base/GameStateManager.h"
#include "Base/VersionInfo.h"
#include "data/DataTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/store/Storage.h"
#include "platform/ui/Widgets.h"
#include "presentation/AudioListenerTarget.h"
#include "presentation/GameMusicSoundController.h"
#include "presentation/MusicManager.h"
#include "presentation/PresentationSetup.h"
#include "presentation/SoundManager.h"
#include "support/EngineTest.h"

namespace {

class PresentationAudioTest : public EngineTest {
 protected:
  // Volumes, the current clip, the sound table and the city-run hook are static and outlive a
  // test, so they get known values here. The 0.75 is met again below as the volume of the music
  // source.
  void SetUp() override {
    EngineTest::SetUp();
    SettingsStore::DeleteAll();
    AudioClip::ClearCache();
    MusicManager::volume = 0.75f;
    MusicManager::currrentClip = nullptr;
    SoundManager::volume = 1.0f;
    SoundManager::allSounds.clear();
    GameMusicSoundController::isSpecialCityRun = nullptr;
  }
  // The statics that refer to clips are emptied before the clip cache is cleared, so that neither
  // still names a clip from the old cache.
  void TearDown() override {
    EngineTest::TearDown();
    MusicManager::currrentClip = nullptr;
    SoundManager::allSounds.clear();
    AudioClip::ClearCache();
    SettingsStore::DeleteAll();
  }
  // Counts sources that are playing right now on objects with exactly this name; a source that has
  // stopped is left out.
  static int Players(const std::string& name) {
    int n = 0;
    for (auto* s : GameObject::FindObjectsOfType<AudioSource>())
      if (s->gameObject()->name() == name && s->isPlaying()) ++n;
    return n;
  }
};

TEST_F(PresentationAudioTest, ThePersistentAudioObjectsPlayTheBuildsClips) {
  GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
  PresentationSetup::AudioObjects audio = PresentationSetup::CreateAudioObjects();
  ASSERT_NE(audio.music, nullptr);
  ASSERT_NE(audio.sounds, nullptr);
  EXPECT_EQ(MusicManager::instance(), audio.music);
  EXPECT_EQ(SoundManager::instance(), audio.sounds);
  ASSERT_NE(audio.sounds->defaultClip, nullptr) << "no Sounds/sfx_click in " << AudioClip::SearchFolders().back();
  Frames(1);

  GameStateManager::Main();
  EXPECT_EQ(MusicManager::currrentClip->name(), "MainMenuMusic");
  EXPECT_GE(MusicManager::currrentClip->length(), 60.0f);
  // The volume is read after a second of play, by which time the source must stand at
  // MusicManager::volume.
  Seconds(1);
  EXPECT_TRUE(MusicManager::IsPlaying());
  EXPECT_FLOAT_EQ(audio.music->audioSource->volume(), 0.75f);
  EXPECT_TRUE(audio.listener->gameObject()->activeSelf());
  EXPECT_EQ(audio.listener->transform().parent(), &audio.music->transform());
  EXPECT_EQ(AudioListener::current(), audio.listener->GetComponent<AudioListener>());

  // Each effect gets its own LogCapture, so a missing file is charged to the effect that lacks it.
  // No frame runs between Play and the count: the temporary source must be playing as soon as Play
  // returns.
  for (const char* effect : {"CheckPoint", "Alert", "sfx_click", "Coin", "Crash", "Nitro", "Landing"}) {
    SCOPED_TRACE(effect);
    LogCapture log;
    SoundManager::Play(effect);
    EXPECT_EQ(Players(std::string("TempAudio - ") + effect), 1);
    EXPECT_EQ(log.Count("There is no sound file"), 0);
  }

  // The listener that was active in the menu must be switched off once a run starts, and the music
  // must change with the state.
  GameStateManager::Play();
  Seconds(1);
  EXPECT_EQ(MusicManager::currrentClip->name(), "GamePlayMusic");
  EXPECT_FALSE(audio.listener->gameObject()->activeSelf());
  GameStateManager::GameOver();
  EXPECT_EQ(Players("TempAudio - LevelFail"), 1);
}

TEST_F(PresentationAudioTest, TheyOutliveTheSceneTheyWereMadeIn) {
  PresentationSetup::AudioObjects audio = PresentationSetup::CreateAudioObjects();
  Frames(1);
  // All three are checked, because an object left in the ordinary scene would be lost when that
  // scene goes.
  for (GameObject* go : {audio.music->gameObject(), audio.sounds->gameObject(), audio.listener->gameObject()})
    EXPECT_EQ(go->scene(), SceneManager::DontDestroyOnLoadScene()) << go->name();
}

class PresentationDataTest : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    DebugMode::ResetCachedState();
    SettingsStore::DeleteAll();
    PresentationSetup::Connect();
  }
  // The two VersionInfo hooks and addNitro are static, so they are cleared here; otherwise they
  // would stay set for tests that never called Connect.
  void TearDown() override {
    DataTest::TearDown();
    VersionInfo::bundleVersion = nullptr;
    VersionInfo::dataLoaded = nullptr;
    DebugMode::addNitro = nullptr;
    DebugMode::ResetCachedState();
    SettingsStore::DeleteAll();
  }
};

TEST_F(PresentationDataTest, VersionLabelAndNitroButtonReachTheGamesData) {
  GameObject* label = GameObject::Create("Version");
  auto* text = label->AddComponent<Text>();
  label->AddComponent<VersionInfo>();
  GameObject* debugObject = GameObject::Create("DebugMode");
  auto* debug = debugObject->AddComponent<DebugMode>();
  debug->Nitro99 = GameObject::Create("Nitro99", &debugObject->transform())->AddComponent<Button>();
  StartRun(41);  // the data manager loads in this frame
  // The number given to StartRun comes back in the brackets. The version is read from Application,
  // so a new version number does not break the test.
  EXPECT_EQ(text->text, "VERSION " + Application::version() + " [41]");

  ASSERT_NE(DataManager::UserData(), nullptr);
  // The balance is read just before the click, so the check holds for whatever amount of nitro the
  // data starts with.
  int before = DataManager::UserData()->nitro;
  debug->Nitro99->Click();
  EXPECT_EQ(DataManager::UserData()->nitro, before + 99);
}

}  // namespace
