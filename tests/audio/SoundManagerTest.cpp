// The effects player: effects by name, the cache, the pool and temporary players, the volume
// and its controls, and the warnings.
#include <gtest/gtest.h>

#include "audio/AudioFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"
#include "presentation/SoundManager.h"

namespace {

// SoundManager keeps its volume, the remembered volume and the clip cache in statics, which
// outlive a test. The fixture puts them back to known values, so that no test depends on which one
// ran before it.
class SoundManagerTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    SoundManager::volume = 1.0f;
    SoundManager::tempVolume = 1.0f;
    SoundManager::allSounds.clear();
    WriteClip("Sounds/CheckPoint", 0.5);
    WriteClip("Sounds/Alert", 0.25);
    WriteClip("Sounds/sfx_click", 0.1);
  }
  void TearDown() override {
    SoundManager::allSounds.clear();
    AudioFixture::TearDown();
  }

  // Builds a manager and runs one frame. The fields are set before Frames(1), because the
  // manager's start-up uses them. With no slider it gets a toggle, since a manager with neither
  // logs a warning.
  SoundManager* Make(bool preload = false, Slider* slider = nullptr) {
    GameObject* go = GameObject::Create("SoundManager");
    auto* m = go->AddComponent<SoundManager>();
    m->loadAllSoundsAtStart = preload;
    m->soundSlider = slider;
    if (!slider) m->soundToogle = go->AddComponent<Toggle>();
    Frames(1);
    return m;
  }
  // Temporary players are told apart by their object's name, "TempAudio - " plus the effect. The
  // match is exact, and an empty result covers both a player never made and one already removed.
  static std::vector<AudioSource*> Players(const std::string& name) {
    std::vector<AudioSource*> out;
    for (auto* s : GameObject::FindObjectsOfType<AudioSource>())
      if (s->gameObject()->name() == name) out.push_back(s);
    return out;
  }
};

TEST_F(SoundManagerTest, AnEffectPlaysOnATemporaryPlayerThatRemovesItself) {
  SoundManager* m = Make();
  SoundManager::Play("CheckPoint");
  auto players = Players("TempAudio - CheckPoint");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_TRUE(players[0]->isPlaying());
  EXPECT_FLOAT_EQ(players[0]->volume(), 1.0f);
  EXPECT_EQ(players[0]->transform().parent(), &m->transform());
  EXPECT_EQ(SoundManager::allSounds.count("CheckPoint"), 1u);
  Seconds(0.6f);
  EXPECT_TRUE(Players("TempAudio - CheckPoint").empty());
}

TEST_F(SoundManagerTest, VolumeZeroSilencesPlayButNotPlayClip) {
  Make();
  SoundManager::SetVolume(0);
  // At volume 0 Play leaves neither a player nor a cache entry behind.
  SoundManager::Play("CheckPoint");
  EXPECT_TRUE(Players("TempAudio - CheckPoint").empty());
  EXPECT_TRUE(SoundManager::allSounds.empty());
  // PlayClip takes a clip rather than a name and still starts a player, with volume 0.
  SoundManager::PlayClip(AudioClip::Load("Sounds/Alert"));
  auto players = Players("TempAudio - Alert");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_TRUE(players[0]->isPlaying());
  EXPECT_FLOAT_EQ(players[0]->volume(), 0.0f);
}

TEST_F(SoundManagerTest, AMissingEffectIsWarnedAboutAndNotCached) {
  Make();
  LogCapture log;
  SoundManager::Play("NoSuchEffect");
  EXPECT_TRUE(log.ContainsExact(
      "[SoundManager]  There is no sound file with the name [NoSuchEffect] in any of the Resources folders.\n"
      " Check that the spelling of the fileName (without the extension) is correct or if the file exists in "
      "under a Resources folder"));
  // A failed lookup leaves no entry under the missing name.
  EXPECT_EQ(SoundManager::allSounds.count("NoSuchEffect"), 0u);
  EXPECT_TRUE(Players("TempAudio - NoSuchEffect").empty());
}

TEST_F(SoundManagerTest, NothingWithoutAPlayerOrAName) {
  // The capture starts before both calls, so the count of 0 at the end covers the one without a
  // manager and the one with an empty name.
  LogCapture log;
  SoundManager::Play("CheckPoint");
  EXPECT_TRUE(GameObject::FindObjectsOfType<AudioSource>().empty());
  Make();
  SoundManager::Play("");
  EXPECT_TRUE(Players("TempAudio - ").empty());
  EXPECT_EQ(log.Count("There is no sound file"), 0);
}

