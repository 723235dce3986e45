// The music player and the game-state music: change-over timings, no restart of the playing
// track, fades on real time, the stored volume and the settings controls.
#include <gtest/gtest.h>

#include "Base/GameStateManager.h"
#include "audio/AudioFixture.h"
#include "gameplay/GameplayManagerBase.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"
#include "presentation/AudioListenerTarget.h"
#include "presentation/BGMusicController.h"
#include "presentation/GameMusicSoundController.h"
#include "presentation/MusicManager.h"
#include "presentation/SoundManager.h"

namespace {

// The tests drive game states and check what the music does in response. A state change reaches
// GameMusicSoundController, which asks MusicManager to play or stop a track; MusicManager fades
// its one AudioSource, and short win and fail sounds get temporary players. Objects are made first
// and a frame is run so that controls bind, then states change and time is stepped. Volume,
// current clip, listeners and the special-city hook are static, so SetUp resets them for every
// test.
class MusicManagerTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    MusicManager::volume = 0.75f;
    MusicManager::currrentClip = nullptr;
    MusicManager::OnVolumeChanged.Clear();
    SoundManager::volume = 1.0f;
    SoundManager::allSounds.clear();
    GameMusicSoundController::isSpecialCityRun = nullptr;
    // The music is longer than any single wait in these tests, while the effects are short enough
    // for their players to disappear within one.
    WriteClip("MainMenuMusic", 10, 330);
    WriteClip("GamePlayMusic", 10, 440);
    WriteClip("Sounds/LevelWin", 1.0);
    WriteClip("Sounds/LevelFail", 1.0);
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
  }
  void TearDown() override {
    MusicManager::currrentClip = nullptr;
    // Listeners may capture a test's local variables, so they must not outlive it.
    MusicManager::OnVolumeChanged.Clear();
    GameMusicSoundController::isSpecialCityRun = nullptr;
    AudioFixture::TearDown();
  }

  // The persistent audio objects of the start scenes; controls are bound before the first frame.
  MusicManager* MakeMusic(Slider* slider = nullptr, Toggle* toggle = nullptr) {
    GameObject* go = GameObject::Create("MusicManager");
    // Added before the music player, so the source is already on the object when that one is
    // created. It is kept for the tests to read the real volume, pitch and time.
    source_ = go->AddComponent<AudioSource>();
    auto* music = go->AddComponent<MusicManager>();
    music->volumeSlider = slider;
    music->musicToogle = toggle;
    return music;
  }
  void MakeSounds() {
    GameObject* go = GameObject::Create("SoundManager");
    go->AddComponent<SoundManager>()->soundToogle = go->AddComponent<Toggle>();
  }
  void MakeAll() {
    MakeMusic(nullptr, GameObject::Create("MusicToggle")->AddComponent<Toggle>());
    MakeSounds();
    GameObject::Create("GameMusic")->AddComponent<GameMusicSoundController>();
    // One frame lets the new objects start and bind their controls; state changes come after it.
    Frames(1);
  }
  std::string CurrentName() const { return MusicManager::currrentClip ? MusicManager::currrentClip->name() : ""; }
  // Temporary players can be recognised only by their object's name, so they are counted by it.
  static int TempPlayers(const std::string& clip) {
    int n = 0;
    for (auto* s : GameObject::FindObjectsOfType<AudioSource>())
      if (s->gameObject()->name() == "TempAudio - " + clip) ++n;
    return n;
  }

  AudioSource* source_ = nullptr;
};

TEST_F(MusicManagerTest, MainMenuMusicFadesInOnRealTime) {
  MakeAll();
  Time::SetTimeScale(0);  // a paused game does not hold the fade
  GameStateManager::Main();
  EXPECT_EQ(CurrentName(), "MainMenuMusic");
  EXPECT_TRUE(MusicManager::IsPlaying());
  EXPECT_FLOAT_EQ(source_->volume(), 0.0f);
  // About 0.13 s, halfway through the 0.25 s fade-in, so the volume must lie between its limits.
  Frames(8);
  EXPECT_GT(source_->volume(), 0.0f);
  EXPECT_LT(source_->volume(), 0.75f);
  Frames(8);  // 0.27 s
  EXPECT_FLOAT_EQ(source_->volume(), 0.75f);
  Time::SetTimeScale(1);
}

