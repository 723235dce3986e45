// Driving is heard: a shipped level with the game's persistent audio objects, the bot at the
// wheel and real physics. The engine follows speed and throttle, the boost pad's nitro, the
// jump's landing, coins and crashes play where they happen, the level is heard from the camera
// and everything follows the effects volume of the settings.
#include <string>

#include <gtest/gtest.h>

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/LevelRunSupport.h"
#include "gameplay/vehicles/CarSoundController.h"
#include "gameplay/vehicles/CarsManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/CarController.h"
#include "presentation/GameMusicSoundController.h"
#include "presentation/MusicManager.h"
#include "presentation/PresentationSetup.h"
#include "presentation/SoundManager.h"

namespace {

// The fixture behind the sound tests. It puts the static audio state to known values, makes the
// persistent audio objects by hand, and BotDrives then brings a level to the Play state with the
// bot at the wheel. A test that needs the car calls BotDrives first, because `bot` is null until
// then.
class DrivingSound : public LevelRunTest {
 protected:
  void SetUp() override {
    LevelRunTest::SetUp();
    // Clip cache, volume, sound list and current music clip are static and outlive a test, so they
    // are put back here before the new audio objects exist.
    AudioClip::ClearCache();
    SoundManager::volume = 1.0f;
    SoundManager::allSounds.clear();
    MusicManager::currrentClip = nullptr;
    audio = PresentationSetup::CreateAudioObjects();
    Frames(1);
  }
  void TearDown() override {
    // The time scale is static too. It goes back to 1 before the base class tears down, so a test
    // that paused the game cannot leave the next one standing still.
    Time::SetTimeScale(1);
    LevelRunTest::TearDown();
    MusicManager::currrentClip = nullptr;
    SoundManager::allSounds.clear();
    AudioClip::ClearCache();
  }
  // Effects players the effects player made for `name` that play now.
  static int Playing(const std::string& name) {
    // Effects are found by the name of their object, "TempAudio - " plus the clip name. A player
    // that exists but has stopped does not count.
    int n = 0;
    for (auto* s : GameObject::FindObjectsOfType<AudioSource>())
      if (s->gameObject()->name() == "TempAudio - " + name && s->isPlaying()) ++n;
    return n;
  }
  // SS0_LV1 (a boost pad, coins, a jump) with the bot driving; returns its car.
  CarController* BotDrives() {
    EnterLevel(0, 1);
    bot = StartBot();
    // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(PlayUntil(GameState::Play, 10));
    Frames(2);
    return bot->car();
  }

