/*
 * Connects modules through callbacks and builds the persistent audio objects. The callbacks ask
 * DataManager when they are called, so Connect needs no loaded data.
 */
#include "presentation/PresentationSetup.h"

#include "Base/DebugMode.h"
#include "Base/VersionInfo.h"
#include "data/DataManager.h"
#include "data/UserData.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "presentation/AudioListenerTarget.h"
#include "presentation/GameMusicSoundController.h"
#include "presentation/MusicManager.h"
#include "presentation/SoundManager.h"

void PresentationSetup::Connect() {
  VersionInfo::bundleVersion = [] { return static_cast<int>(DataManager::BundleVersion()); };
  VersionInfo::dataLoaded = &DataManager::OnLoaded;
  DebugMode::addNitro = [](int amount) {
    // Looked up on each call and tested, because there may be no profile at that moment; the
    // amount is then dropped.
    if (UserData* user = DataManager::UserData()) user->nitro += amount;
  };
}

PresentationSetup::AudioObjects PresentationSetup::CreateAudioObjects() {
  AudioObjects out;

  GameObject* music = GameObject::Create("MusicManager");
  // Added before MusicManager, whose Awake looks for a source on its own object.
  music->AddComponent<AudioSource>();
  out.music = music->AddComponent<MusicManager>();
  out.gameMusic = music->AddComponent<GameMusicSoundController>();
  GameObject::DontDestroyOnLoad(music);

  GameObject* sounds = GameObject::Create("SoundManager");
  auto* feedback = sounds->AddComponent<AudioSource>();
  out.sounds = sounds->AddComponent<SoundManager>();
  // Handed over explicitly, since SoundManager's Awake does not look for a source and its volume
  // feedback is skipped without one.
  out.sounds->audioSource = feedback;
  out.sounds->defaultClip = AudioClip::Load(out.sounds->soundPath + "/sfx_click");
  GameObject::DontDestroyOnLoad(sounds);

  GameObject* ears = GameObject::Create("AudioListener");
  ears->AddComponent<AudioListener>();
  out.listener = ears->AddComponent<AudioListenerTarget>();  // keeps itself across loads
  return out;
}