TEST_F(MusicManagerTest, ChangeOverFadesTheOldTrackOutThenStartsTheNewOneFromItsStart) {
  MakeAll();
  GameStateManager::Main();
  // Well past the fade-in, so the change-over starts from full volume.
  Seconds(2);
  ASSERT_FLOAT_EQ(source_->volume(), 0.75f);
  float oldTime = source_->time();

  GameStateManager::Play();
  // Partway through the 0.55 s fade-out: the old track is still current, still moving on and
  // getting quieter.
  Seconds(0.3f);
  EXPECT_EQ(CurrentName(), "MainMenuMusic");  // still fading out
  EXPECT_GT(source_->time(), oldTime);
  EXPECT_GT(source_->volume(), 0.0f);
  EXPECT_LT(source_->volume(), 0.75f);
  EXPECT_FLOAT_EQ(source_->pitch(), 1.0f);  // the change-over does not bend the pitch

  // The 0.55 s fade ends in the frame after 0.55 s; the new track starts there from 0.
  ASSERT_TRUE(FramesUntil([&] { return CurrentName() == "GamePlayMusic"; }, 30));
  // The two seconds waited and the one frame from MakeAll are taken off, leaving the time since
  // Play. It may miss 0.55 s by two frames.
  EXPECT_NEAR(Time::unscaledTime() - 2.0 - 1.0 / 60, 0.55, 2.0 / 60);
  EXPECT_LT(source_->time(), 2.0f / 60);
  EXPECT_EQ(source_->clip()->name(), "GamePlayMusic");
  // The new track has its own 0.25 s fade-in: partial after 0.1 s, full after 0.3 s.
  Seconds(0.1f);
  EXPECT_GT(source_->volume(), 0.0f);
  EXPECT_LT(source_->volume(), 0.75f);
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(source_->volume(), 0.75f);
  EXPECT_FALSE(MusicManager::currrentClip == nullptr);
}

TEST_F(MusicManagerTest, TheOldTrackIsReleasedWhenReplaced) {
  MakeAll();
  GameStateManager::Main();
  Seconds(1);
  // This reference keeps the clip object alive so it can be asked afterwards; its data must be
  // released all the same.
  auto old = MusicManager::currrentClip;
  GameStateManager::Play();
  Seconds(1);
  EXPECT_FALSE(old->loaded());
}

TEST_F(MusicManagerTest, AskingForThePlayingTrackAgainNeitherRestartsNorRefades) {
  MakeAll();
  // Ready and Play use the same track, so the second request finds it already playing.
  GameStateManager::Ready();
  Seconds(2);
  ASSERT_EQ(CurrentName(), "GamePlayMusic");
  float before = source_->time();
  GameStateManager::Play();
  EXPECT_FLOAT_EQ(source_->volume(), 0.75f);
  Frames(1);
  EXPECT_FLOAT_EQ(source_->volume(), 0.75f);
  EXPECT_GT(source_->time(), before);
  // No fade may be running either: one from full volume to full volume would pass the volume
  // checks above.
  EXPECT_FALSE(Tweens::IsTweening(source_));
}

TEST_F(MusicManagerTest, AFadeCutShortByTheSameTrackStillReachesFullVolume) {
  MakeAll();
  GameStateManager::Ready();
  Frames(6);  // 0.1 s into the 0.25 s fade-in
  float before = source_->time();
  // The repeated request arrives while the volume is still partial. It must not restart the track,
  // nor leave the volume where the fade was cut.
  GameStateManager::Play();
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(source_->volume(), 0.75f);
  EXPECT_GT(source_->time(), before);  // not restarted
}