  PresentationSetup::AudioObjects audio;
  Autopilot* bot = nullptr;
};

TEST_F(DrivingSound, TheEngineRisesWithSpeedAndFollowsTheEffectsVolume) {
  CarController* car = BotDrives();
  ASSERT_NE(car, nullptr);
  auto* sound = car->GetComponent<CarSoundController>();
  ASSERT_NE(sound, nullptr);
  AudioSource* engine = sound->engineSource();
  ASSERT_TRUE(engine->isPlaying()) << "the driven car's engine runs";
  ASSERT_NE(engine->clip(), nullptr);
  EXPECT_EQ(engine->clip()->name(), "Engine");
  EXPECT_TRUE(engine->loop());
  // The baseline for the later comparison, read while the car has barely set off.
  const float slowPitch = engine->pitch(), slowSpeed = car->speed();

  // Parked cars stay silent.
  for (auto& parked : CarsManager::instance()->playableCars)
    if (parked.get() != car->gameObject())
      EXPECT_FALSE(parked->GetComponent<CarSoundController>()->engineSource()->isPlaying());

  ASSERT_TRUE(FramesUntil([&] { return car->speed() > slowSpeed + 40; }, 60 * 10));
  // One more frame, so that pitch and volume are compared after an update at the new speed.
  Frames(1);
  EXPECT_GT(engine->pitch(), slowPitch + 0.2f) << "higher with speed";
  float ratio = car->speed() / car->maxSpeed;
  EXPECT_NEAR(engine->pitch(), CarSoundController::EnginePitch(ratio, car->throttleInput()), 0.05f);
  EXPECT_NEAR(engine->volume(), CarSoundController::EngineVolume(ratio, car->throttleInput()), 0.05f);
  EXPECT_GT(CarSoundController::EnginePitch(0.5f, 1), CarSoundController::EnginePitch(0.5f, 0)) << "and with throttle";

  SoundManager::SetVolume(0.5f);
  Frames(1);
  // The car keeps driving during the frame, so the ratio is worked out again. With an EngineVolume
  // of 0.8 the source should sit at 0.4, give or take 0.03.
  ratio = car->speed() / car->maxSpeed;
  EXPECT_NEAR(engine->volume(), 0.5f * CarSoundController::EngineVolume(ratio, car->throttleInput()), 0.03f);
  SoundManager::SetVolume(0);
  Frames(1);
  EXPECT_FLOAT_EQ(engine->volume(), 0) << "a muted setting is silence";
  SoundManager::SetVolume(1);

  Time::SetTimeScale(0);  // paused
  Frames(2);
  EXPECT_FALSE(engine->isPlaying());
  Time::SetTimeScale(1);
  Frames(2);
  EXPECT_TRUE(engine->isPlaying());
}

TEST_F(DrivingSound, PadNitroCoinsAndTheLandingPlayWhereTheyHappenHeardFromTheCamera) {
  CarController* car = BotDrives();
  ASSERT_NE(car, nullptr);
  auto* sound = car->GetComponent<CarSoundController>();
  ASSERT_NE(sound, nullptr);
  // Coin players are separate objects that may be gone by the end of the run, so the highest
  // number seen in a frame is kept. Nitro and landing are read from the car's own counters
  // afterwards.
  int coinsHeard = 0;
  // Starts true and can only turn false: a single frame without a listener or camera, or with the
  // two more than 0.01 apart, fails the run.
  bool listenerOnCamera = true;
  bool finished = FramesUntil([&] {
    coinsHeard = std::max(coinsHeard, Playing("Coin"));
    AudioListener* ears = AudioListener::current();
    Camera* cam = Camera::main();
    if (!ears || !cam || glm::distance(ears->transform().position(), cam->transform().position()) > 0.01f)
      listenerOnCamera = false;
    return GameStateManager::CurrentState() == GameState::WaitComplete;
  }, 60 * 240);
  ASSERT_TRUE(finished);
  EXPECT_GE(sound->plays("Nitro"), 1) << "the boost pad's nitro";
  EXPECT_GE(sound->plays("Landing"), 1) << "touching down after the jump";
  EXPECT_GE(coinsHeard, 1) << "coins picked up";
  EXPECT_TRUE(listenerOnCamera) << "the level is heard from the camera on screen";
}

TEST_F(DrivingSound, ACrashSoundsAsHardAsTheHit) {
  CarController* car = BotDrives();
  ASSERT_NE(car, nullptr);
  auto* sound = car->GetComponent<CarSoundController>();
  ASSERT_NE(sound, nullptr);
  // Without the bot nothing steers or brakes, so the car keeps the course and speed given below.
  GameObject::Destroy(bot->gameObject());
  Frames(1);
  // Into a car parked in the lot at 20 m/s.
  GameObject* parked = nullptr;
  for (auto& c : CarsManager::instance()->tryCars)
    if (c.get() != car->gameObject()) parked = c.get();
  ASSERT_NE(parked, nullptr);
  glm::vec3 target = parked->transform().position();
  // Nine units short of the parked car and not turned, then 20 units a second along z. The
  // distance to its centre takes 0.45 seconds, about 27 frames at 60 a second, well inside the 90
  // allowed.
  car->Transport(target - glm::vec3(0, 0, 9), glm::quat(1, 0, 0, 0));
  car->rigidbody()->SetVelocity({0, 0, 20});
  ASSERT_TRUE(FramesUntil([&] { return sound->plays("Crash") > 0; }, 90)) << "a hard hit is heard";
  EXPECT_TRUE(sound->effectsSource()->isPlaying());

  // Both calls below must leave this count as it is: the first hit is too soft, the second is hard
  // enough but muted.
  const int before = sound->plays("Crash");
  sound->Crash(2);  // a nudge
  EXPECT_EQ(sound->plays("Crash"), before);
  SoundManager::SetVolume(0);
  sound->Crash(30);
  EXPECT_EQ(sound->plays("Crash"), before) << "nothing plays with the effects volume at 0";
  SoundManager::SetVolume(1);
}

}  // namespace