TEST_F(SoundManagerTest, PreloadingFillsTheCacheAndThePoolAndOverflowGoesToTemporaryPlayers) {
  SoundManager* m = Make(true);
  EXPECT_EQ(SoundManager::allSounds.count("CheckPoint"), 1u);
  EXPECT_EQ(SoundManager::allSounds.count("Alert"), 1u);
  ASSERT_EQ(SoundManager::soundObjList.size(), 10u);
  for (const SoundObj& p : SoundManager::soundObjList) {
    EXPECT_EQ(p.gameObject()->name(), "SoundObj");
    EXPECT_EQ(p.gameObject()->transform().parent(), &m->transform());
  }
  // Ten calls meet ten pooled players, each call taking an idle one, so busy reaches 10 and no
  // temporary player is needed. The eleventh call finds none free.
  for (int i = 0; i < 10; ++i) SoundManager::Play("CheckPoint");
  int busy = 0;
  for (const SoundObj& p : SoundManager::soundObjList) busy += p.aSource()->isPlaying() ? 1 : 0;
  EXPECT_EQ(busy, 10);
  EXPECT_TRUE(Players("TempAudio - CheckPoint").empty());
  SoundManager::Play("CheckPoint");
  EXPECT_EQ(Players("TempAudio - CheckPoint").size(), 1u);
  // CheckPoint is written with a length of 0.5, so 0.6 s later the pool is idle again.
  Seconds(0.6f);
  SoundManager::Play("Alert");  // an idle pooled player again
  EXPECT_TRUE(Players("TempAudio - Alert").empty());
}

TEST_F(SoundManagerTest, PausingRemembersTheVolumeAndHoldsThePool) {
  Make(true);
  SoundManager::SetVolume(0.8f);
  SoundManager::Play("CheckPoint");
  // Pause moves the 0.8 into tempVolume and sets the volume to 0; UnPause brings it back. Entry 0
  // is the pooled player that a single Play on an idle pool takes.
  SoundManager::Pause();
  EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.0f);
  EXPECT_FLOAT_EQ(SoundManager::tempVolume, 0.8f);
  EXPECT_FALSE(SoundManager::soundObjList[0].aSource()->isPlaying());
  SoundManager::UnPause();
  EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.8f);
  EXPECT_TRUE(SoundManager::soundObjList[0].aSource()->isPlaying());
}

TEST_F(SoundManagerTest, AnUnreadableFolderIsAnError) {
  Make();
  LogCapture log;
  SoundManager::LoadAllSounds("Nope");
  EXPECT_TRUE(log.ContainsExact("[LoadAllSounds] Nope is not correct!?"));
}

TEST_F(SoundManagerTest, VolumeIsStoredAndTheSliderDrivesItWithAudibleFeedback) {
  // Saved before the manager exists, because its first frame reads the stored volume and passes
  // 0.4 on to the slider and to audioSource.
  SettingsStore::SetFloat("SoundManager", 0.4f);
  auto* slider = GameObject::Create("SoundSlider")->AddComponent<Slider>();
  GameObject* go = GameObject::Create("SoundManager");
  auto* m = go->AddComponent<SoundManager>();
  m->soundSlider = slider;
  m->audioSource = go->AddComponent<AudioSource>();
  m->defaultClip = AudioClip::Load("Sounds/sfx_click");
  Frames(1);
  EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.4f);
  EXPECT_FLOAT_EQ(slider->maxValue, 1.0f);
  EXPECT_FLOAT_EQ(slider->value(), 0.4f);
  EXPECT_FLOAT_EQ(m->audioSource->volume(), 0.4f);
  // Moving the slider updates the volume, the store and audioSource, and starts a sound on
  // audioSource at the new level.
  slider->SetValue(0.9f);
  EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.9f);
  // The default of -1 is no valid volume, so a missing entry cannot pass for a stored one.
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("SoundManager", -1), 0.9f);
  EXPECT_TRUE(m->audioSource->isPlaying());
  EXPECT_FLOAT_EQ(m->audioSource->volume(), 0.9f);
}

TEST_F(SoundManagerTest, TheToggleSwitchesBetweenMaxVolumeAndZero) {
  SoundManager* m = Make();
  m->soundToogle->SetIsOn(false);
  EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.0f);
  m->soundToogle->SetIsOn(true);
  EXPECT_FLOAT_EQ(SoundManager::Volume(), 1.0f);
}

TEST_F(SoundManagerTest, ASettingsPanelBuiltLaterBindsItsControls) {
  SettingsStore::SetFloat("SoundManager", 0);
  GameObject::Create("SoundManager")->AddComponent<SoundManager>();
  Frames(1);
  auto* toggle = GameObject::Create("SoundToggle")->AddComponent<Toggle>();
  SoundManager::BindToggle(toggle);
  EXPECT_FALSE(toggle->isOn());  // stored volume 0 shows off
  // Switching on sets the full 1.0, not the stored 0, and Play makes a player again.
  toggle->SetIsOn(true);
  EXPECT_FLOAT_EQ(SoundManager::Volume(), 1.0f);
  SoundManager::Play("CheckPoint");
  EXPECT_EQ(Players("TempAudio - CheckPoint").size(), 1u);

  auto* slider = GameObject::Create("SoundSlider")->AddComponent<Slider>();
  // Binding a slider replaces the toggle as the control. The slider takes over the current 1.0,
  // and later changes of the toggle must reach neither the volume nor the store.
  SoundManager::BindSlider(slider);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  slider->SetValue(0.3f);
  EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.3f);
  toggle->SetIsOn(false);  // unbound now
  EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.3f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("SoundManager", -1), 0.3f);
}

TEST_F(SoundManagerTest, WarnsWithoutAControl) {
  // The capture is opened before the manager is created, so nothing logged at start-up is missed.
  // Make is not used, because it would add a toggle.
  LogCapture log;
  GameObject::Create("SoundManager")->AddComponent<SoundManager>();
  Frames(1);
  EXPECT_TRUE(log.ContainsExact("[SoundManager] volumeSlider or soundToggle NOT FOUND!"));
}

}  // namespace