TEST_F(MusicManagerTest, GameOverStopsTheMusicAndPlaysLevelFail) {
  MakeAll();
  GameStateManager::Play();
  Seconds(1);
  GameStateManager::GameOver();
  EXPECT_EQ(TempPlayers("LevelFail"), 1);
  Seconds(0.15f);
  EXPECT_LT(source_->pitch(), 1.0f);  // a plain stop lets the pitch sink with the volume
  // 0.3 s in all, past the end of the stop. The pitch must be back at 1 or the next track would
  // start bent.
  Seconds(0.15f);
  EXPECT_FALSE(MusicManager::IsPlaying());
  EXPECT_FLOAT_EQ(source_->pitch(), 1.0f);
  // 1.3 s after the one-second clip began, so its player has had time to go.
  Seconds(1);
  EXPECT_EQ(TempPlayers("LevelFail"), 0);  // the temporary player went with its clip
}

TEST_F(MusicManagerTest, WaitCompletePlaysLevelWinExceptAtTheEndOfASpecialCityRun) {
  for (bool specialCity : {false, true}) {
    SCOPED_TRACE(specialCity ? "special city" : "ramp");
    // Each pass starts from an empty engine. The statics survive that reset and are cleared by
    // hand, and the state manager from SetUp has to be made again.
    Engine::Reset();
    SoundManager::allSounds.clear();
    MusicManager::currrentClip = nullptr;
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    GameMusicSoundController::isSpecialCityRun = [specialCity] { return specialCity; };
    MakeAll();
    GameStateManager::Play();
    Seconds(1);
    GameStateManager::WaitComplete();
    // Read before any frame runs: the win sound starts within the state change itself.
    EXPECT_EQ(TempPlayers("LevelWin"), specialCity ? 0 : 1);
    // The music stops in both cases; only the win sound depends on the kind of run.
    Seconds(0.3f);
    EXPECT_FALSE(MusicManager::IsPlaying());
  }
}

// A mode manager that only says which mode runs.
class ModeOnlyManager : public GameManager {
 public:
  // Does nothing on a state change, so the mode is all this manager contributes.
  void OnGameStateChanged(GameState, GameState, const std::any&) override {}
};

TEST_F(MusicManagerTest, TheRunningModeManagerTellsASpecialCityRun) {
  for (auto mode : {GameManager::ModeType::DodaRamp, GameManager::ModeType::SpecialCity}) {
    bool city = mode == GameManager::ModeType::SpecialCity;
    SCOPED_TRACE(city ? "special city" : "ramp");
    Engine::Reset();
    SoundManager::allSounds.clear();
    MusicManager::currrentClip = nullptr;
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    // SetUp left the special-city hook empty, so here the answer has to come from the running
    // manager's mode.
    GameObject::Create("Mode")->AddComponent<ModeOnlyManager>()->currentMode = mode;
    MakeAll();
    ASSERT_NE(GameManager::Instance(), nullptr);
    GameStateManager::Play();
    Seconds(1);
    GameStateManager::WaitComplete();
    EXPECT_EQ(TempPlayers("LevelWin"), city ? 0 : 1);
  }
}

TEST_F(MusicManagerTest, StoredVolumeZeroShowsTheToggleOffAndTracksStartSilently) {
  // Stored before the music player exists, because the value is picked up when that one starts.
  SettingsStore::SetFloat("MusicManager", 0);
  auto* toggle = GameObject::Create("MusicToggle")->AddComponent<Toggle>();
  MakeMusic(nullptr, toggle);
  MakeSounds();
  GameObject::Create("GameMusic")->AddComponent<GameMusicSoundController>();
  Frames(1);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.0f);
  GameStateManager::Main();
  Seconds(0.5f);
  EXPECT_TRUE(MusicManager::IsPlaying());
  EXPECT_FLOAT_EQ(source_->volume(), 0.0f);
  GameStateManager::Play();
  // The change-over must complete even though it fades from silence to silence; the tracks keep
  // running unheard.
  Seconds(1);
  EXPECT_EQ(CurrentName(), "GamePlayMusic");
  EXPECT_TRUE(MusicManager::IsPlaying());
  EXPECT_FLOAT_EQ(source_->volume(), 0.0f);
}

TEST_F(MusicManagerTest, TheToggleSwitchesBetweenMaxVolumeAndSilenceAtOnce) {
  auto* toggle = GameObject::Create("MusicToggle")->AddComponent<Toggle>();
  MakeMusic(nullptr, toggle);
  MakeSounds();
  GameObject::Create("GameMusic")->AddComponent<GameMusicSoundController>();
  Frames(1);
  EXPECT_TRUE(toggle->isOn());
  GameStateManager::Main();
  Seconds(1);
  // No frame is stepped between the switch and the checks, so volume, store and source change
  // within the call.
  toggle->SetIsOn(false);
  EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.0f);
  // The default of -1 tells a stored zero from a key that was never written.
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("MusicManager", -1), 0.0f);
  EXPECT_FLOAT_EQ(source_->volume(), 0.0f);
  toggle->SetIsOn(true);
  EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.75f);
  EXPECT_FLOAT_EQ(source_->volume(), 0.75f);
}

TEST_F(MusicManagerTest, TheSliderDrivesVolumeAndPausesAtZero) {
  auto* slider = GameObject::Create("MusicSlider")->AddComponent<Slider>();
  MakeMusic(slider);
  MakeSounds();
  GameObject::Create("GameMusic")->AddComponent<GameMusicSoundController>();
  std::vector<float> told;
  // Added before the first frame, so a report caused by binding the slider would be recorded too.
  MusicManager::OnVolumeChanged.Add([&](float v) { told.push_back(v); });
  Frames(1);
  EXPECT_FLOAT_EQ(slider->maxValue, 0.75f);
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  GameStateManager::Main();
  Seconds(1);

  slider->SetValue(0);
  // Zero on the slider pauses the source, whereas a stored zero lets a track run silently.
  EXPECT_FALSE(MusicManager::IsPlaying());
  EXPECT_TRUE(source_->isPaused());
  float pausedAt = source_->time();
  slider->SetValue(0.3f);
  EXPECT_TRUE(MusicManager::IsPlaying());
  EXPECT_NEAR(source_->time(), pausedAt, 1e-6);  // resumed, not restarted
  EXPECT_FLOAT_EQ(source_->volume(), 0.3f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("MusicManager", -1), 0.3f);
  // Only the two moves of the slider are reported; setting it to 0.75 while binding is not.
  EXPECT_EQ(told, (std::vector<float>{0.0f, 0.3f}));
}

TEST_F(MusicManagerTest, ASettingsPanelBuiltLaterBindsItsControls) {
  MakeMusic();  // no control at start: warned, nothing bound
  MakeSounds();
  GameObject::Create("GameMusic")->AddComponent<GameMusicSoundController>();
  Frames(1);
  GameStateManager::Main();
  Seconds(1);

  auto* toggle = GameObject::Create("MusicToggle")->AddComponent<Toggle>();
  MusicManager::BindToggle(toggle);
  EXPECT_TRUE(toggle->isOn());  // shows the current volume at once
  toggle->SetIsOn(false);
  EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.0f);
  EXPECT_FLOAT_EQ(source_->volume(), 0.0f);

  // A slider replaces the toggle: the toggle no longer drives anything.
  auto* slider = GameObject::Create("MusicSlider")->AddComponent<Slider>();
  MusicManager::BindSlider(slider);
  EXPECT_FLOAT_EQ(slider->maxValue, 0.75f);
  // The new slider takes over the silence left by the toggle; binding must not put the volume back
  // to its maximum.
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  toggle->SetIsOn(true);
  // Still zero, so the toggle's listener was removed when the slider took its place.
  EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.0f);
  slider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.5f);
  EXPECT_FLOAT_EQ(source_->volume(), 0.5f);
  EXPECT_TRUE(MusicManager::IsPlaying());

  // The panel goes away; a new one binds again without trouble.
  GameObject::Destroy(slider->gameObject());
  // Lets the slider really go before the next one is bound, so binding has to cope with a control
  // that no longer exists.
  Frames(1);
  auto* again = GameObject::Create("MusicSlider2")->AddComponent<Slider>();
  MusicManager::BindSlider(again);
  // The volume belongs to the music player and not to the control, so the new slider shows 0.5.
  EXPECT_FLOAT_EQ(again->value(), 0.5f);
  again->SetValue(0.25f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("MusicManager", -1), 0.25f);
}

TEST_F(MusicManagerTest, FadeOutKeepsPlayingAndScaleVolumeFollowsTheTimeScale) {
  MakeAll();
  GameStateManager::Main();
  Seconds(1);
  int done = 0;
  MusicManager::FadeOut(0.5f, [&] { ++done; });
  Seconds(0.6f);
  // The callback runs exactly once, when the fade ends.
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(source_->volume(), 0.0f);
  EXPECT_TRUE(MusicManager::IsPlaying());  // silent, not stopped

  // The first argument is a share of the set volume and not a level: 0.5 of 0.75 gives the 0.375
  // reached below.
  MusicManager::ScaleVolume(0.5f, 0.5f);
  Time::SetTimeScale(0);
  Seconds(1);
  EXPECT_FLOAT_EQ(source_->volume(), 0.0f);  // held by the paused game
  Time::SetTimeScale(1);
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(source_->volume(), 0.375f);

  // FadeIn on a playing track does nothing and never reports done.
  MusicManager::FadeIn(0.1f, [&] { ++done; });
  Seconds(0.5f);
  // Still one: had the second callback run, the count would be two.
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(source_->volume(), 0.375f);
}

TEST_F(MusicManagerTest, WarnsWithoutAControlAndStartsTheDefaultClip) {
  LogCapture log;
  MusicManager* music = MakeMusic();
  // Set before the first frame, which is when the default clip gets started.
  music->defaultClip = AudioClip::Load("MainMenuMusic");
  Frames(1);
  EXPECT_TRUE(log.ContainsExact("[MusicManager] volumeSlider or musicToggle NOT FOUND!"));
  EXPECT_TRUE(MusicManager::IsPlaying());
  Seconds(1.5f);
  EXPECT_FLOAT_EQ(source_->volume(), 0.75f);
}

TEST_F(MusicManagerTest, EveryOperationIsANoOpWithoutAMusicPlayer) {
  // SetUp makes no music player, so these calls find none. Play must not record a current clip
  // either.
  MusicManager::Play("MainMenuMusic", 0.25f);
  MusicManager::Stop(0.25f);
  MusicManager::FadeIn(0.25f);
  MusicManager::SetPitch(2, 0.1f);
  EXPECT_FALSE(MusicManager::IsPlaying());
  EXPECT_EQ(MusicManager::currrentClip, nullptr);
}

TEST_F(MusicManagerTest, OtherLoopingSourcesFollowTheMusicVolume) {
  MakeMusic(nullptr, GameObject::Create("T")->AddComponent<Toggle>());
  GameObject* ambience = GameObject::Create("Ambience");
  auto* src = ambience->AddComponent<AudioSource>();
  auto* follower = ambience->AddComponent<BGMusicController>();
  // The follower takes over the current volume when it is added, without waiting for a change.
  EXPECT_FLOAT_EQ(src->volume(), 0.75f);
  MusicManager::SetVolume(0.2f);
  EXPECT_FLOAT_EQ(src->volume(), 0.2f);
  follower->SetEnabled(false);
  MusicManager::SetVolume(0.6f);
  // Disabling it ends the following: the source keeps its last 0.2.
  EXPECT_FLOAT_EQ(src->volume(), 0.2f);
}

TEST_F(MusicManagerTest, TheListenerStaysWithTheMusicPlayerOnlyInTheMainMenu) {
  MusicManager* music = MakeMusic(nullptr, GameObject::Create("T")->AddComponent<Toggle>());
  GameObject* ears = GameObject::Create("AudioListener");
  // Away from the origin, so the later zero position shows that the object was moved to the music
  // player.
  ears->transform().SetPosition({5, 2, 1});
  ears->AddComponent<AudioListenerTarget>();
  Frames(1);
  GameStateManager::Main();
  EXPECT_EQ(ears->transform().parent(), &music->transform());
  EXPECT_EQ(ears->transform().position(), glm::vec3(0));
  EXPECT_TRUE(ears->activeSelf());
  GameStateManager::Play();
  EXPECT_FALSE(ears->activeSelf());
  GameStateManager::Main();
  // The object is inactive when the main menu returns, so it has to keep hearing state changes
  // while inactive or nothing would switch it back on.
  EXPECT_TRUE(ears->activeSelf());
}

}  // namespace
